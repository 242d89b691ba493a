/*
 * Checks that the menu headers and the tournament's tutorial follow locally held state. The
 * controller's balances and a few prefs are the shared source: the tests write them by hand or let
 * time pass, then read the texts and active flags that the components set. The backend address is
 * one where nothing answers, so no server balance replaces the values written.
 */
#include "game/online/fetchBalance.h"

#include <gtest/gtest.h>

#include "engine/prefs/Prefs.h"
#include "game/online/MainMenuLeaderboard.h"
#include "game/online/MyLeaderboardManager.h"
#include "tests/game/online/OnlineFixture.h"

namespace game {
namespace {

class fetchBalanceTest : public testing::OnlineFixture {
  protected:
    void SetUp() override { UseBackend("http://127.0.0.1:9"); }
    engine::Ref<engine::Text> MakeText(const char* name) {
        return engine::Ref<engine::Text>(world().CreateObject(name)->AddComponent<engine::Text>());
    }
};

TEST_F(fetchBalanceTest, TheHeadersShowTheMirroredBalancesAndZeroWithoutASignIn) {
    auto& c = CreateController("header", false);
    engine::GameObject* object = world().CreateObject("Header");
    auto* header = object->AddComponent<fetchBalance>();
    header->MenuSatValueTxt = MakeText("Sats");
    header->kovraText = MakeText("Kovra");
    header->kovraIcon = engine::Ref<engine::Transform>(&world().CreateObject("Icon")->transform());
    auto* profile = world().CreateObject("Profile")->AddComponent<MainMenuLeaderboard>();
    profile->txt_kovra = MakeText("ProfileKovra");
    profile->txt_sats = MakeText("ProfileSats");
    profile->userProfileName = MakeText("ProfileName");
    header->LeaderboardTimerBtn = engine::Ref<engine::GameObject>(world().CreateObject("Timer"));
    // Hidden by hand first, so that finding it active later proves the components showed it.
    header->LeaderboardTimerBtn->SetActive(false);
    StepSeconds(1.0);
    EXPECT_EQ(header->MenuSatValueTxt->text, "0 sats");
    EXPECT_EQ(header->kovraText->text, "0.00 kvr");
    EXPECT_EQ(profile->txt_kovra->text, "0 kovra");
    EXPECT_EQ(profile->txt_sats->text, "0 sats");
    StepSeconds(1.0);
    EXPECT_EQ(header->kovraIcon->localScale().x, 1.0f) << "no Kovra: the icon rests";
    EXPECT_FALSE(header->LeaderboardTimerBtn->activeSelf()) << "no name yet";

    c.Totalsats = 120;
    c.TotalKovra = 12.5f;
    engine::Prefs::SetFloat("kovra", 12.5f);
    engine::Prefs::SetString("DisplayName", "Ann");
    StepSeconds(1.3);
    EXPECT_EQ(header->MenuSatValueTxt->text, "120 sats");
    // One balance, two formats: the header keeps two decimals, 12.50, while the profile drops the
    // trailing zero, 12.5.
    EXPECT_EQ(header->kovraText->text, "12.50 kvr");
    EXPECT_EQ(profile->txt_kovra->text, "12.5 kovra");
    EXPECT_EQ(profile->txt_sats->text, "120 sats");
    EXPECT_EQ(profile->userProfileName->text, "Ann");
    EXPECT_TRUE(header->LeaderboardTimerBtn->activeSelf()) << "shown once the name is known";
    // The scale at a given moment depends on the pulse, so only its departure from 1 is checked.
    EXPECT_NE(header->kovraIcon->localScale().x, 1.0f) << "the icon pulses while Kovra is held";
    profile->gameObject().SetActive(false);
    // No frame runs in between, so the hiding happens within the SetActive call on the profile.
    EXPECT_FALSE(header->LeaderboardTimerBtn->activeSelf()) << "hidden with the profile header";
}

TEST_F(fetchBalanceTest, OpeningTheTournamentShowsItsTutorialOnceMoreThenTheBoard) {
    auto& c = CreateController("tutorial", false);
    MyLeaderboardManager* board = MyLeaderboardManager::instance();
    ASSERT_NE(board, nullptr);
    // The pref counts the showings: 1 after the timed one, 2 after the first opening. At 2 the
    // tutorial stays closed and the panel goes to the board.
    StepSeconds(4.2);
    EXPECT_TRUE(board->leaderboardTutorial->activeSelf()) << "4 s after the manager started";
    EXPECT_EQ(engine::Prefs::GetInt("TutorailData", 0), 1);
    // Closed by hand, or the next check would pass on the panel left open from before.
    board->leaderboardTutorial->SetActive(false);
    OpenTournamentPanel();
    EXPECT_TRUE(board->leaderboardTutorial->activeSelf()) << "once more on the first opening";
    EXPECT_EQ(engine::Prefs::GetInt("TutorailData", 0), 2);
    EXPECT_TRUE(c.go_leaderboard->activeInHierarchy());
    board->leaderboardTutorial->SetActive(false);
    // Set to another type so that the switch to WEEKLY can be seen.
    c.tournamentType = TournamentType::MONTHLY;
    OpenTournamentPanel();
    EXPECT_FALSE(board->leaderboardTutorial->activeSelf());
    EXPECT_EQ(c.tournamentType, TournamentType::WEEKLY) << "straight to the weekly tournament";
}

}  // namespace
}  // namespace game
