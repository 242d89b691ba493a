/*
 * Pins down the conventions of the math helpers and the seeded random generator: how ties round,
 * which range angles read back in, which way rotations turn, and when draws repeat. Each test
 * feeds fixed inputs or seeds to the functions and shares no state with the others.
 */
#include "engine/core/Math.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(MathTest, RoundingSendsHalvesToTheEvenNeighbour) {
    // Both 1.5 and 2.5 give 2; rounding halves away from zero would give 3 for the latter.
    const std::pair<float, int> cases[] = {{0.5f, 0},   {1.5f, 2},  {2.5f, 2}, {-0.5f, 0},
                                           {-1.5f, -2}, {3.49f, 3}, {3.51f, 4}};
    for (auto [value, expected] : cases) {
        EXPECT_EQ(math::RoundToInt(value), expected) << value;
    }
}

TEST(MathTest, EulerAnglesReadBackInZeroTo360) {
    // At pitch 90, yaw and roll turn about the same axis, so many triples describe one rotation;
    // the expected reading has both at 0. The comparison does not wrap, so a reading just under
    // 360 fails where 0 is expected.
    const std::pair<Vec3, Vec3> cases[] = {
        {{0, -90, 0}, {0, 270, 0}}, {{30, 45, 60}, {30, 45, 60}}, {{0, 0, -10}, {0, 0, 350}},
        {{90, 0, 0}, {90, 0, 0}},   {{0, 360, 0}, {0, 0, 0}},
    };
    for (const auto& [in, out] : cases) {
        const Vec3 e = math::EulerAngles(math::Euler(in));
        EXPECT_NEAR(e.x, out.x, 1e-2) << in.x << "," << in.y << "," << in.z;
        EXPECT_NEAR(e.y, out.y, 1e-2) << in.x << "," << in.y << "," << in.z;
        EXPECT_NEAR(e.z, out.z, 1e-2) << in.x << "," << in.y << "," << in.z;
    }
}

TEST(MathTest, RotationConventions) {
    // A positive turn about +y takes +z towards +x; pitch 90 looks straight down.
    const Vec3 f = math::Euler({0, 90, 0}) * Vec3(0, 0, 1);
    EXPECT_NEAR(f.x, 1, 1e-6);
    const Vec3 down = math::Euler({90, 0, 0}) * Vec3(0, 0, 1);
    EXPECT_NEAR(down.y, -1, 1e-6);
    const Quat look = math::LookRotation({1, 0, 0});
    EXPECT_NEAR(math::EulerAngles(look).y, 90, 1e-3);
    // The last argument caps the turn in degrees: 45 of the 90 between no rotation and look.
    const Quat halfway = math::RotateTowards(Quat(1, 0, 0, 0), look, 45);
    EXPECT_NEAR(math::EulerAngles(halfway).y, 45, 1e-3);
}

TEST(MathTest, ScalarHelpersMatchTheEngineDefinitions) {
    // Repeat wraps -1 to 3 - 1 = 2. PingPong climbs to 3 and comes back by 1. DeltaAngle takes the
    // short way, +20 instead of -340.
    EXPECT_FLOAT_EQ(math::Repeat(-1, 3), 2);
    EXPECT_FLOAT_EQ(math::PingPong(4, 3), 2);
    EXPECT_FLOAT_EQ(math::DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(math::Sign(0), 1);
    EXPECT_FLOAT_EQ(math::Clamp(0.0f, 3.0f, 1.0f), 3.0f) << "lo is checked first";
    EXPECT_EQ(math::MoveTowards(Vec3(0), Vec3(10, 0, 0), 3), Vec3(3, 0, 0));
    EXPECT_EQ(math::MoveTowards(Vec3(0), Vec3(1, 0, 0), 3), Vec3(1, 0, 0));
    // The velocity is carried from call to call, so it must live outside the loop. The 200 steps
    // cover about 3.3 seconds.
    float velocity = 0;
    float x = 0;
    for (int i = 0; i < 200; ++i) {
        x = math::SmoothDamp(x, 10, velocity, 0.2f, 1e9f, 1.0f / 60);
    }
    EXPECT_NEAR(x, 10, 1e-3);
}

TEST(MathTest, RandomRangesIncludeBothEndsAndRepeatWithASeed) {
    Random a(7);
    Random b(7);
    bool sawLow = false;
    bool sawHigh = false;
    for (int i = 0; i < 2000; ++i) {
        const int v = a.RangeInt(4, 7);
        EXPECT_EQ(v, b.RangeInt(4, 7));
        ASSERT_GE(v, 4);
        ASSERT_LE(v, 7);
        sawLow |= v == 4;
        sawHigh |= v == 7;
        const float f = a.Range(-1.0f, 1.0f);
        // This draw is thrown away to keep b level with a; without it the next integers would not
        // match.
        b.Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_TRUE(sawLow && sawHigh) << "an integer range includes both ends";
}

TEST(MathTest, AForkRepeatsWithTheSeedAndLeavesItsSourceAlone) {
    Random source(42);
    Random twin(42);
    Random fork = source.Fork(5);
    Random again = Random(42).Fork(5);
    Random other = Random(42).Fork(6);
    bool differs = false;
    for (int i = 0; i < 20; ++i) {
        const int drawn = fork.RangeInt(0, 1000000);
        EXPECT_EQ(drawn, again.RangeInt(0, 1000000)) << "the same seed and stream, the same draws";
        // Two streams may agree on a single draw, so one difference in twenty is enough.
        differs = differs || drawn != other.RangeInt(0, 1000000);
    }
    EXPECT_TRUE(differs) << "another stream draws other numbers";
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(source.RangeInt(0, 1000000), twin.RangeInt(0, 1000000))
            << "forking does not advance the source";
    }
}

}  // namespace
}  // namespace engine
