#pragma once
// A steady turn about the object's own up axis, 150 degrees per second of game time.

#include "engine/core/Component.h"

namespace game {

class Rotation : public engine::Component {
  public:
    static constexpr float kDegreesPerSecond = 150.0f;

    void Update() override;
};

}  // namespace game
