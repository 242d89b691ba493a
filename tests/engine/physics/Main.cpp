/*
 * Registers the physics types, then hands over to the test runner.
 */
#include "engine/physics/Physics.h"
#include "tests/support/TestMain.h"

int main(int argc, char** argv) {
    engine::RegisterPhysicsTypes();
    return engine::testing::RunTests(argc, argv);
}
