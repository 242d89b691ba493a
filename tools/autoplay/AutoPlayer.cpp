#include "tools/autoplay/AutoPlayer.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/core/Core.h"
#include "engine/core/Resources.h"
#include "engine/nav/Nav.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "game/core/EventDispatcher.h"
#include "game/data/SaveData.h"
#include "game/level/Enemy.h"
#include "game/level/FieldOfView.h"
#include "game/level/GameController.h"
#include "game/level/LevelLayers.h"
#include "game/level/Player.h"
#include "game/screens/HomePanel.h"
#include "game/screens/IngamePanel.h"
#include "game/screens/RippleButton.h"
#include "game/screens/Scenes.h"
#include "game/screens/UIManagerSystem.h"
#include "tools/autoplay/FloorGrid.h"

namespace autoplay {

namespace {
constexpr double kFrame = 1.0 / 60.0;
constexpr int kScreenWidth = 540;  // a phone's portrait screen, in pixels
constexpr int kScreenHeight = 960;
constexpr int kPullSteps = 12;       // tries at bringing the finger in from a button or an edge
constexpr double kLookAtHome = 1.0;  // [s] on the home screen before tapping play
constexpr double kBootTime = 10;     // [s] the loading screen may take to reach the home screen
constexpr double kThink = 0.05;      // [s] between two looks at the screen

constexpr float kWalkCell = 0.4f;  // [m] cells of the route search
constexpr float kWallCell = 0.2f;  // [m] cells of the sight-line test

// How the player judges a guard's sight: wider and longer than the cone drawn on the floor,
// and where the guard will be and look a moment from now.
constexpr float kSightReachMargin = 1.5f;   // [m] beyond the cone's radius
constexpr float kSightAngleMargin = 20.0f;  // [deg] each side of the cone
constexpr float kBodyRadius = 0.45f;        // [m] the character's size as a guard sees it
constexpr float kLookAheadMax = 0.9f;       // [s] looked ahead, in steps of 0.3 s
constexpr float kMaxTurnAhead = 60.0f;      // [deg] of predicted turning at most

constexpr float kSeenPenalty = 8.0f;    // route cost factor of a cell a guard sees
constexpr float kReach = 2.1f;          // [m] from a guard, a walk there ends in a dash onto it
constexpr float kTouch = 0.8f;          // [m] from a guard, the character touches it
constexpr float kShieldKeepOff = 0.4f;  // [m] beyond a shield's rim, where a touch lands on it
// Seen from a shielded guard, the directions more than this far from its front (cosine of
// the angle) reach its body without crossing the shield it carries in front of it.
constexpr float kShieldSideCosine = 0.17f;
constexpr float kShieldFront = 2.6f;  // [m] in front of a shielded guard, a walk dashes at it
constexpr float kRushReach = 3.2f;    // [m] a guard this near that sees the character is rushed
constexpr float kPace = 0.6f;
constexpr float kDarkCover = 9.0f;   // [m] in the dark, no guard this near may see the spot
constexpr float kDarkRecall = 4.0f;  // [s] a guard's way is followed on in the mind this long //
                                     // [m] each way of the steps taken while waiting
// Route cost [m] of attacking a guard with another one beside it (falling off to nothing at
// kListenerReach): the others hear the elimination and come running.
constexpr float kListenerCost = 3.0f;
constexpr float kListenerReach = 10.0f;  // [m]
// A guard this near the spot of an elimination, with nothing between, hears it and sees the
// spot within moments: such an attack waits until nothing else has come for a while.
constexpr float kWatchingListener = 7.0f;  // [m]
constexpr double kListenerPatience = 6.0;  // [s] since the last elimination, per such guard
constexpr float kFleeWeight = 2.0f;        // route cost [m] per metre of distance won
constexpr float kFleeClearance = 8.0f;     // [m] farther from every guard is far enough
constexpr float kFleeSwitch = 4.0f;        // route cost [m] another spot must save to be fled to
constexpr double kPatience = 4.0;          // [s] of waiting per cell of sight risked
constexpr float kPointerReach = 4.0f;      // [m] the farthest the finger is put
constexpr float kHearing = 12.0f;          // [m] guards this near an elimination come
constexpr double kNoiseTime = 2.5;         // [s] they look around the spot this long
constexpr float kNoiseSight = 4.0f;        // [m] what they see from there
constexpr float kBulletReach = 0.7f;       // [m] around a bullet's coming path
constexpr float kBulletAhead = 0.4f;       // [s]

enum class Kind { Tutorial, Regular, Shielded, Bonus };

// A guard as seen on the screen at one look.
struct Seen {
    engine::GameObject* object = nullptr;
    Kind kind = Kind::Regular;
    glm::vec2 position{0};
    glm::vec2 velocity{0};  // from the last look
    glm::vec2 eye{0};
    glm::vec2 facing{0, 1};  // the guard's own forward
    float yaw = 0;           // [deg] of the cone's axis
    float yawRate = 0;       // [deg/s] from the last look
    float radius = 0;        // [m] of the cone
    float halfAngle = 0;
    bool armed = false;
    bool alert = false;  // its cone shows the alert colour: it sees the character
};

struct Memory {
    glm::vec2 position{0};
    float yaw = 0;
    double time = 0;
};

glm::vec2 Flat(const engine::Vec3& v) {
    return {v.x, v.z};
}

float YawOf(const engine::Vec3& forward) {
    return glm::degrees(std::atan2(forward.x, forward.z));
}

float WrapDegrees(float a) {
    while (a > 180) {
        a -= 360;
    }
    while (a < -180) {
        a += 360;
    }
    return a;
}

// [ms] the processor time this thread has used.
double ThreadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The whole game, booted headless on a virtual clock up to its home screen, with the level to
// play set as the one reached. Everything after that goes through the pointer.
class Session : public game::EventSubscriber {
  public:
    Session(int level, unsigned seed, const PlayHooks& hooks)
        : frameMilliseconds(hooks.frameMilliseconds),
          frameCpuMilliseconds(hooks.frameCpuMilliseconds) {
        engine::Prefs::OpenInMemory();
        game::SaveData::ResetRunState();
        game::SaveData::SetLevelUnlocked(level - 1);
        game::EventDispatcher::Instance()->Dispose();
        engine::Random::Shared().Seed(seed);
        engine::Input::Reset();
        auto owned = std::make_unique<engine::VirtualClock>();
        clock = owned.get();
        world = std::make_unique<engine::World>(std::move(owned));
        world->GetSystem<engine::RenderSystem>().Init({hooks.backend, kScreenWidth, kScreenHeight});
        game::AddGameScenes(*world);
        world->LoadSceneNow(game::kBootSceneName);
        game::EventDispatcher::Instance()->AddListener<game::EventKey::EndGame>(this,
                                                                                &Session::OnEnd);
    }
    ~Session() {
        game::EventDispatcher::Instance()->RemoveListener<game::EventKey::EndGame>(this,
                                                                                   &Session::OnEnd);
        world.reset();
        engine::Input::Reset();
        game::EventDispatcher::Instance()->Dispose();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Waits for the home screen and taps its play button; false when no level started.
    bool StartLevel() {
        game::HomePanel* home = nullptr;
        for (double t = 0; t < kBootTime && home == nullptr; t += kFrame) {
            Frame();
            auto* manager = world->activeSceneName() == game::kGameSceneName
                                ? world->FindObjectOfType<game::UIManagerSystem>()
                                : nullptr;
            home = manager != nullptr ? manager->GetPanel<game::HomePanel>() : nullptr;
            if (home != nullptr && !home->gameObject().activeInHierarchy()) {
                home = nullptr;
            }
        }
        controller = game::GameController::Instance();
        if (home == nullptr || controller == nullptr || !home->buttonPlay) {
            return false;
        }
        controller->levelsFolder = "Levels/";
        // A person looks at the home screen a moment before tapping play.
        for (double t = 0; t < kLookAtHome; t += kFrame) {
            Frame();
        }
        Tap(home->buttonPlay->gameObject());
        camera = world->GetSystem<engine::RenderSystem>().MainCamera();
        return controller->Level() != nullptr && camera != nullptr;
    }

    // One frame; a held finger follows its spot on the ground as the camera moves.
    void Frame() {
        if (held && camera != nullptr) {
            engine::Input::InjectPointerMove(camera->WorldToScreenPoint(heldAt));
        }
        clock->Advance(kFrame);
        if (frameMilliseconds == nullptr && frameCpuMilliseconds == nullptr) {
            world->Step();
            return;
        }
        const double cpuStart = ThreadCpuMilliseconds();
        const auto start = std::chrono::steady_clock::now();
        world->Step();
        const auto end = std::chrono::steady_clock::now();
        if (frameCpuMilliseconds != nullptr) {
            frameCpuMilliseconds->push_back(ThreadCpuMilliseconds() - cpuStart);
        }
        if (frameMilliseconds != nullptr) {
            frameMilliseconds->push_back(
                std::chrono::duration<double, std::milli>(end - start).count());
        }
    }

    void OnEnd(game::EventKey::EndGame e) {
        ended = true;
        won = e.isWin;
    }

    // Whether a finger at `screen` would land on a button of the screen, or off the screen.
    bool Untouchable(engine::Vec2 screen) const {
        if (screen.x < 0 || screen.y < 0 || screen.x >= kScreenWidth || screen.y >= kScreenHeight) {
            return true;
        }
        for (const game::RippleButton* button : world->FindObjectsOfType<game::RippleButton>()) {
            const auto* rect = button->gameObject().GetComponent<engine::RectTransform>();
            if (rect != nullptr && button->gameObject().activeInHierarchy() &&
                rect->ContainsScreenPoint(screen)) {
                return true;
            }
        }
        return false;
    }

    // Holds the finger on the ground at `at`, or as near it towards `from` as the screen's
    // buttons and edges allow.
    void Hold(engine::Vec3 at, engine::Vec3 from) {
        for (int i = 0; i < kPullSteps && Untouchable(camera->WorldToScreenPoint(at)); ++i) {
            at = from + (at - from) * 0.8f;
        }
        if (traceHolds) {
            const engine::Vec2 sc = camera->WorldToScreenPoint(at);
            std::fprintf(stderr, "hold (%.1f,%.1f) screen (%.0f,%.0f) from (%.1f,%.1f)%s\n", at.x,
                         at.z, sc.x, sc.y, from.x, from.z, Untouchable(sc) ? " untouchable" : "");
        }
        Hold(at);
    }

    void Hold(engine::Vec3 at) {
        heldAt = at;
        const engine::Vec2 screen = camera->WorldToScreenPoint(at);
        if (held) {
            engine::Input::InjectPointerMove(screen);
        } else {
            engine::Input::InjectPointerDown(screen);
            held = true;
        }
    }
    void Release() {
        if (held) {
            engine::Input::InjectPointerUp(camera->WorldToScreenPoint(heldAt));
            held = false;
        }
    }
    // A short touch on a shown button of the screen.
    bool Tap(const engine::GameObject& button) {
        if (!button.activeInHierarchy()) {
            return false;
        }
        const auto* rect = button.GetComponent<engine::RectTransform>();
        if (rect == nullptr) {
            return false;
        }
        Release();
        world->GetSystem<engine::UiSystem>().Layout();
        const engine::Vec2 at = rect->ScreenCentre();
        engine::Input::InjectPointerDown(at);
        Frame();
        engine::Input::InjectPointerUp(at);
        Frame();
        return true;
    }

    game::IngamePanel* Screen() const {
        auto* manager = game::UIManagerSystem::Instance();
        return manager != nullptr ? manager->GetPanel<game::IngamePanel>() : nullptr;
    }

    std::vector<double>* frameMilliseconds = nullptr;  // where frame times go, when measured
    std::vector<double>* frameCpuMilliseconds = nullptr;
    std::unique_ptr<engine::World> world;
    engine::VirtualClock* clock = nullptr;
    engine::Camera* camera = nullptr;
    game::GameController* controller = nullptr;
    engine::Vec3 heldAt{0};
    bool held = false;
    bool traceHolds = false;  // every placing of the finger goes to the error stream
    bool ended = false;
    bool won = false;
};

// The player's mind: what it saw last, the floor it worked out, and what it does next.
class Bot {
  public:
    explicit Bot(Session& s) : session(s) {}

