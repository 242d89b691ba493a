#pragma once

namespace game {

// Registers the wallet components of game/online: the internet time, the connectivity probe and
// offline panel, the cash-out timers. Called by RegisterOnlineTypes.
void RegisterWalletTypes();

}  // namespace game
