/*
 * Tests rays and overlap queries directly on a PhysicsWorld, without game objects. Two helpers
 * create a body with one collider and return both handles, and the cases compare the colliders a
 * query reports with those handles. RayCast and RayCastAll are used for level rays along the
 * ground, RayCast3D for vertical and slanted ones. The world is never stepped here, so a query has
 * to see new colliders as soon as they are created.
 */
#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace engine::physics {
namespace {

// The handles of a body and its single collider. The queries report the collider.
struct Placed {
    BodyId body;
    ColliderId collider;
};

// The size is the full extent, so a 1 m box at x = 4 spans 3.5 to 4.5. The yaw is in degrees. The
// shape is left at its default, which is a box.
Placed Box(PhysicsWorld& world, glm::vec3 position, glm::vec3 size, int layer = 0, float yaw = 0.0f,
           bool trigger = false, BodyType type = BodyType::Static) {
    BodyDef body;
    body.type = type;
    body.position = position;
    body.yaw = yaw;
    Placed placed;
    placed.body = world.CreateBody(body);
    ColliderDef collider;
    collider.size = size;
    collider.layer = layer;
    collider.isTrigger = trigger;
    placed.collider = world.CreateCollider(placed.body, collider);
    return placed;
}

// The centre is an offset from the body, and the height includes both ends. With height 2 and
// centre y 1 the capsule stands on the body's position, from y 0 to 2.
Placed Capsule(PhysicsWorld& world, glm::vec3 position, float radius, float height, int layer,
               glm::vec3 center = glm::vec3(0.0f)) {
    BodyDef body;
    body.type = BodyType::Kinematic;
    body.position = position;
    Placed placed;
    placed.body = world.CreateBody(body);
    ColliderDef collider;
    collider.shape = ShapeType::Capsule;
    collider.radius = radius;
    collider.height = height;
    collider.center = center;
    collider.layer = layer;
    placed.collider = world.CreateCollider(placed.body, collider);
    return placed;
}

TEST(PhysicsQueriesTest, GroundRayHitsTheNearerOfTwoObstacles) {
    PhysicsWorld world;
    // The farther box is created first, so returning hits in order of creation would fail the
    // checks.
    const Placed far = Box(world, {8, 0.5f, 0}, {1, 1, 1});
    const Placed near = Box(world, {4, 0.5f, 0}, {1, 1, 1});
    std::optional<RayHit> hit = world.RayCast({0, 0.5f, 0}, {1, 0, 0}, 20.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, near.collider);
    // The near face is at 4 - 0.5 = 3.5, and the normal points back towards the ray's origin.
    EXPECT_NEAR(hit->distance, 3.5f, 1e-4f);
    EXPECT_NEAR(hit->point.x, 3.5f, 1e-4f);
    EXPECT_EQ(hit->point.y, 0.5f) << "the hit lies at the ray's height";
    EXPECT_NEAR(hit->normal.x, -1.0f, 1e-5f);

    // The same from the other side finds the other box first.
    hit = world.RayCast({12, 0.5f, 0}, {-1, 0, 0}, 20.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, far.collider);

    // The direction has length 2, yet distances stay in metres: the far box is at 8 - 0.5 = 7.5,
    // not half of that. Hits come sorted, nearest first.
    const std::vector<RayHit> all = world.RayCastAll({0, 0.5f, 0}, {2, 0, 0}, 20.0f);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider, near.collider);
    EXPECT_EQ(all[1].collider, far.collider);
    EXPECT_NEAR(all[1].distance, 7.5f, 1e-4f);

    // The first ray ends at 3.0, short of the face at 3.5. A zero direction gives no hit.
    EXPECT_FALSE(world.RayCast({0, 0.5f, 0}, {1, 0, 0}, 3.0f).has_value()) << "too short";
    EXPECT_FALSE(world.RayCast({0, 0.5f, 0}, {0, 0, 0}, 3.0f).has_value()) << "no direction";
}

