/*
 * Runs a guard through patrol, shooting and chase, along with its shield and the bullets it fires.
 * On patrol, Update watches the remaining distance and starts Turn, which ends by choosing the
 * next random point. ShootPlayer takes the guard off patrol by clearing `searchingForPlayer`,
 * stops its agent and sends the guards that are still searching into a chase; ChasePlayer ends by
 * setting the flag and walking to a random point. Pace is shared state: Start has to record
 * `fastSpeed` before the first SlowDownAgent, which compares against it.
 */
#include "game/level/Enemy.h"

#include <cmath>

#include "engine/nav/Nav.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/tween/Shortcuts.h"
#include "game/core/PoolManager.h"
#include "game/level/AudioManager.h"
#include "game/level/FieldOfView.h"
#include "game/level/GameController.h"
#include "game/level/LevelPictures.h"
#include "game/level/Player.h"

namespace game {

namespace {
constexpr float kArrivedTurn = 0.1f;   // [m] at a patrol point: turn
constexpr float kArrivedSpot = 0.15f;  // [m] at an elimination spot: stop investigating
constexpr float kChaseStep = 0.5f;     // [s] between two re-aims of a chase
constexpr float kSlashScale = 2.5f;

// The normalised interpolation between two rotations, the shorter way, t clamped to [0, 1].
engine::Quat Nlerp(engine::Quat a, engine::Quat b, float t) {
    t = engine::math::Clamp01(t);
    // A quaternion and its negative are the same rotation; a negative dot product means the blend
    // would go the long way round, so one side is flipped.
    if (glm::dot(a, b) < 0) {
        b = -b;
    }
    // Blending shortens the result, to about 0.71 for perpendicular unit quaternions at t = 0.5,
    // so it is scaled back to length 1. A length near zero cannot be divided by and gives the
    // identity.
    const engine::Quat q = a * (1 - t) + b * t;
    const float length = glm::length(q);
    return length < 1e-6f ? engine::Quat(1, 0, 0, 0) : q / length;
}

// The remaining distance as the guards read it: a guard that has no path (none yet, or it
// arrived) has nowhere left to go.
float Remaining(const engine::NavMeshAgent& agent) {
    const float d = agent.remainingDistance();
    // Infinity becomes 0 only without a path. With a path it stays infinite, so a distance not yet
    // known is not taken for an arrival.
    if (!agent.hasPath() && std::isinf(d)) {
        return 0;
    }
    return d;
}

// Without a controller the game counts as running.
bool IsPaused() {
    GameController* controller = GameController::Instance();
    return controller != nullptr && controller->IsPause;
}
}  // namespace

engine::NavMeshAgent* Enemy::Agent() const {
    return agent.Get();
}

void Enemy::Start() {
    engine::NavMeshAgent* a = agent.Get();
    if (a != nullptr) {
        fastSpeed = a->speed;
    }
    if (engine::GameObject* g = gun.Get()) {
        // The rest position, from which each bob of the gun starts.
        posGun = g->transform().localPosition();
    }
    SlowDownAgent();
    if (engine::GameObject* ground = gameObject().world()->FindWithTag("Ground")) {
        const engine::Vec3 g = ground->transform().position();
        const engine::Vec3 s = ground->transform().localScale();
        // The ground's scale is taken as its full extent: centre 5 and scale 20 give a range of -5
        // to 15.
        mapWidthMax = g.x + s.x * 0.5f;
        mapWidthMin = g.x - s.x * 0.5f;
        mapHeightMax = g.z + s.z * 0.5f;
        mapHeightMin = g.z - s.z * 0.5f;
    }
    if (engine::GameObject* p = gameObject().world()->FindWithTag("Player")) {
        player = engine::Ref<engine::Transform>(&p->transform());
    }
    StartCoroutine(GlowLater());
}

void Enemy::Update() {
    if (IsPaused()) {
        return;
    }
    engine::NavMeshAgent* a = agent.Get();
    if (a == nullptr) {
        return;
    }
    AnimateWalk();
    const float remaining = Remaining(*a);
    // The distance stays small for as long as the guard stands there, so without `startedTurning`
    // each frame would start another Turn.
    if (searchingForPlayer && remaining <= kArrivedTurn && !startedTurning) {
        StartCoroutine(Turn());
    }
    if (movingToDeathPoint && remaining <= kArrivedSpot) {
        movingToDeathPoint = false;
        // A guard alarmed by a shot keeps its raised pace after investigating.
        if (!fasterPatrol) {
            SlowDownAgent();
        }
    }
    engine::GameObject* g = gun.Get();
    if (a->hasPath() && g != nullptr && !tweenGun) {
        // The last bob may have been cut off anywhere in its stroke; starting from there would
        // change the length of the swing.
        g->transform().SetLocalPosition(posGun);
        tweenGun = engine::tween::LocalMoveY(g->transform(), posGun.y - 0.1f, 0.2f)
                       .SetEase(engine::Ease::Linear)
                       .SetLoops(-1, engine::LoopType::Yoyo);
    }
    if (!a->hasPath() && tweenGun) {
        tweenGun.Kill();
        // The empty handle is what lets the check above start a new bob with the next path.
        tweenGun = {};
    }
}

void Enemy::SlowDownAgent() {
    engine::NavMeshAgent* a = agent.Get();
    // An agent already below full speed by more than the tolerance is left alone, so repeated
    // calls do not divide its speed again.
    if (a == nullptr || a->speed < fastSpeed - kSpeedTolerance) {
        return;
    }
    a->speed /= kPaceFactor;
    a->angularSpeed *= kTurnFactor;
    a->acceleration /= kAccelFactor;
}

engine::Coroutine Enemy::Turn() {
    engine::Random& random = engine::Random::Shared();
    // On a draw of 1 the guard walks on at once; otherwise it looks around for 1 to 4 s first.
    if (random.RangeInt(0, 1) == 1) {
        MoveToRandomPosition();
        startedTurning = false;
        co_return;
    }
    startedTurning = true;
    const double endTime = engine::Time::time() + random.Range(1.0f, 4.0f);
    // Size and direction are drawn separately, so the step is at least 0.2 either way and the
    // guard visibly turns.
    float w = random.Range(0.2f, 1.0f);
    if (random.RangeInt(0, 1) == 0) {
        w = -w;
    }
    while (engine::Time::time() < endTime) {
        transform().Rotate(engine::Vec3(0, w, 0));
        co_await engine::EndOfFrame();
    }
    MoveToRandomPosition();
    startedTurning = false;
}

void Enemy::MoveToRandomPosition() {
    engine::Random& random = engine::Random::Shared();
    const float x = random.Range(mapWidthMin, mapWidthMax);
    const float z = random.Range(mapHeightMin, mapHeightMax);
    randomPos = engine::Vec3(x, 0, z);
    if (engine::NavMeshAgent* a = agent.Get()) {
        a->SetDestination(randomPos);
    }
    FaceTowards(x);
}

void Enemy::FaceTowards(float x) {
    engine::SpriteRenderer* sprite = spriteEnemy.Get();
    if (sprite == nullptr) {
        return;
    }
    const float ownX = transform().position().x;
    // Only the sprite is turned, and only by comparing x; a target straight above or below counts
    // as left.
    sprite->transform().SetLocalEulerAngles(x > ownX ? kFaceRight : kFaceLeft);
}

void Enemy::OnTriggerStay(engine::Collider& other) {
    // Guards that touch separate by choosing new targets, again on each call while contact lasts.
    // One that is shooting is not diverted.
    if (searchingForPlayer && IsGuardTag(other.gameObject())) {
        MoveToRandomPosition();
    }
}

void Enemy::OnPointerDown() {
    PlayGlow();
}

void Enemy::MoveToPosition(engine::Vec3 pos) {
    // Update clears this on arrival and slows the guard down again, which undoes the speed-up
    // below.
    movingToDeathPoint = true;
    if (!fasterPatrol) {
        SpeedUpAgent();
    }
    if (engine::NavMeshAgent* a = agent.Get()) {
        a->SetDestination(pos);
    }
}

void Enemy::ShootPlayer() {
    if (isEnemyBonus) {
        return;
    }
    if (engine::Transform* p = player.Get()) {
        const engine::Vec3 look = p->position() - transform().position();
        // One partial step, not a full turn: a frame of 0.02 s covers 4% of the blend.
        transform().SetRotation(Nlerp(transform().rotation(), engine::math::LookRotation(look),
                                      2 * engine::Time::deltaTime()));
    }
    StartCoroutine(Shoot());
    // Cleared before the alarm goes out, so the loop below skips this guard; StartChasingPlayer
    // would release the agent stopped here.
    searchingForPlayer = false;
    if (engine::NavMeshAgent* a = agent.Get()) {
        a->SetIsStopped(true);
    }
    // The alarm reaches the whole level; guards already engaged are left alone.
    engine::World& world = *gameObject().world();
    for (const char* tag : kGuardTags) {
        for (engine::GameObject* other : world.FindGameObjectsWithTag(tag)) {
            Enemy* guard = other->GetComponent<Enemy>();
            if (guard != nullptr && guard->searchingForPlayer) {
                guard->StartChasingPlayer();
            }
        }
    }
}

engine::Coroutine Enemy::Shoot() {
    // Sight is checked before each shot, so firing ends at the first check after the player is
    // lost, up to one `reloadTime` later.
    while (fieldOfView && fieldOfView->justSawPlayer) {
        if (AudioManager* audio = AudioManager::Instance()) {
            audio->ShootSound();
        }
        engine::GameObject* prefab = bullet.Get();
        engine::Transform* muzzle = bulletTransform.Get();
        if (prefab != nullptr) {
            const engine::Vec3 at = muzzle != nullptr ? muzzle->position() : transform().position();
            PoolExtensions::Spawn(prefab, at, transform().rotation(), true);
        }
        co_await engine::WaitForSecondsRealtime(reloadTime);
    }
}

engine::Coroutine Enemy::RotateTowardsPlayer(engine::Ref<engine::Transform> target) {
    // The target is checked again each frame, since it may be destroyed while the coroutine waits.
    while (fieldOfView && fieldOfView->justSawPlayer && target) {
        const engine::Vec3 look = target->position() - transform().position();
        transform().SetRotation(Nlerp(transform().rotation(), engine::math::LookRotation(look),
                                      2 * engine::Time::deltaTime()));
        co_await engine::EndOfFrame();
    }
}

void Enemy::StartChasingPlayer() {
    // The flag limits the speed-up to the first alarm; later ones only renew the chase.
    if (!fasterPatrol) {
        fasterPatrol = true;
        SpeedUpAgent();
    }
    if (engine::NavMeshAgent* a = agent.Get()) {
        a->SetIsStopped(false);
    }
    StartCoroutine(ChasePlayer());
}

engine::Coroutine Enemy::ChasePlayer() {
    engine::Random& random = engine::Random::Shared();
    for (int i = 0;; ++i) {
        // The bound is drawn afresh before every step: 4 to 7 re-aims in all.
        const int r = random.RangeInt(4, 7);
        // Steps 0 to 3 cannot end the chase because r is at least 4. Step 4 ends it one time in
        // four, step 5 in two, and step 7 in every case, so it lasts 2 to 3.5 s.
        if (i >= r) {
            searchingForPlayer = true;
            MoveToRandomPosition();
            co_return;
        }
        if (engine::Transform* p = player.Get()) {
            randomPos = p->position();
            if (engine::NavMeshAgent* a = agent.Get()) {
                a->SetDestination(randomPos);
            }
        }
        co_await engine::WaitForSecondsRealtime(kChaseStep);
    }
}

void Enemy::OnDead() {
    PlayGlow();
    engine::NavMeshAgent* a = agent.Get();
    if (a != nullptr) {
        a->SetIsStopped(true);
    }
    if (engine::Animator* anim = animator.Get()) {
        anim->SetEnabled(false);
    }
    if (engine::GameObject* g = gun.Get()) {
        g->SetActive(false);
    }
    LeaveBody(spriteEnemy.Get(), gameObject(), deadSprite);
    // Read before the guard is switched off, for the slash spawned afterwards.
    const engine::Vec3 at = transform().position();
    // The agent may sit on another object than this component; its object is then the one to hide.
    if (a != nullptr) {
        a->gameObject().SetActive(false);
    } else {
        gameObject().SetActive(false);
    }
    if (engine::GameObject* slash = effectSlash.Get()) {
        PoolExtensions::Spawn(slash, nullptr, at, engine::Vec3(kSlashScale),
                              engine::Quat(1, 0, 0, 0), true);
    }
}

void Enemy::ResetEnemy() {
    searchingForPlayer = true;
    fasterPatrol = false;
    movingToDeathPoint = false;
    // A Turn stopped by StopAllCoroutines does not reach its own reset; left set, this flag would
    // keep Update from starting another turn.
    startedTurning = false;
    StopAllCoroutines();
    SlowDownAgent();
    MoveToRandomPosition();
}

// ------------------------------------------------------------------------------ ShieldEnemy

void ShieldEnemy::OnActiveShield() {
    // Protection does not depend on the effect: it is set even when no particle burst is assigned.
    if (Enemy* e = enemy.Get()) {
        e->SetProtectByShield(true);
    }
    if (engine::ParticleBurst* effect = effectShield.Get()) {
        effect->Play();
    }
}

void ShieldEnemy::OnDeactiveShield() {
    // Lifts the protection only; the effect is not touched here.
    if (Enemy* e = enemy.Get()) {
        e->SetProtectByShield(false);
    }
}

// ----------------------------------------------------------------------------------- Bullet

void Bullet::OnEnable() {
    // A pooled bullet is placed and turned before it is activated; it is launched on its first
    // frame so that the push follows the muzzle's direction of that shot. Every activation gets
    // its push: a bullet taken again from the pool would otherwise stand at the muzzle.
    launchPending = true;
}

void Bullet::Update() {
    if (!launchPending) {
        return;
    }
    launchPending = false;
    if (engine::Rigidbody* body = GetComponent<engine::Rigidbody>()) {
        // A body from the pool may still carry the speed of its last flight, which would add to
        // the new push.
        body->SetVelocity(engine::Vec3(0));
        body->AddForce(transform().forward() * speed * engine::Time::deltaTime(),
                       engine::ForceMode::Force);
    }
}

void Bullet::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject().CompareTag("Player")) {
        // The tagged collider may belong to a child object, so the Player is searched for up the
        // hierarchy. The bullet is recycled even if none is found; objects with other tags do not
        // stop it.
        if (Player* p = other.gameObject().GetComponentInParent<Player>()) {
            p->DamagePlayer();
        }
        PoolExtensions::Recycle(&gameObject());
    } else if (other.gameObject().CompareTag("Obstacle")) {
        PoolExtensions::Recycle(&gameObject());
    }
}

}  // namespace game
