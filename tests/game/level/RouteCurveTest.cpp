/*
 * Checks the two calculations behind the drawn route: the smooth curve through its corners and the
 * width keys that give it an arrow head. Both are called directly with small inputs, without a
 * world or frames, so the expected values can be worked out by hand.
 */
#include "game/level/RouteCurve.h"

#include <gtest/gtest.h>

namespace game {
namespace {

using engine::Vec3;

void ExpectNear(const Vec3& a, const Vec3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

TEST(RouteCurveTest, SinglePointGivesThirtyCopies) {
    const auto curve = MakeSmoothCurve({Vec3(1, 0, 2)}, 30);
    ASSERT_EQ(curve.size(), 30u);
    for (const Vec3& p : curve) {
        ExpectNear(p, Vec3(1, 0, 2), "every sample of a one-point curve is that point");
    }
}

// Three corners at smoothness 30 give 3 * 30 = 90 samples.
TEST(RouteCurveTest, ThirtyPointsPerCornerFromFirstToLastCorner) {
    const std::vector<Vec3> corners{{0, 0, 0}, {4, 0, 0}, {4, 0, 4}};
    const auto curve = MakeSmoothCurve(corners, 30);
    ASSERT_EQ(curve.size(), 90u);
    ExpectNear(curve.front(), corners.front(), "starts at the first corner");
    ExpectNear(curve.back(), corners.back(), "ends at the last corner");
    // The middle sample of a quadratic Bezier is (p0 + 2 p1 + p2) / 4 at t = 0.5; with 90
    // samples none falls exactly there, so check that no sample meets the inner corner.
    for (const Vec3& p : curve) {
        // The curve comes nearest to the corner around (3, 0, 1), about 1.41 away, so 0.5 leaves
        // ample room.
        EXPECT_GT(glm::distance(p, corners[1]), 0.5f) << "the inner corner pulls, is not met";
    }
}

// Smoothness 0.4 is raised to 1, so three corners give three samples. The middle one is ((0 + 2 *
// 2 + 4) / 4, 0, (0 + 2 * 2 + 0) / 4) = (2, 0, 1).
TEST(RouteCurveTest, SmoothnessBelowOneActsAsOne) {
    const std::vector<Vec3> corners{{0, 0, 0}, {2, 0, 2}, {4, 0, 0}};
    const auto curve = MakeSmoothCurve(corners, 0.4f);
    ASSERT_EQ(curve.size(), 3u) << "n points sampled at t = j / (n - 1)";
    ExpectNear(curve[0], corners[0], "t = 0");
    ExpectNear(curve[1], Vec3(2, 0, 1), "t = 0.5 lies on the curve, below the inner corner");
    ExpectNear(curve[2], corners[2], "t = 1");
}

// The size is the corner count times the rounded smoothness. The 2.5 case is the telling one:
// rounding halves up would give 3 and six points, not four.
TEST(RouteCurveTest, SmoothnessRoundsHalvesToEven) {
    const std::vector<Vec3> corners{{0, 0, 0}, {1, 0, 0}};
    EXPECT_EQ(MakeSmoothCurve(corners, 2.5f).size(), 4u) << "2.5 rounds to 2";
    EXPECT_EQ(MakeSmoothCurve(corners, 3.5f).size(), 8u) << "3.5 rounds to 4";
    EXPECT_TRUE(MakeSmoothCurve({}, 30).empty());
}

// The head starts at 1 - 0.6 / d and the shaft ends 0.001 before it, neither going below 0. For d
// = 1.2 that is 0.5 and 0.499; for d = 0.3 the formula gives -1, so 0 is expected. A length of 0
// must also give usable keys.
TEST(RouteCurveTest, WidthKeysMakeShaftAndArrowHead) {
    struct Case {
        float d;
        float shaftEnd, headStart;
    };
    const Case cases[] = {
        {6.0f, 0.899f, 0.9f},                      // the intended shape: head 0.6 long at the end
        {1.2f, 0.499f, 0.5f}, {0.6f, 0.0f, 0.0f},  // no shaft left: all head
        {0.3f, 0.0f, 0.0f},   {0.0f, 0.0f, 0.0f},  // start and end coincide
    };
    for (const Case& c : cases) {
        const auto keys = RouteWidthKeys(c.d);
        ASSERT_EQ(keys.size(), 5u);
        EXPECT_FLOAT_EQ(keys[0].time, 0) << c.d;
        EXPECT_FLOAT_EQ(keys[0].value, 0.5f) << c.d;
        EXPECT_NEAR(keys[1].time, c.shaftEnd, 1e-5f) << c.d;
        EXPECT_FLOAT_EQ(keys[1].value, 0.5f) << c.d;
        EXPECT_NEAR(keys[2].time, c.headStart, 1e-5f) << c.d;
        EXPECT_FLOAT_EQ(keys[2].value, 1) << c.d;
        EXPECT_NEAR(keys[3].time, c.headStart, 1e-5f) << c.d;
        EXPECT_FLOAT_EQ(keys[4].time, 1) << c.d;
        EXPECT_FLOAT_EQ(keys[4].value, 0) << c.d;
        // Equal times are allowed, since keys 2 and 3 share one and short routes put several keys
        // at 0.
        for (std::size_t i = 1; i < keys.size(); ++i) {
            EXPECT_GE(keys[i].time, keys[i - 1].time) << "keys stay in order at d = " << c.d;
        }
    }
}

}  // namespace
}  // namespace game
