/*
 * Drives the player's character through an attempt. While the game runs, Update turns a held
 * pointer into a destination or a chase, draws the smoothed route and lets a near guard draw a
 * dash; trigger contacts then settle what a touch does. Losing the last health spills gems and
 * keys and switches the character off, and the RetryLevel event switches it back on. Tweens and
 * delayed calls hold Refs and test them, because they can outlast the character. Chases are
 * coroutines, so StopAllCoroutines is how a new order cancels an old one.
 */
#include "game/level/Player.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Resources.h"
#include "engine/nav/Nav.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/tween/Shortcuts.h"
#include "game/core/EventDispatcher.h"
#include "game/data/SaveData.h"
#include "game/level/AudioManager.h"
#include "game/level/Enemy.h"
#include "game/level/EnemyTut.h"
#include "game/level/GameController.h"
#include "game/level/LevelLayers.h"
#include "game/level/LevelPictures.h"
#include "game/level/Pickups.h"
#include "game/level/RouteCurve.h"

namespace game {

namespace {
constexpr float kDashReach = 2.5f;      // [m] a guard nearer than this draws a dash
constexpr float kDashTime = 0.2f;       // [s]
constexpr float kThrowBackTime = 0.1f;  // [s] thrown out of a shield
constexpr float kRouteSmoothness = 30;
constexpr int kTutorialTokens = 15;
constexpr float kAlarmSpread = 1.5f;    // [m] listeners aim this far around the spot
constexpr float kGemTextDelay = 0.65f;  // [s] after an elimination
constexpr float kTextRise = 1.3f;       // [m]
constexpr float kTextRiseTime = 0.2f;   // [s]
constexpr float kTextHold = 0.5f;       // [s] after the rise
constexpr float kImmunity = 3;          // [s] after a continue
constexpr float kFogWait = 3;           // [s] of power cut before the fog closes
constexpr float kFogOpen = 12;          // fog scale while it comes and goes
constexpr float kFogClosed = 3.5f;      // fog scale while it lies
constexpr float kFogTime = 0.25f;       // [s]
// The clear circle's radius [m] per unit of the fog object's scale.
constexpr float kFogRadiusPerScale = 0.5f;

const engine::Color kWhite{1, 1, 1, 1};
const engine::Color kRed{1, 0, 0, 1};
const engine::Vec3 kTextOffset{0.28f, 0, 0};

GameController* Controller() {
    return GameController::Instance();
}
}  // namespace

void Player::Awake() {
    auto* d = EventDispatcher::Instance();
    d->AddListener<EventKey::EndGame>(this, &Player::OnEndGame);
    d->AddListener<EventKey::RetryLevel>(this, &Player::OnRetryLevel);
    d->AddListener<EventKey::ActiveFog>(this, &Player::OnActiveFOG);
    d->AddListener<EventKey::DeActiveFog>(this, &Player::OnDeactiveFOG);
    instance = engine::Ref<Player>(this);
}

void Player::OnDestroy() {
    auto* d = EventDispatcher::Instance();
    d->RemoveListener<EventKey::EndGame>(this, &Player::OnEndGame);
    d->RemoveListener<EventKey::RetryLevel>(this, &Player::OnRetryLevel);
    d->RemoveListener<EventKey::ActiveFog>(this, &Player::OnActiveFOG);
    d->RemoveListener<EventKey::DeActiveFog>(this, &Player::OnDeactiveFOG);
}

void Player::Start() {
    listEnemy.clear();
    // Comes before startHealth is stored, so that a continue or Revive restores the health with
    // its bonus included.
    ActiveEffect();
    startHealth = health;
    startPos = transform().position();
    engine::World& world = *gameObject().world();
    for (const char* tag : kGuardTags) {
        for (engine::GameObject* enemy : world.FindGameObjectsWithTag(tag)) {
            // Refs, not pointers: a guard destroyed later reads as null in CheckNearestEnemy and
            // is skipped.
            listEnemy.emplace_back(&enemy->transform());
        }
    }
}

void Player::ActiveEffect() {
    const int v = SaveData::ValueEffect();
    if (SaveData::EffectType() == EffectType::Health) {
        // In whole numbers: a float product such as 0.2 * 5 may land above 1 and round up.
        health += static_cast<int>(std::ceil(static_cast<double>(v) * health / 100.0));
    } else if (engine::NavMeshAgent* a = agent.Get()) {
        const double s = a->speed;
        a->speed = static_cast<float>(s + std::ceil(s * v / 100.0));
    }
}

void Player::Update() {
    GameController* controller = Controller();
    if (controller == nullptr || !controller->IsStart() || controller->IsPause) {
        return;
    }
    engine::LineRenderer* route = line.Get();
    if (controller->IsFinish()) {
        if (route != nullptr) {
            route->SetEnabled(false);
        }
        return;
    }
    engine::NavMeshAgent* a = agent.Get();
    // Steer, DrawRoute and the CheckNearestEnemy call inside it use the agent without testing it
    // and rely on this check.
    if (a == nullptr) {
        return;
    }
    if (engine::Animator* anim = animator.Get()) {
        anim->SetFloat("Velocity", glm::length(a->velocity()));
    }
    if (engine::Input::GetPointerHeld()) {
        Steer();
    }
    DrawRoute();
}

void Player::Steer() {
    engine::World& world = *gameObject().world();
    engine::Camera* camera = world.GetSystem<engine::RenderSystem>().MainCamera();
    if (camera == nullptr) {
        return;
    }
    engine::Vec3 origin, direction;
    camera->ScreenPointToRay(engine::Input::pointerPosition(), origin, direction);
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(origin, direction, hit, engine::Physics::kInfinity,
                                  PointerRayMask()) ||
        hit.collider == nullptr) {
        return;
    }
    engine::GameObject& target = hit.collider->gameObject();
    if (target.CompareTag("Ground") || target.CompareTag("StepTut")) {
        // Ends any running chase, which would otherwise overwrite the new destination in the next
        // frame.
        StopAllCoroutines();
        agent->SetDestination(hit.point);
    } else if (IsGuardTag(target) || target.CompareTag("EnemyTut")) {
        // Not merged: every frame the pointer rests on a guard starts one more chase.
        StartCoroutine(ChaseEnemy(engine::Ref<engine::Transform>(&target.transform())));
    }
    // The facing follows the point hit, not the velocity, and is set for every hit, including
    // objects that give no order.
    const bool right = hit.point.x > agent->transform().position().x;
    if (engine::SpriteRenderer* sprite = playerSprite.Get()) {
        sprite->transform().SetLocalEulerAngles(right ? kFaceRight : kFaceLeft);
    }
    const engine::Vec3 textAngles = right ? engine::Vec3(0) : engine::Vec3(0, 180, 0);
    for (engine::TextMesh* text : {gemCollectTxt.Get(), keyCollectTxt.Get()}) {
        if (text != nullptr) {
            text->transform().SetLocalEulerAngles(textAngles);
        }
    }
}

