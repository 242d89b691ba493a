#pragma once
// The armed guards. They wander between random points of the ground and pause to turn on the
// spot; when their sight (FieldOfView) sees the character they stop, turn towards it and fire
// pooled bullets, and every guard still patrolling starts hunting it. A guard that loses sight
// hunts the character's position a few more times and goes back to patrolling, faster for the
// rest of the level. Guards that hear an elimination nearby run to the spot.
//
// Three kinds share this component and differ by tag: "Enemy" (regular), "EnemyBonus" (never
// shoots, `isEnemyBonus`) and "EnemyShield" (carries a "Shield" volume with a ShieldEnemy).

#include "engine/core/Core.h"
#include "engine/tween/Tween.h"

namespace engine {
class Animator;
class NavMeshAgent;
class ParticleBurst;
class SpriteRenderer;
}  // namespace engine

namespace game {

class FieldOfView;

class Enemy : public engine::Component {
  public:
    bool ProtectByShield() const { return protectByShield; }
    void SetProtectByShield(bool value) { protectByShield = value; }

    // To the slow patrol pace (speed / 2.5, turning x 0.5, acceleration / 3); only from the fast
    // pace or above, so it never applies twice in a row.
    void SlowDownAgent();
    // Started by the sight with the target it sees; one more runs for every positive search.
    engine::Coroutine RotateTowardsPlayer(engine::Ref<engine::Transform> target);
    // The sight sees a target (called on every search that sees it, every 0.2 s).
    void ShootPlayer();
    void MoveToRandomPosition();
    // Heard an elimination: run to `pos` at the fast pace.
    void MoveToPosition(engine::Vec3 pos);
    void StartChasingPlayer();
    void OnDead();
    // The character died: regular guards go back to a slow patrol.
    void ResetEnemy();

    bool SearchingForPlayer() const { return searchingForPlayer; }
    bool FasterPatrol() const { return fasterPatrol; }
    bool MovingToDeathPoint() const { return movingToDeathPoint; }
    bool StartedTurning() const { return startedTurning; }
    float FastSpeed() const { return fastSpeed; }
    engine::Vec3 RandomPos() const { return randomPos; }
    engine::NavMeshAgent* Agent() const;

    void Start() override;
    void Update() override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnPointerDown() override;

    // Authored.
    engine::Ref<engine::GameObject> bullet;
    engine::Ref<engine::GameObject> parent;
    engine::Ref<engine::GameObject> gun;
    float reloadTime = 0.3f;  // [s] between two shots of one firing loop
    engine::Ref<engine::Transform> bulletTransform;
    engine::Ref<engine::SpriteRenderer> spriteEnemy;
    std::string deadSprite;  // resource path of the picture after death
    engine::Ref<FieldOfView> fieldOfView;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::NavMeshAgent> agent;
    bool isEnemyBonus = false;
    engine::Ref<engine::GameObject> effectSlash;  // template, spawned from the pool
    engine::Ref<engine::ParticleBurst> effectGlow;

    // Set on the first frame.
    float mapWidthMax = 0, mapHeightMax = 0, mapWidthMin = 0, mapHeightMin = 0;
    float fastSpeed = 0;
    engine::Ref<engine::Transform> player;

    bool searchingForPlayer = true;
    bool fasterPatrol = false;
    bool movingToDeathPoint = false;
    bool startedTurning = false;
    bool protectByShield = false;
    engine::Vec3 randomPos{0};
    engine::Vec3 posGun{0};
    engine::Tween tweenGun;

  private:
    void SpeedUpAgent();
    void FaceTowards(float x);
    void PlayGlow();
    engine::Coroutine Shoot();
    engine::Coroutine ChasePlayer();
    engine::Coroutine Turn();
    engine::Coroutine GlowLater();
};

// The shield volume of a shielded guard: while the character is inside, the guard cannot be
// eliminated by contact.
class ShieldEnemy : public engine::Component {
  public:
    void OnActiveShield();
    void OnDeactiveShield();

    engine::Ref<Enemy> enemy;
    engine::Ref<engine::ParticleBurst> effectShield;
};

// A guard's shot: one push on its first activation, then it flies on its own. It damages the
// character it touches and returns to the pool on the character or a wall.
class Bullet : public engine::Component {
  public:
    void OnEnable() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

    float speed = 0;  // strength of the launch push

  private:
    bool launchPending = false;
};

}  // namespace game
