/*
 * Starts one endless linear yoyo tween from wherever the hand stands at Start, along local y for a
 * screen hand and in world space otherwise.
 */
#include "game/level/AnimHand.h"

#include "engine/core/Transform.h"
#include "engine/tween/Shortcuts.h"

namespace game {

void AnimHand::Start() {
    engine::Transform& t = transform();
    nudge =
        isUI ? engine::tween::LocalMoveY(t, t.localPosition().y - kScreenStroke, kStrokeSeconds)
             : engine::tween::Move(t, t.position() + engine::Vec3(-1.5f, 0, -1.5f), kStrokeSeconds);
    nudge.SetEase(engine::Ease::Linear).SetLoops(-1, engine::LoopType::Yoyo);
}

}  // namespace game
