// Physics costs of a level with 200 static obstacles: one fixed step with 20 movers, and
// the ground-plane rays of 15 guards' vision cones (about 1,700 rays a frame).
#include "engine/physics/Physics.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace engine::physics;

// Both the scenery and the ray filters use this layer, so the two must change together or the rays
// would no longer look for the boxes.
constexpr int kObstacleLayer = 10;
constexpr int kGuards = 15;
constexpr int kRaysPerGuard = 113;
constexpr float kViewRadius = 6.0f;
constexpr float kViewAngle = 100.0f;  // [deg]

// Scatters the 200 boxes with the caller's generator. The seed therefore fixes the layout, and
// everything the caller draws afterwards depends on how many numbers are taken here.
void AddObstacles(PhysicsWorld& world, std::mt19937& random) {
    std::uniform_real_distribution<float> coordinate(-19.0f, 19.0f);
    std::uniform_real_distribution<float> size(0.5f, 2.5f);
    std::uniform_real_distribution<float> yaw(0.0f, 90.0f);
    for (int i = 0; i < 200; ++i) {
        BodyDef body;
        body.position = {coordinate(random), 0.0f, coordinate(random)};
        // Every third box, 67 of the 200, is turned by a random angle and the others stay aligned
        // with the axes. An angle is drawn only for the turned ones.
        body.yaw = i % 3 == 0 ? yaw(random) : 0.0f;
        ColliderDef box;
        box.size = {size(random), 2.0f, size(random)};
        // A box 2 high centred at 1 stands on the ground and reaches from 0 to 2, so the guards'
        // eyes at height 1 are level with its middle.
        box.center = {0.0f, 1.0f, 0.0f};
        box.layer = kObstacleLayer;
        world.CreateCollider(world.CreateBody(body), box);
    }
}

void PhysicsStep(benchmark::State& state) {
    PhysicsWorld world;
    std::mt19937 random(3);
    AddObstacles(world, random);
    std::uniform_real_distribution<float> coordinate(-18.0f, 18.0f);
    std::uniform_real_distribution<float> speed(-3.0f, 3.0f);
    // Ten guards placed by their agents each step, ten pushed bodies, and twenty gems.
    std::vector<BodyId> placed, pushed;
    for (int i = 0; i < 20; ++i) {
        BodyDef body;
        body.type = i < 10 ? BodyType::Kinematic : BodyType::Dynamic;
        body.position = {coordinate(random), 0.0f, coordinate(random)};
        const BodyId id = world.CreateBody(body);
        ColliderDef capsule;
        capsule.shape = ShapeType::Capsule;
        capsule.radius = 0.4f;
        capsule.center = {0.0f, 1.0f, 0.0f};
        capsule.isTrigger = i < 10;
        capsule.layer = 8;
        world.CreateCollider(id, capsule);
        (i < 10 ? placed : pushed).push_back(id);
        // The pushed bodies get their speed once, before timing starts; the loop never renews it.
        if (i >= 10) {
            world.SetVelocity(id, {speed(random), 0.0f, speed(random)});
        }
    }
    for (int i = 0; i < 20; ++i) {
        BodyDef body;
        body.position = {coordinate(random), 0.0f, coordinate(random)};
        ColliderDef gem;
        gem.shape = ShapeType::Sphere;
        gem.radius = 0.3f;
        gem.isTrigger = true;
        world.CreateCollider(world.CreateBody(body), gem);
    }
    float t = 0.0f;
    std::size_t events = 0;
    for (auto _ : state) {
        // Simulated time advances by the same 0.02 s that is passed to `Step`, so the placed
        // bodies move in pace with the simulation.
        t += 0.02f;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            // Adding the index gives each body its own phase along one shared curve within 10
            // units of the origin. At t = 0.02 body 0 is near (0.06, 0, 10) with a yaw of 0.6
            // degrees. These `SetPose` calls are part of the timed work.
            const float a = t + static_cast<float>(i);
            world.SetPose(placed[i], {10.0f * std::sin(0.3f * a), 0.0f, 10.0f * std::cos(0.2f * a)},
                          a * 30.0f);
        }
        world.Step(0.02f);
        events += world.TriggerEvents().size();
    }
    benchmark::DoNotOptimize(events);
}
BENCHMARK(PhysicsStep)->Unit(benchmark::kMicrosecond);

// Entry g of `eyes` belongs to entry g of `fans`. A fan holds ground-plane directions, with the
// second coordinate standing for world z.
struct Guards {
    std::vector<glm::vec3> eyes;
    std::vector<std::vector<glm::vec2>> fans;
};

