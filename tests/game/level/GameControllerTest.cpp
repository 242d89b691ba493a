/*
 * Checks how a map is picked for a level number and how a level runs from loading to its result.
 * The plain map tests call static functions with seeded random sources and need no world. The
 * fixture tests write small JSON maps, spawn them, and stand in for play by sending elimination
 * events, calling the controller and stepping time. Results are read from the events the fixture
 * records, from the controller and from SaveData. A map has to be written before the SpawnLevel
 * that loads it.
 */
#include "game/level/GameController.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/data/SaveData.h"
#include "game/level/LevelData.h"
#include "game/online/HomeScreen.h"
#include "tests/game/level/LevelFixture.h"
#include "tests/support/ScriptedAdNetwork.h"

namespace game::testing {
namespace {

// A map with nothing but its data and a floor.
std::string Map(int enemyCondition, bool fog = false) {
    // The map holds no guards. Eliminations come from Eliminate(), so enemyCondition alone sets
    // how many events make a win.
    return R"({ "name": "Map", "components": [ { "type": "LevelData", "enemyCondition": )" +
           std::to_string(enemyCondition) + R"(, "isLevelFOG": )" + (fog ? "true" : "false") +
           R"( } ], "children": [ { "name": "Ground", "tag": "Ground",
             "transform": { "scale": [4, 1, 4] },
             "components": [ { "type": "BoxCollider", "size": [1, 0.1, 1] } ] } ] })";
}

class GameControllerTest : public LevelFixture {
  protected:
    // The controller reacts inside Dispatch, so a test can check its state and the saved values
    // right after this call, without a Step().
    void Eliminate(int times = 1) {
        for (int i = 0; i < times; ++i) {
            EventDispatcher::Instance()->Dispatch(EventKey::OnHitEnemy());
        }
    }
};

TEST(GameControllerMapTest, AuthoredLevelsPlayTheirOwnMap) {
    engine::Random random(1);
    int bonus = 10;
    for (int level = 0; level < 50; ++level) {
        EXPECT_EQ(GameController::MapIndexFor(level, random, bonus), level);
    }
    EXPECT_EQ(bonus, 10) << "the bonus cycle only moves at multiples of 10 beyond 50";
    // Level indexes count from 0 and map files from 1, hence the added 1. The number is padded
    // with zeros to three digits.
    EXPECT_EQ(GameController::LevelFileName(0 + 1), "Level_001");
    EXPECT_EQ(GameController::LevelFileName(49 + 1), "Level_050");
    EXPECT_EQ(GameController::LevelFileName(7), "Level_007");
    EXPECT_EQ(GameController::LevelFileName(123), "Level_123");
}

TEST(GameControllerMapTest, LevelFiftyDrawsAnyMapFromTwoToFifty) {
    std::set<int> seen;
    // Each seed gives one first draw. The seeds are fixed, so the set of maps seen is the same on
    // every run and the check for all 49 cannot fail by chance.
    for (std::uint64_t seed = 1; seed <= 400; ++seed) {
        engine::Random random(seed);
        int bonus = 10;
        const int a = GameController::MapIndexFor(50, random, bonus);
        // The draw is an index, so 1 to 49 stands for maps 002 to 050, and the first map is not
        // drawn.
        ASSERT_GE(a, 1);
        ASSERT_LE(a, 49);
        seen.insert(a);
        EXPECT_EQ(bonus, 10) << "level 50 is no bonus level";
    }
    EXPECT_EQ(seen.size(), 49u) << "every map from 002 to 050 comes up, 011..041 included";
}

TEST(GameControllerMapTest, BonusLevelsCycleFromAFreshLaunch) {
    engine::Random random(3);
    // A local copy carries the cycle from call to call, so SaveData::levelBonus keeps its fresh
    // value for other tests.
    int bonus = SaveData::levelBonus;
    ASSERT_EQ(bonus, 10);
    // The cycle wraps after 30, so level 90 plays index 10 again, the same as level 60.
    const int expected[] = {10, 20, 30, 10, 20};
    const int levels[] = {60, 70, 80, 90, 100};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(GameController::MapIndexFor(levels[i], random, bonus), expected[i])
            << "level " << levels[i] << " plays map " << expected[i] + 1;
    }
}

