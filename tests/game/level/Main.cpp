/*
 * Registers the level types before the tests run, then returns the runner's result.
 */
#include "game/level/LevelTypes.h"
#include "tests/support/TestMain.h"

int main(int argc, char** argv) {
    game::RegisterLevelTypes();
    return engine::testing::RunTests(argc, argv);
}
