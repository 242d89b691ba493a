/*
 * Runs NavSystem and NavMeshAgent inside a live test world made of ordinary scene objects. Tagged
 * floors and colliders are turned into mesh inputs, LoadForScene gets a mesh from the bake file or
 * from those inputs, and agents then walk it while the tests step frames. The scene has to be
 * built before LoadForScene, and an agent needs that mesh before SetDestination can succeed.
 * Positions are compared with tolerances, because the mesh edges are only approximate.
 */
#include "engine/log/Log.h"
#include "engine/nav/Nav.h"
#include "engine/physics/Physics.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include <glm/geometric.hpp>

namespace engine {
namespace {

// Leaves y out, so a small height difference between the mesh and the object does not count as
// distance.
float Flat(Vec3 a, Vec3 b) {
    return glm::length(Vec2(a.x - b.x, a.z - b.z));
}

class NavMeshAgentTest : public testing::WorldFixture {
  protected:
    NavMeshAgentTest() : bakedFile(scratch.File("level.navmesh")) {}

    // The corridor of the mesh tests, built from scene objects: a floor 20 x 6 and a block
    // leaving a gap at z 1..3.
    void BuildCorridor() {
        GameObject* floor = world().CreateObject("Floor");
        floor->SetTag("Ground");
        floor->transform().SetPosition({10, -0.05f, 0});
        // The centre at y -0.05 with a height of 0.1 puts the top face at exactly y 0, where the
        // agents are placed.
        floor->AddComponent<BoxCollider>()->SetSize({20, 0.1f, 6});
        GameObject* block = world().CreateObject("Block");
        block->SetTag("Obstacle");
        block->transform().SetPosition({10, 1, -1});
        // A depth of 4 centred on z -1 spans z -3..1, so the block touches one edge of the floor
        // and leaves the gap on the other side.
        block->AddComponent<BoxCollider>()->SetSize({2, 2, 4});
    }

    NavMeshAgent* Agent(Vec3 at) {
        GameObject* go = world().CreateObject("Guard");
        go->transform().SetPosition(at);
        return go->AddComponent<NavMeshAgent>();
    }

