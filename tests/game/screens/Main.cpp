#include "game/modules/Modules.h"
#include "tests/support/TestMain.h"

int main(int argc, char** argv) {
    // The level maps carry the character, whose skin component comes from the shop.
    game::RegisterModules();
    return engine::testing::RunTests(argc, argv);
}
