/*
 * Checks the mission kinds in two groups. The plain tests cover the JSON payload a mission writes
 * and reads back, its reset, and the choice of target and prize by tier. The MissionProgressTest
 * cases use the data fixture, because a progress step writes to the preferences and the log-in
 * kind reads the calendar, which the tests move with a virtual clock. Both groups build their
 * missions with MakeMission and so start from the same table of tiers.
 */
#include "game/data/MissionAction.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/time/Time.h"
#include "tests/game/data/DataFixture.h"

namespace game {
namespace {

// Three pairs of target and prize match the limit of 3. countTimeGet selects the pair, so a fresh
// mission at tier 0 needs 3 steps and pays 100.
template <class T>
std::unique_ptr<T> MakeMission(int index) {
    auto mission = std::make_unique<T>();
    mission->index = index;
    mission->limitTimeGet = 3;
    mission->targetsAndPrizes = {{3, 100}, {5, 200}, {8, 400}};
    return mission;
}

TEST(MissionActionTest, ThePayloadIsCompactJsonInTheSavedOrder) {
    auto mission = MakeMission<CollectXGems>(2);
    mission->countTimeGet = 1;
    mission->countProgress = 4;
    // Compared as exact text, which fixes the member names, their order and the lack of spaces.
    // The table of targets and prizes is not part of the payload.
    EXPECT_EQ(mission->SaveToJson(),
              R"({"numberCondition_":0,"limitTimeGet_":3,"countTimeGet_":1,"countProgress_":4,)"
              R"("isFinish_":false,"index_":2})");
    auto login = MakeMission<LoginXConsecutiveDays>(1);
    login->OnGetMission(99, 2026, 0);
    // The log-in kind appends its two check-in members after the common ones.
    EXPECT_EQ(login->SaveToJson(),
              R"({"numberCondition_":0,"limitTimeGet_":3,"countTimeGet_":0,"countProgress_":0,)"
              R"("isFinish_":false,"index_":1,"checkinDay_":99,"checkinYear_":2026})");
}

TEST(MissionActionTest, APayloadRestoresTheProgressOfTheSameKind) {
    auto saved = MakeMission<EliminateXTargets>(3);
    saved->countTimeGet = 2;
    saved->countProgress = 8;
    saved->isFinish = true;
    auto restored = MakeMission<EliminateXTargets>(0);
    // Differs from the saved limit of 3, so the check below shows that the limit is taken from the
    // payload.
    restored->limitTimeGet = 1;
    ASSERT_TRUE(restored->LoadFromJson(saved->SaveToJson()));
    EXPECT_EQ(restored->countTimeGet, 2);
    EXPECT_EQ(restored->countProgress, 8);
    EXPECT_TRUE(restored->isFinish);
    EXPECT_EQ(restored->limitTimeGet, 3);
    EXPECT_EQ(restored->index, 0) << "the base kinds keep their own index";

    auto login = MakeMission<LoginXConsecutiveDays>(1);
    login->OnGetMission(120, 2026, 0);
    login->countProgress = 2;
    // Index 7 must give way to the saved 1, while the base kind above keeps its own.
    auto loginBack = MakeMission<LoginXConsecutiveDays>(7);
    ASSERT_TRUE(loginBack->LoadFromJson(login->SaveToJson()));
    EXPECT_EQ(loginBack->CheckinDay(), 120);
    EXPECT_EQ(loginBack->CheckinYear(), 2026);
    EXPECT_EQ(loginBack->countProgress, 2);
    EXPECT_EQ(loginBack->index, 1) << "the log-in kind takes its index from the payload";
}

TEST(MissionActionTest, AnEmptyOrBrokenPayloadCountsAsAllZero) {
    struct Case {
        const char* what;
        const char* text;
        // The expected result of the load: false only for text that is broken or is not an object.
        // Members of the wrong type count as zero without making the load fail.
        bool valid;
    };
    const Case cases[] = {
        {"empty", "", true},
        {"empty object", "{}", true},
        {"members of other types", R"({"countTimeGet_":"2","countProgress_":1.5,"isFinish_":1})",
         true},
        {"truncated", R"({"countTimeGet_":2,"countPro)", false},
        {"a list", "[1,2,3]", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto mission = MakeMission<CompleteXLevels>(1);
        // Values other than zero, so that anything left over from before the load would show. The
        // limit of 3 from MakeMission is cleared as well.
        mission->countTimeGet = 2;
        mission->countProgress = 4;
        mission->isFinish = true;
        EXPECT_EQ(mission->LoadFromJson(c.text), c.valid);
        EXPECT_EQ(mission->countTimeGet, 0);
        EXPECT_EQ(mission->countProgress, 0);
        EXPECT_EQ(mission->limitTimeGet, 0);
        EXPECT_FALSE(mission->isFinish);
    }
}

TEST(MissionActionTest, ResetClearsProgressAndTheLoginDays) {
    auto login = MakeMission<LoginXConsecutiveDays>(1);
    // Gives the check-in day and year values that the reset has to clear.
    login->OnGetMission(40, 2026, 0);
    login->countTimeGet = 2;
    login->countProgress = 3;
    login->isFinish = true;
    login->ResetData();
    EXPECT_EQ(login->countTimeGet, 0);
    EXPECT_EQ(login->countProgress, 0);
    EXPECT_FALSE(login->isFinish);
    EXPECT_EQ(login->CheckinDay(), 0);
    EXPECT_EQ(login->CheckinYear(), 0);
    EXPECT_EQ(login->limitTimeGet, 3) << "authored values stay";
}

TEST(MissionActionTest, TheCurrentTierStaysInsideTheTable) {
    auto mission = MakeMission<CollectXGems>(0);
    struct Case {
        int tier;
        int target;
        int prize;
    };
    // The table's last position is 2, so tier 5 reads the third pair (8, 400), and tier -1 reads
    // the first (3, 100).
    for (const Case& c : {Case{0, 3, 100}, Case{2, 8, 400}, Case{5, 8, 400}, Case{-1, 3, 100}}) {
        mission->countTimeGet = c.tier;
        EXPECT_EQ(mission->CurrentTarget(), c.target) << "tier " << c.tier;
        EXPECT_EQ(mission->CurrentPrize(), c.prize) << "tier " << c.tier;
    }
    // An empty table has no pair to fall back on: the target becomes 1 and the prize 0.
    mission->targetsAndPrizes.clear();
    EXPECT_EQ(mission->CurrentTarget(), 1);
    EXPECT_EQ(mission->CurrentPrize(), 0);
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// Progress steps with loaded missions (so that a step saves) on a virtual calendar.
class MissionProgressTest : public DataFixture {
  protected:
    MissionProgressTest() {
        // Loaded missions carry progress in memory, so they are dropped before the load; the fixed
        // seed repeats the same draw.
        engine::Resources::UnloadAll();
        engine::Random::Shared().Seed(3);
        SaveData::LoadMissionData();
    }
    // Whether a step wrote the saved missions: the record is cleared before and read after.
    template <class F>
    bool Saves(F&& step) {
        // Without this delete, a key left by an earlier step would look like a new write.
        engine::Prefs::DeleteKey("CM");
        step();
        return engine::Prefs::HasKey("CM");
    }
};

TEST_F(MissionProgressTest, StepsFinishAMissionAtItsTargetAndStopThere) {
    std::unique_ptr<MissionAction> kinds[] = {
        MakeMission<EliminateXTargets>(0), MakeMission<CollectXGems>(0),
        MakeMission<CompleteXLevels>(0), MakeMission<CompleteLevelNODamage>(0),
        MakeMission<WatchAVideoToFreeGem>(0)};
    // These missions are not in the loaded slots, so "CM" does not describe them; Saves only asks
    // whether a step wrote it.
    for (auto& mission : kinds) {
        SCOPED_TRACE(MissionTypeName(mission->missionType));
        // Tier 0 has the target 3: steps 1 and 2 leave the mission open and step 3 finishes it.
        for (int step = 1; step <= 3; ++step) {
            EXPECT_FALSE(mission->isFinish) << "before step " << step;
            EXPECT_TRUE(Saves([&] { mission->CheckProgress(); })) << "step " << step;
            EXPECT_EQ(mission->countProgress, step);
        }
        EXPECT_TRUE(mission->isFinish) << "three steps reach the target 3";
        // A fourth step must neither write nor raise the count to 4.
        EXPECT_FALSE(Saves([&] { mission->CheckProgress(); }))
            << "a finished mission saves nothing";
        EXPECT_EQ(mission->countProgress, 3);
        EXPECT_TRUE(mission->isFinish);
    }
}

TEST_F(MissionProgressTest, ClaimsMoveTheTierAndWrapAfterTheLimit) {
    auto mission = MakeMission<CompleteXLevels>(0);
    // The stored tier's key follows the mission type, so the type is set before the claims.
    mission->missionType = MissionType::CompleteLevels;
    // With a limit of 3 the tier goes from 0 to 1 and 2, and the third claim wraps it to 0.
    for (int expected : {1, 2, 0, 1, 2, 0}) {
        mission->OnCompleMission();
        EXPECT_EQ(mission->countTimeGet, expected);
        EXPECT_EQ(engine::Prefs::GetInt("CompleteLevels", -1), expected)
            << "the stored tier is the next one to use";
    }
    auto oneTier = MakeMission<CollectXGems>(0);
    oneTier->missionType = MissionType::CollectGems;
    // With one tier, the step from 0 to 1 reaches the limit at once and wraps back to 0.
    oneTier->limitTimeGet = 1;
    oneTier->OnCompleMission();
    EXPECT_EQ(oneTier->countTimeGet, 0);
    EXPECT_EQ(engine::Prefs::GetInt("CollectGems", -1), 0);
}

TEST_F(MissionProgressTest, TheLoginStepCountsOncePerLaterCalendarDay) {
    struct Step {
        int year, month, day;
        int progress;  // after the step
    };
    struct Case {
        const char* what;
        int drawnOn;  // checkinDay given when the mission was drawn
        std::vector<Step> steps;
    };
    // In 2026, 10 April is day 100. Drawn on day 99, it counts that day once, and day 101 gives 2.
    // Drawn on day 90, days 100 and 110 count one each, however many lie between. On 1 January the
    // progress stays at 1, but the check-in day still moves to 1, so day 2 counts next.
    const Case cases[] = {
        {"drawn yesterday: today counts, twice the same day does not",
         99,
         {{2026, 4, 10, 1}, {2026, 4, 10, 1}, {2026, 4, 11, 2}}},
        {"drawn today: the first count is tomorrow", 100, {{2026, 4, 10, 0}, {2026, 4, 11, 1}}},
        {"skipped days still count once", 90, {{2026, 4, 10, 1}, {2026, 4, 20, 2}}},
        {"New Year counts nothing, 2 January counts",
         364,
         {{2026, 12, 31, 1}, {2027, 1, 1, 1}, {2027, 1, 2, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto login = MakeMission<LoginXConsecutiveDays>(1);
        // The target 5 is above the highest count in the table, 2, so no case finishes the
        // mission, which would stop its check-in day from moving.
        login->targetsAndPrizes = {{5, 300}};
        login->OnGetMission(c.drawnOn, 2026, 0);
        for (const Step& s : c.steps) {
            clock().SetDate(s.year, s.month, s.day);
            const int today = engine::Time::Today().dayOfYear;
            login->CheckProgress();
            EXPECT_EQ(login->countProgress, s.progress) << s.year << "-" << s.month << "-" << s.day;
            // The day moves on steps that count nothing too, and the stored copy moves with it.
            EXPECT_EQ(login->CheckinDay(), today);
            EXPECT_EQ(engine::Prefs::GetInt("checkinDay"), today);
        }
    }
}

TEST_F(MissionProgressTest, TheLoginMissionFinishesOnItsLastDay) {
    auto login = MakeMission<LoginXConsecutiveDays>(1);
    login->targetsAndPrizes = {{2, 300}};
    clock().SetDate(2026, 6, 1);
    // Drawn the day before, so the first step already counts: 1 June is day 152 and the check-in
    // day starts at 151.
    login->OnGetMission(engine::Time::Today().dayOfYear - 1, 2026, 0);
    login->CheckProgress();
    EXPECT_FALSE(login->isFinish);
    // 86400 seconds move the calendar on by exactly one day.
    clock().Advance(86400.0);
    login->CheckProgress();
    EXPECT_TRUE(login->isFinish);
    // On the third day the mission is already finished, so its progress stays at 2 and its
    // check-in day stays on the second day.
    clock().Advance(86400.0);
    EXPECT_FALSE(Saves([&] { login->CheckProgress(); }));
    EXPECT_EQ(login->countProgress, 2);
    EXPECT_EQ(login->CheckinDay(), engine::Time::Today().dayOfYear - 1)
        << "a finished mission no longer moves its day";
}

}  // namespace
}  // namespace game