void Player::DrawRoute() {
    engine::NavMeshAgent* a = agent.Get();
    engine::LineRenderer* route = line.Get();
    if (!a->hasPath()) {
        if (route != nullptr) {
            route->SetEnabled(false);
        }
        return;
    }
    newpos = MakeSmoothCurve(a->pathCorners(), kRouteSmoothness);
    if (route != nullptr) {
        route->SetPositions(newpos);
        route->SetEnabled(true);
    }
    // The straight distance between the ends of the route, not its length along the bends;
    // RouteWidthKeys picks the widths by it.
    const float d = newpos.empty() ? 0 : engine::math::Distance(newpos.front(), newpos.back());
    // Placed after the path test, so that Update starts a dash only while the agent has a path.
    CheckNearestEnemy();
    if (route != nullptr) {
        const float base = route->startWidth;
        route->widthCurve.clear();
        for (const WidthKey& k : RouteWidthKeys(d)) {
            // Key values are factors of the start width: 0.4 on a width of 0.5 gives 0.2. The
            // curve is cleared and rebuilt from that width on each call, so the factors do not
            // pile up.
            route->widthCurve.emplace_back(k.time, k.value * base);
        }
    }
}

bool Player::CheckNearestEnemy() {
    GameController* controller = Controller();
    if (controller != nullptr && controller->IsFinish()) {
        return false;
    }
    engine::NavMeshAgent* a = agent.Get();
    const engine::Vec3 from = a->transform().position();
    float best = std::numeric_limits<float>::infinity();
    enemyNearest.Reset();
    for (const auto& entry : listEnemy) {
        if (engine::Transform* t = entry.Get()) {
            const float distance = engine::math::Distance(from, t->position());
            if (distance < best) {
                best = distance;
                enemyNearest = entry;
            }
        }
    }
    engine::Transform* target = enemyNearest.Get();
    if (target == nullptr || best >= kDashReach) {
        return false;
    }
    // The chase must end and the agent must stop, or they would move the character while the tween
    // sets its position.
    StopAllCoroutines();
    a->SetIsStopped(true);
    const engine::Ref<Player> self(this);
    const engine::Ref<engine::Transform> aimed(target);
    engine::tween::Move(a->transform(), target->position(), kDashTime)
        .SetEase(engine::Ease::Flash)
        .OnComplete([self, aimed] {
            Player* p = self.Get();
            if (p == nullptr) {
                return;
            }
            if (engine::NavMeshAgent* agentNow = p->agent.Get()) {
                agentNow->SetIsStopped(false);
            }
            // The reached guard leaves the list so that it draws no further dash. erase needs a
            // valid element, hence the test for the end.
            auto it = std::find(p->listEnemy.begin(), p->listEnemy.end(), aimed);
            if (it != p->listEnemy.end()) {
                p->listEnemy.erase(it);
            }
            p->enemyNearest.Reset();
        });
    return true;
}

