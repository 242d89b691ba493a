#pragma once

namespace game {

// Registers the components of game/missions (the mission controller), after those of the
// modules it builds on. The app, the tools and the test programs call it once before loading
// anything; calling it again does nothing.
void RegisterMissionsTypes();

}  // namespace game
