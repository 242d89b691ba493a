// The vision fan's geometry against a scripted wall, without physics.
#include <gtest/gtest.h>

#include <cmath>

#include "game/level/FieldOfView.h"

namespace game {
namespace {

using engine::Vec3;

// How far a ray reaches when it meets no wall. Shape() does not set it, because WallCaster alone
// decides the length of each ray here.
constexpr float kRadius = 10;

// Yaw 0 points along +z and yaw 90 along +x, which is why the tests read a yaw back with atan2(x,
// z) and not atan2(z, x).
Vec3 Dir(float yaw) {
    const float a = glm::radians(yaw);
    return {std::sin(a), 0, std::cos(a)};
}

// An eye at the origin; a wall covers the yaws in [wallFrom, wallTo] at distance wallDst.
struct WallCaster {
    // The default yaws of 1000 lie outside any fan used here, so an untouched WallCaster is an
    // open field.
    float wallFrom = 1000, wallTo = 1000, wallDst = 4;
    int casts = 0;
    ViewCastInfo operator()(float angle) {
        ++casts;
        if (angle >= wallFrom && angle <= wallTo) {
            return {true, Dir(angle) * wallDst, wallDst, angle};
        }
        return {false, Dir(angle) * kRadius, kRadius, angle};
    }
};

// Casts one ray more than there are steps, since both borders of the sector get a ray. The caster
// is handed on by std::ref so that bisection probes raise the caller's casts counter and not that
// of a copy.
std::vector<Vec3> Fan(const ViewFanShape& shape, WallCaster& wall) {
    std::vector<ViewCastInfo> rays;
    for (int i = 0; i <= shape.StepCount(); ++i) {
        rays.push_back(wall(shape.RayAngle(i)));
    }
    std::vector<Vec3> points;
    BuildViewPoints(shape, rays, std::ref(wall), points);
    return points;
}

ViewFanShape Shape() {
    ViewFanShape shape;
    shape.eyeYaw = 0;
    shape.viewAngle = 90;
    shape.meshResolution = 0.2f;  // 18 steps of 5 degrees
    shape.edgeResolveIterations = 4;
    shape.edgeDstThreshold = 0.5f;
    return shape;
}

TEST(FieldOfViewMathTest, OpenSectorHasOnePointPerRayAndNoEdgePoints) {
    WallCaster open;
    const ViewFanShape shape = Shape();
    ASSERT_EQ(shape.StepCount(), 18);
    const auto points = Fan(shape, open);
    EXPECT_EQ(points.size(), 19u) << "stepCount + 1 points on the arc";
    EXPECT_EQ(open.casts, 19) << "no bisection without an edge";
    EXPECT_NEAR(points.front().x, -kRadius * std::sin(glm::radians(45.0f)), 1e-4f);
    EXPECT_NEAR(points.back().x, kRadius * std::sin(glm::radians(45.0f)), 1e-4f);
    std::vector<int> triangles;
    BuildFanTriangles(static_cast<int>(points.size()), triangles);
    EXPECT_EQ(triangles.size(), 18u * 3) << "stepCount triangles sharing the eye";
    EXPECT_EQ(triangles[0], 0);
    EXPECT_EQ(triangles[1], 1);
    EXPECT_EQ(triangles[2], 2);
}

TEST(FieldOfViewMathTest, StepCountRoundsHalvesToEven) {
    ViewFanShape shape = Shape();
    shape.viewAngle = 5;
    shape.meshResolution = 0.5f;  // 2.5
    // Rounding halves up would give 3 here, and rounding them down would give 3 for the 3.5 below,
    // so the two checks together admit only rounding to even.
    EXPECT_EQ(shape.StepCount(), 2);
    shape.meshResolution = 0.7f;  // 3.5
    EXPECT_EQ(shape.StepCount(), 4);
}

TEST(FieldOfViewMathTest, WallClipsTheRimAndItsEdgeGetsPointsOnBothSides) {
    WallCaster wall;
    wall.wallFrom = 12;  // the wall's left corner lies between the rays at 10 and 15 degrees
    // The wall runs on past the last ray at 45 degrees, so only its left corner is in view and a
    // single pair of edge points is expected.
    wall.wallTo = 100;
    const ViewFanShape shape = Shape();
    const auto points = Fan(shape, wall);
    EXPECT_EQ(points.size(), 21u) << "one point per ray plus the two edge points";
    int clipped = 0;
    for (const Vec3& p : points) {
        const float length = glm::length(p);
        EXPECT_TRUE(std::abs(length - kRadius) < 1e-3f || std::abs(length - wall.wallDst) < 1e-3f)
            << "every rim point is on the arc or stops at the wall";
        const float yaw = glm::degrees(std::atan2(p.x, p.z));
        if (yaw >= wall.wallFrom) {
            EXPECT_NEAR(length, wall.wallDst, 1e-3f) << "behind the wall's corner the fan stops";
            ++clipped;
        }
    }
    EXPECT_EQ(clipped, 8) << "the rays at 15..45 degrees and the edge point on the wall side";
    // The edge points bracket the wall's corner within 5 / 2^4 degrees.
    const Vec3 a = points[12];
    // Rays 0 to 11 cover -45 to 10 degrees, so the pair sits at 12 and 13. Bisecting 10..15 probes
    // 12.5 (wall), 11.25 (open), 11.875 (open) and 12.1875 (wall), which leaves 11.875 and
    // 12.1875, 5/16 of a degree apart.
    const Vec3 b = points[13];
    const float yawA = glm::degrees(std::atan2(a.x, a.z));
    const float yawB = glm::degrees(std::atan2(b.x, b.z));
    EXPECT_LT(yawA, wall.wallFrom);
    EXPECT_GE(yawB, wall.wallFrom);
    EXPECT_LT(yawB - yawA, 5.0f / 16 + 1e-3f);
}

TEST(FieldOfViewMathTest, FindEdgeComparesAgainstTheFirstCastOnly) {
    // Bisecting from a hit at 4 m towards open space: every probe that hits at 4 m moves the
    // lower bound; the others the upper one.
    WallCaster wall;
    wall.wallFrom = -100;
    // WallCaster counts its bounds as wall, so the last probe, at exactly 3 degrees, is still a
    // hit.
    wall.wallTo = 3;
    ViewFanShape shape = Shape();
    shape.edgeResolveIterations = 3;
    const EdgeInfo edge = FindEdge(shape, wall(0), wall(8), std::ref(wall));
    // Probes: 4 (open) -> max, 2 (wall) -> min, 3 (wall) -> min.
    EXPECT_NEAR(glm::length(edge.pointA), wall.wallDst, 1e-4f);
    EXPECT_NEAR(glm::degrees(std::atan2(edge.pointA.x, edge.pointA.z)), 3.0f, 1e-3f);
    EXPECT_NEAR(glm::degrees(std::atan2(edge.pointB.x, edge.pointB.z)), 4.0f, 1e-3f);
}

TEST(FieldOfViewMathTest, ZeroIterationsInsertNothing) {
    WallCaster wall;
    wall.wallFrom = 12;
    wall.wallTo = 100;
    ViewFanShape shape = Shape();
    shape.edgeResolveIterations = 0;
    const EdgeInfo edge = FindEdge(shape, wall(10), wall(15), std::ref(wall));
    EXPECT_EQ(edge.pointA, Vec3(0));
    EXPECT_EQ(edge.pointB, Vec3(0));
    // The rays at 10 and 15 degrees still differ, yet the fan keeps its 19 ray points: a zero edge
    // point means that none was found and is left out.
    EXPECT_EQ(Fan(shape, wall).size(), 19u);
}

}  // namespace
}  // namespace game