    // 1: hits taken and guards that spot the character; 2: also every look.
    int trace = 0;
    const char* mode = "";  // what the last look decided

    // Looks at the floor once the level stands: where one can walk and where the walls are.
    bool Survey() {
        engine::World& world = *session.world;
        engine::GameObject* ground = world.FindWithTag("Ground");
        const engine::nav::NavMesh* mesh = world.GetSystem<engine::NavSystem>().mesh();
        if (ground == nullptr || mesh == nullptr) {
            return false;
        }
        const glm::vec2 centre = Flat(ground->transform().position());
        const engine::Vec3 scale = ground->transform().localScale();
        const glm::vec2 half(scale.x * 0.5f, scale.z * 0.5f);
        walk = FloorGrid(centre - half, centre + half, kWalkCell);
        for (int i = 0; i < walk.Count(); ++i) {
            const glm::vec2 c = walk.Centre(i);
            const auto p = mesh->NearestPoint(engine::Vec3(c.x, 0, c.y),
                                              engine::Vec3(kWalkCell * 0.5f, 2, kWalkCell * 0.5f));
            walk.Mark(i, p.has_value() && glm::distance(Flat(*p), c) < 0.05f);
        }
        walls = FloorGrid(centre - half, centre + half, kWallCell);
        const auto obstacles = engine::physics::LayerBit(game::kObstacleLayer);
        for (int i = 0; i < walls.Count(); ++i) {
            const glm::vec2 c = walls.Centre(i);
            engine::RaycastHit hit;
            walls.Mark(
                i, engine::Physics::Raycast(engine::Vec3(c.x, 10, c.y), engine::Vec3(0, -1, 0), hit,
                                            20, obstacles, false));
        }
        seen = FloorGrid(centre - half, centre + half, kWalkCell);
        penalty.assign(static_cast<std::size_t>(walk.Count()), 0.0f);
        return true;
    }

