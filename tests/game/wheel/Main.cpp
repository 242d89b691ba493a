/*
 * Registers the wheel's types before any test runs, then hands over to the shared runner.
 */
#include "game/wheel/WheelTypes.h"
#include "tests/support/TestMain.h"

int main(int argc, char** argv) {
    game::RegisterWheelTypes();
    return engine::testing::RunTests(argc, argv);
}