// Sends the agent after a moving guard by renewing the destination each frame. It runs until the
// level is no longer in play or a StopAllCoroutines call ends it.
engine::Coroutine Player::ChaseEnemy(engine::Ref<engine::Transform> enemyPos) {
    GameController* controller = Controller();
    if (controller == nullptr || !controller->IsStart() || controller->IsFinish()) {
        co_return;
    }
    for (;;) {
        controller = Controller();
        if (controller == nullptr || controller->IsFinish() || !controller->IsStart()) {
            co_return;
        }
        if (engine::Transform* t = enemyPos.Get(); t != nullptr && agent) {
            agent->SetDestination(t->position());
        }
        co_await engine::EndOfFrame();
    }
}

void Player::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& object = other.gameObject();
    if (object.CompareTag("Shield")) {
        engine::NavMeshAgent* a = agent.Get();
        if (a != nullptr) {
            a->SetIsStopped(true);
            const engine::Vec3 p = a->transform().position();
            const engine::Vec3 s = object.transform().position();
            const engine::Ref<engine::NavMeshAgent> moved(a);
            // The end point mirrors the shield's position through the character's: at x = 3 with
            // the shield at x = 2, it is 3 + (3 - 2) = 4. The agent is stopped meanwhile so that
            // it does not steer against the throw.
            engine::tween::Move(a->transform(), p + (p - s), kThrowBackTime)
                .SetEase(engine::Ease::Flash)
                .OnComplete([moved] {
                    if (engine::NavMeshAgent* m = moved.Get()) {
                        m->SetIsStopped(false);
                    }
                });
        }
        if (ShieldEnemy* shield = object.GetComponent<ShieldEnemy>()) {
            shield->OnActiveShield();
        }
        return;
    }
    if (IsGuardTag(object)) {
        // The tag belongs to the touched object, while the Enemy may sit on a parent. A shielded
        // guard survives the touch.
        Enemy* enemy = object.GetComponentInParent<Enemy>();
        if (enemy != nullptr && !enemy->ProtectByShield()) {
            Eliminate(*enemy, object.tag());
        }
        return;
    }
    if (object.CompareTag("EnemyTut")) {
        EliminateTutorialGuard(object);
        return;
    }
    if (object.CompareTag("StepTut")) {
        EventDispatcher::Instance()->Dispatch(EventKey::OnNextStepTut());
        return;
    }
    if (object.CompareTag("Key")) {
        if (engine::ParticleBurst* effect = glow.Get()) {
            effect->Play();
        }
        // A key that a continue already counted (one spilled at the death, or one lying in
        // the level) is not counted a second time when it arrives; the key row still flashes.
        Key* pickup = object.GetComponent<Key>();
        if (GameController* controller = Controller()) {
            if (pickup == nullptr || !pickup->CountedOnRetry()) {
                controller->OnCollectKey();
            } else {
                controller->ShowCollectedKeys();
            }
        }
        engine::Destroy(&object);
        PopText(keyCollectTxt.Get(), "+1");
    }
}

