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
#include "game/level/EnemyBase.h"

namespace game {

class EnemyTut : public EnemyBase {
  public:
    EnemyTut() : EnemyBase(0.5f) {}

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

    // Authored (the shared fields are in EnemyBase): the scripted points.
    std::vector<engine::Ref<engine::Transform>> posMove;

  private:
    void OnNextStep();

    bool dead = false;
};

}  // namespace game