// The box around the origin has its top at y = 1 and the low one at 0.5. The ray at 1.5 passes
// over both, while the ray at 0.4 starts inside the first and runs on into the second.
TEST(PhysicsQueriesTest, GroundRaysSkipWhatTheyStartInsideOrPassAboveOrBelow) {
    PhysicsWorld world;
    const Placed low = Box(world, {4, 0.25f, 0}, {1, 0.5f, 1});  // spans y 0..0.5
    Box(world, {0, 0.5f, 0}, {2, 1, 2});                         // around the origin
    EXPECT_FALSE(world.RayCast({0, 1.5f, 0}, {1, 0, 0}, 20.0f).has_value())
        << "a ray above both boxes";
    std::optional<RayHit> hit = world.RayCast({0, 0.4f, 0}, {1, 0, 0}, 20.0f);
    ASSERT_TRUE(hit.has_value()) << "starting inside a box does not hit that box";
    EXPECT_EQ(hit->collider, low.collider);
}

// Three boxes stand in line at x = 2, 4 and 6: one on the ignored layer, a plain wall and a
// trigger. As the ray takes the first box its filter lets through, each filter leads to a
// different result.
TEST(PhysicsQueriesTest, LayerMasksAndTriggerSettingFilterEveryQuery) {
    PhysicsWorld world;
    const Placed wall = Box(world, {4, 0.5f, 0}, {1, 1, 1}, 10);
    const Placed ignored = Box(world, {2, 0.5f, 0}, {1, 1, 1}, kIgnoreRaycastLayer);
    const Placed zone = Box(world, {6, 0.5f, 0}, {1, 1, 1}, 11, 0, true);
    struct Case {
        const char* what;
        QueryFilter filter;
        ColliderId expected;
    };
    const Case cases[] = {
        {"default mask skips Ignore Raycast", {}, wall.collider},
        {"all layers", {kAllLayers, true}, ignored.collider},
        {"only the trigger's layer", {LayerBit(11), true}, zone.collider},
        {"triggers turned off", {LayerBit(11), false}, ColliderId{}},
        {"no layer", {0, true}, ColliderId{}},
    };
    for (const Case& c : cases) {
        std::optional<RayHit> hit = world.RayCast({0, 0.5f, 0}, {1, 0, 0}, 20.0f, c.filter);
        // An empty handle stands for no hit, so one comparison covers both outcomes.
        EXPECT_EQ(hit ? hit->collider : ColliderId{}, c.expected) << c.what;
        // The same filter is tried from straight above the expected box, or above the wall at x =
        // 4 when no hit is expected.
        std::optional<RayHit> down =
            world.RayCast3D({c.expected ? world.Position(world.BodyOf(c.expected)).x : 4.0f, 10, 0},
                            {0, -1, 0}, 50.0f, c.filter);
        EXPECT_EQ(down ? down->collider : ColliderId{}, c.expected) << c.what << " (from above)";
    }
    // The sphere spans x 1 to 7 and touches all three boxes, so only the layer mask narrows the
    // result to the wall.
    std::vector<ColliderId> around = world.OverlapSphere({4, 0.5f, 0}, 3.0f, {LayerBit(10)});
    EXPECT_EQ(around, std::vector<ColliderId>{wall.collider});
}

TEST(PhysicsQueriesTest, CameraRayPicksTheGuardStandingOnTheGround) {
    PhysicsWorld world;
    const Placed ground = Box(world, {0, -0.05f, 0}, {40, 0.1f, 40}, 0);
    const Placed guard = Capsule(world, {3, 0, 3}, 0.4f, 2.0f, 8, {0, 1, 0});  // y 0..2
    struct Case {
        glm::vec3 origin;
        ColliderId expected;
        float topY;
    };
    const Case cases[] = {
        {{3.0f, 20.0f, 3.0f}, guard.collider, 2.0f},     // straight over the guard's head
        {{3.3f, 20.0f, 3.0f}, guard.collider, 2.0f},     // over its shoulder
        {{3.5f, 20.0f, 3.0f}, ground.collider, 0.0f},    // just beside it
        {{-10.0f, 20.0f, 7.0f}, ground.collider, 0.0f},  // open ground
    };
    for (const Case& c : cases) {
        std::optional<RayHit> hit = world.RayCast3D(c.origin, {0, -1, 0}, 100.0f);
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->collider, c.expected) << c.origin.x << ", " << c.origin.z;
        // At 0.3 beside the axis the top is still at y = 2.0 with a normal straight up, so rays
        // meet a capsule's end as a flat cap. A round one would be hit at about 1.86.
        EXPECT_NEAR(hit->point.y, c.topY, 1e-4f);
        EXPECT_NEAR(hit->distance, 20.0f - c.topY, 1e-4f);
        EXPECT_EQ(hit->normal, glm::vec3(0, 1, 0));
    }
    // Only the guard's layer: beside the guard there is nothing.
    EXPECT_FALSE(world.RayCast3D({3.5f, 20, 3}, {0, -1, 0}, 100.0f, {LayerBit(8)}).has_value());
    // A slanted ray meets the guard's side first.
    std::optional<RayHit> side = world.RayCast3D({0, 1, 3}, {1, -0.1f, 0}, 100.0f);
    // The ray drops 0.1 per metre, so it reaches the guard's side at x = 2.6 with y = 0.74, well
    // within the guard's height of 0 to 2.
    ASSERT_TRUE(side.has_value());
    EXPECT_EQ(side->collider, guard.collider);
    EXPECT_NEAR(side->point.x, 2.6f, 1e-3f);
    EXPECT_LT(side->normal.x, -0.99f);
}