TEST(GameControllerMapTest, OtherLevelsBeyondFiftyDrawAgainOnAMultipleOfTen) {
    int firstHits = 0;
    int secondHits = 0;
    for (std::uint64_t seed = 1; seed <= 400; ++seed) {
        // A second generator with the same seed yields the same numbers, so the probe foretells
        // the two draws MapIndexFor can make.
        engine::Random probe(seed);
        const int first = probe.RangeInt(1, 49);
        const int second = probe.RangeInt(1, 49);
        engine::Random random(seed);
        int bonus = 10;
        const int a = GameController::MapIndexFor(61, random, bonus);
        // Indexes 10, 20, 30 and 40 are turned down once only. After a first draw of 20, a second
        // draw of 30 is played although it is a multiple of ten too.
        if (first % 10 == 0) {
            ++firstHits;
            EXPECT_EQ(a, second) << "seed " << seed << ": the second draw is used as it is";
            secondHits += second % 10 == 0 ? 1 : 0;
        } else {
            EXPECT_EQ(a, first) << "seed " << seed;
        }
        EXPECT_EQ(bonus, 10);
    }
    EXPECT_GT(firstHits, 0) << "some seed must hit 10..40 on the first draw";
}

TEST_F(GameControllerTest, SpawnLevelLoadsTheMapAfterTheNumberAndStarts) {
    WriteResource("Levels/Level_001", Map(2));
    WriteResource("Levels/Level_050", Map(3));
    controller().SpawnLevel(0);
    ASSERT_NE(controller().Level(), nullptr);
    EXPECT_EQ(controller().EnemyCondition(), 2);
    EXPECT_TRUE(controller().IsStart());
    ASSERT_EQ(events.startNewGame, 1);
    EXPECT_EQ(events.starts[0].enemyConditon, 2);
    EXPECT_FALSE(events.starts[0].isLevelFOG);

    controller().Clear();
    EXPECT_EQ(controller().Level(), nullptr) << "Clear destroys the map at once";
    // The map's root object is named "Map", so finding none by that name shows that the whole map
    // has left the world and not just the controller's pointer to it.
    EXPECT_EQ(world().Find("Map"), nullptr);
    controller().SpawnLevel(49);
    EXPECT_EQ(controller().EnemyCondition(), 3) << "level 49 plays map 050";
    EXPECT_EQ(controller().CurrentLevel(), 49);
}

TEST_F(GameControllerTest, TheMapPlayedBeforeIsReleasedWhenAnotherSpawns) {
    WriteResource("Levels/Level_001", Map(2));
    WriteResource("Levels/Level_002", Map(4));
    controller().SpawnLevel(0);
    ASSERT_NE(controller().Level(), nullptr);
    controller().Replay();
    EXPECT_TRUE(engine::Resources::IsLoaded("Levels/Level_001")) << "a replay keeps its map";

    controller().NextLevel();
    ASSERT_NE(controller().Level(), nullptr);
    // The two maps differ in their condition, 2 against 4, so the number tells which one is being
    // played.
    EXPECT_EQ(controller().EnemyCondition(), 4);
    EXPECT_FALSE(engine::Resources::IsLoaded("Levels/Level_001"));
    EXPECT_TRUE(engine::Resources::IsLoaded("Levels/Level_002"));

    // Played again later, the first map is read from its file anew.
    WriteResource("Levels/Level_001", Map(5));
    controller().Clear();
    controller().SpawnLevel(0);
    // A template kept in memory would still say 2. Only a fresh read of the rewritten file gives
    // 5.
    EXPECT_EQ(controller().EnemyCondition(), 5);
    EXPECT_FALSE(engine::Resources::IsLoaded("Levels/Level_002"));

    // The controller's map goes with it.
    engine::DestroyImmediate(&controller().gameObject());
    // The controller no longer exists here, so the check goes through the static Resources and
    // must not call controller().
    EXPECT_FALSE(engine::Resources::IsLoaded("Levels/Level_001"));
}

