#pragma once
// The game scene while the screens around a level are still to come: the level controller,
// a camera over the map and a stand-in for the result screen that starts the next level after
// a win and the same level again after a loss.

#include <string>

#include "engine/core/Core.h"

namespace app {

struct LevelPlayOptions {
    int level = 0;  // zero-based number of the first level played
    std::string levelsFolder = "Levels/";
};

// Builds the scene into `world`: call from the game scene's builder.
void BuildLevelPlay(engine::World& world, const LevelPlayOptions& options);

// Holds the pointer on the nearest guard, as a player would, to show a level mid-play.
void HoldPointerOnNearestGuard(engine::World& world);

}  // namespace app
