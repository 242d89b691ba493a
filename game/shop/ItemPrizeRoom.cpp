/*
 * Draws a prize-room row's state through its lock icon and background sprite; InitItem hands the
 * filling to InitRow, which ends in one of the three state setters according to the saved record.
 */
#include "game/shop/ItemPrizeRoom.h"

#include "game/core/Shown.h"
#include "game/shop/ItemCommon.h"

namespace game {

using namespace shop_rows;

void ItemPrizeRoom::InitItem(const std::string& iconSprite, EffectType effectType, int idSkin,
                             engine::AnimatorController* animatorController, int valueEffect) {
    shop_rows::InitRow(*this, iconSprite, effectType, idSkin, animatorController, valueEffect);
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
    // Qualified, because the bare name would find this member and not the shared function.
    shop_rows::EquipSkin(*this, skinId);
}

}  // namespace game
