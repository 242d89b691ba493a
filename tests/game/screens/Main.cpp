#include "game/screens/ScreensTypes.h"
#include "tests/support/TestMain.h"

int main(int argc, char** argv) {
    game::RegisterScreensTypes();
    return engine::testing::RunTests(argc, argv);
}