void Player::OnTriggerExit(engine::Collider& other) {
    if (other.gameObject().CompareTag("Shield")) {
        if (ShieldEnemy* shield = other.gameObject().GetComponent<ShieldEnemy>()) {
            shield->OnDeactiveShield();
        }
    }
}

// Alarms the guards in hearing range, releases the gems for this kind of guard, then reports the
// death. The range is measured from the character, but listeners are sent to the guard's place.
void Player::Eliminate(Enemy& enemy, const std::string& tag) {
    StopAllCoroutines();
    engine::World& world = *gameObject().world();
    const engine::Vec3 self = transform().position();
    const engine::Vec3 spot = enemy.transform().position();
    engine::Random& random = engine::Random::Shared();
    for (const char* hearingTag : kHearingTags) {
        for (engine::GameObject* other : world.FindGameObjectsWithTag(hearingTag)) {
            if (engine::math::Distance(other->transform().position(), self) >=
                enemyHearingDistance) {
                continue;
            }
            if (Enemy* listener = other->GetComponent<Enemy>()) {
                const float rx = random.Range(-kAlarmSpread, kAlarmSpread);
                const float rz = random.Range(-kAlarmSpread, kAlarmSpread);
                // Each listener gets its own offset, so that they do not crowd on one point: a
                // spot at x = 4 yields targets from 2.5 to 5.5.
                listener->MoveToPosition(engine::Vec3(spot.x + rx, spot.y, spot.z + rz));
            }
        }
    }
    int count = tokensPerEnemy;
    if (tag == "EnemyShield") {
        count = tokensEnemyShield;
    } else if (tag == "EnemyBonus") {
        count = tokensPerBonus;
    }
    ReleaseTokens(count);
    const engine::Ref<Player> selfRef(this);
    engine::tween::DelayedCall(kGemTextDelay, [selfRef] {
        if (Player* p = selfRef.Get()) {
            GameController* controller = Controller();
            // The text shows the level's running total, not the gems of this guard. It is read
            // after the delay because the new gems add themselves in Token::Start: 10 before and 5
            // released show +15.
            const int total = controller != nullptr ? controller->TempGemInLevel() : 0;
            p->PopText(p->gemCollectTxt.Get(), "+" + std::to_string(total));
        }
    });
    enemy.OnDead();
    EventDispatcher::Instance()->Dispatch(EventKey::OnHitEnemy());
}

// A tutorial guard gives a fixed number of gems, and wakes the next tutorial guard.
void Player::EliminateTutorialGuard(engine::GameObject& object) {
    EnemyTut* guard = object.GetComponentInParent<EnemyTut>();
    // A second contact with a dead guard must not release its gems again.
    if (guard == nullptr || guard->IsDead()) {
        return;
    }
    ReleaseTokens(kTutorialTokens);
    guard->OnDead();
    EventDispatcher::Instance()->Dispatch(EventKey::OnHitEnemy());
    if (engine::GameObject* next = gameObject().world()->FindWithTag("EnemyTut")) {
        if (EnemyTut* nextGuard = next->GetComponent<EnemyTut>()) {
            nextGuard->ActiveTut();
        }
    }
}

// Creates the gems on one spot, under the character's own parent; Token::Start then scatters and
// counts each, so the total is not touched here. A count of zero or less creates none.
void Player::ReleaseTokens(int count) {
    engine::GameObject* prefab = token.Get();
    if (prefab == nullptr) {
        return;
    }
    const engine::Vec3 at = transform().position();
    engine::Transform* parent = transform().parent();
    for (int i = 0; i < count; ++i) {
        engine::Instantiate(*prefab, at, engine::Quat(1, 0, 0, 0), parent);
    }
}

