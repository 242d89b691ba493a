/*
 * Registers the missions types first, then runs the tests.
 */
#include "game/missions/MissionsTypes.h"
#include "tests/support/TestMain.h"

int main(int argc, char** argv) {
    game::RegisterMissionsTypes();
    return engine::testing::RunTests(argc, argv);
}