    void Think(double now) {
        game::Player* player = game::Player::Instance();
        if (player == nullptr || !player->gameObject().activeInHierarchy()) {
            session.Release();
            return;
        }
        const glm::vec2 self = Flat(player->transform().position());
        // In the dark only the circle around the character shows: the light comes first.
        if (engine::GameObject* fog = player->FOG.Get();
            fog != nullptr && fog->activeInHierarchy()) {
            game::IngamePanel* screen = session.Screen();
            if (screen != nullptr && screen->fixLightButton &&
                session.Tap(screen->fixLightButton->gameObject())) {
                mode = "light";
                if (trace > 0) {
                    std::fprintf(stderr, "t=%.2f light switched on\n", now);
                }
                return;
            }
            mode = "dark";
            if (trace > 0 && player->Health() != lastTracedHealth) {
                std::fprintf(stderr, "t=%.2f hit in the dark, health %d\n", now, player->Health());
                lastTracedHealth = player->Health();
            }
            HideInTheDark(self, now);
            if (trace >= 2) {
                std::fprintf(stderr, "dark t=%.2f at=(%.1f,%.1f)", now, self.x, self.y);
                for (const Seen& g : guards) {
                    std::fprintf(stderr, " [%d (%4.1f,%4.1f)]", static_cast<int>(g.kind),
                                 g.position.x, g.position.y);
                }
                std::fprintf(stderr, "\n");
            }
            return;
        }
        dark = false;
        const int kills = session.controller->EnemyCount();
        if (kills > lastKills) {
            // Every guard near enough heard that and comes running to the spot, to look
            // around there.
            noiseSpot = self;
            noiseUntil = now + kNoiseTime;
            lastKillTime = now;
        }
        lastKills = kills;
        if (!staying) {
            pacing = false;
        }
        staying = false;
        Look(now);
        MarkSight(now);
        const int start = NearestWalkable(self);
        FindRoutes(walk, start, penalty, routes);

        // The guard that is cheapest to reach unseen, and the route there.
        std::vector<int> best;
        const Seen* target = nullptr;
        float bestCost = std::numeric_limits<float>::infinity();
        int bestSeenCells = 0;
        for (const Seen& g : guards) {
            const glm::vec2 at = g.position + g.velocity * 0.3f;
            // The others within earshot come running to the spot: a lonely guard is easier.
            float extra = 0;
            int watching = 0;
            for (const Seen& other : guards) {
                const float d = glm::distance(other.position, g.position);
                if (&other != &g && other.armed && d < kListenerReach) {
                    extra += kListenerCost * (kListenerReach - d) / kListenerReach;
                    watching += d < kWatchingListener && !walls.AnyMarkedOn(other.eye, g.position);
                }
            }
            if (watching > static_cast<int>((now - lastKillTime) / kListenerPatience)) {
                continue;
            }
            // A tutorial guard draws no dash: it is walked into.
            const float reach = g.kind == Kind::Tutorial ? kTouch : kReach;
            for (int i : CellsAround(at, reach)) {
                if (seen.Marked(i)) {
                    continue;
                }
                // A shielded guard is reached from behind or from the side, past its shield.
                if (g.kind == Kind::Shielded) {
                    const glm::vec2 to = walk.Centre(i) - at;
                    const float d = glm::length(to);
                    if (d < 1e-3f || glm::dot(g.facing, to / d) > kShieldSideCosine) {
                        continue;
                    }
                }
                const float cost = routes.cost[static_cast<std::size_t>(i)] + extra;
                if (cost < bestCost) {
                    bestCost = cost;
                    best = RouteTo(routes, i);
                    target = &g;
                }
            }
        }
        for (int i : best) {
            bestSeenCells += seen.Marked(i) ? 1 : 0;
        }
        const bool exposed = seen.Marked(start);
        if (trace > 0) {
            Trace(now, player->Health(), self, exposed, best.size(), bestSeenCells);
        }
        // The longer nothing opens up, the more of a guard's sight one risks crossing.
        const int risk = static_cast<int>(idle / kPatience) + (now < boldUntil ? boldCells : 0);
        if (now < fleeUntil) {
            mode = "flee";
            Flee(self);
            return;
        }
        // A later try from a checkpoint holds back from attacking for a while: a guard that
        // hears the elimination may be elsewhere by then.
        if (!best.empty() && bestSeenCells <= risk && now >= holdBackUntil) {
            idle = 0;
            // A harmless guard in plain reach: the finger goes onto it and the character
            // follows it there.
            if ((target->kind == Kind::Tutorial || target->kind == Kind::Bonus) &&
                glm::distance(self, target->position) < kPointerReach &&
                walk.AllMarkedOn(self, target->position)) {
                session.Hold(engine::Vec3(target->position.x, 0, target->position.y),
                             engine::Vec3(self.x, 0, self.y));
                return;
            }
            mode = "attack";
            Follow(self, best, bestSeenCells == 0);
            return;
        }
        if (exposed) {
            idle = 0;
            // A guard about to shoot from close by is rushed: the dash is quicker than a run.
            if (const Seen* near = NearestArmed(self);
                near != nullptr && near->alert &&
                glm::distance(near->position, self) < kRushReach &&
                walk.AllMarkedOn(self, near->position) && !OnShield(near->position)) {
                mode = "rush";
                session.Hold(engine::Vec3(near->position.x, 0, near->position.y),
                             engine::Vec3(self.x, 0, self.y));
                return;
            }
            mode = "flee";
            Flee(self);
            return;
        }
        fleeTo = -1;
        idle += kThink;
        mode = "stay";
        staying = true;
        Stay(self);
    }

