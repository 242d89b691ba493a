// Whole levels of the test maps played with the pointer, headless.
#include <gtest/gtest.h>

#include "game/data/ResourcesData.h"
#include "game/data/SaveData.h"
#include "game/missions/MissionController.h"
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
            // The predicate also steers: each time it is asked it aims the pointer at the guard's
            // present position. Once the guard is switched off, the pointer stays at the last
            // point while the wait for IsFinish goes on.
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
    // The end of the game is counted only after a further 1.1 s, which leaves time for the event
    // to be published. The ASSERT below guards the access to ends[0].
    StepSeconds(1.1);
    ASSERT_EQ(events.endGame, 1);
    EXPECT_TRUE(events.ends[0].isWin);
    // Winning level 0 moves the unlocked level from 0 to 1; the lost level in the last test leaves
    // it at 0.
    EXPECT_EQ(SaveData::LevelUnlocked(), 1);
    EXPECT_EQ(controller().TempGemInLevel(), 15) << "a regular guard releases 15 gems";
    StepSeconds(1);
    EXPECT_TRUE(world().FindGameObjectsWithTag("Token").empty()) << "all gems flew in";
}

TEST_F(LevelPlayTest, AWonLevelAdvancesTheMissionsOfItsEliminationGemsAndWin) {
    world().CreateObject("MissionController")->AddComponent<MissionController>();
    Step();
    const MissionData* pools = ResourcesData::Instance()->MissionData();
    ASSERT_NE(pools, nullptr);
    auto& slots = SaveData::MissionSoftData()->MissionActions();
    // Finds the first mission of a type in the pools. It is reset before it is handed out, because
    // the progress counts below are compared with exact totals.
    const auto pick = [&](MissionType type) {
        for (const auto& m : pools->MissionActions()) {
            if (m->missionType == type) {
                m->ResetData();
                return m;
            }
        }
        // Reached when the pools hold no mission of the type. The empty Ref is typed in full
        // because both returns of the lambda have to deduce the same type.
        return engine::Ref<MissionAction>();
    };
    // `slots` is a reference into the save data, so this replaces the current missions. The middle
    // slot is only filled, its progress is not checked.
    slots = {pick(MissionType::CollectGems), pools->MissionType2()[0],
             pick(MissionType::CompleteALevelNoDamage)};
    MissionController::Instance()->GetMissionSlot();
    // The control case: the level does eliminate a guard, but this mission is left out of the
    // slots and so has to stay at 0.
    engine::Ref<MissionAction> eliminate = pick(MissionType::EliminateTargets);

    Play(1);
    Enemy* guard = Guard("Guard");
    ASSERT_NE(guard, nullptr);
    StepUntil(
        [&] {
            if (guard->gameObject().activeSelf()) {
                HoldPointerOn(guard->transform().position());
            }
            return controller().IsFinish();
        },
        10);
    ReleasePointer();
    // As long as the 1.1 s and 1 s of the test above together, so both the end of the game and the
    // flight of the gems are over before the counts are read.
    StepSeconds(2.1);
    ASSERT_EQ(events.endGame, 1);
    EXPECT_EQ(slots[0]->countProgress, 15) << "one step per gem that reached the character";
    EXPECT_EQ(slots[2]->countProgress, 1) << "won without damage";
    EXPECT_TRUE(slots[2]->isFinish);
    EXPECT_EQ(eliminate->countProgress, 0) << "a mission in no slot takes no step";
}

TEST_F(LevelPlayTest, StandingInTheLineOfFireLosesTheLevel) {
    Play(2);
    // A spot in the open guard's cone, out of the dash's reach.
    HoldPointerOn(engine::Vec3(0.5f, 0, -1));
    StepSeconds(0.3);
    // After 0.3 s the pointer is let go, so the rest of the test runs without input.
    ReleasePointer();
    const bool dead = StepUntil([&] { return player().Health() <= 0; }, 8);
    ASSERT_TRUE(dead) << "the guards' bullets bring the health down to 0";
    EXPECT_TRUE(controller().TakenDamage());
    EXPECT_FALSE(controller().IsStart());
    StepSeconds(1.6);
    ASSERT_EQ(events.endGame, 1);
    EXPECT_FALSE(events.ends[0].isWin);
    // The damage is checked twice, on the controller at the moment of death and here in the
    // published record.
    EXPECT_TRUE(events.ends[0].takenDamage);
    EXPECT_EQ(SaveData::LevelUnlocked(), 0);
}

}  // namespace
}  // namespace game::testing