void Player::PopText(engine::TextMesh* text, const std::string& value) {
    if (text == nullptr) {
        return;
    }
    text->text = value;
    text->gameObject().SetActive(true);
    // The rise is relative, so the text goes back to its offset first; otherwise each call would
    // start higher than the last.
    text->transform().SetLocalPosition(kTextOffset);
    const engine::Ref<engine::TextMesh> shown(text);
    engine::tween::LocalMoveY(text->transform(), kTextRise, kTextRiseTime)
        .SetRelative()
        .SetEase(engine::Ease::Flash)
        .OnComplete([shown] {
            engine::tween::DelayedCall(kTextHold, [shown] {
                if (engine::TextMesh* t = shown.Get()) {
                    t->gameObject().SetActive(false);
                }
            });
        });
}

// Takes one health point per call. Immunity ignores the hit, and after the finish it only stops
// the agent. At zero the guards tagged "Enemy" are reset, the character is switched off and its
// gems and keys are spilled, to be won back after a continue.
void Player::DamagePlayer() {
    GameController* controller = Controller();
    if (controller == nullptr || controller->Immortal()) {
        return;
    }
    engine::NavMeshAgent* a = agent.Get();
    if (controller->IsFinish()) {
        if (a != nullptr) {
            a->SetIsStopped(true);
        }
        return;
    }
    --health;
    controller->SetTakenDamage(true);
    if (health <= 0) {
        for (engine::GameObject* guard : gameObject().world()->FindGameObjectsWithTag("Enemy")) {
            if (Enemy* enemy = guard->GetComponent<Enemy>()) {
                enemy->ResetEnemy();
            }
        }
        controller->OnPlayerDie();
        LeaveBody(playerSprite.Get(), a != nullptr ? a->gameObject() : gameObject(), spriteDead);
        if (a != nullptr) {
            a->gameObject().SetActive(false);
        }
        if (engine::Animator* anim = animator.Get()) {
            anim->SetEnabled(false);
        }
        ThrowOutTokens(controller->TempGemInLevel());
        if (AudioManager* audio = AudioManager::Instance()) {
            audio->DeathSound();
        }
    }
    Tint(kRed);
}

void Player::ThrowOutTokens(int tokenCount) {
    ReleaseTokens(tokenCount);
    GameController* controller = Controller();
    if (controller == nullptr) {
        return;
    }
    // Each spilled gem adds itself again in Token::Start, so the total must restart from zero: 12
    // gems would otherwise be counted as 24.
    controller->SetTempGemInLevel(0);
    engine::GameObject* prefab = key.Get();
    const int keys = controller->TempKeyInLevel();
    // Without a key prefab nothing is spilled, so the key total is kept; no object would bring it
    // back.
    if (prefab != nullptr) {
        const engine::Vec3 at = transform().position();
        for (int i = 0; i < keys; ++i) {
            engine::Instantiate(*prefab, at, engine::Quat(1, 0, 0, 0), transform().parent());
        }
        // Each spilled key counts itself again when the player continues, as the gems do.
        controller->SetTempKeyInLevel(0);
    }
}

void Player::Tint(const engine::Color& color) {
    if (engine::SpriteRenderer* sprite = playerSprite.Get()) {
        sprite->SetColor(color);
    }
}

// Blinks the character during immunity by swapping red and white on each fixed step, and ends the
// immunity after kImmunity seconds; with a step of 0.02 s that is about 150 steps.
void Player::FixedUpdate() {
    GameController* controller = Controller();
    if (controller == nullptr || !controller->Immortal()) {
        return;
    }
    cTime += engine::Time::fixedDeltaTime();
    Tint(lastColor == kWhite ? kRed : kWhite);
    if (engine::SpriteRenderer* sprite = playerSprite.Get()) {
        lastColor = sprite->color;
    }
    if (cTime > kImmunity) {
        // The blinking may stop on red, so white is set last. Clearing the flag makes the test at
        // the top skip the following steps.
        Tint(kWhite);
        controller->SetImmortal(false);
    }
}

void Player::OnEndGame() {}

