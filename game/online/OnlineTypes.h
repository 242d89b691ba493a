#pragma once

namespace game {

// Registers the components of game/online (the backend client, the headers, boards and online
// panels, the advert manager, the house adverts, the loading bar before the first screen), after
// those of the modules it builds on. The app, the tools and the test programs call it once before
// loading anything; calling it again does nothing.
void RegisterOnlineTypes();

}  // namespace game
