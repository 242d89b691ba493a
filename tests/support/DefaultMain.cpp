#include "tests/support/TestMain.h"

// The entry point of the test programs that register no types of their own.
int main(int argc, char** argv) {
    return engine::testing::RunTests(argc, argv);
}
