/*
 * Checks the signed distance functions behind the drawn shapes by calling each shape with a point
 * and comparing the number with one worked out by hand. The first test covers the primitives
 * through a table, the second the functions that combine or move them. The sign convention runs
 * through both: negative inside, zero on the edge, positive outside.
 */
#include "tools/artgen/Shape.h"

#include <gtest/gtest.h>

#include <string>

namespace artgen {
namespace {

struct DistanceCase {
    std::string what;
    Shape shape;
    Vec2 point;
    float expected;  // signed distance, negative inside
};

TEST(ShapeTest, PrimitivesGiveSignedDistancesInPixels) {
    // Rectangle and ellipse sizes are halves, so (15, 0) lies 5 beyond a half width of 10. For the
    // rounded corner, the arc's centre is (6, 6): its distance to (10, 10) is 5.657, less the
    // radius 4. A ring's width is split across its line, giving -1 for width 2.
    const DistanceCase cases[] = {
        {"circle centre", Circle({0, 0}, 10), {0, 0}, -10},
        {"circle edge", Circle({0, 0}, 10), {10, 0}, 0},
        {"circle outside", Circle({5, 5}, 10), {5, 25}, 10},
        {"ellipse long axis", Ellipse({0, 0}, {10, 5}), {10, 0}, 0},
        {"ellipse short axis", Ellipse({0, 0}, {10, 5}), {0, 5}, 0},
        {"ellipse turned 90", Ellipse({0, 0}, {10, 5}, 90), {0, -10}, 0},
        {"rect side", RoundRect({0, 0}, {10, 5}, 0), {15, 0}, 5},
        {"rect inside", RoundRect({0, 0}, {10, 5}, 0), {0, 0}, -5},
        {"rect rounded corner", RoundRect({0, 0}, {10, 10}, 4), {10, 10}, 5.6568542f - 4},
        {"capsule side", Capsule({0, 0}, {10, 0}, 2), {5, 5}, 3},
        {"capsule end", Capsule({0, 0}, {10, 0}, 2), {15, 0}, 3},
        {"tapered wide end", TaperedCapsule({0, 0}, {20, 0}, 5, 2), {-8, 0}, 3},
        {"tapered narrow end", TaperedCapsule({0, 0}, {20, 0}, 5, 2), {25, 0}, 3},
        {"polygon inside", Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), {5, 5}, -5},
        {"polygon outside", Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), {15, 5}, 5},
        {"ring on its line", Ring({0, 0}, 10, 2), {10, 0}, -1},
        {"ring hole", Ring({0, 0}, 10, 2), {0, 0}, 9},
        {"half plane left of upward line", HalfPlane({10, 100}, {10, -100}), {0, 0}, -10},
        {"half plane right of upward line", HalfPlane({10, 100}, {10, -100}), {20, 0}, 10},
    };
    for (const DistanceCase& c : cases) {
        EXPECT_NEAR(c.shape(c.point), c.expected, 1e-3f) << c.what;
    }
}

TEST(ShapeTest, CombinatorsKeepDistancesAndBounds) {
    Shape big = Circle({0, 0}, 10);
    Shape small = Circle({0, 0}, 5);
    EXPECT_NEAR(Subtract(big, small)({0, 0}), 5, 1e-4f) << "the hole is outside the shape";
    // The point is 3 inside the big circle and 2 outside the small one; the nearer edge is the
    // hole's, so the result is -2.
    EXPECT_NEAR(Subtract(big, small)({7, 0}), -2, 1e-4f);
    EXPECT_NEAR(Union(Circle({-10, 0}, 2), Circle({10, 0}, 2))({10, 0}), -2, 1e-4f);
    // The origin is 10 inside the first circle but exactly on the second's edge, and the larger
    // distance, 0, wins.
    EXPECT_NEAR(Intersect(big, Circle({10, 0}, 10))({0, 0}), 0, 1e-4f);
    EXPECT_NEAR(Expand(small, 3)({8, 0}), 0, 1e-4f);
    EXPECT_NEAR(Translate(small, {20, 0})({20, 0}), -5, 1e-4f);
    EXPECT_NEAR(Scale(small, {0, 0}, 2)({10, 0}), 0, 1e-4f);
    EXPECT_NEAR(MirrorY(Circle({0, 10}, 2), 0)({0, -10}), -2, 1e-4f);

    // A positive angle turns +x towards the top of the screen (negative y).
    Vec2 up = RotateVec({1, 0}, 90);
    EXPECT_NEAR(up.x, 0, 1e-5f);
    EXPECT_NEAR(up.y, -1, 1e-5f);
    Shape turned = Rotate(Capsule({0, 0}, {10, 0}, 1), {0, 0}, 90);
    // The turn carries the capsule's far end from (10, 0) to (0, -10); its centre line is one
    // radius deep. The cap reaches one further, to y = -11, which the bounds must include.
    EXPECT_NEAR(turned({0, -10}), -1, 1e-4f);
    EXPECT_LE(turned.bounds.min.y, -11.0f) << "rotated bounds must still hold the shape";
}

}  // namespace
}  // namespace artgen
