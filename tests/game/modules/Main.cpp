#include "game/modules/Modules.h"
#include "tests/support/TestMain.h"

// The same registration as the game program's main().
int main(int argc, char** argv) {
    game::RegisterModules();
    return engine::testing::RunTests(argc, argv);
}