    // How a later try from a checkpoint plays differently from the try before, for a while.
    struct Change {
        const char* what;
        double holdBack = 0;  // [s] before the next attack
        double bold = 0;      // [s] of risking `boldCells` cells of sight more on a route
        int boldCells = 0;
        double flee = 0;  // [s] of going out of sight before anything else
    };
    void Vary(const Change& c, double now) {
        holdBackUntil = now + c.holdBack;
        boldUntil = now + c.bold;
        boldCells = c.boldCells;
        fleeUntil = now + c.flee;
    }

  private:
    // Writes what the player saw and did to the error stream.
    void Trace(double now, int health, glm::vec2 self, bool exposed, std::size_t route,
               int seenCells) {
        if (health != lastTracedHealth) {
            if (lastTracedHealth >= 0) {
                std::fprintf(stderr, "t=%.2f hit, health %d, while %s at (%.1f, %.1f)\n", now,
                             health, mode, self.x, self.y);
            }
            lastTracedHealth = health;
        }
        int alerts = 0;
        for (const Seen& g : guards) {
            alerts += g.alert ? 1 : 0;
        }
        if (alerts > 0 && lastAlerts == 0) {
            std::fprintf(stderr, "t=%.2f spotted while %s:", now, mode);
            for (const Seen& g : guards) {
                if (g.alert) {
                    std::fprintf(stderr, " [kind %d, %.1f m, %.1f m/s, %.0f deg/s]",
                                 static_cast<int>(g.kind), glm::distance(g.position, self),
                                 glm::length(g.velocity), g.yawRate);
                }
            }
            std::fprintf(stderr, "\n");
        }
        lastAlerts = alerts;
        if (trace >= 2) {
            std::fprintf(stderr, "%s t=%6.2f at=(%5.1f,%5.1f) exposed=%d route=%zu seen=%d", mode,
                         now, self.x, self.y, exposed ? 1 : 0, route, seenCells);
            for (const Seen& g : guards) {
                std::fprintf(stderr, " [%d (%4.1f,%4.1f) y%4.0f v%3.1f]", static_cast<int>(g.kind),
                             g.position.x, g.position.y, g.yaw, glm::length(g.velocity));
            }
            std::fprintf(stderr, "\n");
        }
    }

