/*
 * Checks how the mission controller loads the saved missions, moves them on from game events and
 * writes them back. The saved data holds three slots that point at missions in the shared pools,
 * and the controller keeps its own copy of the slots, which must be refreshed after they change.
 * Creation loads the records and the first frame subscribes to events, so tests run a frame before
 * they dispatch. Progress is read from the slots, and saves are checked in the stored preference
 * text.
 */
#include "game/missions/MissionController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/prefs/Prefs.h"
#include "game/core/EventDispatcher.h"
#include "game/data/ResourcesData.h"
#include "game/data/SaveData.h"
#include "tests/game/data/DataFixture.h"

namespace game {
namespace {

using engine::Prefs;

class MissionControllerTest : public DataFixture {
  protected:
    // Pool missions carry their progress inside the loaded assets, so these are dropped to start
    // each test from fresh ones. The fixed seed and date make random draws and the daily count
    // repeatable.
    MissionControllerTest() {
        engine::Resources::UnloadAll();
        engine::Random::Shared().Seed(11);
        clock().SetDate(2026, 4, 10);
    }

    // The game scene's controller: created (loading the saved records), then its first frame.
    MissionController& Start() {
        world().CreateObject("MissionController")->AddComponent<MissionController>();
        Step();
        MissionController* controller = MissionController::Instance();
        EXPECT_NE(controller, nullptr);
        return *controller;
    }
    const MissionData& Pools() { return *ResourcesData::Instance()->MissionData(); }
    // The general-pool mission of `type`.
    MissionAction* PoolMission(MissionType type) {
        // Skips empty entries and returns the pool's own object, not a copy. A test that changes
        // progress through this pointer changes the slot that refers to the same mission.
        for (const auto& m : Pools().MissionActions()) {
            if (m && m->missionType == type) {
                return m.Get();
            }
        }
        ADD_FAILURE() << "no pool mission of kind " << MissionTypeName(type);
        return nullptr;
    }
    // Puts these missions into slots 0 and 2 (slot 1 keeps its own) and refreshes the copy.
    void Slots(MissionController& controller, MissionType first, MissionType third) {
        auto& slots = SaveData::MissionSoftData()->MissionActions();
        slots[0] = engine::Ref<MissionAction>(PoolMission(first));
        slots[2] = engine::Ref<MissionAction>(PoolMission(third));
        // Resets all three slots, slot 1 included, because the missions are shared and would
        // otherwise bring progress from an earlier case.
        for (const auto& m : slots) {
            m->ResetData();
        }
        controller.GetMissionSlot();
    }
    // A new launch of the game: run-only state and loaded assets are gone, then the creation and
    // first-frame steps run again (one world is one run, so the same controller stands in).
    MissionController& Relaunch(MissionController& controller) {
        // Run state and assets must go before Awake loads the records, so that whatever is found
        // afterwards comes from the saved preferences and not from memory.
        SaveData::ResetRunState();
        engine::Resources::UnloadAll();
        controller.Awake();
        controller.Start();
        return controller;
    }
    static int Progress(int slot) {
        return SaveData::MissionSoftData()
            ->MissionActions()[static_cast<std::size_t>(slot)]
            ->countProgress;
    }
};

TEST_F(MissionControllerTest, CreationLoadsTheSavedRecordsAndTheWornSkinsEffect) {
    // The record names the worn skin but no effect; the Health effect of 10 checked below follows
    // from skin 3.
    Prefs::SetString("SD", R"({"cs":3,"lss":[0,3],"listAdsWatch":[]})");
    world().CreateObject("MissionController")->AddComponent<MissionController>();
    // The creation step alone, before any frame: every later object sees loaded data.
    EXPECT_EQ(SaveData::GetCurrentSkin(), 3);
    EXPECT_EQ(SaveData::EffectType(), EffectType::Health);
    EXPECT_EQ(SaveData::ValueEffect(), 10);
    ASSERT_NE(SaveData::MissionSoftData(), nullptr);
    EXPECT_EQ(SaveData::MissionSoftData()->MissionActions().size(), 3u);
    EXPECT_EQ(EventDispatcher::Instance()->ListenerCount<EventKey::OnHitEnemy>(), 0)
        << "subscribed on the first frame";
    Step();
    EXPECT_EQ(EventDispatcher::Instance()->ListenerCount<EventKey::OnHitEnemy>(), 1);
    EXPECT_EQ(EventDispatcher::Instance()->ListenerCount<EventKey::EndGame>(), 1);
    ASSERT_NE(MissionController::Instance(), nullptr);
    EXPECT_EQ(MissionController::Instance()->slotMission.size(), 3u);
}

TEST_F(MissionControllerTest, EachKindAdvancesFromItsOwnEvent) {
    struct Case {
        const char* what;
        MissionType kind;
        // A plain function pointer, so the lambdas below can be used only as long as they capture
        // nothing. Those that need the controller get it as the argument.
        void (*event)(MissionController&);
        int steps;  // progress after the event
    };
    const auto hit = [](MissionController&) {
        EventDispatcher::Instance()->Dispatch(EventKey::OnHitEnemy());
    };
    // Gems are reported by a direct call on the controller, while eliminations and level ends
    // arrive as dispatched events.
    const auto gem = [](MissionController& c) { c.CheckPregressCollectGems(); };
    const auto win = [](MissionController&) {
        EventDispatcher::Instance()->Dispatch(EventKey::EndGame(true, false));
    };
    // The first flag of EndGame says whether the level was won, the second whether damage was
    // taken. Only the mission without damage looks at the second.
    const auto winHurt = [](MissionController&) {
        EventDispatcher::Instance()->Dispatch(EventKey::EndGame(true, true));
    };
    const auto loss = [](MissionController&) {
        EventDispatcher::Instance()->Dispatch(EventKey::EndGame(false, false));
    };
    const Case cases[] = {
        {"elimination", MissionType::EliminateTargets, hit, 1},
        {"elimination on a gem", MissionType::EliminateTargets, gem, 0},
        {"elimination on a win", MissionType::EliminateTargets, win, 0},
        {"gem", MissionType::CollectGems, gem, 1},
        {"gem on an elimination", MissionType::CollectGems, hit, 0},
        {"levels on a win", MissionType::CompleteLevels, win, 1},
        {"levels on a win with damage", MissionType::CompleteLevels, winHurt, 1},
        {"levels on a loss", MissionType::CompleteLevels, loss, 0},
        {"levels on an elimination", MissionType::CompleteLevels, hit, 0},
        {"no damage on a clean win", MissionType::CompleteALevelNoDamage, win, 1},
        {"no damage on a win with damage", MissionType::CompleteALevelNoDamage, winHurt, 0},
        {"no damage on a loss", MissionType::CompleteALevelNoDamage, loss, 0},
    };
    MissionController& controller = Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The other slot holds another kind, so only slot 0 can take the step.
        const MissionType other = c.kind == MissionType::CollectGems ? MissionType::CompleteLevels
                                                                     : MissionType::CollectGems;
        Slots(controller, c.kind, other);
        c.event(controller);
        EXPECT_EQ(Progress(0), c.steps);
        if (c.steps > 0) {
            // Each mission is saved as JSON text inside the outer JSON, so its quotes appear with
            // a backslash, and the search text has to contain them that way.
            const std::string cm = Prefs::GetString("CM");
            EXPECT_NE(cm.find("\\\"countProgress_\\\":1"), std::string::npos)
                << "the step was saved: " << cm;
        }
    }
}

// A clean win satisfies both kinds at once, so one event must move slots 0 and 2 and not stop at
// the first match. The five gems then change nothing, as no slot collects gems.
TEST_F(MissionControllerTest, TwoSlotsOfTheEventsKindBothAdvance) {
    MissionController& controller = Start();
    Slots(controller, MissionType::CompleteLevels, MissionType::CompleteALevelNoDamage);
    EventDispatcher::Instance()->Dispatch(EventKey::EndGame(true, false));
    EXPECT_EQ(Progress(0), 1);
    EXPECT_EQ(Progress(2), 1);
    for (int gem = 0; gem < 5; ++gem) {
        controller.CheckPregressCollectGems();
    }
    EXPECT_EQ(Progress(0), 1) << "one gem, one step, and only for gem missions";
}

TEST_F(MissionControllerTest, TheLoginMissionCountsOnTheFirstStartOfEachDay) {
    MissionController& controller = Start();
    auto& slots = SaveData::MissionSoftData()->MissionActions();
    ASSERT_EQ(slots[1]->missionType, MissionType::WatchVideo);
    // Slot 1 has to be marked finished and replaced first, because it starts with the video
    // mission and not with the login one.
    slots[1]->isFinish = true;
    SaveData::MissionSoftData()->GetNewMission(1);  // the video mission was claimed
    controller.GetMissionSlot();
    ASSERT_EQ(slots[1]->missionType, MissionType::LoginConsecutive);
    // Refreshing the slots is what counts the day. The second refresh on the same date must leave
    // the progress at 1.
    EXPECT_EQ(Progress(1), 1) << "a day not yet counted counts at once";
    controller.GetMissionSlot();
    EXPECT_EQ(Progress(1), 1) << "once per day";
    // The relaunch below drops what is in memory, so the counted day has to be in the saved
    // record.
    SaveData::SaveMissionData();

    // The next day, a new launch.
    clock().Advance(86400.0);
    // One day is 86400 s, so the date moves from the 10th to the 11th and the new start raises the
    // progress from 1 to 2.
    MissionController& next = Relaunch(controller);
    EXPECT_EQ(next.slotMission[1]->missionType, MissionType::LoginConsecutive);
    EXPECT_EQ(Progress(1), 2);
}

TEST_F(MissionControllerTest, PauseAndQuitSaveTheMissionsAndQuitResetsTheGeneralPool) {
    MissionController& controller = Start();
    Slots(controller, MissionType::EliminateTargets, MissionType::CollectGems);
    // Written straight into the mission, past the events that would have saved it, so the key CM
    // can appear only through the pause.
    PoolMission(MissionType::EliminateTargets)->countProgress = 2;  // unsaved progress
    EXPECT_FALSE(Prefs::HasKey("CM"));
    world().SendApplicationPause(false);
    EXPECT_FALSE(Prefs::HasKey("CM")) << "coming back saves nothing";
    world().SendApplicationPause(true);
    ASSERT_TRUE(Prefs::HasKey("CM"));
    EXPECT_TRUE(Prefs::HasKey("MD"));
    EXPECT_NE(Prefs::GetString("CM").find("\\\"countProgress_\\\":2"), std::string::npos);

    PoolMission(MissionType::EliminateTargets)->countProgress = 3;
    SaveData::MissionSoftData()->MissionActions()[1]->countProgress = 1;
    // Removes what the pause wrote, so the text found after the quit must come from the quit
    // itself.
    Prefs::DeleteKey("CM");
    world().SendApplicationQuit();
    EXPECT_NE(Prefs::GetString("CM").find("\\\"countProgress_\\\":3"), std::string::npos)
        << "saved before the reset";
    // The saved text still holds 3 while the missions in memory are back at 0, which shows that
    // saving comes before the reset. In the other order the progress would be lost.
    for (const auto& m : Pools().MissionActions()) {
        EXPECT_EQ(m->countProgress, 0) << MissionTypeName(m->missionType);
    }
    // Slot 1 refers to the first mission of the second pool, so the 1 written through the slot
    // above is seen here.
    EXPECT_EQ(Pools().MissionType2()[0]->countProgress, 1) << "the second pool keeps its state";
}

// The quit sets the general pool back to zero and the relaunch drops the assets, so the tier of 2
// and the progress of 1 can come only from the saved record. The level is won with damage, which
// still counts for completing levels.
TEST_F(MissionControllerTest, ARestartGivesBackTheSameSlotsTiersAndProgress) {
    MissionController& controller = Start();
    Slots(controller, MissionType::CollectGems, MissionType::CompleteLevels);
    PoolMission(MissionType::CollectGems)->countTimeGet = 2;
    controller.CheckPregressCollectGems();
    EventDispatcher::Instance()->Dispatch(EventKey::EndGame(true, true));
    world().SendApplicationQuit();

    Relaunch(controller);
    const auto& slots = SaveData::MissionSoftData()->MissionActions();
    EXPECT_EQ(slots[0]->missionType, MissionType::CollectGems);
    EXPECT_EQ(slots[0]->countTimeGet, 2);
    EXPECT_EQ(slots[0]->countProgress, 1);
    EXPECT_EQ(slots[1]->missionType, MissionType::WatchVideo);
    EXPECT_EQ(slots[2]->missionType, MissionType::CompleteLevels);
    EXPECT_EQ(slots[2]->countProgress, 1);
}

// The controller never removes its two subscriptions; once it is freed, a later record must
// reach no freed listener, whether a scene change or a quit ended it (one world per way).
class GoneMissionControllerTest : public MissionControllerTest,
                                  public ::testing::WithParamInterface<bool> {};

TEST_P(GoneMissionControllerTest, AFreedControllerIsNeverCalledAgain) {
    const bool quit = GetParam();
    world().AddScene("Elsewhere", [](engine::World&) {});
    MissionController& controller = Start();
    Slots(controller, MissionType::EliminateTargets, MissionType::CompleteLevels);
    // Both subscriptions must exist first, or the zeros at the end would prove nothing.
    ASSERT_EQ(EventDispatcher::Instance()->ListenerCount<EventKey::OnHitEnemy>(), 1);
    ASSERT_EQ(EventDispatcher::Instance()->ListenerCount<EventKey::EndGame>(), 1);
    if (quit) {
        world().SendApplicationQuit();
        // The quit alone leaves the object in the world, so it is destroyed by hand here; on the
        // other way the scene change frees it.
        world().DestroyImmediate(&controller.gameObject());
    } else {
        world().LoadSceneNow("Elsewhere");
    }
    ASSERT_EQ(world().FindObjectOfType<MissionController>(true), nullptr);
    // Taken after the quit has done its own saving, so a later difference could come only from the
    // two events below. Both would move a mission in the slots if the controller still listened.
    const std::string saved = Prefs::GetString("CM");
    EventDispatcher::Instance()->Dispatch(EventKey::OnHitEnemy());
    EventDispatcher::Instance()->Dispatch(EventKey::EndGame(true, false));
    EXPECT_EQ(EventDispatcher::Instance()->ListenerCount<EventKey::OnHitEnemy>(), 0);
    EXPECT_EQ(EventDispatcher::Instance()->ListenerCount<EventKey::EndGame>(), 0);
    EXPECT_EQ(Prefs::GetString("CM"), saved) << "no step was taken for the freed controller";
    EXPECT_EQ(MissionController::Existing(), nullptr);
}

// Bool runs the test with false and with true. The names are given here so that results read
// SceneChange and Quit; test names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(SceneChangeAndQuit, GoneMissionControllerTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Quit") : std::string("SceneChange");
                         });

}  // namespace
}  // namespace game
