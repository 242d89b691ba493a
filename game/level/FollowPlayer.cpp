#include "game/level/FollowPlayer.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/render/Render.h"
#include "engine/time/Time.h"
#include "game/core/EventDispatcher.h"
#include "game/level/GameController.h"

namespace game {

namespace {

constexpr float kSmoothTime = 0.2f;    // [s] of the critically damped follow
constexpr float kRetryDelay = 0.2f;    // [s] real time after a continue
constexpr float kFollowHeight = 5.0f;  // [m] above the framed point
constexpr float kXMargin = 1.0f;       // [m]
// [m] the character keeps at least this far inside the view's edges when a guard is framed
// with it: room for the in-level screen's bars and for the smoothing's lag.
constexpr float kKeepInView = 2.0f;

}  // namespace

void FollowPlayer::Start() {
    auto* d = EventDispatcher::Instance();
    d->AddListener<EventKey::StartNewGame>(this, &FollowPlayer::OnStartGame);
    d->AddListener<EventKey::EndGame>(this, &FollowPlayer::OnEndGame);
    d->AddListener<EventKey::RetryLevel>(this, &FollowPlayer::OnRetryLevel);
}

void FollowPlayer::OnDestroy() {
    auto* d = EventDispatcher::Instance();
    d->RemoveListener<EventKey::StartNewGame>(this, &FollowPlayer::OnStartGame);
    d->RemoveListener<EventKey::EndGame>(this, &FollowPlayer::OnEndGame);
    d->RemoveListener<EventKey::RetryLevel>(this, &FollowPlayer::OnRetryLevel);
}

float FollowPlayer::OrthographicSize() const {
    if (const auto* own = gameObject().GetComponent<engine::Camera>()) {
        return own->orthographicSize;
    }
    const engine::Camera* main =
        gameObject().world()->GetSystem<engine::RenderSystem>().MainCamera();
    return main != nullptr ? main->orthographicSize : 0.0f;
}

engine::Vec2 FollowPlayer::ViewHalfSize() const {
    const engine::Camera* camera = gameObject().GetComponent<engine::Camera>();
    if (camera == nullptr) {
        camera = gameObject().world()->GetSystem<engine::RenderSystem>().MainCamera();
    }
    if (camera == nullptr) {
        return engine::Vec2(0);
    }
    const engine::Vec2 screen = camera->ScreenSize();
    const float o = camera->orthographicSize;
    return {screen.y > 0 ? o * screen.x / screen.y : o, o};
}

engine::Vec3 FollowPlayer::Clamped(engine::Vec3 p) const {
    p.x = engine::math::Clamp(p.x, cameraBoundaryMin.x, cameraBoundaryMax.x);
    p.z = engine::math::Clamp(p.z, cameraBoundaryMin.y, cameraBoundaryMax.y);
    return p;
}

void FollowPlayer::OnStartGame() {
    engine::World& world = *gameObject().world();
    engine::GameObject* groundObject = world.FindWithTag("Ground");
    engine::GameObject* playerObject = world.FindWithTag("Player");
    if (groundObject == nullptr || playerObject == nullptr) {
        // A level without ground or character has nothing to follow.
        return;
    }
    ground = engine::Ref<engine::Transform>(&groundObject->transform());
    const engine::Vec3 g = groundObject->transform().position();
    const engine::Vec3 s = groundObject->transform().localScale();
    const float o = OrthographicSize();
    // The camera looks straight down, so the view reaches `o` up and down the screen: at its z
    // limits it shows the ground to its edge, and `offsetBanner` beyond it, so that the bottom
    // rows (where every level starts) clear the banner and the top rows the in-level screen's
    // bar. Narrower limits would leave the start or the far end of a tall map out of sight for
    // good. The absolute values keep the limits ordered on a ground smaller than the view: the
    // camera then stays within a band around the ground's centre.
    const float halfX = std::abs(s.x * 0.5f - o * 0.5f - kXMargin);
    const float halfZ = std::abs(s.z * 0.5f - o);
    cameraBoundaryMax = {g.x + halfX, g.z + halfZ - offsetBanner};
    cameraBoundaryMin = {g.x - halfX, g.z - halfZ + offsetBanner};

    offset = engine::Vec3(g.x, kFollowHeight, g.z);
    player = engine::Ref<engine::Transform>(&playerObject->transform());
    nextPos = Clamped(playerObject->transform().position() + offset);
    transform().SetPosition(nextPos);
    velocity = engine::Vec3(0);

    offset = engine::Vec3(0, kFollowHeight, 0);
    isActive = true;
}

void FollowPlayer::OnRetryLevel() {
    StartCoroutine(StartAgainLater());
}

engine::Coroutine FollowPlayer::StartAgainLater() {
    co_await engine::WaitForSecondsRealtime(kRetryDelay);
    OnStartGame();
}

void FollowPlayer::OnEndGame() {
    isActive = false;
    ground.Reset();
    player.Reset();
}

void FollowPlayer::LateUpdate() {
    GameController* controller = GameController::Instance();
    engine::Transform* p = player.Get();
    if (!isActive || controller == nullptr || !controller->IsStart() || p == nullptr) {
        return;
    }
    const engine::Vec3 at = p->position();
    engine::Vec3 framed = at;
    tempEnemy.Reset();
    // Only regular guards are framed; the first one found, replaced by any strictly nearer.
    float best = 0;
    for (engine::GameObject* enemy : gameObject().world()->FindGameObjectsWithTag("Enemy")) {
        const float d = glm::distance(at, enemy->transform().position());
        if (tempEnemy.Get() == nullptr || d < best) {
            tempEnemy = engine::Ref<engine::Transform>(&enemy->transform());
            best = d;
        }
    }
    if (engine::Transform* e = tempEnemy.Get(); e != nullptr && best < multipleTargetDistance) {
        framed = (at + e->position()) * 0.5f;
        // A guard across the map would put the midpoint farther from the character than the
        // view reaches, and the character off the screen: the player must always see it.
        const engine::Vec2 reach = glm::max(ViewHalfSize() - kKeepInView, engine::Vec2(0));
        framed.x = engine::math::Clamp(framed.x, at.x - reach.x, at.x + reach.x);
        framed.z = engine::math::Clamp(framed.z, at.z - reach.y, at.z + reach.y);
    }
    nextPos = Clamped(framed + offset);
    transform().SetPosition(engine::math::SmoothDamp(transform().position(), nextPos, velocity,
                                                     kSmoothTime, INFINITY,
                                                     engine::Time::deltaTime()));
}

void ScrollLineRenderer::Update() {
    offset += engine::Time::deltaTime() * scrollSpeed / 10.0f;
    if (engine::LineRenderer* line = mat.Get()) {
        line->textureOffset = offset;
    }
}

}  // namespace game
