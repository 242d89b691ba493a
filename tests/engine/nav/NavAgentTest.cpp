/*
 * Drives a NavAgent over small meshes and checks its path, speed, turning and arrival. Most tests
 * use the fixture's floor: they warp an agent onto it, set a destination, and call Update with a
 * fixed step of a sixtieth of a second. Warp comes first because a path starts from where the
 * agent stands. The agent takes the mesh by pointer, so the mesh has to outlive it. Distances and
 * speeds are measured on x and z only.
 */
#include "engine/nav/Nav.h"

#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

namespace engine::nav {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

float Flat(glm::vec3 a, glm::vec3 b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

float FlatSpeed(glm::vec3 v) {
    return glm::length(glm::vec2(v.x, v.z));
}

class NavAgentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        NavInputs inputs;
        inputs.ground.push_back(NavGround::Rect({10.0f, 0.0f}, {20.0f, 6.0f}, 0.0f, "Floor"));
        // The floor covers x 0..20 and z -3..3, and this block x 9..11 and z -3..1. Only the strip
        // above z = 1 is open, so a route along z = 0 has to bend, while one along z = 2 runs
        // straight.
        NavObstacle block;
        block.center = {10.0f, -1.0f};
        block.halfSize = {1.0f, 2.0f};
        inputs.obstacles.push_back(block);
        Result<NavMesh> built = NavMesh::Build(inputs);
        ASSERT_TRUE(built) << built.Error();
        mesh = std::move(*built);
    }

    // Runs frames until the agent stops having a path or `maxFrames` pass; returns the count.
    static int RunUntilArrived(NavAgent& agent, int maxFrames) {
        // Arrival shows in one of two ways: the path is gone, or the agent stands still within its
        // stopping distance. An agent that never arrives yields maxFrames + 1, which fails a check
        // against the bound.
        for (int frame = 1; frame <= maxFrames; ++frame) {
            agent.Update(kFrame);
            if (!agent.HasPath() ||
                (agent.RemainingDistance() <= agent.Def().stoppingDistance + 1e-3f &&
                 FlatSpeed(agent.Velocity()) == 0.0f)) {
                return frame;
            }
        }
        return maxFrames + 1;
    }

    NavMesh mesh;
};