TEST_F(GameControllerTest, AMissingMapIsLoggedAndLeavesTheControllerIdle) {
    // The capture has to exist before the spawn, or the error would be logged unseen.
    engine::LogCapture capture;
    controller().SpawnLevel(4);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "Levels/Level_005"));
    EXPECT_EQ(controller().Level(), nullptr);
    EXPECT_FALSE(controller().IsStart());
    EXPECT_EQ(events.startNewGame, 0);
}

TEST_F(GameControllerTest, WinAdvancesTheLevelReachedOnlyWhenEqualAndAlwaysBanksKeys) {
    struct Case {
        int level, unlockedBefore, unlockedAfter;
    };
    // In order: a win at the level reached moves it on, a replay of level 2 with 6 reached leaves
    // it at 6, and the very first win moves it from 0 to 1.
    const Case cases[] = {{5, 5, 6}, {2, 6, 6}, {0, 0, 1}};
    for (int i = 0; i < 6; ++i) {
        WriteResource("Levels/" + GameController::LevelFileName(i + 1), Map(1));
    }
    for (const Case& c : cases) {
        SaveData::SetLevelUnlocked(c.unlockedBefore);
        SaveData::SetKey(1);
        // The recorded events add up over the whole test, so they are emptied for each case.
        // Otherwise endGame and ends[0] would speak of an earlier one.
        events = {};
        controller().SpawnLevel(c.level);
        controller().OnCollectKey();
        controller().OnCollectKey();
        EXPECT_EQ(events.lastTotalKeys, 3) << "saved keys plus the level's";
        Eliminate();
        EXPECT_TRUE(controller().IsFinish()) << "decided at the last elimination";
        EXPECT_EQ(SaveData::LevelUnlocked(), c.unlockedAfter) << "saved at the elimination";
        EXPECT_EQ(SaveData::Key(), 3) << "the keys are banked at the elimination";
        // The two waits enclose the delay of 1 s: nothing may come by 0.95 s, and the result must
        // be there by 1.05 s.
        StepSeconds(0.95);
        EXPECT_EQ(events.endGame, 0) << "the win comes 1 s after the last elimination";
        StepSeconds(0.1);
        ASSERT_EQ(events.endGame, 1) << "level " << c.level;
        EXPECT_TRUE(events.ends[0].isWin);
        EXPECT_EQ(SaveData::LevelUnlocked(), c.unlockedAfter) << "level " << c.level;
        EXPECT_EQ(SaveData::Key(), 3) << "the level's keys are banked";
        controller().Clear();
    }
}

// The level flow asks for its own interstitial once the first three levels are behind the
// player, judged by the level reached before this win (replays count too).
TEST_F(GameControllerTest, AWinAsksForAnInterstitialOnceTheLevelReachedIsThreeOrMore) {
    testing_support::ScriptedAdNetwork network;
    world().CreateObject("HomeScreen")->AddComponent<HomeScreen>();
    Step();
    for (int i = 0; i < 6; ++i) {
        WriteResource("Levels/" + GameController::LevelFileName(i + 1), Map(1));
    }
    struct Case {
        int level, unlockedBefore;
        bool asks;
    };
    // A win at level 2 with 2 reached raises the level reached to 3 but still shows no ad, because
    // the value before the win counts. A replay of level 1 with 5 reached does ask for one.
    for (const Case& c :
         {Case{2, 2, false}, Case{3, 3, true}, Case{1, 5, true}, Case{0, 0, false}}) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", reached " +
                     std::to_string(c.unlockedBefore));
        SaveData::SetLevelUnlocked(c.unlockedBefore);
        // The network's counter runs on through all the cases, so each case compares with the
        // count at its own start.
        const int before = network.shows[engine::AdFormat::Interstitial];
        controller().SpawnLevel(c.level);
        Eliminate();
        StepSeconds(1.05);
        EXPECT_EQ(network.shows[engine::AdFormat::Interstitial], before + (c.asks ? 1 : 0));
        // Reports the ad as closed before the next case begins, also after a case that showed
        // none.
        network.Fire().hidden(
            testing_support::ScriptedAdNetwork::Info(engine::AdFormat::Interstitial));
        controller().Clear();
    }
}

