#include <gtest/gtest.h>

// Every test program shares this entry point, so that process-wide test setup lives in one place.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
