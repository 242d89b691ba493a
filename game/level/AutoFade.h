#pragma once
// A sprite that fades to transparent and back, `loops` times (-1: for ever), from its first
// frame on.

#include "engine/core/Component.h"
#include "engine/render/Render.h"
#include "engine/tween/Tween.h"

namespace game {

class AutoFade : public engine::Component {
  public:
    float durationFade = 1;  // [s] each way
    engine::Ref<engine::SpriteRenderer> group;
    int loops = -1;

    void Start() override;

  private:
    engine::Tween fade;
};

}  // namespace game