    void Look(double now) {
        guards.clear();
        engine::World& world = *session.world;
        struct TagKind {
            const char* tag;
            Kind kind;
        };
        constexpr TagKind kTags[] = {{"EnemyTut", Kind::Tutorial},
                                     {"Enemy", Kind::Regular},
                                     {"EnemyShield", Kind::Shielded},
                                     {"EnemyBonus", Kind::Bonus}};
        for (const TagKind& t : kTags) {
            for (engine::GameObject* object : world.FindGameObjectsWithTag(t.tag)) {
                Seen g;
                g.object = object;
                g.kind = t.kind;
                g.position = Flat(object->transform().position());
                const glm::vec2 forward = Flat(object->transform().forward());
                if (glm::length(forward) > 1e-3f) {
                    g.facing = glm::normalize(forward);
                }
                if (const game::Enemy* enemy = object->GetComponent<game::Enemy>()) {
                    if (const game::FieldOfView* sight = enemy->fieldOfView.Get()) {
                        g.eye = Flat(sight->transform().position());
                        g.yaw = YawOf(sight->transform().forward());
                        g.radius = sight->viewRadius;
                        g.halfAngle = sight->viewAngle * 0.5f;
                        g.armed = !enemy->isEnemyBonus;
                        const engine::Color c = sight->CurrentColor();
                        g.alert = c.r == sight->alertColor.r && c.g == sight->alertColor.g &&
                                  c.b == sight->alertColor.b;
                    }
                }
                auto it = memory.find(object);
                if (it != memory.end() && now > it->second.time) {
                    const float dt = static_cast<float>(now - it->second.time);
                    g.velocity = (g.position - it->second.position) / dt;
                    g.yawRate = WrapDegrees(g.yaw - it->second.yaw) / dt;
                }
                memory[object] = {g.position, g.yaw, now};
                guards.push_back(g);
            }
        }
        shields.clear();
        for (engine::GameObject* object : world.FindGameObjectsWithTag("Shield")) {
            const auto* sphere = object->GetComponent<engine::SphereCollider>();
            shields.emplace_back(Flat(object->transform().position()),
                                 sphere != nullptr ? sphere->radius : 1.0f);
        }
        bullets.clear();
        for (game::Bullet* b : world.FindObjectsOfType<game::Bullet>()) {
            engine::GameObject* object = &b->gameObject();
            const glm::vec2 p = Flat(b->transform().position());
            glm::vec2 v = Flat(b->transform().forward()) * 10.0f;
            auto it = bulletMemory.find(object);
            if (it != bulletMemory.end() && now > it->second.time) {
                v = (p - it->second.position) / static_cast<float>(now - it->second.time);
            }
            bulletMemory[object] = {p, 0, now};
            bullets.emplace_back(p, v);
        }
    }

    // Marks every cell that some guard sees, or will see a moment from now, and the paths of
    // the bullets in flight.
    void MarkSight(double now) {
        for (int i = 0; i < seen.Count(); ++i) {
            seen.Mark(i, false);
        }
        if (now < noiseUntil) {
            bool heard = false;
            for (const Seen& g : guards) {
                heard = heard || (g.armed && glm::distance(g.position, noiseSpot) < kHearing);
            }
            if (heard) {
                for (int i : CellsAround(noiseSpot, kNoiseSight)) {
                    if (!walls.AnyMarkedOn(noiseSpot, walk.Centre(i))) {
                        seen.Mark(i, true);
                    }
                }
            }
        }
        for (const Seen& g : guards) {
            if (!g.armed) {
                continue;
            }
            for (float ahead = 0; ahead <= kLookAheadMax + 1e-3f; ahead += 0.3f) {
                const glm::vec2 eye = g.eye + g.velocity * ahead;
                const float turn = std::clamp(g.yawRate * ahead, -kMaxTurnAhead, kMaxTurnAhead);
                const float yaw = glm::radians(g.yaw + turn);
                const glm::vec2 axis(std::sin(yaw), std::cos(yaw));
                const float reach = g.radius + kSightReachMargin;
                for (int i : CellsAround(eye, reach)) {
                    if (seen.Marked(i)) {
                        continue;
                    }
                    const glm::vec2 c = walk.Centre(i);
                    const glm::vec2 to = c - eye;
                    const float d = glm::length(to);
                    if (d > 0.3f) {
                        const float cosine = std::clamp(glm::dot(axis, to / d), -1.0f, 1.0f);
                        const float angle = glm::degrees(std::acos(cosine));
                        const float body = glm::degrees(std::asin(std::min(1.0f, kBodyRadius / d)));
                        if (angle >= g.halfAngle + kSightAngleMargin + body) {
                            continue;
                        }
                        if (walls.AnyMarkedOn(eye, c)) {
                            continue;
                        }
                    }
                    seen.Mark(i, true);
                }
            }
        }
        // Passing near a shielded guard's front draws a dash onto its shield.
        for (const Seen& g : guards) {
            if (g.kind != Kind::Shielded) {
                continue;
            }
            for (int i : CellsAround(g.position, kShieldFront)) {
                const glm::vec2 to = walk.Centre(i) - g.position;
                const float d = glm::length(to);
                if (d > 1e-3f && glm::dot(g.facing, to / d) > kShieldSideCosine) {
                    seen.Mark(i, true);
                }
            }
        }
        for (const auto& [p, v] : bullets) {
            for (float t = 0; t <= kBulletAhead; t += 0.05f) {
                for (int i : CellsAround(p + v * t, kBulletReach)) {
                    seen.Mark(i, true);
                }
            }
        }
        for (int i = 0; i < walk.Count(); ++i) {
            penalty[static_cast<std::size_t>(i)] = seen.Marked(i) ? kSeenPenalty : 0.0f;
        }
    }

    // Walkable cells whose centres lie within `radius` of `at`.
    std::vector<int> CellsAround(glm::vec2 at, float radius) const {
        std::vector<int> cells;
        const float cell = walk.Cell();
        const int span = static_cast<int>(std::ceil(radius / cell)) + 1;
        const glm::vec2 origin = walk.Centre(0) - glm::vec2(cell * 0.5f);
        const int cx = static_cast<int>(std::floor((at.x - origin.x) / cell));
        const int cz = static_cast<int>(std::floor((at.y - origin.y) / cell));
        for (int z = cz - span; z <= cz + span; ++z) {
            for (int x = cx - span; x <= cx + span; ++x) {
                const int i = walk.At(x, z);
                if (i >= 0 && walk.Marked(i) && glm::distance(walk.Centre(i), at) <= radius) {
                    cells.push_back(i);
                }
            }
        }
        return cells;
    }

