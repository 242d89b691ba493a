#pragma once
// The world's tween service: owns the TweenManager of one world and advances it in the frame,
// after the coroutines and before LateUpdate. Internal; game code uses tween::Manager().

#include "engine/core/World.h"
#include "engine/tween/Tween.h"

namespace engine::detail {

class TweenSystem final : public WorldSystem {
  public:
    explicit TweenSystem(World& world) : world(world) {}

    void AfterCoroutines() override {
        const TimeState& time = world.time();
        tweens.Update(time.deltaTime, time.unscaledDeltaTime);
    }
    TweenManager& manager() { return tweens; }

  private:
    World& world;
    TweenManager tweens;
};

}  // namespace engine::detail
