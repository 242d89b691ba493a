#pragma once

namespace game {

// Registers the components of game/screens (boot, panels, popups, small widgets),
// after those of the modules it builds on. The app, the tools and the test programs call it once
// before loading anything; calling it again does nothing.
void RegisterScreensTypes();

}  // namespace game