Guards MakeGuards(std::mt19937& random) {
    std::uniform_real_distribution<float> coordinate(-18.0f, 18.0f);
    std::uniform_real_distribution<float> facing(0.0f, 360.0f);
    Guards guards;
    for (int g = 0; g < kGuards; ++g) {
        guards.eyes.emplace_back(coordinate(random), 1.0f, coordinate(random));
        const float yaw = facing(random);
        std::vector<glm::vec2> fan;
        for (int r = 0; r < kRaysPerGuard; ++r) {
            // Dividing by one less than the ray count puts a ray on both edges of the cone: ray 0
            // lies 50 degrees below the yaw, ray 56 on it and ray 112 50 degrees above, about 0.89
            // degrees apart.
            const float a = (yaw - 0.5f * kViewAngle + kViewAngle * r / (kRaysPerGuard - 1)) *
                            3.14159265f / 180.0f;
            // Sine first makes yaw 0 point along +z and yaw 90 along +x. The directions have unit
            // length.
            fan.emplace_back(std::sin(a), std::cos(a));
        }
        guards.fans.push_back(std::move(fan));
    }
    return guards;
}

// All 15 cones of one frame with the fan query.
void VisionRays(benchmark::State& state) {
    PhysicsWorld world;
    std::mt19937 random(5);
    AddObstacles(world, random);
    const Guards guards = MakeGuards(random);
    // One buffer with a slot for each ray of a single fan serves all guards in turn, so this loop
    // allocates no result storage of its own.
    std::vector<FanHit> hits(kRaysPerGuard);
    const QueryFilter filter{LayerBit(kObstacleLayer), false};
    for (auto _ : state) {
        for (int g = 0; g < kGuards; ++g) {
            world.RayFan(guards.eyes[g], guards.fans[g], kViewRadius, filter, hits);
            benchmark::DoNotOptimize(hits.data());
        }
    }
    state.counters["rays"] = kGuards * kRaysPerGuard;
}
BENCHMARK(VisionRays)->Unit(benchmark::kMicrosecond);

// The same frame when a static obstacle moves every frame (a door), so the fan's cache of
// static footprints is rebuilt once per frame.
void VisionRaysSceneryMoving(benchmark::State& state) {
    PhysicsWorld world;
    // The seed and the order of the calls match the other two vision benchmarks, so all three cast
    // the same rays among the same 200 boxes and their times can be compared.
    std::mt19937 random(5);
    AddObstacles(world, random);
    const Guards guards = MakeGuards(random);
    BodyDef body;
    // The door is added after the guards and draws no random numbers, so it leaves the shared
    // layout unchanged.
    const BodyId door = world.CreateBody(body);
    ColliderDef panel;
    panel.size = {2.0f, 2.0f, 0.2f};
    panel.center = {0.0f, 1.0f, 0.0f};
    panel.layer = kObstacleLayer;
    world.CreateCollider(door, panel);
    std::vector<FanHit> hits(kRaysPerGuard);
    const QueryFilter filter{LayerBit(kObstacleLayer), false};
    float yaw = 0.0f;
    for (auto _ : state) {
        yaw += 1.0f;
        // The door turns one degree about the origin before the frame's first fan, so all 15 fans
        // of an iteration see the same pose.
        world.SetPose(door, {0.0f, 0.0f, 0.0f}, yaw);
        for (int g = 0; g < kGuards; ++g) {
            world.RayFan(guards.eyes[g], guards.fans[g], kViewRadius, filter, hits);
            benchmark::DoNotOptimize(hits.data());
        }
    }
    state.counters["rays"] = kGuards * kRaysPerGuard;
}
BENCHMARK(VisionRaysSceneryMoving)->Unit(benchmark::kMicrosecond);

// The same frame with one plain Box2D ray cast per ray, for comparison.
void VisionRaysPlainBox2D(benchmark::State& state) {
    PhysicsWorld world;
    std::mt19937 random(5);
    AddObstacles(world, random);
    const Guards guards = MakeGuards(random);
    const QueryFilter filter{LayerBit(kObstacleLayer), false};
    for (auto _ : state) {
        for (int g = 0; g < kGuards; ++g) {
            for (const glm::vec2 d : guards.fans[g]) {
                // The flat direction is widened to 3D with its second coordinate as z. Each
                // iteration makes 15 * 113 = 1,695 separate calls here, against 15 with the fan
                // query.
                auto hit = world.RayCast(guards.eyes[g], {d.x, 0.0f, d.y}, kViewRadius, filter);
                benchmark::DoNotOptimize(hit);
            }
        }
    }
}
BENCHMARK(VisionRaysPlainBox2D)->Unit(benchmark::kMicrosecond);

}  // namespace