    int NearestWalkable(glm::vec2 p) const {
        const int here = walk.IndexOf(p);
        if (walk.Marked(here)) {
            return here;
        }
        int best = -1;
        float bestDistance = std::numeric_limits<float>::infinity();
        for (int i : CellsAround(p, 2.0f)) {
            const float d = glm::distance(walk.Centre(i), p);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        return best;
    }

    // Puts the finger on the farthest point of the route that can be walked straight to.
    void Follow(glm::vec2 self, const std::vector<int>& route, bool unseen) {
        if (route.empty()) {
            session.Release();
            return;
        }
        int pick = route.size() > 1 ? 1 : 0;
        for (std::size_t k = 1; k < route.size(); ++k) {
            const glm::vec2 c = walk.Centre(route[k]);
            if (glm::distance(c, self) > kPointerReach) {
                break;
            }
            if (!walk.AllMarkedOn(self, c) || (unseen && seen.AnyMarkedOn(self, c))) {
                continue;
            }
            if (OnShield(c)) {
                continue;
            }
            pick = static_cast<int>(k);
        }
        const glm::vec2 c = walk.Centre(route[static_cast<std::size_t>(pick)]);
        session.Hold(engine::Vec3(c.x, 0, c.y), engine::Vec3(self.x, 0, self.y));
    }

    // In the dark nothing shows beyond the character's light: it goes to the nearest spot
    // that no guard, where it last saw them, has a line of sight to, and waits there.
    void HideInTheDark(glm::vec2 self, double now) {
        if (!dark) {
            dark = true;
            darkSince = now;
        }
        const float ahead = std::min(static_cast<float>(now - darkSince) + 1.0f, kDarkRecall);
        const std::vector<float> flat(static_cast<std::size_t>(walk.Count()), 0.0f);
        FindRoutes(walk, NearestWalkable(self), flat, routes);
        int best = -1;
        float bestCost = std::numeric_limits<float>::infinity();
        for (int i = 0; i < walk.Count(); ++i) {
            const float cost = routes.cost[static_cast<std::size_t>(i)];
            if (!walk.Marked(i) || cost >= bestCost) {
                continue;
            }
            const glm::vec2 c = walk.Centre(i);
            bool covered = true;
            for (const Seen& g : guards) {
                // Where it was last seen, and on along its way since.
                for (float t = 0; covered && t <= ahead + 1e-3f; t += 1.0f) {
                    const glm::vec2 at = g.position + g.velocity * t;
                    covered =
                        !g.armed || glm::distance(at, c) >= kDarkCover || walls.AnyMarkedOn(at, c);
                }
                if (!covered) {
                    break;
                }
            }
            if (covered) {
                best = i;
                bestCost = cost;
            }
        }
        if (best < 0 || glm::distance(walk.Centre(best), self) < walk.Cell()) {
            session.Release();
            return;
        }
        Follow(self, RouteTo(routes, best), false);
    }

    const Seen* NearestArmed(glm::vec2 self) const {
        const Seen* best = nullptr;
        for (const Seen& g : guards) {
            if (g.armed && (best == nullptr || glm::distance(g.position, self) <
                                                   glm::distance(best->position, self))) {
                best = &g;
            }
        }
        return best;
    }

    // Out of sight by the cheapest way, to a spot well away from the armed guards. A spot once
    // chosen is kept while it stays out of sight and no other is clearly better: turning
    // back and forth between two spots as the guards move gets the character nowhere.
    void Flee(glm::vec2 self) {
        int best = -1;
        float bestCost = std::numeric_limits<float>::infinity();
        float keptCost = std::numeric_limits<float>::infinity();
        for (int i = 0; i < walk.Count(); ++i) {
            // Spots the routes do not reach (cut off by guards' sight or walls) are no way out.
            if (!walk.Marked(i) || seen.Marked(i) ||
                !std::isfinite(routes.cost[static_cast<std::size_t>(i)])) {
                continue;
            }
            float clearance = kFleeClearance;
            for (const Seen& g : guards) {
                if (g.armed) {
                    clearance = std::min(clearance, glm::distance(g.position, walk.Centre(i)));
                }
            }
            const float cost = routes.cost[static_cast<std::size_t>(i)] - kFleeWeight * clearance;
            if (i == fleeTo) {
                keptCost = cost;
            }
            if (cost < bestCost) {
                bestCost = cost;
                best = i;
            }
        }
        if (fleeTo >= 0 && std::isfinite(keptCost) && keptCost <= bestCost + kFleeSwitch &&
            glm::distance(walk.Centre(fleeTo), self) > walk.Cell()) {
            best = fleeTo;
        }
        fleeTo = best;
        if (best < 0) {
            Stay(self);
            return;
        }
        Follow(self, RouteTo(routes, best), false);
    }

    // Stands where it is: lets go, after a short touch beside itself if it is still walking.
    void Stay(glm::vec2 self) {
        if (kPace > 0) {
            // Waiting on the spot, the finger keeps the character stepping to and fro, so a
            // guard that comes round a corner within reach draws a dash.
            if (!pacing) {
                paceCentre = self;
                pacing = true;
            }
            constexpr glm::vec2 kWays[] = {{1, 0}, {0, 1}, {0.7f, 0.7f}, {0.7f, -0.7f}};
            for (const glm::vec2 w : kWays) {
                const glm::vec2 a = paceCentre + w * kPace;
                const glm::vec2 b = paceCentre - w * kPace;
                if (!walk.Marked(walk.IndexOf(a)) || !walk.Marked(walk.IndexOf(b)) ||
                    seen.Marked(walk.IndexOf(a)) || seen.Marked(walk.IndexOf(b)) || OnShield(a) ||
                    OnShield(b)) {
                    continue;
                }
                const glm::vec2 to = paceForth ? a : b;
                if (glm::distance(self, to) < 0.2f) {
                    paceForth = !paceForth;
                }
                const glm::vec2 at = paceForth ? a : b;
                session.Hold(engine::Vec3(at.x, 0, at.y), engine::Vec3(self.x, 0, self.y));
                return;
            }
        }
        game::Player* player = game::Player::Instance();
        const engine::NavMeshAgent* agent = player != nullptr ? player->agent.Get() : nullptr;
        if (agent != nullptr && agent->hasPath() && glm::length(agent->velocity()) > 0.5f) {
            const glm::vec2 v = Flat(agent->velocity());
            const glm::vec2 at = self + glm::normalize(v) * 0.55f;
            if (walk.Marked(walk.IndexOf(at)) && !OnShield(at)) {
                session.Hold(engine::Vec3(at.x, 0, at.y), engine::Vec3(self.x, 0, self.y));
                return;
            }
        }
        session.Release();
    }

    bool OnShield(glm::vec2 p) const {
        for (const auto& [centre, radius] : shields) {
            if (glm::distance(centre, p) < radius + kShieldKeepOff) {
                return true;
            }
        }
        return false;
    }

    Session& session;
    FloorGrid walk;
    FloorGrid walls;
    FloorGrid seen;
    std::vector<float> penalty;
    Routes routes;
    std::vector<Seen> guards;
    std::vector<std::pair<glm::vec2, glm::vec2>> bullets;  // position, velocity
    std::vector<std::pair<glm::vec2, float>> shields;      // centre, radius
    std::unordered_map<const engine::GameObject*, Memory> memory;
    std::unordered_map<const engine::GameObject*, Memory> bulletMemory;
    double lastKillTime = 0;
    int fleeTo = -1;  // the cell the last flight went to
    double idle = 0;
    int lastTracedHealth = -1;
    int lastAlerts = 0;
    int lastKills = 0;
    bool dark = false;  // the fog lies
    double darkSince = 0;
    bool staying = false;  // the last look ended in waiting
    bool pacing = false;
    bool paceForth = true;
    glm::vec2 paceCentre{0};
    glm::vec2 noiseSpot{0};
    double noiseUntil = -1;
    double holdBackUntil = -1;
    double boldUntil = -1;
    int boldCells = 0;
    double fleeUntil = -1;
};

// Trying again from a checkpoint. Every few seconds of the first try the process forks: the
// child plays on, the parent keeps the level as it stood and waits. When the child loses,
// the parent plays on from there again in new children, each holding back its next attack a
// little longer, or risking more of the guards' sight, or first getting out of it; the
// checkpoints are tried from the last one backwards until one try wins or the tries run out.
// The game is deterministic, so a try repeats exactly what it did.
constexpr double kCheckpointEvery = 2.0;  // [s] of play between two checkpoints
// The changes, in rounds: every checkpoint tries the changes of the first round, from the
// last checkpoint back to the first; when none wins, the first try is played again (the same
// way, as the game is deterministic) and its checkpoints try the next round's.
constexpr std::size_t kChangesPerRound = 3;
const Bot::Change kChanges[][kChangesPerRound] = {
    {{"holding back 1 s", 1.0},
     {"bolder for 3 s", 0, 3.0, 6},
     {"out of sight first for 1.5 s", 0, 0, 0, 1.5}},
    {{"holding back 2 s", 2.0}, {"much bolder for 3 s", 0, 3.0, 20}, {"holding back 0.5 s", 0.5}},
    {{"holding back 3.5 s", 3.5},
     {"bolder for 6 s", 0, 6.0, 6},
     {"out of sight first for 3 s", 0, 0, 0, 3.0}},
};

// What a try sends back to the process it was forked from.
struct Outcome {
    bool won = false;
    double seconds = 0;
    int eliminations = 0;
    int gems = 0;
    int hitsTaken = 0;
    int tries = 1;
    char fault[120] = {};  // why a try stopped without an outcome; empty when it did not
};

class Rewind {
  public:
    explicit Rewind(int maxTries) : maxTries(maxTries) {}

