// Whole levels of the test maps played with the pointer, headless.
#include <gtest/gtest.h>

#include "game/data/SaveData.h"
#include "tests/game/level/LevelPlayFixture.h"

namespace game::testing {
namespace {

class LevelPlayTest : public LevelPlayFixture {};

TEST_F(LevelPlayTest, HoldingThePointerOnTheGuardWinsTheOpenRoom) {
    Play(1);
    Enemy* guard = Guard("Guard");
    ASSERT_NE(guard, nullptr);
    // Follow the guard with the held pointer until the level is decided.
    const bool decided = StepUntil(
        [&] {
            if (guard->gameObject().activeSelf()) {
                HoldPointerOn(guard->transform().position());
            }
            return controller().IsFinish();
        },
        10);
    ReleasePointer();
    ASSERT_TRUE(decided) << "the character reaches the guard";
    EXPECT_EQ(events.onHitEnemy, 1);
    EXPECT_FALSE(guard->gameObject().activeSelf()) << "the eliminated guard is switched off";
    EXPECT_EQ(player().Health(), player().StartHealth()) << "taken from behind, no shot fired";
    StepSeconds(1.1);
    ASSERT_EQ(events.endGame, 1);
    EXPECT_TRUE(events.ends[0].isWin);
    EXPECT_EQ(SaveData::LevelUnlocked(), 1);
    EXPECT_EQ(controller().TempGemInLevel(), 15) << "a regular guard releases 15 gems";
    StepSeconds(1);
    EXPECT_TRUE(world().FindGameObjectsWithTag("Token").empty()) << "all gems flew in";
}

TEST_F(LevelPlayTest, StandingInTheLineOfFireLosesTheLevel) {
    Play(2);
    // A spot in the open guard's cone, out of the dash's reach.
    HoldPointerOn(engine::Vec3(0.5f, 0, -1));
    StepSeconds(0.3);
    ReleasePointer();
    const bool dead = StepUntil([&] { return player().Health() <= 0; }, 8);
    ASSERT_TRUE(dead) << "the guards' bullets bring the health down to 0";
    EXPECT_TRUE(controller().TakenDamage());
    EXPECT_FALSE(controller().IsStart());
    StepSeconds(1.6);
    ASSERT_EQ(events.endGame, 1);
    EXPECT_FALSE(events.ends[0].isWin);
    EXPECT_TRUE(events.ends[0].takenDamage);
    EXPECT_EQ(SaveData::LevelUnlocked(), 0);
}

}  // namespace
}  // namespace game::testing
