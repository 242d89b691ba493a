/*
 * Registers the game's modules, then runs the tests and returns their result.
 */
#include "game/modules/Modules.h"
#include "tests/support/TestMain.h"

int main(int argc, char** argv) {
    game::RegisterModules();
    return engine::testing::RunTests(argc, argv);
}
