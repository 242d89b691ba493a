// The mission rows of the home screen: texts, the pulsing buttons, claims, the watch button and
// the coin effect.
#include "game/screens/ItemMissionUI.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "engine/core/Resources.h"
#include "engine/platform/AdNetwork.h"
#include "engine/prefs/Prefs.h"
#include "engine/time/Time.h"
#include "game/data/ResourcesData.h"
#include "game/data/SaveData.h"
#include "game/missions/MissionController.h"
#include "game/online/HomeScreen.h"
#include "game/online/HouseAdNetwork.h"
#include "game/online/RewardLedger.h"
#include "game/screens/HomePanel.h"
#include "tests/game/screens/ScreensFixture.h"
#include "tests/support/ScratchDir.h"

namespace game::testing {
namespace {

using engine::AdFormat;
using engine::Prefs;
using testing_support::ScriptedAdNetwork;

// Covers the mission rows from their texts to the payment of a claim, including what a killed game
// leaves on disk. ThreeRows puts one open mission, the video mission and one finished mission into
// the slots, and a tap on a row then claims or starts an advert. An advert's reward comes back
// through a pending code in the preferences, so the tests follow that code together with the gems
// and the slots. The tests that kill the game do so in a child process and read its file in the
// parent, as the next launch would.
TEST(ItemMissionUITextTest, EachKindHasItsOwnTexts) {
    struct Case {
        MissionType kind;
        const char* des;
        const char* progress;
    };
    const Case cases[] = {
        {MissionType::EliminateTargets, "Eliminate 12 targets", "4/12"},
        {MissionType::CollectGems, "Collect 12 gems", "4/12"},
        {MissionType::CompleteLevels, "Complete 12 levels", "4/12"},
        {MissionType::LoginConsecutive, "Login 12 consecutive days", "4/12"},
        {MissionType::CompleteALevelNoDamage, "Complete a level with no damage taken", ""},
        {MissionType::WatchVideo, "Watch a video for free gems", ""},
    };
    for (const Case& c : cases) {
        MissionAction mission;
        mission.missionType = c.kind;
        mission.limitTimeGet = 2;
        // Two tiers of target and prize. countTimeGet = 1 selects the second, counting from 0, so
        // the texts must say 12; a 3 would mean that the wrong tier was read.
        mission.targetsAndPrizes = {{3, 50}, {12, 700}};
        mission.countTimeGet = 1;
        mission.countProgress = 4;
        EXPECT_EQ(ItemMissionUI::Description(mission), c.des);
        EXPECT_EQ(ItemMissionUI::ProgressText(mission), c.progress);
    }
}

class ItemMissionUITest : public ScreensFixture {
  protected:
    // The date and the random seed are set before the scene is built, because the login count
    // depends on the day and the missions are drawn at random. The checks are EXPECT because
    // GoogleTest's ASSERT can't be used in a function that returns a value.
    HomePanel& Home() {
        clock().SetDate(2026, 4, 10);
        engine::Random::Shared().Seed(4);
        BuildScene();
        StepSeconds(0.5);
        HomePanel* home = manager().GetPanel<HomePanel>();
        EXPECT_NE(home, nullptr);
        EXPECT_EQ(home->itemMissionUIs.size(), 3u);
        return *home;
    }
    const MissionData& Pools() { return *ResourcesData::Instance()->MissionData(); }
    // Gives the first mission of that kind in the pool, or null. It is the pool's own object and
    // not a copy, so changes made through the pointer are changes to the pool.
    MissionAction* PoolMission(MissionType type) {
        for (const auto& m : Pools().MissionActions()) {
            if (m->missionType == type) {
                return m.Get();
            }
        }
        return nullptr;
    }
    // Returned by reference, so a test can put a mission straight into a saved slot.
    std::vector<engine::Ref<MissionAction>>& Slots() {
        return SaveData::MissionSoftData()->MissionActions();
    }
    // Slot 0 in progress, slot 1 the video mission, slot 2 finished; the rows refilled.
    void ThreeRows(HomePanel& home) {
        MissionAction* open = PoolMission(MissionType::EliminateTargets);
        MissionAction* done = PoolMission(MissionType::CollectGems);
        // The pool's missions may carry progress from earlier, so each is reset before the test
        // gives it a state.
        open->ResetData();
        open->countProgress = 3;
        done->ResetData();
        done->countProgress = done->CurrentTarget();
        // Set by hand together with the full count, since no game event runs here that would
        // notice the target being reached.
        done->isFinish = true;
        Slots()[0] = engine::Ref<MissionAction>(open);
        Slots()[2] = engine::Ref<MissionAction>(done);
        MissionController::Instance()->GetMissionSlot();
        // The rows were filled when the home screen opened; without a refill they would still show
        // the earlier missions.
        home.InitQuest();
    }
    static ItemMissionUI& Row(HomePanel& home, int i) {
        return *home.itemMissionUIs[static_cast<std::size_t>(i)];
    }
    static std::string ButtonSprite(ItemMissionUI& row) {
        return row.buttonClaim->gameObject().GetComponent<engine::Image>()->sprite;
    }
    // The scripted network reports a rewarded advert shown, paid out and closed.
    void RewardedAdvertCompletes() {
        ads.Fire().displayed(ScriptedAdNetwork::Info(AdFormat::Rewarded));
        ads.Fire().rewardReceived({"Reward", 1}, ScriptedAdNetwork::Info(AdFormat::Rewarded));
        ads.Fire().hidden(ScriptedAdNetwork::Info(AdFormat::Rewarded));
    }
    int CoinsShown(HomePanel& home) {
        int shown = 0;
        for (const auto& coin : home.effectCoin) {
            shown += Shown(coin) ? 1 : 0;
        }
        return shown;
    }
};

TEST_F(ItemMissionUITest, TheHomeScreenShowsOneRowPerSlot) {
    HomePanel& home = Home();
    ThreeRows(home);
    ItemMissionUI& open = Row(home, 0);
    EXPECT_EQ(open.des->text, ItemMissionUI::Description(*Slots()[0]));
    EXPECT_EQ(open.progress->text, "3/" + std::to_string(Slots()[0]->CurrentTarget()));
    EXPECT_EQ(open.gemPrize->text, std::to_string(Slots()[0]->CurrentPrize()));
    EXPECT_FALSE(open.tweenClaim.IsActive()) << "an open mission does not pulse";
    EXPECT_EQ(ButtonSprite(open), open.spriteLock);
    EXPECT_TRUE(Shown(open.iconTarget));

    ItemMissionUI& video = Row(home, 1);
    EXPECT_EQ(video.des->text, "Watch a video for free gems");
    EXPECT_EQ(video.progress->text, "");
    EXPECT_TRUE(video.tweenClaim.IsActive());
    EXPECT_EQ(ButtonSprite(video), video.spriteClaim);
    EXPECT_FALSE(Shown(video.iconTarget));
    EXPECT_TRUE(Shown(video.iconAds));

    ItemMissionUI& done = Row(home, 2);
    EXPECT_TRUE(done.tweenClaim.IsActive()) << "a finished mission pulses";
    EXPECT_EQ(ButtonSprite(done), done.spriteClaim);
    EXPECT_TRUE(Shown(done.iconTarget));
    StepSeconds(0.2);
    // 0.2 s is half of the 0.4 s growth from 1 to 1.1, which gives about 1.05.
    EXPECT_NEAR(done.buttonClaim->transform().localScale().x, 1.05f, 0.02f)
        << "the pulse grows toward 1.1 in 0.4 s";

    const int gems = SaveData::Gem();
    // The tap has to reach the button, so the unchanged gems below come from the row's refusal and
    // not from a missed tap.
    ASSERT_TRUE(TapOn(open.buttonClaim));
    EXPECT_EQ(SaveData::Gem(), gems) << "an unfinished mission's button does nothing";
    EXPECT_EQ(Slots()[0]->countProgress, 3);
}

TEST_F(ItemMissionUITest, AClaimPaysOnceAdvancesTheTierAndShowsTheSlotsNextMission) {
    SaveData::SetGem(1000);
    HomePanel& home = Home();
    ThreeRows(home);
    MissionAction* claimed = Slots()[2].Get();
    // Read before the tap, because a claim moves the mission on to its next tier and so to another
    // prize.
    const int prize = claimed->CurrentPrize();
    ASSERT_GT(prize, 0);
    ASSERT_TRUE(TapOn(Row(home, 2).buttonClaim));
    EXPECT_EQ(SaveData::Gem(), 1000 + prize);
    // The default of -1 tells a tier that was never stored from a stored tier 0.
    EXPECT_EQ(Prefs::GetInt("CollectGems", -1), 1) << "the kind's next tier is stored";
    MissionAction* next = Slots()[2].Get();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next->missionType, Slots()[0]->missionType);
    EXPECT_FALSE(next->isFinish);
    EXPECT_EQ(Row(home, 2).mission.Get(), next) << "the row shows the new mission";
    EXPECT_EQ(Row(home, 2).des->text, ItemMissionUI::Description(*next));
    EXPECT_FALSE(Row(home, 2).tweenClaim.IsActive());
    EXPECT_EQ(ButtonSprite(Row(home, 2)), Row(home, 2).spriteLock);
    EXPECT_EQ(CoinsShown(home), static_cast<int>(home.effectCoin.size()));

