/*
 * Plays levels and follows, through the guards' public state, how pace, sight, alarm and chase
 * lead into one another. A search that finds the character engages the guard that sees it and
 * raises those still on patrol. Losing sight starts a chase that ends in a fast patrol, and the
 * character's death puts a regular guard back to the slow pace. Many waits are set around the
 * first search at 0.2 s, so a check made too early sees the state before it.
 */
#include "game/level/Enemy.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Render.h"
#include "tests/game/level/LevelPlayFixture.h"

namespace game::testing {
namespace {

class EnemyTest : public LevelPlayFixture {
  protected:
    // Counts the bullets in flight at this moment and leaves them there. One that has already gone
    // back to the pool is missed, so the result tells whether guards fire, not how many shots they
    // fired.
    int ActiveBullets() {
        int n = 0;
        for (auto* b : world().FindObjectsOfType<Bullet>()) {
            n += b->gameObject().activeInHierarchy() ? 1 : 0;
        }
        return n;
    }
};

TEST_F(EnemyTest, GuardsStartAtTheSlowPaceAndNeverScaleTwice) {
    Play(1);
    Enemy* guard = Guard("Guard");
    ASSERT_NE(guard, nullptr);
    EXPECT_FLOAT_EQ(guard->FastSpeed(), 3.5f);
    EXPECT_FLOAT_EQ(guard->Agent()->speed, 3.5f / 2.5f);
    EXPECT_FLOAT_EQ(guard->Agent()->angularSpeed, 120);
    EXPECT_FLOAT_EQ(guard->Agent()->acceleration, 4);
    // The guard is already at 3.5 / 2.5 = 1.4, and a second division would give 0.56. The call to
    // MoveToPosition below tests the other direction, where a second speed-up would give 3.5 * 2.5
    // = 8.75.
    guard->SlowDownAgent();
    EXPECT_FLOAT_EQ(guard->Agent()->speed, 3.5f / 2.5f) << "already slow";
    guard->StartChasingPlayer();
    EXPECT_FLOAT_EQ(guard->Agent()->speed, 3.5f);
    EXPECT_TRUE(guard->FasterPatrol());
    guard->MoveToPosition(engine::Vec3(1, 0, 1));
    EXPECT_FLOAT_EQ(guard->Agent()->speed, 3.5f) << "an alerted guard does not speed up twice";
    guard->ResetEnemy();
    EXPECT_FLOAT_EQ(guard->Agent()->speed, 3.5f / 2.5f) << "reset returns to the slow pace";
    EXPECT_FALSE(guard->FasterPatrol());
    EXPECT_TRUE(guard->SearchingForPlayer());
}

TEST_F(EnemyTest, PatrolPointsLieInsideTheGroundBounds) {
    Play(1);
    Enemy* guard = Guard("Guard");
    EXPECT_FLOAT_EQ(guard->mapWidthMin, -4);
    EXPECT_FLOAT_EQ(guard->mapWidthMax, 4);
    EXPECT_FLOAT_EQ(guard->mapHeightMin, -7);
    EXPECT_FLOAT_EQ(guard->mapHeightMax, 7);
    // The points are random, so a single draw would prove little; each of the fifty is held
    // against the ground's bounds, both ends included.
    for (int i = 0; i < 50; ++i) {
        guard->MoveToRandomPosition();
        const engine::Vec3 p = guard->RandomPos();
        EXPECT_GE(p.x, -4);
        EXPECT_LE(p.x, 4);
        EXPECT_GE(p.z, -7);
        EXPECT_LE(p.z, 7);
        EXPECT_EQ(p.y, 0);
    }
}

TEST_F(EnemyTest, AGuardBehindAWallDoesNotSeeWhileOneInTheOpenDoes) {
    Play(2);
    Enemy* hidden = Guard("GuardBehindWall");
    Enemy* open = Guard("GuardInTheOpen");
    ASSERT_NE(hidden, nullptr);
    ASSERT_NE(open, nullptr);
    // This ends before the first search and the next wait brings the time to 0.25 s, just after
    // it, so the change between the two checks is the work of that search.
    StepSeconds(0.15);
    EXPECT_FALSE(open->fieldOfView->justSawPlayer) << "no search before 0.2 s";
    StepSeconds(0.1);
    EXPECT_TRUE(open->fieldOfView->justSawPlayer);
    ASSERT_EQ(open->fieldOfView->VisibleTargets().size(), 1u);
    EXPECT_EQ(open->fieldOfView->VisibleTargets()[0].Get(), &player().transform());
    EXPECT_EQ(open->fieldOfView->CurrentColor(), open->fieldOfView->alertColor);
    EXPECT_FALSE(hidden->fieldOfView->justSawPlayer) << "the wall hides the character";
    EXPECT_TRUE(hidden->fieldOfView->VisibleTargets().empty());
    EXPECT_NE(hidden->fieldOfView->CurrentColor(), hidden->fieldOfView->alertColor);
}

TEST_F(EnemyTest, TheConeStopsAtTheWall) {
    Play(2);
    Enemy* hidden = Guard("GuardBehindWall");
    Enemy* open = Guard("GuardInTheOpen");
    Step();
    const auto& clipped = hidden->fieldOfView->FanPoints();
    ASSERT_FALSE(clipped.empty());
    const engine::Vec3 eye = hidden->fieldOfView->transform().position();
    for (const engine::Vec3& p : clipped) {
        // The wall's near face lies at z = 0.8. The points may differ in x, but one that went
        // through or past the wall would have another z.
        EXPECT_NEAR(p.z, 0.8f, 0.02f) << "every ray towards the wall ends on its face";
        EXPECT_LT(engine::math::Distance(p, eye), hidden->fieldOfView->viewRadius);
    }
    // The guard in the open looks past the wall's end: part of its rim reaches the full
    // radius, part stops on the wall, with edge points inserted between the two.
    const auto& mixed = open->fieldOfView->FanPoints();
    const engine::Vec3 openEye = open->fieldOfView->transform().position();
    int full = 0;
    int stopped = 0;
    for (const engine::Vec3& p : mixed) {
        // A point at the view radius, within a millimetre, ended in open space, and a shorter one
        // was stopped. The conditional picks which of the two counters goes up.
        const float d = engine::math::Distance(p, openEye);
        (std::abs(d - open->fieldOfView->viewRadius) < 1e-3f ? full : stopped) += 1;
    }
    EXPECT_GT(full, 0);
    EXPECT_GT(stopped, 0);
    // Evenly spread rays alone give one point more than there are steps, so a larger count can
    // only come from inserted points.
    EXPECT_GT(mixed.size(), static_cast<std::size_t>(open->fieldOfView->Shape().StepCount() + 1))
        << "edge points between open space and the wall";
    // The mesh holds the same rim in the local space of its flat holder, the eye first.
    const auto& vertices = hidden->fieldOfView->FanVertices();
    // One vertex more than the rim has points, for the eye at index 0; this is why rim point i - 1
    // belongs to vertex i in the loop below.
    ASSERT_EQ(vertices.size(), clipped.size() + 1);
    const engine::Transform& holder = hidden->fieldOfView->gameObject()
                                          .GetComponentInChildren<engine::MeshRenderer>()
                                          ->transform();
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const engine::Vec3 world = holder.TransformPoint(vertices[i]);
        const engine::Vec3 expected = i == 0 ? eye : clipped[i - 1];
        EXPECT_NEAR(engine::math::Distance(world, expected), 0, 1e-4f) << "vertex " << i;
    }
    // A fan around the eye has one triangle for each pair of neighbouring rim points, so n
    // vertices give n - 2 triangles of three indices: 5 vertices give 9 indices.
    EXPECT_EQ(hidden->fieldOfView->FanTriangles().size(),
              3 * (hidden->fieldOfView->FanVertices().size() - 2));
}

TEST_F(EnemyTest, ASeenCharacterRaisesEveryPatrollingGuard) {
    Play(2);
    Enemy* hidden = Guard("GuardBehindWall");
    Enemy* open = Guard("GuardInTheOpen");
    StepSeconds(0.25);
    // The flag is false only for a guard engaged with the character. A guard on patrol reports
    // true, and so does one that was raised but has not seen the character itself.
    EXPECT_FALSE(open->SearchingForPlayer()) << "the guard that sees is engaged";
    EXPECT_TRUE(open->Agent()->isStopped()) << "and stands to fire";
    EXPECT_TRUE(hidden->FasterPatrol()) << "the alarm reaches the guard behind the wall";
    EXPECT_FLOAT_EQ(hidden->Agent()->speed, hidden->FastSpeed());
    EXPECT_TRUE(hidden->SearchingForPlayer()) << "a raised guard chases while still searching";
    StepSeconds(0.3);
    EXPECT_GT(ActiveBullets(), 0) << "the engaged guard fires";
}

TEST_F(EnemyTest, ABonusGuardInViewNeitherFiresNorRaisesTheAlarm) {
    Play(4);
    Enemy* bonus = Guard("Guard");
    ASSERT_NE(bonus, nullptr);
    // If the level's guard were a regular one, the checks below would be testing the wrong rule,
    // so the test stops here.
    ASSERT_TRUE(bonus->isEnemyBonus);
    const engine::Vec3 look = player().transform().position() - bonus->transform().position();
    bonus->transform().SetRotation(engine::math::LookRotation(look));
    // The guard has just been turned along this line, so 4 m along it puts the character in the
    // middle of its view. The agent is warped to the same point to keep it in step with the
    // transform.
    player().transform().SetPosition(bonus->transform().position() + glm::normalize(look) * 4.0f);
    player().agent->Warp(player().transform().position());
    StepSeconds(0.25);
    EXPECT_TRUE(bonus->fieldOfView->justSawPlayer);
    EXPECT_TRUE(bonus->SearchingForPlayer()) << "no stop for the character";
    EXPECT_FALSE(bonus->FasterPatrol()) << "no alarm";
    StepSeconds(0.5);
    EXPECT_EQ(ActiveBullets(), 0);
}

TEST_F(EnemyTest, LosingSightMakesTheGuardChaseOnceAndReturnToPatrol) {
    Play(2);
    Enemy* open = Guard("GuardInTheOpen");
    StepSeconds(0.25);
    ASSERT_TRUE(open->fieldOfView->justSawPlayer);
    // The character steps behind the wall.
    player().agent->Warp(engine::Vec3(0, 0, 2.2f));
    // Moving the character does not change the guard's state by itself; the next search has to
    // miss it first, hence the wait.
    StepSeconds(0.25);
    EXPECT_FALSE(open->fieldOfView->justSawPlayer);
    EXPECT_FALSE(open->Agent()->isStopped()) << "the chase lets the agent move again";
    EXPECT_NE(open->fieldOfView->CurrentColor(), open->fieldOfView->alertColor);
    // Seven re-aims half a second apart take 3.5 s, plus up to a frame each, so 4 s outlasts even
    // the longest chase.
    StepSeconds(4);
    EXPECT_TRUE(open->SearchingForPlayer()) << "back on patrol after 4 to 7 re-aims";
    EXPECT_TRUE(open->FasterPatrol()) << "at the fast pace for the rest of the level";
}

TEST_F(EnemyTest, TheCharactersDeathResetsOnlyRegularGuards) {
    Play(2);
    StepSeconds(0.25);
    Enemy* open = Guard("GuardInTheOpen");
    // Either sign shows that the guard has left its starting state, by being raised or engaged.
    // Otherwise the checks after the death would pass on a guard that had nothing to reset.
    ASSERT_TRUE(open->FasterPatrol() || !open->SearchingForPlayer());
    while (player().Health() > 0) {
        player().DamagePlayer();
    }
    EXPECT_TRUE(open->SearchingForPlayer());
    EXPECT_FALSE(open->FasterPatrol());
    EXPECT_FLOAT_EQ(open->Agent()->speed, open->FastSpeed() / 2.5f);
}

}  // namespace
}  // namespace game::testing
