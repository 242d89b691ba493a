#pragma once
// What the three kinds of shop row share: the effect texts, the animated preview, the equip
// handler and the sprite of the row's state.

#include <functional>
#include <string>

#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "game/data/SkinsData.h"
#include "game/screens/RippleButton.h"

namespace game::shop_rows {

// The name text ("Standard", "Speed", "Health") and the value text ("+20%", empty for Standard).
std::string EffectValueText(EffectType type, int valueEffect);
void ShowEffect(const engine::Ref<engine::Text>& name, const engine::Ref<engine::Text>& value,
                EffectType type, int valueEffect);
// Plays the skin's walk on the row's preview (the preview stands in place: only its frames move).
void ShowPreview(const engine::Ref<engine::Animator>& anim,
                 engine::AnimatorController* animatorController);
// Replaces every handler of `button` by `handler`.
void Rebind(const engine::Ref<RippleButton>& button, std::function<void()> handler);
void SetSprite(const engine::Ref<engine::Image>& image, const std::string& sprite);
// The skin-switch sound, the skin worn when owned, and every row of every tab refreshed.
void EquipSkin(engine::Component& row, int id);

}  // namespace game::shop_rows