    // Whether this process may branch here: only the first try makes checkpoints.
    bool MayBranch(double now) const { return maxTries > 1 && !retry && now >= nextCheckpoint; }

    // Forks at a checkpoint. Returns nothing in a child, which plays on (changed, on a later
    // try); in the parent, the best outcome of the tries from here.
    std::optional<Outcome> Branch(double now, Bot& bot) {
        nextCheckpoint = now + kCheckpointEvery;
        // The caller's own process holds the first checkpoint and plays the rounds.
        const bool first = report < 0;
        std::optional<Outcome> best;
        for (;;) {
            for (std::size_t v = 0; v <= kChangesPerRound; ++v) {
                if (v > 0 && tries >= maxTries) {
                    break;
                }
                const Bot::Change* change = v > 0 ? &kChanges[round][v - 1] : nullptr;
                Outcome outcome;
                if (!Fork(now, bot, change, first && round > 0 && v == 0, outcome)) {
                    return std::nullopt;  // the child: it plays on
                }
                tries = std::max(tries, outcome.tries);
                if (!best || outcome.fault[0] != '\0' || outcome.won ||
                    outcome.eliminations > best->eliminations) {
                    best = outcome;
                }
                if (outcome.won || outcome.fault[0] != '\0') {
                    best->tries = tries;
                    return best;
                }
            }
            if (!first || round + 1 >= std::size(kChanges) || tries >= maxTries) {
                break;
            }
            ++round;
        }
        best->tries = tries;
        return best;
    }

