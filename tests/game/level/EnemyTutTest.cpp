/*
 * Drives tutorial guards made from a loaded template across a flat floor and checks where they end
 * up. The fixture lays the ground and bakes the navigation mesh from it, then Guard() places a
 * guard and gives it its points. Each test takes one Step() before it wakes the guard directly,
 * sends a tutorial step event or kills it. After that, simulated seconds pass and the distance to
 * the expected spot decides the result.
 */
#include "game/level/EnemyTut.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/core/Resources.h"
#include "engine/nav/Nav.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "tests/game/level/LevelFixture.h"

namespace game::testing {
namespace {

// An open floor of 20 x 20 with its mesh, and tutorial guards made from the shipped template.
class EnemyTutTest : public LevelFixture {
  protected:
    EnemyTutTest() {
        UseShippedResources();
        engine::GameObject* ground = world().CreateObject("Ground");
        ground->SetTag("Ground");
        ground->transform().SetLocalScale({20, 1, 20});
        auto* box = ground->AddComponent<engine::BoxCollider>();
        box->size = {1, 0.1f, 1};
        // The box is 0.1 thick and centred 0.05 below the object, so its top face lies at y = 0,
        // where the guards and their points are placed.
        box->center = {0, -0.05f, 0};
        auto& nav = world().GetSystem<engine::NavSystem>();
        // The mesh is built from what the world holds at this moment, so the ground has to be
        // complete before this call.
        nav.SetMesh(*engine::nav::NavMesh::Build(engine::NavSystem::CollectInputs(world())));
    }
    EnemyTut* Guard(engine::Vec3 at, std::vector<engine::Vec3> points) {
        engine::GameObject* templ = engine::Resources::Load("Prefabs/Level/GuardTutorial");
        EXPECT_NE(templ, nullptr);
        engine::GameObject* g = engine::Instantiate(*templ, at, engine::Quat(1, 0, 0, 0));
        auto* tut = g->GetComponent<EnemyTut>();
        for (const engine::Vec3 p : points) {
            engine::GameObject* point = world().CreateObject("Point");
            point->transform().SetPosition(p);
            tut->posMove.emplace_back(&point->transform());
        }
        return tut;
    }
    static float Dist(const EnemyTut& g, engine::Vec3 p) {
        return glm::distance(g.transform().position(), p);
    }
    void NextStep() { EventDispatcher::Instance()->Dispatch(EventKey::OnNextStepTut()); }
};

TEST_F(EnemyTutTest, WokenItWalksToItsFirstPointAtItsAuthoredSpeed) {
    EnemyTut* g = Guard({0, 0, 0}, {{4, 0, 0}, {-4, 0, 4}});
    Step();
    g->ActiveTut();
    StepSeconds(3);
    // At 2.5 m/s the 4 m take 1.6 s, so 3 s leave ample room.
    EXPECT_LT(Dist(*g, {4, 0, 0}), 0.1f);
    EXPECT_FLOAT_EQ(g->agent->speed, 2.5f);  // no speed-up: its fast speed stays 0
}

TEST_F(EnemyTutTest, ATutorialStepSendsItToItsSecondPointOrLeavesItWhereItIs) {
    EnemyTut* two = Guard({0, 0, 0}, {{4, 0, 0}, {-4, 0, 4}});
    EnemyTut* one = Guard({5, 0, -5}, {{0, 0, -5}});
    Step();
    NextStep();
    StepSeconds(4);
    EXPECT_LT(Dist(*two, {-4, 0, 4}), 0.1f);
    EXPECT_LT(Dist(*one, {5, 0, -5}), 0.01f);
}

TEST_F(EnemyTutTest, ADeadGuardLiesStillAndIgnoresLaterSteps) {
    EnemyTut* g = Guard({0, 0, 0}, {{4, 0, 0}, {-4, 0, 4}});
    Step();
    g->OnDead();
    EXPECT_TRUE(g->IsDead());
    EXPECT_FALSE(g->gameObject().activeSelf());
    NextStep();
    StepSeconds(2);
    // A guard that still obeyed would have left for its second point, about 5.7 m away.
    EXPECT_LT(Dist(*g, {0, 0, 0}), 0.01f);
    EXPECT_FALSE(g->MovingToDeathPoint());
}

}  // namespace
}  // namespace game::testing
