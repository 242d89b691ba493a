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
#include "game/level/EnemyBase.h"

namespace engine {
class ParticleBurst;
}  // namespace engine

namespace game {

class Enemy : public EnemyBase {
  public:
    Enemy() : EnemyBase(0.3f) {}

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

    // Authored (the shared fields are in EnemyBase): the gun picture, which bobs while the
    // guard walks and is hidden at its death.
    engine::Ref<engine::GameObject> gun;

    engine::Vec3 randomPos{0};
    engine::Vec3 posGun{0};
    engine::Tween tweenGun;

  private:
    void FaceTowards(float x);
    engine::Coroutine Shoot();
    engine::Coroutine ChasePlayer();
    engine::Coroutine Turn();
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
