// The vision fan must see exactly what plain ray casts see: the same collider, the hit
// point within a millimetre, for every ray, however the level changes between fans.
#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

namespace engine::physics {
namespace {

constexpr int kWall = 10;   // the layer the fans look for
constexpr int kOther = 11;  // a layer they ignore
// Upper limit on the length the comparison expects of a clear ray. A test that asks for a reach of
// 1e6 must get 10000 back.
constexpr float kLongest = 10000.0f;

struct Placed {
    BodyId body;
    ColliderId collider;
};

// Makes one body holding one collider and returns both ids, because tests move, retype or destroy
// the body but relayer, disable or destroy the collider.
Placed Add(PhysicsWorld& world, glm::vec3 position, float yaw, const ColliderDef& collider,
           BodyType type = BodyType::Static) {
    BodyDef body;
    body.type = type;
    body.position = position;
    body.yaw = yaw;
    Placed placed;
    placed.body = world.CreateBody(body);
    placed.collider = world.CreateCollider(placed.body, collider);
    return placed;
}

// The size is the full extent, not the half: a 2-wide box placed at x = 3 covers x 2..4.
ColliderDef BoxDef(glm::vec3 size, int layer = kWall) {
    ColliderDef def;
    def.size = size;
    def.layer = layer;
    return def;
}

// Spheres are made from the radius alone. The default height and axis are still written into the
// def.
ColliderDef RoundDef(ShapeType shape, float radius, float height = 2.0f,
                     CapsuleAxis axis = CapsuleAxis::Y, int layer = kWall) {
    ColliderDef def;
    def.shape = shape;
    def.radius = radius;
    def.height = height;
    def.axis = axis;
    def.layer = layer;
    return def;
}

// Running totals that several comparisons can add to, so that a test can prove at its end that its
// rays met something and did not just agree on empty space.
struct Comparison {
    int rays = 0;
    int hits = 0;
};

// Casts the fan, then every ray alone, and describes the first ray on which they differ.
::testing::AssertionResult SameAsPlainRays(const PhysicsWorld& world, glm::vec3 eye,
                                           const std::vector<glm::vec2>& directions, float reach,
                                           const QueryFilter& filter, Comparison* tally = nullptr) {
    // RayFan writes into storage the caller has sized, one entry for each direction, so entry r
    // can be compared with direction r.
    std::vector<FanHit> fan(directions.size());
    world.RayFan(eye, directions, reach, filter, fan);
    for (std::size_t r = 0; r < directions.size(); ++r) {
        // Fan directions are flat: the vec2's y is the world's z, and the ray keeps the height of
        // the eye.
        const glm::vec3 d(directions[r].x, 0.0f, directions[r].y);
        const std::optional<RayHit> plain = world.RayCast(eye, d, reach, filter);
        std::ostringstream where;
        where << "eye (" << eye.x << ", " << eye.y << ", " << eye.z << ") ray " << r
              << " direction (" << d.x << ", " << d.z << ") reach " << reach << ": ";
        // Hit or miss is settled first, so everything below may rely on both casts agreeing and on
        // `plain` holding a value whenever the fan reports a hit.
        if (fan[r].hit != plain.has_value()) {
            return ::testing::AssertionFailure()
                   << where.str() << (plain ? "plain ray hits, fan misses" : "fan hits alone")
                   << " (distance " << (plain ? plain->distance : fan[r].distance) << ")";
        }
        // A ray is counted only once both casts agree on hit or miss. A failure returns at once,
        // so the rays after it are neither compared nor counted.
        if (tally != nullptr) {
            ++tally->rays;
        }
        if (plain) {
            if (tally != nullptr) {
                ++tally->hits;
            }
            // The ids must be equal even where two colliders are met at the same distance, as on a
            // face shared by two boxes. The fan has to break such ties as the plain ray does.
            if (fan[r].collider != plain->collider) {
                return ::testing::AssertionFailure()
                       << where.str() << "fan hits collider " << fan[r].collider.index
                       << ", plain ray " << plain->collider.index << " at distance "
                       << plain->distance;
            }
            // Absolute limits, checked for both values, since a right distance along a wrong
            // direction would still give a wrong point.
            if (glm::distance(fan[r].point, plain->point) > 1e-3f ||
                std::abs(fan[r].distance - plain->distance) > 1e-3f) {
                return ::testing::AssertionFailure()
                       << where.str() << "fan hits at distance " << fan[r].distance
                       << ", plain ray at " << plain->distance;
            }
        } else if (glm::length(directions[r]) > 0.0f) {
            // A zero direction is kept out of this branch because normalizing it would divide by
            // zero. The tolerances below grow with the length, as neighbouring floats near 10000
            // are already about 0.001 apart; for lengths under 1 they stop shrinking.
            const float length = std::min(reach, kLongest);
            const glm::vec3 end = eye + length * glm::normalize(d);
            if (std::abs(fan[r].distance - length) > 1e-4f * std::max(1.0f, length) ||
                glm::distance(fan[r].point, end) > 1e-3f * std::max(1.0f, length)) {
                return ::testing::AssertionFailure()
                       << where.str() << "a clear ray must run its length, not " << fan[r].distance;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// `count` rays spread evenly over `opening` degrees around `yaw`, in either turning order.
std::vector<glm::vec2> Cone(float yaw, float opening, int count, bool clockwise = true,
                            float length = 1.0f) {
    std::vector<glm::vec2> directions;
    for (int r = 0; r < count; ++r) {
        // Dividing by count - 1 puts a ray on both edges: 61 rays over 3 degrees lie 0.05 apart. A
        // single ray would divide by zero, so it gets step 0 and lies on the starting edge, which
        // is `yaw` itself when the opening is 0.
        const float step = count > 1 ? opening * r / (count - 1) : 0.0f;
        // With yaw 0 and an opening of 100 the angles run from -50 to 50, or from 50 to -50 when
        // counter-clockwise.
        const float a =
            glm::radians(clockwise ? yaw - 0.5f * opening + step : yaw + 0.5f * opening - step);
        // Angle 0 looks along +z and 90 along +x, hence sine for x and cosine for z. `length`
        // scales the vector only and must not alter what the ray sees.
        directions.emplace_back(length * std::sin(a), length * std::cos(a));
    }
    return directions;
}

TEST(RayFanTest, MatchesPlainRayCastsOverManyRandomRays) {
    // A fixed seed repeats the same level on every run of one build. Another standard library may
    // give another level, since the standard fixes the generator's numbers but not how
    // distributions use them.
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> coordinate(-20.0f, 20.0f);
    std::uniform_real_distribution<float> extent(0.3f, 2.5f);
    std::uniform_real_distribution<float> angle(0.0f, 360.0f);
    std::uniform_int_distribution<int> kind(0, 9);
    PhysicsWorld world;
    for (int i = 0; i < 200; ++i) {
        const glm::vec3 at(coordinate(random), 0.5f, coordinate(random));
        // Of the ten kinds, 0-2 are boxes square to the axes, 3-5 turned boxes, 6-7 spheres, 8 a
        // box on the ignored layer and 9 a turned kinematic box.
        const int k = kind(random);
        if (k < 6) {
            Add(world, at, k < 3 ? 0.0f : angle(random),
                BoxDef({extent(random), 1, extent(random)}));
        } else if (k < 8) {
            // Half the extent as radius makes spheres as wide as the boxes, 0.3 to 2.5 across.
            Add(world, at, 0.0f, RoundDef(ShapeType::Sphere, 0.5f * extent(random)));
        } else if (k == 8) {
            Add(world, at, 0.0f, BoxDef({extent(random), 1, extent(random)}, kOther));
        } else {
            Add(world, at, angle(random), BoxDef({1, 1, 1}), BodyType::Kinematic);
        }
    }
    const QueryFilter filter{LayerBit(kWall), true};
    Comparison tally;
    for (int guard = 0; guard < 60; ++guard) {
        const glm::vec3 eye(coordinate(random), 0.5f, coordinate(random));
        std::vector<glm::vec2> directions;
        for (int r = 0; r < 113; ++r) {
            // Each direction is drawn on its own, so neighbours in the list are not neighbours in
            // angle and the fan gets no order to lean on.
            const float a = glm::radians(angle(random));
            directions.emplace_back(std::sin(a), std::cos(a));
        }
        // The reach grows from 2.0 at the first eye to 7.9 at the last, so both short and long
        // fans are covered.
        EXPECT_TRUE(SameAsPlainRays(world, eye, directions, 2.0f + 0.1f * guard, filter, &tally));
    }
    EXPECT_GT(tally.hits, tally.rays / 10) << "the level must be cluttered enough to test anything";
    EXPECT_LT(tally.hits, tally.rays) << "and open enough for some rays to run clear";
}

// Cones as guards cast them, in a level holding every kind of footprint: boxes square to
// the axes and turned, circles, standing and lying capsules on turned bodies, moving bodies,
// triggers, obstacles above or below the eyes and on other layers.
TEST(RayFanTest, ConesMatchPlainRayCastsAmongEveryKindOfFootprint) {
    std::mt19937 random(777);
    std::uniform_real_distribution<float> coordinate(-15.0f, 15.0f);
    std::uniform_real_distribution<float> extent(0.2f, 3.0f);
    std::uniform_real_distribution<float> angle(0.0f, 360.0f);
    std::uniform_int_distribution<int> kind(0, 11);
    PhysicsWorld world;
    for (int i = 0; i < 160; ++i) {
        const glm::vec3 at(coordinate(random), 0.0f, coordinate(random));
        // Drawn for every obstacle, though only the turned kinds use it.
        const float yaw = angle(random);
        ColliderDef def;
        BodyType type = BodyType::Static;
        // Cases that end in `continue` have already added their obstacle with the random yaw.
        // Those that end in `break` fall through to the shared Add below, which places them
        // unturned. A new case must do one or the other, or its obstacle is added twice or not at
        // all.
        switch (kind(random)) {
            case 0:
            case 1:
                def = BoxDef({extent(random), 2, extent(random)});
                break;
            case 2:
            case 3:
                def = BoxDef({extent(random), 2, extent(random)});
                Add(world, at, yaw, def);
                continue;
            case 4:
                def = RoundDef(ShapeType::Sphere, 0.5f * extent(random));
                // The sphere's top is 1.5 radii above the ground. With a radius of 0.4 that is
                // 0.6, under the eyes at height 1 but over those at 0.1.
                def.center = {0, 0.5f * def.radius, 0};
                break;
            case 5:
                def = RoundDef(ShapeType::Capsule, 0.4f, 2.0f);  // a standing pillar
                def.center = {0, 1, 0};
                break;
            case 6:
                // Radii run from 0.34 to 0.9 and heights from 2.2 to 5, so even the shortest
                // capsule is longer than the thickest one is wide and keeps a straight middle
                // part.
                def = RoundDef(ShapeType::Capsule, 0.3f + 0.2f * extent(random),
                               2.0f + extent(random), CapsuleAxis::X);
                Add(world, at, yaw, def);
                continue;
            case 7:
                def = RoundDef(ShapeType::Capsule, 0.3f, 3.0f, CapsuleAxis::Z);
                // The centre is off the body's origin, so the yaw also swings the capsule around
                // the body. A footprint that turned the shape but not its offset would land in the
                // wrong place.
                def.center = {0.5f, 0.3f, -0.2f};
                Add(world, at, yaw, def);
                continue;
            case 8:
                def = BoxDef({1, 2, 1});
                // Even indices give kinematic bodies and odd ones dynamic. The world is not
                // stepped in this test, so they stay where they were put.
                type = i % 2 == 0 ? BodyType::Kinematic : BodyType::Dynamic;
                Add(world, at, yaw, def, type);
                continue;
            case 9:
                def = BoxDef({extent(random), 2, extent(random)});
                // The trigger sits on the wall layer, so the layer mask alone does not hide it.
                def.isTrigger = true;
                break;
            case 10:
                def = BoxDef({extent(random), 0.5f, extent(random)});
                def.center = {0, 3, 0};  // overhead: the eyes pass below it
                break;
            default:
                def = BoxDef({extent(random), 2, extent(random)}, kOther);
                break;
        }
        Add(world, at, 0.0f, def, type);
    }
    // One way of laying out a fan: the opening in degrees, the number of rays, their turning order
    // and the length of the direction vectors.
    struct Sweep {
        const char* what;
        float opening;
        int rays;
        bool clockwise;
        float length;
        bool shuffled = false;
    };
    // The full turns name their first direction again as the last, and the 540-degree sweep covers
    // half the circle twice, so equal directions occur within one fan.
    const Sweep sweeps[] = {
        {"a guard's cone", 100.0f, 113, true, 1.0f},
        {"the same cone counter-clockwise", 100.0f, 113, false, 1.0f},
        {"a narrow beam", 4.0f, 40, true, 1.0f},
        {"a full turn", 360.0f, 721, true, 1.0f},
        {"a full turn counter-clockwise", 360.0f, 361, false, 1.0f},
        {"more than a turn", 540.0f, 300, true, 1.0f},
        {"long direction vectors", 120.0f, 90, true, 7.5f},
        {"short direction vectors", 120.0f, 90, false, 0.01f},
        {"one ray", 0.0f, 1, true, 1.0f},
        {"a cone's rays in no order", 100.0f, 113, true, 1.0f, true},
        {"a narrow beam's rays in no order", 3.0f, 60, false, 1.0f, true},
    };
    const QueryFilter filters[] = {
        {LayerBit(kWall), false}, {LayerBit(kWall), true}, {kAllLayers, true}};
    std::uniform_real_distribution<float> reach(0.5f, 12.0f);
    Comparison tally;
    for (int guard = 0; guard < 90; ++guard) {
        const glm::vec3 eye(coordinate(random), guard % 5 == 0 ? 0.1f : 1.0f, coordinate(random));
        // Eleven sweeps and three filters share no factor, so the two indices run through all 33
        // pairs before repeating, and 90 guards meet each pair at least twice. Adding a row that
        // makes the counts share a factor would leave some pairs out.
        const Sweep& sweep = sweeps[guard % std::size(sweeps)];
        const QueryFilter& filter = filters[guard % std::size(filters)];
        std::vector<glm::vec2> directions =
            Cone(angle(random), sweep.opening, sweep.rays, sweep.clockwise, sweep.length);
        if (sweep.shuffled) {
            // The shuffle draws from the same generator as the rest, so changing it shifts every
            // later random eye, yaw and reach.
            std::shuffle(directions.begin(), directions.end(), random);
        }
        EXPECT_TRUE(SameAsPlainRays(world, eye, directions, reach(random), filter, &tally))
            << sweep.what;
    }
    // Cones facing +x, whose directions pass from the last to the first in any order kept by
    // angle.
    std::uniform_real_distribution<float> aside(-30.0f, 30.0f);
    for (int guard = 0; guard < 40; ++guard) {
        const glm::vec3 eye(coordinate(random), 1.0f, coordinate(random));
        // The middle lies between 60 and 120 degrees. The 100-degree cones therefore always
        // contain +x, at 90, while the 5-degree ones contain it only when `aside` is within 2.5.
        // Taking guards four at a time pairs each width with each turning order.
        const std::vector<glm::vec2> directions =
            Cone(90.0f + aside(random), guard % 4 < 2 ? 100.0f : 5.0f, 113, guard % 2 == 0);
        EXPECT_TRUE(SameAsPlainRays(world, eye, directions, 9.0f, {LayerBit(kWall)}, &tally))
            << "facing +x, guard " << guard;
    }
    // A reach far beyond the level, capped as plain rays cap it.
    EXPECT_TRUE(
        SameAsPlainRays(world, {0, 1, 0}, Cone(0, 360, 400), 1e6f, {LayerBit(kWall)}, &tally));
    EXPECT_GT(tally.hits, tally.rays / 5);
    EXPECT_LT(tally.hits, tally.rays);
}

// Eyes inside, on and beside footprints, and rays that graze corners or run along edges:
// the places where a different formula or a loose shortcut would part from Box2D.
TEST(RayFanTest, GrazingAndTouchingRaysMatchPlainRayCasts) {
    PhysicsWorld world;
    Add(world, {3, 1, 0}, 0.0f, BoxDef({2, 2, 2}));       // x 2..4, z -1..1
    Add(world, {3, 1, 3}, 0.0f, BoxDef({2, 2, 1}));       // x 2..4, z 2.5..3.5
    Add(world, {5, 1, 0}, 0.0f, BoxDef({2, 2, 2}));       // shares the face x = 4
    // Half a side is 1, so the tips lie at the square root of 2 from the centre, which is where
    // 1.41421356 among the corners and eyes comes from.
    Add(world, {-3, 1, 0}, 45.0f, BoxDef({2, 2, 2}));     // a diamond
    Add(world, {0, 1, -4}, 30.0f, BoxDef({3, 2, 0.5f}));  // a thin turned wall
    Add(world, {-2, 1, 4}, 0.0f, RoundDef(ShapeType::Sphere, 1.0f));
    // The capsule's own axis is x, but the 90-degree yaw lays it along z.
    Add(world, {3, 1, -5}, 90.0f, RoundDef(ShapeType::Capsule, 0.5f, 4.0f, CapsuleAxis::X));
    // The last two are not corners but points on the circle around (-2, 4) with radius 1.
    const glm::vec2 corners[] = {{2, -1},           {2, 1},  {4, 1}, {4, -1}, {2, 2.5f}, {4, 3.5f},
                                 {-3, 1.41421356f}, {-1, 4}, {-2, 3}};
    const glm::vec3 eyes[] = {
        {0, 1, 0},             // open ground
        {2, 1, 0},             // on a box's face
        {2, 1, 1},             // on a box's corner
        {3, 1, 0},             // inside a box
        {4, 1, 0},             // on the face two boxes share
        {3, 1, 1.75f},         // between two boxes
        {-2, 1, 3},            // on a circle
        {-2, 1, 4.5f},         // inside a circle
        {-1, 1, 4},            // on a circle, other side
        {-3, 1, 0},            // inside the diamond
        {-3, 1, 1.41421356f},  // at the diamond's tip
        {0, 1, 2},             // beside a box, in the open
        {0, 1, 2.5f},          // on the line of an edge
        {0, 1, -1},            // on the line of another
        {3, 1, -5},            // inside the lying capsule
        {0.5f, 1, -4},         // inside the thin wall
        // A hair outside a face, a corner and a circle.
        {2 - 1e-4f, 1, 0},
        {std::nextafter(2.0f, 0.0f), 1, 0.5f},
        {2 - 1e-4f, 1, 1 + 1e-4f},
        {-2, 1, 3 - 1e-4f},
    };
    Comparison tally;
    for (const glm::vec3& eye : eyes) {
        // With 720 rays the step is 360/719 degrees, so no ray falls on +x, -x or +z. That is why
        // the axes are added by hand below.
        std::vector<glm::vec2> directions = Cone(0, 360, 720);
        // Straight at every corner, and along both axes.
        for (const glm::vec2& corner : corners) {
            // An eye standing on one of these points gets a zero direction here. The fan and the
            // plain ray must then still agree on hit or miss.
            directions.push_back(corner - glm::vec2(eye.x, eye.z));
        }
        for (const glm::vec2 axis :
             {glm::vec2(1, 0), glm::vec2(-1, 0), glm::vec2(0, 1), glm::vec2(0, -1)}) {
            directions.push_back(axis);
        }
        // A reach of 2 ends rays exactly on a surface: from (0, 0) along +x the first box's face
        // is at distance 2.
        for (const float reach : {1.0f, 2.0f, 8.0f}) {
            EXPECT_TRUE(SameAsPlainRays(world, eye, directions, reach, {LayerBit(kWall)}, &tally));
        }
    }
    EXPECT_GT(tally.hits, tally.rays / 5);
}

// A thin post just inside either edge of a narrow beam is seen only by the outermost rays,
// wherever they come in the list.
TEST(RayFanTest, EdgesOfABeamSeeThinPostsInAnyRayOrder) {
    std::mt19937 random(99);
    Comparison tally;
    for (float yaw = 0.0f; yaw < 360.0f; yaw += 7.0f) {
        for (const float side : {-1.0f, 1.0f}) {
            // A new world for each post, so that the post is the only thing a ray can hit.
            PhysicsWorld world;
            // At 5 away a radius of 0.01 spans about 0.115 degrees to each side, so the post
            // covers roughly 1.335 to 1.565 degrees from the middle. With rays 0.05 apart, only
            // those at 1.35, 1.40, 1.45 and 1.50 meet it.
            const float a = glm::radians(yaw + side * 1.45f);  // the beam ends at 1.5 degrees
            Add(world, {5 * std::sin(a), 1, 5 * std::cos(a)}, 0.0f,
                RoundDef(ShapeType::Sphere, 0.01f));
            std::vector<glm::vec2> directions = Cone(yaw, 3.0f, 61);
            std::shuffle(directions.begin(), directions.end(), random);
            // The tally runs on over all posts, so it has to rise for each one. Otherwise a post
            // that both casts miss would pass as agreement.
            const int before = tally.hits;
            EXPECT_TRUE(
                SameAsPlainRays(world, {0, 1, 0}, directions, 8.0f, {LayerBit(kWall)}, &tally))
                << "yaw " << yaw;
            EXPECT_GT(tally.hits, before) << "yaw " << yaw << ": some ray must see the post";
        }
    }
}

// The fan keeps the static footprints between calls; every change to them must show in the
// very next fan.
TEST(RayFanTest, SeesEveryChangeToTheLevelAtOnce) {
    PhysicsWorld world;
    const Placed far = Add(world, {0, 1, 8}, 0.0f, BoxDef({4, 2, 1}));
    // Not const, because a later step puts a new wall in this variable. The lambdas hold it by
    // reference and so follow the new ids.
    Placed wall = Add(world, {0, 1, 60}, 0.0f, BoxDef({2, 2, 1}));  // far out of reach
    // Off the line straight ahead, so only the ring of rays can notice it or its removal.
    const Placed gem = Add(world, {-3, 1, 3}, 0.0f, RoundDef(ShapeType::Sphere, 0.5f));
    const glm::vec3 eye(0, 1, 0);
    const std::vector<glm::vec2> ring = Cone(0, 360, 360);
    const QueryFilter filter{LayerBit(kWall)};
    // What the ray straight ahead (+z) sees after each change.
    const auto ahead = [&]() {
        std::vector<FanHit> hit(1);
        const std::vector<glm::vec2> forward{{0, 1}};
        world.RayFan(eye, forward, 20.0f, filter, hit);
        return hit[0];
    };
    // The steps build on each other and must run in order. `expected` is a function because the
    // wall's id changes when it is replaced, so it may be read only after `change` has run.
    struct Step {
        const char* what;
        std::function<void()> change;
        std::function<ColliderId()> expected;
        float distance;
    };
    // Distances are the centre's z less half the depth: a 1-deep wall at z = 4 is met at 3.5, and
    // the far box at z = 8 at 7.5.
    const Step steps[] = {
        {"as built", [] {}, [&] { return far.collider; }, 7.5f},
        {"wall brought into view",
         [&] {
             world.SetPose(wall.body, {0, 1, 4}, 0);
         },
         [&] { return wall.collider; }, 3.5f},
        {"wall lifted over the eye",
         [&] {
             // At height 3 the 2-high wall covers 2..4 and leaves the eye's height of 1 clear,
             // with its place on the ground unchanged. Only the height tells this step from the
             // one before.
             world.SetPose(wall.body, {0, 3, 4}, 0);
         },
         [&] { return far.collider; }, 7.5f},
        {"wall set down",
         [&] {
             world.SetPose(wall.body, {0, 1, 4}, 0);
         },
         [&] { return wall.collider; }, 3.5f},
        {"wall moved aside",
         [&] {
             // Now x 4..6, clear of the ray ahead but still within reach of the ring.
             world.SetPose(wall.body, {5, 1, 4}, 0);
         },
         [&] { return far.collider; }, 7.5f},
        {"wall moved back nearer",
         [&] {
             world.SetPose(wall.body, {0, 1, 2}, 0);
         },
         [&] { return wall.collider; }, 1.5f},
        {"wall turned",
         [&] {
             // Turned by 90 degrees, the 2-wide side lies along z, so the near face moves from 1.5
             // to 1.0 though the centre stays put.
             world.SetPose(wall.body, {0, 1, 2}, 90);
         },
         [&] { return wall.collider; }, 1.0f},
        {"wall on another layer", [&] { world.SetLayer(wall.collider, kOther); },
         [&] { return far.collider; }, 7.5f},
        {"wall back on its layer", [&] { world.SetLayer(wall.collider, kWall); },
         [&] { return wall.collider; }, 1.0f},
        {"wall disabled", [&] { world.SetEnabled(wall.collider, false); },
         [&] { return far.collider; }, 7.5f},
        {"wall enabled", [&] { world.SetEnabled(wall.collider, true); },
         [&] { return wall.collider; }, 1.0f},
        {"wall made kinematic and moved",
         [&] {
             // The type and the pose change with no fan between them, so the wall must leave the
             // kept static footprints and be found at its new place in one go.
             world.SetType(wall.body, BodyType::Kinematic);
             world.SetPose(wall.body, {0, 1, 5}, 0);
         },
         [&] { return wall.collider; }, 4.5f},
        {"kinematic wall moved again",
         [&] {
             world.SetPose(wall.body, {0, 1, 6}, 0);
         },
         [&] { return wall.collider; }, 5.5f},
        {"wall static again", [&] { world.SetType(wall.body, BodyType::Static); },
         [&] { return wall.collider; }, 5.5f},
        {"static wall moved after the change of type",
         [&] {
             // Checks that a body that went from static to kinematic and back is again followed as
             // a static one. A footprint left from z = 6 would answer 5.5.
             world.SetPose(wall.body, {0, 1, 3}, 0);
         },
         [&] { return wall.collider; }, 2.5f},
        {"wall destroyed", [&] { world.DestroyCollider(wall.collider); },
         [&] { return far.collider; }, 7.5f},
        {"a new wall in its place",
         [&] {
             // Only the old wall's collider was destroyed, so its body remains without one. This
             // makes a new body as well, and the later steps act on that.
             wall = Add(world, {0, 1, 2}, 0.0f, BoxDef({2, 2, 1}));
         },
         [&] { return wall.collider; }, 1.5f},
        {"the far wall's body destroyed, the new wall lifted over the eye",
         [&] {
             // Destroying the body must take its collider out of the fan too. With the new wall
             // covering heights 4..6, nothing is left ahead and the ray runs its full 20.
             world.DestroyBody(far.body);
             world.SetPose(wall.body, {0, 5, 2}, 0);
         },
         [] { return ColliderId{}; }, 20.0f},
        {"the gem destroyed", [&] { world.DestroyBody(gem.body); }, [] { return ColliderId{}; },
         20.0f},
    };
    for (const Step& step : steps) {
        step.change();
        const FanHit hit = ahead();
        EXPECT_EQ(hit.collider, step.expected()) << step.what;
        // An empty ColliderId converts to false, so the steps that expect no collider also expect
        // no hit.
        EXPECT_EQ(hit.hit, static_cast<bool>(step.expected())) << step.what;
        EXPECT_NEAR(hit.distance, step.distance, 1e-4f) << step.what;
        // The single ray only looks ahead. The ring checks the rest of the level, such as places
        // where a moved wall used to stand and the destroyed gem.
        EXPECT_TRUE(SameAsPlainRays(world, eye, ring, 20.0f, filter)) << step.what;
    }
}

// Moving bodies are seen where they stand now, whatever their pose at the last fan.
TEST(RayFanTest, FollowsMovingBodiesBetweenFans) {
    PhysicsWorld world;
    const Placed guard =
        Add(world, {0, 0, 3}, 0.0f, RoundDef(ShapeType::Capsule, 0.5f), BodyType::Kinematic);
    const Placed crate = Add(world, {3, 1, 0}, 0.0f, BoxDef({1, 2, 1}), BodyType::Dynamic);
    // A velocity of 2 over steps of 0.02 is about 0.04 per step, so the simulation moves this body
    // a little between any two fans.
    world.SetVelocity(crate.body, {0, 0, 2});
    const std::vector<glm::vec2> ring = Cone(0, 360, 360);
    for (int step = 0; step < 25; ++step) {
        // The guard is placed directly, swinging between x = -3 and 3 and turning 10 degrees a
        // step, while the crate moves through Step. The fan must follow both kinds of movement.
        world.SetPose(guard.body, {std::sin(0.3f * step) * 3.0f, 0, 3}, step * 10.0f);
        world.Step(0.02f);
        EXPECT_TRUE(SameAsPlainRays(world, {0, 1, 0}, ring, 10.0f, {LayerBit(kWall)})) << step;
    }
}

TEST(RayFanTest, BadRaysAndBadReachesGiveEmptyHitsWithoutHarm) {
    PhysicsWorld world;
    Add(world, {0, 1, 3}, 0.0f, BoxDef({2, 2, 1}));
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // Good rays stand before and after the bad ones, so a bad ray that upset its neighbours would
    // show. The last has length 2 yet must report the same 2.5 as the first.
    const std::vector<glm::vec2> directions{{0, 1}, {0, 0}, {kNaN, 1}, {kInf, 0}, {0, 2}};
    std::vector<FanHit> hits(directions.size());
    world.RayFan({0, 1, 0}, directions, 10.0f, {LayerBit(kWall)}, hits);
    struct Expected {
        bool hit;
        float distance;
    };
    // A bad ray reports distance 0, unlike a clear ray, which reports the length it ran.
    const Expected expected[] = {
        {true, 2.5f}, {false, 0.0f}, {false, 0.0f}, {false, 0.0f}, {true, 2.5f}};
    for (std::size_t r = 0; r < directions.size(); ++r) {
        EXPECT_EQ(hits[r].hit, expected[r].hit) << "ray " << r;
        EXPECT_NEAR(hits[r].distance, expected[r].distance, 1e-5f) << "ray " << r;
        const glm::vec3 d(directions[r].x, 0, directions[r].y);
        EXPECT_EQ(world.RayCast({0, 1, 0}, d, 10.0f, {LayerBit(kWall)}).has_value(),
                  expected[r].hit)
            << "plain ray " << r;
    }
    for (const float reach : {0.0f, -1.0f, kNaN}) {
        // Filled with false hits at distance 5 beforehand, so an entry the fan leaves untouched
        // fails the checks below.
        std::vector<FanHit> none(directions.size(), FanHit{true, {}, {}, 5.0f});
        world.RayFan({0, 1, 0}, directions, reach, {LayerBit(kWall)}, none);
        for (const FanHit& hit : none) {
            EXPECT_FALSE(hit.hit) << "reach " << reach;
            EXPECT_EQ(hit.distance, 0.0f) << "reach " << reach;
        }
    }
    // An eye that is not a place sees nothing, and a short output array is filled only as
    // far as it goes.
    std::vector<FanHit> few(2);
    world.RayFan({kNaN, 1, 0}, directions, 10.0f, {LayerBit(kWall)}, few);
    EXPECT_FALSE(few[0].hit);
    // Two entries for five directions: the first is the ray that meets the box, the second the
    // zero direction. The array is reused, so the hit also shows that the entry from the call
    // before is overwritten.
    world.RayFan({0, 1, 0}, directions, 10.0f, {LayerBit(kWall)}, few);
    EXPECT_TRUE(few[0].hit);
    EXPECT_FALSE(few[1].hit);
}

}  // namespace
}  // namespace engine::physics