TEST_F(GameControllerTest, EliminationsBeyondTheConditionDoNotWinTwice) {
    WriteResource("Levels/Level_001", Map(2));
    controller().SpawnLevel(0);
    // The second event decides the level. The third and fourth are still counted, but they neither
    // schedule another result nor raise the level reached again.
    Eliminate(4);
    StepSeconds(3);
    EXPECT_EQ(events.endGame, 1);
    EXPECT_EQ(SaveData::LevelUnlocked(), 1);
    EXPECT_EQ(controller().EnemyCount(), 4);
}

TEST_F(GameControllerTest, KeysOfALostLevelThatIsLeftAreNotBanked) {
    WriteResource("Levels/Level_001", Map(2));
    controller().SpawnLevel(0);
    controller().OnCollectKey();
    // Set before the death so that the EndGame event announced later carries it as takenDamage.
    controller().SetTakenDamage(true);
    controller().OnPlayerDie();
    EXPECT_FALSE(controller().IsStart());
    EXPECT_TRUE(controller().IsFinish());
    StepSeconds(1.45);
    EXPECT_EQ(events.endGame, 0) << "the loss is announced 1.5 s after the death";
    StepSeconds(0.1);
    ASSERT_EQ(events.endGame, 1);
    EXPECT_FALSE(events.ends[0].isWin);
    EXPECT_TRUE(events.ends[0].takenDamage);
    controller().Clear();
    // The key was held only in the level's own count. Clear drops it after a loss, and the saved
    // total stays at 0.
    EXPECT_EQ(controller().TempKeyInLevel(), 0);
    EXPECT_EQ(SaveData::Key(), 0);
    EXPECT_EQ(SaveData::LevelUnlocked(), 0);
}

// Whatever a level scheduled stops when it is cleared; what it earned stays earned.
TEST_F(GameControllerTest, ClearingALevelStopsWhatItScheduled) {
    WriteResource("Levels/Level_001", Map(1));
    WriteResource("Levels/Level_002", Map(1, true));
    struct Case {
        const char* name;
        int level;
        // The times lie around each delay: at once, just before the 1.5 s of a loss or the 1 s of
        // a win, and before and after the fog pause at 0.15 s.
        double clearAfter;  // [s] after the moment
        // Empty for the fog cases, since spawning the level already schedules the pause.
        std::function<void()> moment;
    };
    const Case cases[] = {
        {"death", 0, 0.0, [&] { controller().OnPlayerDie(); }},
        {"death", 0, 1.45, [&] { controller().OnPlayerDie(); }},
        {"win", 0, 0.0, [&] { Eliminate(); }},
        {"win", 0, 0.95, [&] { Eliminate(); }},
        {"fog start", 1, 0.0, [] {}},
        {"fog start", 1, 0.1, [] {}},
        {"fog pause", 1, 0.5, [] {}},
    };
    for (const Case& c : cases) {
        events = {};
        controller().SpawnLevel(c.level);
        c.moment();
        StepSeconds(c.clearAfter);
        controller().Clear();
        // Longer than the longest delay of 1.5 s, so anything left scheduled would fire within
        // this wait and be caught below.
        StepSeconds(2);
        EXPECT_EQ(events.endGame, 0)
            << c.name << " +" << c.clearAfter << ": announced after leaving";
        // In the last case the level is already paused when it is cleared, so Clear has to lift a
        // pause as well as cancel one to come.
        EXPECT_FALSE(controller().IsPause) << c.name << " +" << c.clearAfter << ": left paused";
        EXPECT_FALSE(controller().IsFinish()) << c.name;
        EXPECT_FALSE(controller().IsStart()) << c.name;
    }
}