    // The same button now belongs to the slot's new, unfinished mission, so a quick second tap
    // must not pay again.
    ASSERT_TRUE(TapOn(Row(home, 2).buttonClaim));
    EXPECT_EQ(SaveData::Gem(), 1000 + prize) << "paid once";
    StepSeconds(1.6);
    EXPECT_EQ(CoinsShown(home), 0) << "every coin reached the gem counter";
    EXPECT_EQ(home.valueSlider->text, std::to_string(1000 + prize) + "/5000");
}

TEST_F(ItemMissionUITest, TheCoinsFlyFromTheClaimedRowToTheGemCounter) {
    HomePanel& home = Home();
    ThreeRows(home);
    ItemMissionUI& row = Row(home, 2);
    const engine::Vec2 rowCentre =
        row.buttonClaim->gameObject().GetComponent<engine::RectTransform>()->ScreenCentre();
    ASSERT_TRUE(TapOn(row.buttonClaim));
    ui().Layout();
    // 50 reference units of scatter are 25 pixels on the 540-wide screen.
    for (const auto& coin : home.effectCoin) {
        const engine::Vec2 at = coin->GetComponent<engine::RectTransform>()->ScreenCentre();
        // The 25 pixels of scatter plus one for rounding, checked on each axis separately.
        EXPECT_LE(std::abs(at.x - rowCentre.x), 26.0f) << "starts on the claimed row's button";
        EXPECT_LE(std::abs(at.y - rowCentre.y), 26.0f);
    }
    const engine::Vec2 counter =
        home.gemTarget->gameObject().GetComponent<engine::RectTransform>()->ScreenCentre();
    engine::GameObject* coin = home.effectCoin[0].Get();
    const float away =
        glm::distance(coin->GetComponent<engine::RectTransform>()->ScreenCentre(), counter);
    // Starts at the full distance, so a coin that never came nearer would fail the last check.
    float closest = away;
    StepUntil(
        [&] {
            ui().Layout();
            // The position counts while the coin is visible; on arrival it is hidden and moved
            // back.
            if (coin->activeSelf()) {
                const engine::Vec2 at = coin->GetComponent<engine::RectTransform>()->ScreenCentre();
                closest = std::min(closest, glm::distance(at, counter));
            }
            return !coin->activeSelf();
        },
        1.6);
    EXPECT_FALSE(coin->activeSelf()) << "hidden on arrival";
    // The in-expo flight covers its last fifth in the final frame; the frame before shows it
    // well on its way to the counter.
    EXPECT_LT(closest, 0.3f * away) << "the coin flies to the gem counter";
}

TEST_F(ItemMissionUITest, TheWatchButtonCountsAtOnceAndTheAdvertsRewardClaims) {
    SaveData::SetGem(0);
    HomePanel& home = Home();
    ThreeRows(home);
    ItemMissionUI& video = Row(home, 1);
    MissionAction* watch = Slots()[1].Get();
    const int prize = watch->CurrentPrize();
    ASSERT_TRUE(TapOn(video.buttonClaim));
    EXPECT_EQ(rewardedAds(), 1);
    // The saved code says who the reward is for. It is written when the advert is requested, so
    // the reward can be matched to this claim when it arrives.
    EXPECT_EQ(Prefs::GetInt("RewardedCallBack"), ItemMissionUI::kRewardCode);
    EXPECT_EQ(ItemMissionUI::instance.Get(), &video);
    EXPECT_EQ(watch->countProgress, 1) << "counted at the tap, before the advert plays";
    ASSERT_TRUE(watch->isFinish);
    EXPECT_EQ(ButtonSprite(video), video.spriteClaim) << "refilled: now a claim";
    EXPECT_TRUE(Shown(video.iconTarget));

    // The advert pays out: the manager hands the reward to the row.
    RewardedAdvertCompletes();
    EXPECT_EQ(SaveData::Gem(), prize);
    EXPECT_EQ(Prefs::GetInt("RewardedCallBack"), 0) << "the code is used up";
    EXPECT_EQ(Slots()[1]->missionType, MissionType::LoginConsecutive);
    // The new mission counts the current day at once, so it begins at 1 and not at 0.
    EXPECT_EQ(Slots()[1]->countProgress, 1) << "a day not yet counted counts with the claim";
    EXPECT_EQ(video.des->text,
              "Login " + std::to_string(Slots()[1]->CurrentTarget()) + " consecutive days");
    ui().Layout();
    const engine::Vec2 rowCentre =
        video.buttonClaim->gameObject().GetComponent<engine::RectTransform>()->ScreenCentre();
    const engine::Vec2 coin =
        home.effectCoin[0]->GetComponent<engine::RectTransform>()->ScreenCentre();
    EXPECT_LE(std::abs(coin.y - rowCentre.y), 26.0f) << "the coins start on the video row";

    // A later completed advert with no code pending (the wheel's) pays the missions nothing.
    RewardedAdvertCompletes();
    // The first reward used the code up, so a second completed advert finds no mission claim
    // waiting.
    EXPECT_EQ(SaveData::Gem(), prize) << "paid once";
    EXPECT_EQ(Slots()[1]->missionType, MissionType::LoginConsecutive);
}

TEST_F(ItemMissionUITest, WithoutAnAdvertManagerASecondTapClaimsTheVideoMission) {
    SaveData::SetGem(0);
    HomePanel& home = Home();
    ThreeRows(home);
    ASSERT_NE(HomeScreen::instance(), nullptr);
    // Removed at once and not at the end of the frame, so the tap below already finds no advert
    // manager.
    world().DestroyImmediate(&HomeScreen::instance()->gameObject());
    ASSERT_EQ(HomeScreen::instance(), nullptr);
    MissionAction* watch = Slots()[1].Get();
    const int prize = watch->CurrentPrize();
    // With no advert to wait for, the first tap just counts and finishes the mission; the second
    // one, on the same button, is an ordinary claim.
    ASSERT_TRUE(TapOn(Row(home, 1).buttonClaim));
    EXPECT_EQ(rewardedAds(), 0);
    EXPECT_EQ(Prefs::GetInt("RewardedCallBack"), 0) << "no advert, no pending reward";
    EXPECT_EQ(watch->countProgress, 1);
    EXPECT_EQ(SaveData::Gem(), 0);
    ASSERT_TRUE(TapOn(Row(home, 1).buttonClaim));
    EXPECT_EQ(SaveData::Gem(), prize);
    EXPECT_EQ(Slots()[1]->missionType, MissionType::LoginConsecutive);
}

// The row that asked for the advert is destroyed before it pays: the reward never reaches the
// freed row, nothing is paid or owed, and the code stays for the next completed advert.
TEST_F(ItemMissionUITest, ARowGoneBeforeTheRewardIsNeverCalledAndItsCodeStays) {
    SaveData::SetGem(0);
    HomePanel& home = Home();
    ThreeRows(home);
    ASSERT_TRUE(TapOn(Row(home, 1).buttonClaim));
    ASSERT_EQ(RewardLedger::PendingCode(), kRewardMissionClaim);
    // The saved mission text, compared as a whole at the end: a claim would have changed it.
    const std::string saved = Prefs::GetString("CM");
    world().DestroyImmediate(&Row(home, 1).gameObject());
    // The shared reference reads as null once its row is destroyed, which is how the reward can
    // tell that nobody is there to take it.
    EXPECT_EQ(ItemMissionUI::instance.Get(), nullptr);
    RewardedAdvertCompletes();
    EXPECT_EQ(SaveData::Gem(), 0);
    EXPECT_EQ(RewardLedger::PendingCode(), kRewardMissionClaim) << "the code stays";
    EXPECT_EQ(Prefs::GetInt(RewardLedger::kEarnedKey), 0) << "nothing owed to a later run";
    EXPECT_EQ(Prefs::GetString("CM"), saved) << "no mission was claimed";
    EXPECT_EQ(Slots()[1]->missionType, MissionType::WatchVideo);
}

TEST_F(ItemMissionUITest, AKillAfterAClaimKeepsTheGemsAndTheNewSlotAndNeverPaysTwice) {
    testing_support::ScratchDir scratch;
    const std::string file = scratch.File("prefs.sqlite");
    // Opened before the scene is built, so that whatever the scene saves goes into this file too.
    Prefs::Open(file);
    SaveData::SetGem(100);
    int prize = 0;
    {
        HomePanel& home = Home();
        ThreeRows(home);
        // ThreeRows changes memory alone. Saving here puts the finished mission into the file, so
        // the file really does hold something that could be claimed twice.
        SaveData::SaveMissionData();
        prize = Slots()[2]->CurrentPrize();
    }
    const std::string before = Prefs::GetString("CM");
    // The claim in a child process that is then killed: no pause, no quit, no destructor.
    EXPECT_EXIT(
        {
            TapOn(Row(*manager().GetPanel<HomePanel>(), 2).buttonClaim);
            std::raise(SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    // The next launch reads what the killed one left.
    Prefs::Open(file);
    EXPECT_EQ(SaveData::Gem(), 100 + prize);
    // The claim must have replaced the saved slots, and not merely added the gems.
    EXPECT_NE(Prefs::GetString("CM"), before);
    // The child's claim never touched the parent's memory, which still holds the finished mission,
    // as does the loaded pool. Both are dropped so that the slots come from the file.
    SaveData::ResetRunState();
    engine::Resources::UnloadAll();
    SaveData::LoadMissionData();
    const auto& slots = SaveData::MissionSoftData()->MissionActions();
    for (int k = 0; k < 3; ++k) {
        EXPECT_FALSE(slots[static_cast<std::size_t>(k)]->isFinish)
            << "slot " << k << ": nothing left to claim a second time";
    }
    EXPECT_EQ(Prefs::GetInt("CollectGems", -1), 1);
    Prefs::OpenInMemory();  // the scratch folder goes first
}

TEST_F(ItemMissionUITest, AClaimReachesTheFileInOneCommit) {
    // A kill between the prize and the slot's next mission would leave the claimed mission
    // finished in the file, to be claimed and paid again at the next start.
    testing_support::ScratchDir scratch;
    Prefs::Open(scratch.File("prefs.sqlite"));
    HomePanel& home = Home();
    ThreeRows(home);
    SaveData::SaveMissionData();
    int commits = 0;
    // Installed after the setup has been saved, so that it counts the commits of the claim and
    // nothing earlier.
    Prefs::Store().SetCommitObserver([&commits] { ++commits; });
    const int gems = SaveData::Gem();
    TapOn(Row(home, 2).buttonClaim);
    // Taken off again right after the tap, because the observer refers to the local counter and
    // must not outlive it.
    Prefs::Store().SetCommitObserver({});
    EXPECT_GT(SaveData::Gem(), gems) << "the claim paid";
    // The gems, the kind's next tier and the slot's new mission belong together, so they have to
    // reach the file in a single commit.
    EXPECT_EQ(commits, 1);
    Prefs::OpenInMemory();  // the scratch folder goes first
}

// A game killed around the payment of the watch-a-video reward: the child process taps the
// watch button, the advert pays, and the child is killed by SIGKILL inside the payment (before
// its writes commit) or just after it. The next start, on the same file, has paid the claim
// exactly once either way.
class WatchVideoKillTest : public ItemMissionUITest, public ::testing::WithParamInterface<bool> {};

TEST_P(WatchVideoKillTest, TheNextStartHasPaidTheClaimOnce) {
    const bool insidePayment = GetParam();
    testing_support::ScratchDir scratch;
    const std::string file = scratch.File("prefs.sqlite");
    Prefs::Open(file);
    SaveData::SetGem(100);
    // Taken from the pool, because the home screen is first built in the child and the parent has
    // no slots to ask yet.
    const int prize = Pools().MissionType2()[0]->CurrentPrize();
    ASSERT_GT(prize, 0);
    EXPECT_EXIT(
        {
            HomePanel& home = Home();
            ThreeRows(home);
            SaveData::SaveMissionData();
            if (!TapOn(Row(home, 1).buttonClaim) ||
                RewardLedger::PendingCode() != kRewardMissionClaim) {
                // An ordinary exit does not match the expected kill signal, so a setup that failed
                // in the child fails the test and can't pass for the planned kill.
                std::_Exit(2);
            }
            // The payment's first write is the gems; its change is announced before the batch
            // that holds it commits.
            struct Killer : EventSubscriber {
                // Runs inside the payment, at the moment the gems have changed in memory but the
                // batch is not yet in the file.
                void OnGems() { std::raise(SIGKILL); }
            } killer;
            if (insidePayment) {
                // Without this listener the payment runs to its end, and the child is killed just
                // after it.
                EventDispatcher::Instance()->AddListener<EventKey::GemChange>(&killer,
                                                                              &Killer::OnGems);
            }
            RewardedAdvertCompletes();
            std::raise(SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");

    // What the killed game left.
    Prefs::Open(file);
    // Read from the file and not through SaveData. Killed inside the payment, the file still holds
    // 100 gems and the earned reward's code; killed after it, the file holds the prize and a code
    // of 0.
    EXPECT_EQ(Prefs::GetInt("Gem"), insidePayment ? 100 : 100 + prize);
    EXPECT_EQ(Prefs::GetInt(RewardLedger::kEarnedKey), insidePayment ? kRewardMissionClaim : 0)
        << "the reward is on record until its payment commits";

    // The next start pays what is owed, on the saved missions, before the home screen opens.
    HomePanel& home = Home();
    // Both cases meet here: the first was paid during this start, the second before the kill, and
    // neither was paid twice.
    EXPECT_EQ(SaveData::Gem(), 100 + prize);
    EXPECT_EQ(RewardLedger::PendingCode(), 0);
    EXPECT_EQ(Prefs::GetInt(RewardLedger::kEarnedKey), 0);
    EXPECT_EQ(Slots()[1]->missionType, MissionType::LoginConsecutive) << "the video was claimed";
    EXPECT_EQ(Row(home, 1).des->text,
              "Login " + std::to_string(Slots()[1]->CurrentTarget()) + " consecutive days");
    // The stored tier moves to 1 if the mission can be claimed more than once, and otherwise stays
    // at 0.
    EXPECT_EQ(Prefs::GetInt("WatchVideo", -1), Pools().MissionType2()[0]->limitTimeGet > 1 ? 1 : 0)
        << "the kind's next tier is stored once";
    // And no later start pays it again.
    ItemMissionUI::RegisterRewardReceiver();
    // Returns 0 because the payment cleared the record, even though a receiver is registered and
    // could take a reward.
    EXPECT_EQ(RewardLedger::RecoverEarned(), 0);
    RewardedAdvertCompletes();
    EXPECT_EQ(SaveData::Gem(), 100 + prize);
    Prefs::OpenInMemory();  // the scratch folder goes first
}

INSTANTIATE_TEST_SUITE_P(InsideAndAfterThePayment, WatchVideoKillTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("KilledInsideThePayment")
                                               : std::string("KilledAfterThePayment");
                         });

// The whole watch-a-video claim on the player's taps, through the game's own house advert.
class WatchVideoAdvertTest : public ItemMissionUITest {
  protected:
    // Runs before Home() builds the scene, so the advert manager already exists with its ad unit
    // set, and the house adverts serve the requests.
    WatchVideoAdvertTest() {
        engine::AdNetwork::Install(nullptr);  // the house adverts, not the scripted network
        auto* manager = world().CreateObject("HomeScreen")->AddComponent<HomeScreen>();
        manager->RewardedAdUnitId = "rewarded";
    }
};

TEST_F(WatchVideoAdvertTest, TheAdvertsRewardClaimsTheVideoMissionOnce) {
    SaveData::SetGem(0);
    HomePanel& home = Home();
    ThreeRows(home);
    StepSeconds(1.0);  // the rewarded advert loaded
    auto* house = world().FindObjectOfType<HouseAdNetwork>();
    ASSERT_NE(house, nullptr);
    ASSERT_TRUE(house->IsReady(AdFormat::Rewarded, "rewarded"));
    const int prize = Slots()[1]->CurrentPrize();

    ASSERT_TRUE(TapOn(Row(home, 1).buttonClaim));
    EXPECT_EQ(Prefs::GetInt("RewardedCallBack"), 2);
    EXPECT_EQ(Slots()[1]->countProgress, 1) << "counted at the tap";
    Step();
    EXPECT_TRUE(Shown(house->fullscreen)) << "the advert covers the home screen";
    // Game time stands still under the advert, yet the countdown below runs on, so it can't depend
    // on scaled time.
    EXPECT_EQ(engine::Time::timeScale(), 0);
    // Together with the frame stepped above this is just short of 15 s, and the next 0.2 s goes
    // past it.
    StepSeconds(14.9);
    EXPECT_EQ(SaveData::Gem(), 0) << "not before the countdown ends";
    EXPECT_EQ(Slots()[1]->missionType, MissionType::WatchVideo);
    StepSeconds(0.2);
    EXPECT_EQ(SaveData::Gem(), prize);
    EXPECT_EQ(Prefs::GetInt("Gem"), prize) << "saved";
    EXPECT_EQ(Prefs::GetInt("RewardedCallBack"), 0) << "the code is used up";
    EXPECT_EQ(Slots()[1]->missionType, MissionType::LoginConsecutive);
    // The reward was paid while the advert was still open. Closing it pays nothing more; it hides
    // the advert and lets game time run again.
    ASSERT_TRUE(TapOn(house->closeButton));
    Step();
    EXPECT_FALSE(Shown(house->fullscreen));
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_EQ(Row(home, 1).des->text,
              "Login " + std::to_string(Slots()[1]->CurrentTarget()) + " consecutive days");

    StepSeconds(16);  // a fresh advert loads; no reward without a new request
    EXPECT_EQ(SaveData::Gem(), prize);
}

}  // namespace
}  // namespace game::testing