TEST_F(NavAgentTest, RemainingDistanceIsInfiniteUntilAPathIsKnown) {
    NavAgent agent(&mesh);
    ASSERT_TRUE(agent.Warp({2.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(std::isinf(agent.RemainingDistance()));
    EXPECT_FALSE(agent.HasPath());
    ASSERT_TRUE(agent.SetDestination({5.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(agent.HasPath());
    EXPECT_NEAR(agent.RemainingDistance(), 3.0f, 0.01f);
    const std::vector<glm::vec3> corners = agent.Corners();
    // No corner lies between 2 and 5 on x, so the path is just its two ends.
    ASSERT_EQ(corners.size(), 2u);
    EXPECT_EQ(corners.front(), agent.Position()) << "the first corner is the agent itself";
}

TEST_F(NavAgentTest, ArrivesWithinStoppingDistanceInBoundedFrames) {
    struct Case {
        float stoppingDistance;
        bool autoBraking;
    };
    for (const Case c :
         {Case{0.0f, true}, Case{0.5f, true}, Case{0.0f, false}, Case{1.0f, false}}) {
        NavAgent agent(&mesh, AgentDef{.speed = 3.5f,
                                       .angularSpeed = 120.0f,
                                       .acceleration = 8.0f,
                                       .stoppingDistance = c.stoppingDistance,
                                       .autoBraking = c.autoBraking});
        ASSERT_TRUE(agent.Warp({2.0f, 0.0f, 0.0f}));
        ASSERT_TRUE(agent.SetDestination({18.0f, 0.0f, 0.0f}));
        // Read before the first update, while it is still the whole way. It is over 16 m because
        // of the block; 16 m alone would give (4.57 + 0.875 + 1) * 60, or 386 frames.
        const float pathLength = agent.RemainingDistance();
        // Travel at top speed plus time to speed up and slow down, with a margin of a second.
        const int bound =
            static_cast<int>((pathLength / 3.5f + 2.0f * 3.5f / 8.0f + 1.0f) / kFrame);
        const int frames = RunUntilArrived(agent, bound);
        EXPECT_LE(frames, bound) << "stopping " << c.stoppingDistance << " braking "
                                 << c.autoBraking;
        EXPECT_LE(agent.RemainingDistance(), c.stoppingDistance + 0.05f);
        EXPECT_LE(Flat(agent.Position(), {18.0f, 0.0f, 0.0f}), c.stoppingDistance + 0.05f);
        // Once stopped it stays stopped, facing the way it came.
        const glm::vec3 held = agent.Position();
        const float heading = agent.Yaw();
        // Two more seconds of updates. Position and heading must match exactly, so even a slow
        // drift would show.
        for (int i = 0; i < 120; ++i) {
            agent.Update(kFrame);
        }
        EXPECT_EQ(agent.Position(), held);
        EXPECT_EQ(agent.Yaw(), heading) << "no turning on the spot after the stop";
    }
}

TEST_F(NavAgentTest, AcceleratesThenBrakesNearTheGoal) {
    // Uses the default definition; the checks below count on a speed of 3.5 and an acceleration of
    // 8.
    NavAgent agent(&mesh);
    ASSERT_TRUE(agent.Warp({1.0f, 0.0f, 2.0f}));
    ASSERT_TRUE(agent.SetDestination({19.0f, 0.0f, 2.0f}));
    float previous = 0.0f;
    float farSpeed = 0.0f;
    // A negative speed means not sampled yet, so only the first frame within 0.1 m of the goal is
    // kept.
    float nearSpeed = -1.0f;
    for (int frame = 0; frame < 600 && agent.HasPath(); ++frame) {
        agent.Update(kFrame);
        const float speed = FlatSpeed(agent.Velocity());
        EXPECT_LE(speed, 3.5f + 1e-4f) << "never faster than its speed";
        if (agent.HasPath()) {  // the frame of arrival ends in a halt
            EXPECT_LE(std::abs(speed - previous), 8.0f * kFrame + 1e-4f)
                << "speed changes by at most acceleration * dt";
        }
        previous = speed;
        const float remaining = agent.RemainingDistance();
        // Full speed takes 3.5 * 3.5 / (2 * 8), about 0.77 m, to reach, so by this stretch, more
        // than 8 m from either end, the agent should be cruising.
        if (remaining > 8.0f && remaining < 9.0f) {
            farSpeed = speed;
        }
        if (remaining < 0.1f && nearSpeed < 0.0f) {
            nearSpeed = speed;
        }
    }
    EXPECT_NEAR(farSpeed, 3.5f, 1e-3f) << "at full speed mid-way";
    EXPECT_GE(nearSpeed, 0.0f) << "the agent came near the goal";
    EXPECT_LT(nearSpeed, 0.5f * farSpeed) << "slower near the goal than far from it";
    EXPECT_FALSE(agent.HasPath()) << "arrived";
    EXPECT_EQ(FlatSpeed(agent.Velocity()), 0.0f);
}

TEST_F(NavAgentTest, TurnsAtItsAngularSpeed) {
    for (const float angularSpeed : {60.0f, 120.0f, 360.0f}) {
        NavAgent agent(&mesh, AgentDef{.speed = 1.0f, .angularSpeed = angularSpeed});
        ASSERT_TRUE(agent.Warp({2.0f, 0.0f, 0.0f}));
        agent.SetYaw(0.0f);  // facing +z; the goal lies along +x (yaw 90)
        ASSERT_TRUE(agent.SetDestination({8.0f, 0.0f, 0.0f}));
        float yaw = agent.Yaw();
        int frames = 0;
        // The cap on frames ends the loop if the agent never reaches the heading.
        while (std::abs(agent.Yaw() - 90.0f) > 1e-3f && frames < 1000) {
            agent.Update(kFrame);
            EXPECT_LE(std::abs(agent.Yaw() - yaw), angularSpeed * kFrame + 1e-3f);
            EXPECT_GE(agent.Yaw(), yaw) << "turns the short way, clockwise seen from above";
            yaw = agent.Yaw();
            ++frames;
        }
        // At 60 degrees a second a frame turns 1 degree, so 90 frames are due; at 120 it is 45,
        // and at 360 it is 15. One frame either way allows for rounding.
        const int expected = static_cast<int>(std::ceil(90.0f / (angularSpeed * kFrame)));
        EXPECT_NEAR(frames, expected, 1) << "angular speed " << angularSpeed;
    }
}

TEST_F(NavAgentTest, OffMeshDestinationGoesToTheNearestPoint) {
    NavAgent agent(&mesh);
    ASSERT_TRUE(agent.Warp({2.0f, 0.0f, 0.0f}));
    // Success does not mean the goal is kept as given: the floor ends at z = 3, and Destination
    // reports the point that was moved onto the mesh.
    ASSERT_TRUE(agent.SetDestination({5.0f, 0.0f, 4.5f})) << "1.5 m past the wall";
    EXPECT_NEAR(agent.Destination().z, 2.5f, 0.3f) << "clamped inside the eroded edge";
    RunUntilArrived(agent, 600);
    EXPECT_LT(Flat(agent.Position(), {5.0f, 0.0f, 2.5f}), 0.3f);

    EXPECT_FALSE(agent.SetDestination({80.0f, 0.0f, 0.0f})) << "nowhere near the mesh";
}

TEST_F(NavAgentTest, UnreachableDestinationEndsAtTheClosestReachablePoint) {
    NavInputs split;
    // The two floors cover z -5..5 and z 7..17. The goal is the middle of the second, so it lies
    // on the mesh but can't be reached.
    split.ground.push_back(NavGround::Rect({0.0f, 0.0f}, {10.0f, 10.0f}));
    split.ground.push_back(NavGround::Rect({0.0f, 12.0f}, {10.0f, 10.0f}));  // a gap of 2 m
    Result<NavMesh> islands = NavMesh::Build(split);
    ASSERT_TRUE(islands.Ok());
    NavAgent agent(&*islands);
    ASSERT_TRUE(agent.Warp({0.0f, 0.0f, 0.0f}));
    ASSERT_TRUE(agent.SetDestination({0.0f, 0.0f, 12.0f}));
    EXPECT_EQ(agent.Status(), PathStatus::Partial);
    RunUntilArrived(agent, 600);
    // The floor ends at z = 5, and the walkable area stops about half a metre short of that.
    EXPECT_NEAR(agent.Position().z, 4.5f, 0.3f) << "at the near edge of its own island";
}

TEST_F(NavAgentTest, StopKeepsThePathAndResumeCarriesOn) {
    NavAgent agent(&mesh);
    ASSERT_TRUE(agent.Warp({1.0f, 0.0f, 2.0f}));
    ASSERT_TRUE(agent.SetDestination({19.0f, 0.0f, 2.0f}));
    // One second is enough to reach top speed, which takes 3.5 / 8 or about 0.44 s. Braking takes
    // as long, so the second loop leaves time to spare.
    for (int i = 0; i < 60; ++i) {
        agent.Update(kFrame);
    }
    agent.SetStopped(true);
    for (int i = 0; i < 60; ++i) {
        agent.Update(kFrame);
    }
    EXPECT_EQ(FlatSpeed(agent.Velocity()), 0.0f) << "a stopped agent brakes to a halt";
    EXPECT_TRUE(agent.HasPath());
    const glm::vec3 held = agent.Position();
    agent.Update(kFrame);
    EXPECT_EQ(agent.Position(), held);
    agent.SetStopped(false);
    RunUntilArrived(agent, 600);
    EXPECT_LT(Flat(agent.Position(), {19.0f, 0.0f, 2.0f}), 0.05f);
}

TEST_F(NavAgentTest, WarpTeleportsAndClearsPathAndVelocity) {
    NavAgent agent(&mesh);
    ASSERT_TRUE(agent.Warp({1.0f, 0.0f, 2.0f}));
    ASSERT_TRUE(agent.SetDestination({19.0f, 0.0f, 2.0f}));
    for (int i = 0; i < 30; ++i) {
        agent.Update(kFrame);
    }
    // The agent must be moving here, or the zero speed after the second warp would prove nothing.
    ASSERT_GT(FlatSpeed(agent.Velocity()), 0.0f);
    ASSERT_TRUE(agent.Warp({15.0f, 0.0f, 0.0f}));
    EXPECT_LT(Flat(agent.Position(), {15.0f, 0.0f, 0.0f}), 1e-4f);
    EXPECT_NEAR(agent.Position().y, 0.0f, 0.01f);
    EXPECT_FALSE(agent.HasPath());
    EXPECT_EQ(FlatSpeed(agent.Velocity()), 0.0f);
    EXPECT_TRUE(std::isinf(agent.RemainingDistance()));
}

TEST_F(NavAgentTest, WithoutAMeshEveryDestinationFails) {
    NavAgent agent(nullptr);
    EXPECT_FALSE(agent.SetDestination({1.0f, 0.0f, 1.0f}));
    // Update must also cope with having no mesh and no path.
    agent.Update(kFrame);
    EXPECT_FALSE(agent.HasPath());
}

}  // namespace
}  // namespace engine::nav
