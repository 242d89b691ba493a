/*
 * Registers the UI types before running the tests, which create them.
 */
#include "engine/ui/Ui.h"
#include "tests/support/TestMain.h"

int main(int argc, char** argv) {
    engine::RegisterUiTypes();
    return engine::testing::RunTests(argc, argv);
}