TEST(PhysicsQueriesTest, OverlapSphereTestsShapesNotCentres) {
    PhysicsWorld world;
    // A long wall whose centre is 5 m away but whose end is 0.8 m from the sphere.
    const Placed wall = Box(world, {5, 0.5f, 0}, {8.4f, 1, 1});
    // The side nearest the sphere's centre is 1.2 - 0.3 = 0.9 away, within reach although the
    // pillar's axis is not.
    const Placed pillar = Capsule(world, {0, 0, -1.2f}, 0.3f, 2, 0, {0, 1, 0});
    const Placed high = Box(world, {0, 5, 0}, {1, 1, 1});  // far above
    Box(world, {-3, 0.5f, 0}, {1, 1, 1});                  // 2.5 m away

    std::vector<ColliderId> hits = world.OverlapSphere({0, 0.5f, 0}, 1.0f);
    // Both lists are sorted because the order of overlap results is not part of what is tested.
    std::sort(hits.begin(), hits.end());
    std::vector<ColliderId> expected{wall.collider, pillar.collider};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(hits, expected);
    // A radius of 3.9 adds the box at x = -3, whose face is 2.5 away, to the wall and the pillar.
    EXPECT_EQ(world.OverlapSphere({0, 0.5f, 0}, 3.9f, {}).size(), 3u)
        << "the box above stays out of reach: its bottom is 4 m up";
    // The sphere spans y 3.4 to 4.6. It just reaches the high box, whose bottom is at 4.5, and
    // stays clear of the others, which end at 2 or lower.
    hits = world.OverlapSphere({0, 4.0f, 0}, 0.6f);
    EXPECT_EQ(hits, std::vector<ColliderId>{high.collider});
}

TEST(PhysicsQueriesTest, RotatedBoxesAndLyingCapsulesHaveTheirTrueFootprints) {
    PhysicsWorld world;
    // A square of side 2 turned by 45 degrees points a corner at the ray. The corner lies half a
    // diagonal from the centre, so the hit is at 5 - 1.414 = 3.586.
    const Placed diamond = Box(world, {5, 0.5f, 0}, {2, 1, 2}, 0, 45.0f);
    std::optional<RayHit> hit = world.RayCast({0, 0.5f, 0}, {1, 0, 0}, 20.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, diamond.collider);
    EXPECT_NEAR(hit->distance, 5.0f - std::sqrt(2.0f), 1e-4f) << "meets the corner";

    BodyDef body;
    body.position = {0, 0.5f, 6};
    const BodyId log = world.CreateBody(body);
    ColliderDef lying;
    lying.shape = ShapeType::Capsule;
    lying.axis = CapsuleAxis::X;
    lying.radius = 0.5f;
    lying.height = 4.0f;  // x -2..2
    const ColliderId capsule = world.CreateCollider(log, lying);
    hit = world.RayCast({-5, 0.5f, 6}, {1, 0, 0}, 20.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, capsule);
    // The ray starts at x = -5 and the capsule's round end lies at -2, which makes 3.
    EXPECT_NEAR(hit->distance, 3.0f, 1e-4f);
    EXPECT_EQ(world.RayCastAll({-5, 0.5f, 6}, {1, 0, 0}, 20.0f).size(), 1u)
        << "one collider, one hit, however many pieces it has";
}

}  // namespace
}  // namespace engine::physics