TEST_F(GameControllerTest, LeavingAWonLevelBeforeItsResultKeepsItsKeysAndGems) {
    WriteResource("Levels/Level_001", Map(1));
    SaveData::SetKey(1);
    SaveData::SetGem(100);
    controller().SpawnLevel(0);
    controller().OnCollectKey();
    controller().SetTempGemInLevel(15);
    Eliminate();
    // After the win this key goes straight to the saved total: 1 saved, 1 banked by the
    // elimination and 1 from here make 3, and the level's own count stays 0.
    controller().OnCollectKey();  // a key still flying in when the level was won
    EXPECT_EQ(SaveData::Key(), 3) << "both keys banked once they were earned";
    EXPECT_EQ(controller().TempKeyInLevel(), 0);
    StepSeconds(0.5);
    // Clearing between the win and its announcement is what banks the 15 gems here, giving 100 +
    // 15 = 115.
    controller().Clear();
    EXPECT_EQ(SaveData::Key(), 3) << "banked once";
    EXPECT_EQ(SaveData::Gem(), 115) << "the level's gems are the player's";
    EXPECT_EQ(SaveData::LevelUnlocked(), 1);
    StepSeconds(2);
    EXPECT_EQ(events.endGame, 0);

    // Once the result is announced, the result screen's collect banks the gems, not Clear.
    controller().SpawnLevel(1 - 1);
    controller().SetTempGemInLevel(15);
    Eliminate();
    StepSeconds(1.1);
    ASSERT_EQ(events.endGame, 1);
    controller().Clear();
    // 130 would mean that Clear had also banked the second 15, which the result screen would then
    // pay out again.
    EXPECT_EQ(SaveData::Gem(), 115);
}

TEST_F(GameControllerTest, ContinueResumesTheLevelWithImmunity) {
    WriteResource("Levels/Level_001", Map(2));
    controller().SpawnLevel(0);
    controller().OnPlayerDie();
    // Past the 1.5 s delay, so the continue comes after the loss has been announced.
    StepSeconds(2);
    EventDispatcher::Instance()->Dispatch(EventKey::RetryLevel());
    EXPECT_TRUE(controller().Immortal());
    EXPECT_TRUE(controller().IsStart());
    EXPECT_FALSE(controller().IsFinish());
    EXPECT_NE(controller().Level(), nullptr) << "the map is not reloaded";
    // Still the one start from SpawnLevel: a continue resumes the level without announcing a new
    // game.
    EXPECT_EQ(events.startNewGame, 1);
}

TEST_F(GameControllerTest, FogLevelPausesAfterPointFifteenSeconds) {
    WriteResource("Levels/Level_001", Map(1, true));
    controller().SpawnLevel(0);
    ASSERT_EQ(events.starts.size(), 1u);
    EXPECT_TRUE(events.starts[0].isLevelFOG);
    StepSeconds(0.13);
    EXPECT_FALSE(controller().IsPause);
    EXPECT_EQ(events.activeFog, 0);
    // 0.13 s and 0.04 s make 0.17 s, just past the delay of 0.15 s. The fog event comes together
    // with the pause, while the start event was sent at the spawn.
    StepSeconds(0.04);
    EXPECT_TRUE(controller().IsPause) << "paused 0.15 s after the start";
    EXPECT_EQ(events.activeFog, 1);
    controller().ResumeGame();
    EXPECT_FALSE(controller().IsPause);
}

TEST_F(GameControllerTest, DelaysRunOnRealTime) {
    WriteResource("Levels/Level_001", Map(1));
    controller().SpawnLevel(0);
    // Stops the game clock before the win is scheduled, so a delay counted in game time would
    // never run out.
    engine::Time::SetTimeScale(0);
    Eliminate();
    StepSeconds(1.1);
    EXPECT_EQ(events.endGame, 1) << "a paused game clock does not hold the win back";
    // The time scale is static state, so it is put back for whatever runs after this test.
    engine::Time::SetTimeScale(1);
}

