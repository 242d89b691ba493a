#pragma once

namespace game {

// Registers the data assets of game/data (skins, gifts, missions) and their enum names,
// after those of the modules it builds on. The app, the tools and the test programs call it once
// before loading anything; calling it again does nothing.
void RegisterDataTypes();

}  // namespace game
