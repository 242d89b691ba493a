#pragma once

namespace game {

// Registers the wallet components of game/online: the internet time, the connectivity probe and
// offline panel, the cash-out timers, the ZEBEDEE sign-in. Called by RegisterOnlineTypes.
void RegisterWalletTypes();

}  // namespace game