TEST_F(GameControllerTest, WinCountsTowardsTheRatingOnlyAfterTheRatingWasShown) {
    WriteResource("Levels/Level_001", Map(1));
    WriteResource("Levels/Level_002", Map(1));
    controller().SpawnLevel(0);
    Eliminate();
    StepSeconds(1.1);
    EXPECT_EQ(SaveData::CountWinRate(), 0);
    controller().Clear();
    // The first win left the counter at 0 because the rating had not been shown. With one showing
    // saved, the next win counts.
    SaveData::SetCountShowRate(1);
    controller().SpawnLevel(1);
    Eliminate();
    StepSeconds(1.1);
    EXPECT_EQ(SaveData::CountWinRate(), 1);
}

TEST_F(GameControllerTest, TutorialOverlaysAdvanceOneAtATime) {
    // The masks are listed by the names of the map's children, and their order in maskTuts is the
    // order of the steps. M1 is authored inactive, so it can only appear through a step.
    WriteResource("Levels/Level_001", R"({ "name": "Map",
      "components": [ { "type": "LevelData", "enemyCondition": 1, "isLevelTut": true,
                        "maskTuts": [ { "ref": "M0" }, { "ref": "M1" } ] } ],
      "children": [ { "name": "M0" }, { "name": "M1", "active": false } ] })");
    controller().SpawnLevel(0);
    LevelData* level = controller().Level();
    ASSERT_NE(level, nullptr);
    // The overlay is hidden in the level's first frame and not by the spawn, so a frame has to run
    // before the check.
    Step();
    auto* m0 = level->transform().Find("M0");
    auto* m1 = level->transform().Find("M1");
    EXPECT_FALSE(m0->gameObject().activeSelf()) << "overlay 0 hidden on the first frame";
    StepSeconds(0.8);
    EXPECT_TRUE(m0->gameObject().activeSelf()) << "and shown 0.75 s later";
    // One step hides the current overlay and shows the next within the same Dispatch.
    EventDispatcher::Instance()->Dispatch(EventKey::OnNextStepTut());
    EXPECT_FALSE(m0->gameObject().activeSelf());
    EXPECT_TRUE(m1->gameObject().activeSelf());
    EventDispatcher::Instance()->Dispatch(EventKey::OnNextStepTut());
    EXPECT_FALSE(m1->gameObject().activeSelf());
    EXPECT_EQ(level->CurrentMask(), 2);
    EventDispatcher::Instance()->Dispatch(EventKey::OnNextStepTut());
    // The index keeps growing past the two overlays, so it must be checked against their number
    // before it is used to pick one.
    EXPECT_EQ(level->CurrentMask(), 3) << "steps past the last overlay show nothing";
}

TEST_F(GameControllerTest, TheTokenIsAwardedForWinsOnceThreeLevelsAreBehind) {
    struct Case {
        int level, unlockedBefore;
        bool awarded;
    };
    // The level reached before the win decides, also when an earlier level is replayed.
    const Case cases[] = {{0, 0, false}, {2, 2, false}, {3, 3, true}, {1, 5, true}};
    for (int i = 0; i < 6; ++i) {
        WriteResource("Levels/" + GameController::LevelFileName(i + 1), Map(1));
    }
    int awards = 0;
    // The hook is static and the lambda refers to a local variable, so it has to be cleared before
    // the test returns. A later win would otherwise write to a variable that is gone.
    GameController::awardToken = [&awards] { ++awards; };
    for (const Case& c : cases) {
        SaveData::SetLevelUnlocked(c.unlockedBefore);
        // Reset for each case, so the expected count is simply 1 or 0.
        awards = 0;
        controller().SpawnLevel(c.level);
        Eliminate();
        StepSeconds(1.1);
        EXPECT_EQ(awards, c.awarded ? 1 : 0)
            << "level " << c.level << " reached " << c.unlockedBefore;
        controller().Clear();
    }
    GameController::awardToken = nullptr;
}

}  // namespace
}  // namespace game::testing
