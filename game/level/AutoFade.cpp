/*
 * Fades the sprite's alpha to 0 with a yoyo tween, and does nothing when no sprite is set.
 */
#include "game/level/AutoFade.h"

#include "engine/tween/Shortcuts.h"

namespace game {

void AutoFade::Start() {
    engine::SpriteRenderer* sprite = group.Get();
    if (sprite == nullptr) {
        return;
    }
    // Captured by value below, because the tween calls back long after Start returns.
    const engine::Ref<engine::SpriteRenderer> target(sprite);
    fade = engine::tween::Fade(
               *sprite, [target] { return target->color; },
               [target](engine::Color c) { target->SetColor(c); }, 0.0f, durationFade)
               .SetEase(engine::Ease::Linear)
               .SetLoops(loops, engine::LoopType::Yoyo);
}

}  // namespace game
