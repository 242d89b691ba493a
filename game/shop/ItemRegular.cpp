/*
 * Draws a regular row's state through its lock icon, equipped marker and background sprite, with
 * InitRow ending in one of the three state setters according to the saved record.
 */
#include "game/shop/ItemRegular.h"

#include "game/core/Shown.h"
#include "game/shop/ItemCommon.h"

namespace game {

using namespace shop_rows;

void ItemRegular::InitItem(const std::string& iconSprite, EffectType effectType, int idSkin,
                           engine::AnimatorController* animatorController, int valueEffect) {
    shop_rows::InitRow(*this, iconSprite, effectType, idSkin, animatorController, valueEffect);
}

void ItemRegular::SetLock() {
    SetShown(iconLock, true);
    // The random unlock lights this marker on locked rows, so a refill has to put it out.
    SetShown(current, false);
    SetSprite(BG, colorLock);
}

void ItemRegular::SetUnlock() {
    SetShown(iconLock, false);
    SetShown(current, false);
    SetSprite(BG, colorUnlock);
}

void ItemRegular::SetCurrent() {
    SetShown(iconLock, false);
    SetShown(current, true);
    SetSprite(BG, colorCurrent);
}

void ItemRegular::EquipSkin(int skinId) {
    shop_rows::EquipSkin(*this, skinId);
}

}  // namespace game
