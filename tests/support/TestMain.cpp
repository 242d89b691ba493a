#include "tests/support/TestMain.h"

#include <gtest/gtest.h>

namespace engine::testing {

int RunTests(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

}  // namespace engine::testing
