#include "tests/support/TestMain.h"

#include <gtest/gtest.h>

#include "engine/core/Math.h"

namespace engine::testing {

int RunTests(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Tests repeat: the game's shared random numbers start from one fixed seed.
    engine::Random::Shared().Seed(20261222);
    return RUN_ALL_TESTS();
}

}  // namespace engine::testing