    // Must stay declared before bakedFile: members are initialised in declaration order, and the
    // constructor asks scratch for the path.
    testing_support::ScratchDir scratch;
    std::filesystem::path bakedFile;
};

TEST_F(NavMeshAgentTest, LevelMeshComesFromTaggedGroundMinusObstaclesAndScenery) {
    BuildCorridor();
    GameObject* wall = world().CreateObject("Wall");  // untagged static scenery
    wall->transform().SetPosition({4, 1, 2});
    wall->AddComponent<BoxCollider>();
    GameObject* gem = world().CreateObject("Gem");  // a trigger is no obstacle
    gem->AddComponent<SphereCollider>()->SetIsTrigger(true);
    GameObject* mover = world().CreateObject("Crate");  // a pushed body is no obstacle
    mover->AddComponent<BoxCollider>();
    mover->AddComponent<Rigidbody>();
    const nav::NavInputs inputs = NavSystem::CollectInputs(world());
    ASSERT_EQ(inputs.ground.size(), 1u);
    EXPECT_NEAR(inputs.ground[0].y, 0.0f, 1e-5f) << "the top face of the floor's box";
    ASSERT_EQ(inputs.obstacles.size(), 2u);
    EXPECT_EQ(inputs.obstacles[0].name, "Block");
    EXPECT_EQ(inputs.obstacles[1].name, "Wall");
    // In the flat obstacle, y holds the half extent along world z: the block is 4 deep, giving 2.
    // Its height of 2 would have given 1, so this also catches mixed-up axes.
    EXPECT_NEAR(inputs.obstacles[0].halfSize.y, 2.0f, 1e-5f);
}

TEST_F(NavMeshAgentTest, LevelLoadBuildsOnceThenUsesTheBake) {
    BuildCorridor();
    {
        LogCapture log;
        ASSERT_TRUE(world().GetSystem<NavSystem>().LoadForScene(bakedFile, "Level_Test"));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "Level_Test"));
        // The test writes the bake itself; the second load depends on this file. The inner scope
        // ends the first capture, so its warning is not counted below.
        ASSERT_TRUE(world().GetSystem<NavSystem>().mesh()->SaveBaked(bakedFile));
    }
    LogCapture log;
    ASSERT_TRUE(world().GetSystem<NavSystem>().LoadForScene(bakedFile, "Level_Test"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0) << "the bake is current";
}

TEST_F(NavMeshAgentTest, LevelWithoutGroundLogsAnErrorNamingIt) {
    LogCapture log;
    EXPECT_FALSE(world().GetSystem<NavSystem>().LoadForScene(bakedFile, "Level_Empty"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Level_Empty"));
    NavMeshAgent* agent = Agent({0, 0, 0});
    EXPECT_FALSE(agent->SetDestination({1, 0, 1})) << "no mesh: no path, no crash";
    Step(5);
}

TEST_F(NavMeshAgentTest, AgentWalksRoundTheBlockAndStopsAtTheDestination) {
    BuildCorridor();
    ASSERT_TRUE(world().GetSystem<NavSystem>().LoadForScene(bakedFile, "Level_Test"));
    NavMeshAgent* agent = Agent({2, 0, 0});
    agent->stoppingDistance = 0.1f;
    EXPECT_TRUE(std::isinf(agent->remainingDistance()));
    ASSERT_TRUE(agent->SetDestination({18, 0, 0}));
    EXPECT_EQ(agent->pathCorners().size(), 4u);
    Transform& t = agent->transform();
    float highestZ = 0.0f;
    // Arrival needs both a short remaining distance and zero velocity, so an agent still braking
    // inside the stopping distance does not count yet.
    const bool arrived = StepUntil(
        [&] {
            highestZ = std::max(highestZ, t.position().z);
            return agent->remainingDistance() <= agent->stoppingDistance + 1e-3f &&
                   glm::length(agent->velocity()) == 0.0f;
        },
        10.0);
    ASSERT_TRUE(arrived) << "at (" << t.position().x << ", " << t.position().z << ")";
    EXPECT_LT(Flat(t.position(), {18, 0, 0}), 0.15f);
    // The block ends at z 1 and the agent radius pushes the path out to about 1.5, so 1.3 leaves
    // some slack.
    EXPECT_GT(highestZ, 1.3f) << "went through the gap above the block";
    // Facing the way it last walked: down the corridor towards +x, a little towards -z.
    const Vec3 forward = t.forward();
    // The last leg runs from about (11.5, 1.5) to (18, 0), which gives a forward x near 0.97.
    EXPECT_GT(forward.x, 0.8f);
}

TEST_F(NavMeshAgentTest, DestinationOffTheMeshGoesToTheNearestPoint) {
    BuildCorridor();
    ASSERT_TRUE(world().GetSystem<NavSystem>().LoadForScene(bakedFile, "Level_Test"));
    NavMeshAgent* agent = Agent({2, 0, 0});
    ASSERT_TRUE(agent->SetDestination({5, 0, 5}));
    // The floor ends at z 3 and the mesh stops one agent radius short of it, at about 2.5.
    EXPECT_NEAR(agent->destination().z, 2.5f, 0.3f);
    StepSeconds(4.0);
    EXPECT_LT(Flat(agent->transform().position(), agent->destination()), 0.05f);
}

TEST_F(NavMeshAgentTest, MovingTheObjectReplacesTheAgentThere) {
    BuildCorridor();
    ASSERT_TRUE(world().GetSystem<NavSystem>().LoadForScene(bakedFile, "Level_Test"));
    NavMeshAgent* agent = Agent({2, 0, 0});
    ASSERT_TRUE(agent->SetDestination({18, 0, 2}));
    Step(10);
    // A jump made from outside while a path is active. The agent must adopt the new place and keep
    // its destination, now 3 m away, rather than pull the object back to its own earlier position.
    agent->transform().SetPosition({15, 0, 2});
    Step(1);
    EXPECT_GT(agent->transform().position().x, 14.9f) << "carried on from where it was put";
    EXPECT_LT(agent->remainingDistance(), 3.1f);
    agent->SetIsStopped(true);
    // Gives the agent time to come to rest before its position is recorded, since the comparison
    // below is exact.
    StepSeconds(1.0);
    const Vec3 held = agent->transform().position();
    Step(10);
    EXPECT_EQ(agent->transform().position(), held) << "a stopped agent stays";
    // Stopping only pauses: the path is kept.
    EXPECT_TRUE(agent->hasPath());
}

}  // namespace
}  // namespace engine
