// The mission rows of the home screen: texts, the pulsing buttons, claims, the watch button and
// the coin effect.
#include "game/screens/ItemMissionUI.h"

#include <gtest/gtest.h>

#include <csignal>

#include "engine/core/Resources.h"
#include "engine/prefs/Prefs.h"
#include "game/data/ResourcesData.h"
#include "game/data/SaveData.h"
#include "game/missions/MissionController.h"
#include "game/screens/AdvertRequests.h"
#include "game/screens/HomePanel.h"
#include "tests/game/screens/ScreensFixture.h"
#include "tests/support/ScratchDir.h"

namespace game::testing {
namespace {

using engine::Prefs;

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
        mission.targetsAndPrizes = {{3, 50}, {12, 700}};
        mission.countTimeGet = 1;
        mission.countProgress = 4;
        EXPECT_EQ(ItemMissionUI::Description(mission), c.des);
        EXPECT_EQ(ItemMissionUI::ProgressText(mission), c.progress);
    }
}

class ItemMissionUITest : public ScreensFixture {
  protected:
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
    MissionAction* PoolMission(MissionType type) {
        for (const auto& m : Pools().MissionActions()) {
            if (m->missionType == type) {
                return m.Get();
            }
        }
        return nullptr;
    }
    std::vector<engine::Ref<MissionAction>>& Slots() {
        return SaveData::MissionSoftData()->MissionActions();
    }
    // Slot 0 in progress, slot 1 the video mission, slot 2 finished; the rows refilled.
    void ThreeRows(HomePanel& home) {
        MissionAction* open = PoolMission(MissionType::EliminateTargets);
        MissionAction* done = PoolMission(MissionType::CollectGems);
        open->ResetData();
        open->countProgress = 3;
        done->ResetData();
        done->countProgress = done->CurrentTarget();
        done->isFinish = true;
        Slots()[0] = engine::Ref<MissionAction>(open);
        Slots()[2] = engine::Ref<MissionAction>(done);
        MissionController::Instance()->GetMissionSlot();
        home.InitQuest();
    }
    static ItemMissionUI& Row(HomePanel& home, int i) {
        return *home.itemMissionUIs[static_cast<std::size_t>(i)];
    }
    static std::string ButtonSprite(ItemMissionUI& row) {
        return row.buttonClaim->gameObject().GetComponent<engine::Image>()->sprite;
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
    EXPECT_NEAR(done.buttonClaim->transform().localScale().x, 1.05f, 0.02f)
        << "the pulse grows toward 1.1 in 0.4 s";

    const int gems = SaveData::Gem();
    ASSERT_TRUE(TapOn(open.buttonClaim));
    EXPECT_EQ(SaveData::Gem(), gems) << "an unfinished mission's button does nothing";
    EXPECT_EQ(Slots()[0]->countProgress, 3);
}

TEST_F(ItemMissionUITest, AClaimPaysOnceAdvancesTheTierAndShowsTheSlotsNextMission) {
    SaveData::SetGem(1000);
    HomePanel& home = Home();
    ThreeRows(home);
    MissionAction* claimed = Slots()[2].Get();
    const int prize = claimed->CurrentPrize();
    ASSERT_GT(prize, 0);
    ASSERT_TRUE(TapOn(Row(home, 2).buttonClaim));
    EXPECT_EQ(SaveData::Gem(), 1000 + prize);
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
        EXPECT_LE(std::abs(at.x - rowCentre.x), 26.0f) << "starts on the claimed row's button";
        EXPECT_LE(std::abs(at.y - rowCentre.y), 26.0f);
    }
    const engine::Vec2 counter =
        home.gemTarget->gameObject().GetComponent<engine::RectTransform>()->ScreenCentre();
    engine::GameObject* coin = home.effectCoin[0].Get();
    const float away =
        glm::distance(coin->GetComponent<engine::RectTransform>()->ScreenCentre(), counter);
    float closest = away;
    StepUntil(
        [&] {
            ui().Layout();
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
    EXPECT_EQ(rewardedAds, 1);
    EXPECT_EQ(Prefs::GetInt("RewardedCallBack"), ItemMissionUI::kRewardCode);
    EXPECT_EQ(ItemMissionUI::instance.Get(), &video);
    EXPECT_EQ(watch->countProgress, 1) << "counted at the tap, before the advert plays";
    ASSERT_TRUE(watch->isFinish);
    EXPECT_EQ(ButtonSprite(video), video.spriteClaim) << "refilled: now a claim";
    EXPECT_TRUE(Shown(video.iconTarget));

    // The advert pays out: the manager hands the reward to the row.
    ItemMissionUI::instance->Claim();
    EXPECT_EQ(SaveData::Gem(), prize);
    EXPECT_EQ(Slots()[1]->missionType, MissionType::LoginConsecutive);
    EXPECT_EQ(Slots()[1]->countProgress, 1) << "a day not yet counted counts with the claim";
    EXPECT_EQ(video.des->text,
              "Login " + std::to_string(Slots()[1]->CurrentTarget()) + " consecutive days");
    ui().Layout();
    const engine::Vec2 rowCentre =
        video.buttonClaim->gameObject().GetComponent<engine::RectTransform>()->ScreenCentre();
    const engine::Vec2 coin =
        home.effectCoin[0]->GetComponent<engine::RectTransform>()->ScreenCentre();
    EXPECT_LE(std::abs(coin.y - rowCentre.y), 26.0f) << "the coins start on the video row";
}

TEST_F(ItemMissionUITest, WithoutAnAdvertManagerASecondTapClaimsTheVideoMission) {
    AdvertRequests::showRewardedAd = nullptr;
    SaveData::SetGem(0);
    HomePanel& home = Home();
    ThreeRows(home);
    MissionAction* watch = Slots()[1].Get();
    const int prize = watch->CurrentPrize();
    ASSERT_TRUE(TapOn(Row(home, 1).buttonClaim));
    EXPECT_EQ(Prefs::GetInt("RewardedCallBack"), 0) << "no advert, no pending reward";
    EXPECT_EQ(watch->countProgress, 1);
    EXPECT_EQ(SaveData::Gem(), 0);
    ASSERT_TRUE(TapOn(Row(home, 1).buttonClaim));
    EXPECT_EQ(SaveData::Gem(), prize);
    EXPECT_EQ(Slots()[1]->missionType, MissionType::LoginConsecutive);
}

TEST_F(ItemMissionUITest, AKillAfterAClaimKeepsTheGemsAndTheNewSlotAndNeverPaysTwice) {
    testing_support::ScratchDir scratch;
    const std::string file = scratch.File("prefs.sqlite");
    Prefs::Open(file);
    SaveData::SetGem(100);
    int prize = 0;
    {
        HomePanel& home = Home();
        ThreeRows(home);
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
    EXPECT_NE(Prefs::GetString("CM"), before);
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

}  // namespace
}  // namespace game::testing