    // A forked try sends its outcome to its parent and ends; the caller's process returns.
    void Finish(const Outcome& outcome) const {
        if (report < 0) {
            return;
        }
        const char* at = reinterpret_cast<const char*>(&outcome);
        std::size_t left = sizeof outcome;
        while (left > 0) {
            const ssize_t n = ::write(report, at, left);
            if (n <= 0) {
                ::_exit(3);
            }
            at += n;
            left -= static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }

    int Tries() const { return tries; }

  private:
    // Forks a try from here: false in the child, which plays on (with `change`, when given);
    // true in the parent, with the child's outcome. A try that could not be forked counts as
    // the parent playing on itself.
    bool Fork(double now, Bot& bot, const Bot::Change* change, bool again, Outcome& outcome) {
        int fds[2];
        if (::pipe(fds) != 0) {
            return false;
        }
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t pid = ::fork();
        if (pid < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            return false;
        }
        if (pid == 0) {
            ::close(fds[0]);
            if (report >= 0) {
                ::close(report);
            }
            report = fds[1];
            if (change != nullptr || again) {
                ++tries;
            }
            if (change != nullptr) {
                retry = true;
                bot.Vary(*change, now);
            }
            if (bot.trace > 0 && (change != nullptr || again)) {
                std::fprintf(stderr, "t=%.2f try %d from here, %s\n", now, tries,
                             change != nullptr ? change->what : "the first try again");
            }
            return false;
        }
        ::close(fds[1]);
        outcome = Collect(fds[0], pid);
        return true;
    }

    // Reads a child's outcome; a child that died or sent none is a fault, never a loss.
    static Outcome Collect(int fd, pid_t pid) {
        Outcome outcome;
        char* at = reinterpret_cast<char*>(&outcome);
        std::size_t got = 0;
        ssize_t n = 0;
        while (got < sizeof outcome && (n = ::read(fd, at + got, sizeof outcome - got)) > 0) {
            got += static_cast<std::size_t>(n);
        }
        ::close(fd);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFSIGNALED(status)) {
            std::snprintf(outcome.fault, sizeof outcome.fault, "a try ended by signal %d",
                          WTERMSIG(status));
        } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || got != sizeof outcome) {
            std::snprintf(outcome.fault, sizeof outcome.fault,
                          "a try ended with exit status %d and no outcome",
                          WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        }
        return outcome;
    }

    int maxTries;
    int tries = 1;
    std::size_t round = 0;  // of changes the checkpoints try
    bool retry = false;     // this try was changed from the first one
    int report = -1;        // where this forked try writes its outcome
    double nextCheckpoint = 0;
};

}  // namespace

Result PlayLevel(int level, double maxSeconds, unsigned seed, const PlayHooks& hooks) {
    Result r;
    r.level = level;
    Session s(level, seed, hooks);
    if (!s.StartLevel()) {
        return r;
    }
    r.loaded = true;
    r.map = s.controller->Level()->gameObject().name();
    s.Frame();
    Bot bot(s);
    if (!bot.Survey()) {
        return r;
    }
    if (const char* level = std::getenv("AUTOPLAY_TRACE")) {
        bot.trace = std::atoi(level) > 0 ? std::atoi(level) : 1;
        s.traceHolds = bot.trace >= 3;
    }
    Rewind rewind(std::max(1, hooks.maxTries));
    Outcome o;
    std::optional<Outcome> adopted;
    double t = 0;
    double nextThink = 0;
    int lastHealth = -1;
    while (t < maxSeconds && !s.ended) {
        game::Player* player = game::Player::Instance();
        if (player != nullptr) {
            if (lastHealth >= 0 && player->Health() < lastHealth) {
                o.hitsTaken += lastHealth - player->Health();
            }
            lastHealth = player->Health();
        }
        if (t >= nextThink) {
            nextThink = t + kThink;
            if (rewind.MayBranch(t)) {
                adopted = rewind.Branch(t, bot);
                if (adopted) {
                    break;
                }
            }
            bot.Think(t);
        }
        // The counts as the level ends: a lost early level is cleared and started again by
        // the result screen in the frame that ends it.
        o.eliminations = s.controller->EnemyCount();
        o.gems = s.controller->TempGemInLevel();
        s.Frame();
        t += kFrame;
    }
    s.Release();
    if (adopted) {
        o = *adopted;
    } else {
        o.won = s.ended && s.won;
        o.seconds = t;
        o.tries = rewind.Tries();
    }
    rewind.Finish(o);
    r.won = o.won;
    r.seconds = o.seconds;
    r.eliminations = o.eliminations;
    r.gems = o.gems;
    r.hitsTaken = o.hitsTaken;
    r.tries = o.tries;
    r.fault = o.fault;
    return r;
}

std::string TableHeader() {
    return "level  map         result  seconds  eliminations  gems  hits taken  tries";
}

std::string TableRow(const Result& r) {
    char line[320];
    std::snprintf(line, sizeof line, "%5d  %-10s  %-6s  %7.1f  %12d  %4d  %10d  %5d%s%s", r.level,
                  r.map.c_str(), !r.loaded ? "NOMAP" : (r.won ? "won" : "LOST"), r.seconds,
                  r.eliminations, r.gems, r.hitsTaken, r.tries, r.fault.empty() ? "" : "  ",
                  r.fault.c_str());
    return line;
}

}  // namespace autoplay
