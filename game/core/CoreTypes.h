#pragma once

namespace game {

// Registers the components of game/core (panels, pools) with the reflection table,
// after those of the modules it builds on. The app, the tools and the test programs call it once
// before loading anything; calling it again does nothing.
void RegisterCoreTypes();

}  // namespace game
