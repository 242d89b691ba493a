#include "tools/autoplay/AutoPlayer.h"

#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/Core.h"
#include "engine/core/Resources.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Render.h"
#include "game/core/EventDispatcher.h"
#include "game/data/SaveData.h"
#include "game/level/FollowPlayer.h"
#include "game/level/GameController.h"
#include "game/level/Player.h"

namespace autoplay {

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kThink = 0.1;  // [s] between two looks at the screen
constexpr const char* kTargetTags[] = {"EnemyTut", "Enemy", "EnemyShield", "EnemyBonus"};

class Session {
  public:
    Session() {
        engine::Prefs::OpenInMemory();
        game::SaveData::ResetRunState();
        game::EventDispatcher::Instance()->Dispose();
        engine::Random::Shared().Seed(2024);
        engine::Input::Reset();
        engine::RegisterRenderTypes();
        auto owned = std::make_unique<engine::VirtualClock>();
        clock = owned.get();
        world = std::make_unique<engine::World>(std::move(owned));
        world->GetSystem<engine::RenderSystem>();
        engine::GameObject* eye = world->CreateObject("Main Camera");
        eye->transform().SetPosition(engine::Vec3(0, 20, 0));
        camera = eye->AddComponent<engine::Camera>();
        camera->orthographicSize = 8;
        eye->AddComponent<game::FollowPlayer>();
        controller = game::GameController::Instance();
        controller->levelsFolder = "Levels/";
        game::EventDispatcher::Instance()->AddListener<game::EventKey::EndGame>(this,
                                                                                &Session::OnEnd);
        Frame();
    }
    ~Session() {
        game::EventDispatcher::Instance()->RemoveListener<game::EventKey::EndGame>(this,
                                                                                   &Session::OnEnd);
        world.reset();
        engine::Input::Reset();
        game::EventDispatcher::Instance()->Dispose();
    }

    void Frame() {
        clock->Advance(kFrame);
        world->Step();
    }

    void OnEnd(game::EventKey::EndGame e) {
        ended = true;
        won = e.isWin;
    }

    // What a player sees on the screen: the nearest thing worth walking to.
    engine::GameObject* NextTarget(engine::Vec3 from) const {
        engine::GameObject* best = nullptr;
        float bestDistance = std::numeric_limits<float>::max();
        for (const char* tag : kTargetTags) {
            for (engine::GameObject* g : world->FindGameObjectsWithTag(tag)) {
                const float d = glm::distance(from, g->transform().position());
                if (d < bestDistance) {
                    best = g;
                    bestDistance = d;
                }
            }
            // Tutorial guards first: they are the lesson.
            if (best != nullptr && std::string(tag) == "EnemyTut") {
                return best;
            }
        }
        return best;
    }

    void Hold(engine::Vec3 at) {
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
            engine::Input::InjectPointerUp(camera->WorldToScreenPoint(engine::Vec3(0)));
            held = false;
        }
    }

    std::unique_ptr<engine::World> world;
    engine::VirtualClock* clock = nullptr;
    engine::Camera* camera = nullptr;
    game::GameController* controller = nullptr;
    bool held = false;
    bool ended = false;
    bool won = false;
};

}  // namespace

Result PlayLevel(int level, double maxSeconds) {
    Result r;
    r.level = level;
    Session s;
    s.controller->SpawnLevel(level - 1);
    game::LevelData* data = s.controller->Level();
    if (data == nullptr) {
        return r;
    }
    r.loaded = true;
    r.map = data->gameObject().name();
    double t = 0;
    double nextThink = 0;
    int lastHealth = -1;
    while (t < maxSeconds && !s.ended) {
        game::Player* player = game::Player::Instance();
        if (player != nullptr) {
            if (lastHealth >= 0 && player->Health() < lastHealth) {
                r.hitsTaken += lastHealth - player->Health();
            }
            lastHealth = player->Health();
        }
        if (t >= nextThink && player != nullptr) {
            nextThink = t + kThink;
            const engine::Vec3 at = player->transform().position();
            if (engine::GameObject* target = s.NextTarget(at)) {
                s.Hold(target->transform().position());
            } else {
                s.Release();
            }
        }
        s.Frame();
        t += kFrame;
        r.eliminations = s.controller->EnemyCount();
        r.gems = s.controller->TempGemInLevel();
    }
    s.Release();
    r.won = s.ended && s.won;
    r.seconds = t;
    return r;
}

std::string TableHeader() {
    return "level  map         result  seconds  eliminations  gems  hits taken";
}

std::string TableRow(const Result& r) {
    char line[160];
    std::snprintf(line, sizeof line, "%5d  %-10s  %-6s  %7.1f  %12d  %4d  %10d", r.level,
                  r.map.c_str(), !r.loaded ? "NOMAP" : (r.won ? "won" : "LOST"), r.seconds,
                  r.eliminations, r.gems, r.hitsTaken);
    return line;
}

}  // namespace autoplay
