#pragma once

namespace game {

// Registers the components of game/wheel (the wheel controller, its pieces, the confetti and
// the prize data), after those of the modules it builds on. The app, the tools and the test
// programs call it once before loading anything; calling it again does nothing.
void RegisterWheelTypes();

}  // namespace game
