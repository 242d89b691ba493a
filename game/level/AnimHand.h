#pragma once
// The pointing hand of the tutorials: nudges back and forth for ever, 0.4 s each way. On a
// screen it moves 100 units down along its local y; in the level it moves by (-1.5, 0, -1.5).
// The nudge starts in the first frame and keeps going while the hand is hidden, so a hand shown
// again is still moving.

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

namespace game {

class AnimHand : public engine::Component {
  public:
    static constexpr float kStrokeSeconds = 0.4f;   // [s] each way
    static constexpr float kScreenStroke = 100.0f;  // [screen units] down

    void Start() override;

    bool isUI = false;

  private:
    engine::Tween nudge;
};

}  // namespace game
