#pragma once

namespace game {

// Registers the components of game/shop (the shop screen, its rows, the character's skin),
// after those of the modules it builds on, and the game scene's step that makes the shop the
// receiver of its advert rewards. The app, the tools and the test programs call it once
// before loading anything; calling it again does nothing.
void RegisterShopTypes();

}  // namespace game
