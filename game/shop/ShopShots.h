#pragma once
// Pictures of the shop for the screen pictures: each tab with locked, owned and worn rows, a
// random unlock in the middle of its highlights, and the character in a level wearing a premium
// skin.

#include "game/screens/ScreenShots.h"

namespace game {

// Saves shop_regular.png, shop_premium.png, shop_prize_room.png, shop_unlock.png,
// token_skins.png (the older token skin selector) and ingame_premium_skin.png; puts the saved
// skins, gems and tokens back as they were.
bool CaptureShopScreens(const ScreenShotSteps& steps);

}  // namespace game
