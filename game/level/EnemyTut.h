#pragma once
// The guard of the tutorial levels: a target that stands still, walks to scripted points when
// the tutorial advances, and dies when the character touches it. It neither patrols, sees,
// shoots nor chases. Tag "EnemyTut".
//
// `posMove[0]` is where it walks when woken (the character wakes the next tutorial guard after
// eliminating one); `posMove[1]` is where it walks when the character enters a tutorial zone.

#include <string>
#include <vector>

#include "engine/core/Core.h"

namespace engine {
class Animator;
class NavMeshAgent;
class ParticleBurst;
class SpriteRenderer;
}  // namespace engine

namespace game {

class FieldOfView;

class EnemyTut : public engine::Component {
  public:
    // Wake up: walk to `posMove[0]`.
    void ActiveTut();
    void OnDead();
    // Walk to `pos`. The speed-up applies only below `fastSpeed`, which nothing fills in here,
    // so a tutorial guard keeps its authored speed.
    void MoveToPosition(engine::Vec3 pos);

    bool IsDead() const { return dead; }
    bool MovingToDeathPoint() const { return movingToDeathPoint; }

    void Start() override;
    void Update() override;
    void OnPointerDown() override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnDestroy() override;

    // Authored.
    engine::Ref<engine::GameObject> bullet;
    engine::Ref<engine::GameObject> parent;
    float reloadTime = 0.5f;
    engine::Ref<engine::Transform> bulletTransform;
    engine::Ref<engine::SpriteRenderer> spriteEnemy;
    std::string deadSprite;
    engine::Ref<FieldOfView> fieldOfView;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::NavMeshAgent> agent;
    bool isEnemyBonus = false;
    engine::Ref<engine::GameObject> effectSlash;  // template, spawned from the pool
    engine::Ref<engine::ParticleBurst> effectGlow;
    std::vector<engine::Ref<engine::Transform>> posMove;

    // Never filled in for a tutorial guard: its bounds stay at zero.
    float mapWidthMax = 0, mapHeightMax = 0, mapWidthMin = 0, mapHeightMin = 0;
    float fastSpeed = 0;
    engine::Ref<engine::Transform> player;

    bool searchingForPlayer = true;
    bool fasterPatrol = false;
    bool movingToDeathPoint = false;
    bool startedTurning = false;
    bool protectByShield = false;

  private:
    void OnNextStep();
    void PlayGlow();
    void SpeedUpAgent();
    engine::Coroutine GlowLater();

    bool dead = false;
};

}  // namespace game
