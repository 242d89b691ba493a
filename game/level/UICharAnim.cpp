/*
 * Plays the worn skin's state whenever the object is enabled, so reopening a menu picks up a
 * changed skin.
 */
#include "game/level/UICharAnim.h"

#include "game/data/SaveData.h"

namespace game {

std::string UICharAnim::StateName(int skinIndex) {
    return "Char_UI_Aim " + std::to_string(skinIndex + 1);
}

void UICharAnim::OnEnable() {
    if (anim) {
        anim->Play(StateName(SaveData::GetCurrentSkin()));
    }
}

}  // namespace game
