#include "game/shop/ItemPrizeRoom.h"

#include "game/core/Shown.h"
#include "game/data/SaveData.h"
#include "game/shop/ItemCommon.h"

namespace game {

using namespace shop_rows;

void ItemPrizeRoom::InitItem(const std::string& iconSprite, EffectType effectType, int idSkin,
                             engine::AnimatorController* animatorController, int valueEffect) {
    id = idSkin;
    ShowPreview(anim, animatorController);
    SetSprite(icon, iconSprite);
    ShowEffect(des, value, effectType, valueEffect);
    if (!SaveData::SkinOwned(idSkin)) {
        SetLock();
        return;
    }
    Rebind(button, [ref = engine::Ref<ItemPrizeRoom>(this), idSkin] {
        if (ref) {
            ref->EquipSkin(idSkin);
        }
    });
    if (SaveData::GetCurrentSkin() == idSkin) {
        SetCurrent();
    } else {
        SetUnlock();
    }
}

void ItemPrizeRoom::SetLock() {
    SetShown(iconLock, true);
    SetSprite(BG, colorLock);
}

void ItemPrizeRoom::SetUnlock() {
    SetShown(iconLock, false);
    SetSprite(BG, colorUnlock);
}

void ItemPrizeRoom::SetCurrent() {
    SetShown(iconLock, false);
    SetSprite(BG, colorCurrent);
}

void ItemPrizeRoom::EquipSkin(int skinId) {
    shop_rows::EquipSkin(*this, skinId);
}

}  // namespace game
