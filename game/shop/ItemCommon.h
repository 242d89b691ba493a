#pragma once
// What the three kinds of shop row share: the effect texts, the animated preview, the equip
// handler, the sprite of the row's state and the state shown from the saved skin record.

#include <functional>
#include <string>

#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "game/data/SaveData.h"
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

// Shows a row's state for skin `id` from the saved skin record: locked when the skin is not
// owned; otherwise its button wears the skin and the row is current when the skin is worn,
// unlocked when not. `Row` is a shop row: a `button` and SetLock, SetUnlock, SetCurrent and
// EquipSkin(int).
template <class Row>
void ShowSavedState(Row& row, int id) {
    if (!SaveData::SkinOwned(id)) {
        row.SetLock();
        return;
    }
    Rebind(row.button, [ref = engine::Ref<Row>(&row), id] {
        if (ref) {
            ref->EquipSkin(id);
        }
    });
    if (SaveData::GetCurrentSkin() == id) {
        row.SetCurrent();
    } else {
        row.SetUnlock();
    }
}

// Fills a regular or prize-room row for skin `idSkin`: its id, preview, icon and effect texts,
// then its saved state.
template <class Row>
void InitRow(Row& row, const std::string& iconSprite, EffectType effectType, int idSkin,
             engine::AnimatorController* animatorController, int valueEffect) {
    row.id = idSkin;
    ShowPreview(row.anim, animatorController);
    SetSprite(row.icon, iconSprite);
    ShowEffect(row.des, row.value, effectType, valueEffect);
    ShowSavedState(row, idSkin);
}

}  // namespace game::shop_rows
