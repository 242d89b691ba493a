#pragma once
// A slow endless spin about the z axis (a full turn every 15 s), while the object is active.

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

namespace game {

class AutoRotate : public engine::Component {
  public:
    static constexpr float kTurnSeconds = 15.0f;  // [s] per full turn

    void OnEnable() override;
    void OnDisable() override;

  private:
    engine::Tween rotate;
};

}  // namespace game
