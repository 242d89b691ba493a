/*
 * Moves gems and keys into the character by coroutine. StartMoving puts the body to sleep, looks
 * up the character and starts MoveTowardsPlayer, which takes one FlyStep at the end of each frame
 * and destroys the pickup on arrival. A gem begins this by itself after a short rest, while a key
 * waits for a call such as the one behind the RetryLevel event. Both keep their listeners
 * registered from Start to OnDestroy. The level totals live in GameController, so pickups change
 * them by reading, adding one and writing back.
 */
#include "game/level/Pickups.h"

#include "engine/physics/Physics.h"
#include "engine/tween/Shortcuts.h"
#include "game/core/EventDispatcher.h"
#include "game/level/GameController.h"
#include "game/missions/MissionController.h"

namespace game {

namespace {
constexpr float kScatter = 2;                          // [m] on x and on z
constexpr float kRestMin = 0.5f, kRestMax = 0.7f;      // [s] before a new gem flies
constexpr float kReturnMin = 0.4f, kReturnMax = 0.5f;  // [s] after a continue
constexpr float kKeySpinTime = 15;                     // [s] per turn

// Called before a flight so that physics does not move the body while FlyStep sets its position; a
// pickup without a Rigidbody is left as it is.
void Sleep(engine::Component& pickup) {
    if (engine::Rigidbody* body = pickup.GetComponent<engine::Rigidbody>()) {
        body->Sleep();
    }
}

engine::Transform* ActivePlayer(engine::Component& pickup) {
    engine::GameObject* p = pickup.gameObject().world()->FindWithTag("Player");
    return p != nullptr ? &p->transform() : nullptr;
}

// One step of a flight; true once the pickup reached the character.
bool FlyStep(engine::Transform& pickup, const engine::Transform& player) {
    const engine::Vec3 target = player.position();
    // MoveTowards stops at the target instead of passing it. A frame of 0.02 s moves 20 * 0.02 =
    // 0.4 m, so from 0.45 m away the rest is 0.05 m, inside kPickupReach.
    const engine::Vec3 next = engine::math::MoveTowards(
        pickup.position(), target, kPickupFlightSpeed * engine::Time::deltaTime());
    pickup.SetPosition(next);
    return engine::math::Distance(next, target) <= kPickupReach;
}
}  // namespace

// ------------------------------------------------------------------------------------ Token

void Token::CountForLevel() {
    if (counted) {
        return;
    }
    // Set before the controller is looked up, so a gem that finds none is not counted by a later
    // call either.
    counted = true;
    if (GameController* controller = GameController::Instance()) {
        controller->SetTempGemInLevel(controller->TempGemInLevel() + 1);
    }
}

void Token::Start() {
    // Counted once when it appears, however it came to be: released, spilled or authored.
    CountForLevel();
    auto* d = EventDispatcher::Instance();
    d->AddListener<EventKey::RetryLevel>(this, &Token::RetryLevel);
    d->AddListener<EventKey::StartNewGame>(this, &Token::StartNewGame);
    d->AddListener<EventKey::OnOutTime>(this, &Token::StartNewGame);
    transform().SetLocalEulerAngles(engine::Vec3(-90, 180, 0));
    engine::Random& random = engine::Random::Shared();
    engine::Vec3 p = transform().position();
    p.x += random.Range(-kScatter, kScatter);
    p.z += random.Range(-kScatter, kScatter);
    transform().SetPosition(p);
    StartCoroutine(StartMovingAfter(random.Range(kRestMin, kRestMax)));
}

void Token::OnDestroy() {
    auto* d = EventDispatcher::Instance();
    d->RemoveListener<EventKey::RetryLevel>(this, &Token::RetryLevel);
    d->RemoveListener<EventKey::StartNewGame>(this, &Token::StartNewGame);
    d->RemoveListener<EventKey::OnOutTime>(this, &Token::StartNewGame);
}

void Token::StartMoving() {
    Sleep(*this);
    if (engine::Transform* p = ActivePlayer(*this)) {
        // The coroutine outlives this call, so it holds a Ref that it can test each frame, not the
        // raw pointer.
        StartCoroutine(MoveTowardsPlayer(engine::Ref<engine::Transform>(p)));
    }
}

void Token::StartNewGame() {
    engine::Destroy(&gameObject());
}

void Token::RetryLevel() {
    StartCoroutine(StartMovingAfter(engine::Random::Shared().Range(kReturnMin, kReturnMax)));
}

engine::Coroutine Token::StartMovingAfter(float delay) {
    co_await engine::WaitForSecondsRealtime(delay);
    StartMoving();
}

engine::Coroutine Token::MoveTowardsPlayer(engine::Ref<engine::Transform> player) {
    for (;;) {
        co_await engine::EndOfFrame();
        if (!player) {
            co_return;  // the character is gone: nothing collects the gem
        }
        if (FlyStep(transform(), *player)) {
            if (MissionController* missions = MissionController::Existing()) {
                missions->CheckPregressCollectGems();
            }
            // Start, RetryLevel and Player::Revive can each begin a flight, so several may be
            // under way; all of them end with the gem.
            StopAllCoroutines();
            engine::Destroy(&gameObject());
            co_return;
        }
    }
}

// -------------------------------------------------------------------------------------- Key

void Key::Start() {
    EventDispatcher::Instance()->AddListener<EventKey::RetryLevel>(this, &Key::RetryLevel);
}

void Key::OnDestroy() {
    EventDispatcher::Instance()->RemoveListener<EventKey::RetryLevel>(this, &Key::RetryLevel);
}

void Key::OnEnable() {
    // One turn is 360 degrees in 15 s, or 24 degrees a second. It ends at the angle it began with,
    // so the restart shows no jump.
    rotate = engine::tween::LocalRotate(transform(), engine::Vec3(0, 0, -360), kKeySpinTime,
                                        engine::tween::RotateMode::LocalAxisAdd)
                 .SetEase(engine::Ease::Linear)
                 .SetLoops(-1, engine::LoopType::Restart);
}

void Key::OnDisable() {
    // The spin loops without end, so it is killed here; OnEnable creates a new one the next time.
    rotate.Kill();
    rotate = {};
}

void Key::StartMoving() {
    Sleep(*this);
    if (engine::Transform* p = ActivePlayer(*this)) {
        StartCoroutine(MoveTowardsPlayer(engine::Ref<engine::Transform>(p)));
    }
}

void Key::RetryLevel() {
    // A continue brings back every key of the attempt: each one counts for the level again.
    if (GameController* controller = GameController::Instance()) {
        controller->SetTempKeyInLevel(controller->TempKeyInLevel() + 1);
    }
    // Set at once and not on arrival: the character may touch the key during the delay or the
    // flight.
    countedOnRetry = true;
    StartCoroutine(StartMovingAfter(engine::Random::Shared().Range(kReturnMin, kReturnMax)));
}

engine::Coroutine Key::StartMovingAfter(float delay) {
    co_await engine::WaitForSecondsRealtime(delay);
    StartMoving();
}

engine::Coroutine Key::MoveTowardsPlayer(engine::Ref<engine::Transform> player) {
    for (;;) {
        co_await engine::EndOfFrame();
        if (!player) {
            co_return;
        }
        if (FlyStep(transform(), *player)) {
            StopAllCoroutines();
            engine::Destroy(&gameObject());
            co_return;
        }
    }
}

}  // namespace game