// Undoes the death in DamagePlayer without changing the position, unlike Revive. The carrier is
// chosen by the same rule as there, so the object that was switched off is the one switched on.
void Player::OnRetryLevel() {
    engine::NavMeshAgent* a = agent.Get();
    engine::GameObject& carrier = a != nullptr ? a->gameObject() : gameObject();
    carrier.SetActive(true);
    ReturnBody(playerSprite.Get(), carrier);
    health = startHealth;
    // Every continue starts its own immunity period.
    cTime = 0;
    Tint(kWhite);
    if (a != nullptr) {
        a->SetEnabled(true);
        a->SetIsStopped(false);
    }
    if (engine::Animator* anim = animator.Get()) {
        anim->SetEnabled(true);
    }
}

// Puts the character back at its starting point with full health and calls in the gems at once,
// without the delay that Token::RetryLevel adds.
void Player::Revive() {
    health = startHealth;
    transform().SetPosition(startPos);
    if (engine::NavMeshAgent* a = agent.Get()) {
        // Replaces the old destination, which would lead the agent away from the start again.
        a->SetDestination(startPos);
    }
    Tint(kWhite);
    for (engine::GameObject* gem : gameObject().world()->FindGameObjectsWithTag("Token")) {
        if (engine::Collider* c = gem->GetComponent<engine::Collider>()) {
            // As triggers the gems are not blocked by other colliders on their way in.
            c->SetIsTrigger(true);
        }
        if (Token* t = gem->GetComponent<Token>()) {
            t->StartMoving();
        }
    }
}

// Sets the scale and the mask radius together so that the drawn fog and the clear circle agree: 12
// gives a radius of 6 m, 3.5 gives 1.75 m.
void Player::SetFogScale(float scale) {
    engine::GameObject* fog = FOG.Get();
    if (fog == nullptr) {
        return;
    }
    fog->transform().SetLocalScale(engine::Vec3(scale));
    if (engine::ViewMask* mask = fog->GetComponent<engine::ViewMask>()) {
        mask->SetRadius(scale * kFogRadiusPerScale);
    }
}

// Waits kFogWait, shows the fog wide open and narrows it, about 3.25 s in all. The game is resumed
// when the narrowing ends, or right after the wait when there is no fog.
void Player::OnActiveFOG() {
    const engine::Ref<Player> self(this);
    engine::tween::DelayedCall(kFogWait, [self] {
        Player* p = self.Get();
        engine::GameObject* fog = p != nullptr ? p->FOG.Get() : nullptr;
        if (fog == nullptr) {
            if (GameController* controller = Controller()) {
                controller->ResumeGame();  // no fog to draw: do not hold the level
            }
            return;
        }
        fog->SetActive(true);
        p->SetFogScale(kFogOpen);
        engine::tween::Value(
            *fog, [self] { return self ? self->FOG->transform().localScale().x : kFogOpen; },
            [self](float s) {
                if (self) {
                    self->SetFogScale(s);
                }
            },
            kFogClosed, kFogTime)
            .SetEase(engine::Ease::Flash)
            .OnComplete([] {
                if (GameController* controller = Controller()) {
                    controller->ResumeGame();
                }
            });
    });
}

// Widens the fog from its present scale, so a call halfway through the narrowing starts from
// there, and resumes the game at the end; without fog it resumes at once.
void Player::OnDeactiveFOG() {
    engine::GameObject* fog = FOG.Get();
    if (fog == nullptr) {
        if (GameController* controller = Controller()) {
            controller->ResumeGame();
        }
        return;
    }
    const engine::Ref<Player> self(this);
    const engine::Ref<engine::GameObject> fogRef(fog);
    engine::tween::Value(
        *fog, [fogRef] { return fogRef ? fogRef->transform().localScale().x : kFogClosed; },
        [self](float s) {
            if (self) {
                self->SetFogScale(s);
            }
        },
        kFogOpen, kFogTime)
        .SetEase(engine::Ease::Flash)
        .OnComplete([fogRef] {
            if (GameController* controller = Controller()) {
                controller->ResumeGame();
            }
            if (engine::GameObject* f = fogRef.Get()) {
                // Switched off only after the widening, or the fog would vanish in one frame.
                f->SetActive(false);
            }
        });
}

}  // namespace game
