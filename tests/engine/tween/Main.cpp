/*
 * Registers the tween types, then runs the tests with the given arguments.
 */
#include "engine/tween/Ease.h"
#include "tests/support/TestMain.h"

int main(int argc, char** argv) {
    engine::RegisterTweenTypes();
    return engine::testing::RunTests(argc, argv);
}
