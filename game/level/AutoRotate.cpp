#include "game/level/AutoRotate.h"

#include "engine/tween/Shortcuts.h"

namespace game {

void AutoRotate::OnEnable() {
    // A whole turn each loop, every loop starting again from the rotation it had when activated.
    rotate = engine::tween::Rotate(transform(), engine::Vec3(0, 0, -360), kTurnSeconds,
                                   engine::tween::RotateMode::FastBeyond360)
                 .SetEase(engine::Ease::Linear)
                 .SetLoops(-1, engine::LoopType::Restart);
}

void AutoRotate::OnDisable() {
    rotate.Kill();
}

}  // namespace game
