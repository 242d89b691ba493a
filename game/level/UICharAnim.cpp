#include "game/level/UICharAnim.h"

#include "engine/core/Reflect.h"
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

VANTREL_REGISTER_COMPONENT(UICharAnim, [](engine::TypeBuilder<UICharAnim>& t) {
    t.Field("anim", &UICharAnim::anim);
})

}  // namespace game
