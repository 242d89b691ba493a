/*
 * Registers the data types before the test runner starts.
 */
#include "game/data/DataTypes.h"
#include "tests/support/TestMain.h"

int main(int argc, char** argv) {
    game::RegisterDataTypes();
    return engine::testing::RunTests(argc, argv);
}
