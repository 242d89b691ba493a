/*
 * Registers the nav types, then runs the tests and returns their result.
 */
#include "engine/nav/Nav.h"
#include "tests/support/TestMain.h"

int main(int argc, char** argv) {
    engine::RegisterNavTypes();
    return engine::testing::RunTests(argc, argv);
}
