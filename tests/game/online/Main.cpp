/*
 * Registers the online types, then runs the tests and returns their result.
 */
#include "game/online/OnlineTypes.h"
#include "tests/support/TestMain.h"

int main(int argc, char** argv) {
    game::RegisterOnlineTypes();
    return engine::testing::RunTests(argc, argv);
}
