/*
 * Registers the core types first, then runs the tests and returns their result.
 */
#include "game/core/CoreTypes.h"
#include "tests/support/TestMain.h"

int main(int argc, char** argv) {
    game::RegisterCoreTypes();
    return engine::testing::RunTests(argc, argv);
}
