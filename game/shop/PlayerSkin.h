#pragma once
// Dresses the character in the worn skin: the skin's picture on the character's sprite renderer
// and its animation set on the character's animator, each time the component becomes active.
// Equipping another skin does not change a character already shown; it shows the next time
// the component becomes active (the next level).

#include <string>

#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "game/data/SkinHardData.h"

namespace game {

class PlayerSkin : public engine::Component {
  public:
    // The character's skin component: the last one created.
    static inline engine::Ref<PlayerSkin> instance;

    // Taken from the same object when the component is created.
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    // The skin catalogue, taken each time the component becomes active.
    engine::Ref<SkinHardData> skinData;

    // The animation set of skin `id`: the controller "animator" in the skin's animation folder;
    // null when the catalogue has no such skin or the controller is missing.
    static engine::AnimatorController* AnimationSet(const SkinHardData& catalogue, int id);
    // The character's picture when it is down, in the skin's animation folder ("" when none).
    static std::string DeadSprite(const SkinHardData& catalogue, int id);

    // Gives the animator the animation set and the renderer the sprite.
    void ChangePlayer(const std::string& sprite, engine::AnimatorController* animatorController);

    void Awake() override;
    void OnEnable() override;
};

}  // namespace game
