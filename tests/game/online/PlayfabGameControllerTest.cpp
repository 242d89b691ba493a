/*
 * Exercises the controller through its public calls, mostly against the emulator. Balances follow
 * the server's replies, so a test starts an action, then uses Pump to wait for a value or Settle
 * to wait for the requests to end, and checks afterwards. To change players or imitate a restart,
 * a test destroys the controller and steps two frames before it creates the next. The second
 * fixture, near the end, points at an address where nothing answers and covers what the controller
 * does by itself at start-up.
 */
#include "game/online/PlayfabGameController.h"

#include <gtest/gtest.h>

#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Ui.h"
#include "game/online/LeaderboardManager.h"
#include "game/online/MyLeaderboardManager.h"
#include "game/online/PlayfabManager.h"
#include "tests/game/online/OnlineFixture.h"

namespace game {
namespace {

using nlohmann::json;

class PlayfabGameControllerTest : public testing::OnlineFixture {
  protected:
    void SetUp() override {
        if (!EmulatorRunning()) {
            GTEST_FAIL() << testing::Emulator::Shared().error();
        }
        UseBackend();
    }
    // The process id gives each run of the test program its own accounts, so a new player starts
    // with empty balances even if the emulator still holds earlier ones.
    static std::string Id(const std::string& name) {
        return name + "-" + std::to_string(::getpid());
    }
    // Enough Kovra for a tournament: the backend grants one per call.
    void GrantKovra(int amount) {
        // The goal is fixed before the first call, since TotalKovra moves as the replies come in.
        // Each grant is settled before the next is sent.
        const float goal = controller->TotalKovra + static_cast<float>(amount);
        for (int i = 0; i < amount; ++i) {
            controller->AddKovra(1, "one kovra added", false);
            Settle();
        }
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(Pump([&] { return controller->TotalKovra >= goal; }));
    }
    // Under go_leaderboard, child 0 is the board, child 1 the low-balance view and child 2 the fee
    // offer.
    engine::GameObject* Child(const engine::Ref<engine::GameObject>& parent, int i) {
        return &parent->transform().GetChild(i)->gameObject();
    }
};

TEST_F(PlayfabGameControllerTest, SignInShowsTheBackendBalancesAndKeepsTheTicketOutOfTheReply) {
    json seen;
    // The capture starts before the controller exists, so the lines logged during sign-in are
    // among those searched at the end.
    engine::LogCapture logs;
    auto& c = CreateController(Id("balances"), false);
    // Creation did not wait for sign-in, which leaves time to add the listener before the reply is
    // handled.
    c.onLoginSuccess.AddListener([&seen](const json& reply) { seen = reply; });
    ASSERT_TRUE(Pump([&] { return c.IsSignedIn(); }));
    Settle();
    EXPECT_FALSE(seen.contains("SessionTicket")) << "the ticket stays inside the client";
    EXPECT_TRUE(seen.contains("PlayFabId"));
    EXPECT_EQ(c.Totalsats, 0);
    EXPECT_FLOAT_EQ(c.TotalKovra, 0);
    EXPECT_FALSE(c.IsLoading()) << "the loading overlay goes once signed in";

    c.AddPoint(50);  // a prize of the wheel's table
    ASSERT_TRUE(Pump([&] { return c.Totalsats == 50; })) << c.Totalsats;
    c.AddPoint(500);  // above what a client may add in one call: refused, nothing moves
    Settle();
    EXPECT_EQ(c.Totalsats, 50);
    c.SubtractPoint(15);
    ASSERT_TRUE(Pump([&] { return c.Totalsats == 35; })) << c.Totalsats;

    // The token of a won level.
    c.AddKovra(1, "one kovra added", false);
    ASSERT_TRUE(Pump([&] { return c.TotalKovra == 1.0f; }));
    EXPECT_FLOAT_EQ(engine::Prefs::GetFloat(PlayfabGameController::kKovraKey, 0), 1.0f);
    // The search covers the whole test: sign-in, the point changes and the Kovra grant.
    for (const auto& line : logs.Lines()) {
        EXPECT_EQ(line.text.find("SessionTicket"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("X-Authorization"), std::string::npos) << line.text;
    }
}

TEST_F(PlayfabGameControllerTest, CoinsAddTheDifferenceToTheirPointValue) {
    auto& c = CreateController(Id("coins"));
    // The points go through "addPoint", so the amounts are prizes of the wheel's table.
    c.AddPoint(25);
    ASSERT_TRUE(Pump([&] { return c.Totalsats == 25; }));
    // Without a rate the difference is the balance itself.
    c.PerUnit = 0;
    // The 7 coins count as 0 points here, so |25 - 0| = 25 is added and the balance becomes 50.
    // The coin total is stored all the same.
    c.AddCoinsToGame(7);
    ASSERT_TRUE(Pump([&] { return c.Totalsats == 50; })) << c.Totalsats;
    EXPECT_EQ(engine::Prefs::GetInt("TotalCoins", 0), 7);
    c.PerUnit = 2;
    // The 7 coins stored by the call above and these 43 make the 50.
    c.AddCoinsToGame(43);  // 50 coins are 25 points: |50 - 25| is added
    ASSERT_TRUE(Pump([&] { return c.Totalsats == 75; })) << c.Totalsats;
}

TEST_F(PlayfabGameControllerTest, TheMinimalManagerOnlySignsIn) {
    engine::GameObject* object = world().CreateObject("PlayfabManager");
    // The object is inactive while the manager is set up, so the id is in place before activation
    // lets it sign in.
    object->SetActive(false);
    auto* manager = object->AddComponent<PlayfabManager>();
    manager->customId = Id("minimal");
    object->SetActive(true);
    EXPECT_TRUE(Pump([&] { return manager->IsSignedIn(); }));
}

TEST_F(PlayfabGameControllerTest, ANewAccountIsAskedForANameAndBadNamesAreRefused) {
    auto& c = CreateController(Id("name-a"));
    ASSERT_TRUE(c.UserNamePanel);
    EXPECT_TRUE(c.UserNamePanel->activeSelf()) << "an account without a name gets the panel";
    // At most five digits follow the word, so the name has ten characters or fewer and stays well
    // below the refused length of 30.
    const std::string taken = "Taken" + std::to_string(::getpid() % 100000);
    // Empty, two characters and thirty characters: too short or too long, and the same notice is
    // shown for each.
    for (const std::string& bad : {std::string(""), std::string("ab"), std::string(30, 'x')}) {
        // Cleared every round, or the notice from the previous name would satisfy the check.
        c.UserNoticeText->SetText("");
        c.SetPlayerDisplayName(bad);
        Settle();
        EXPECT_EQ(c.UserNoticeText->text, "*Name is already exist.") << "\"" << bad << "\"";
        EXPECT_TRUE(c.UserNamePanel->activeSelf());
    }
    c.UserNameField->SetText(taken);
    c.SetName();
    // The panel closes when the server accepts the name, not on the press, so this waits for it.
    ASSERT_TRUE(Pump([&] { return !c.UserNamePanel->activeSelf(); }));
    EXPECT_TRUE(c.ReferralPanel->activeSelf()) << "the referral entry follows the name";
    EXPECT_EQ(engine::Prefs::GetString(PlayfabGameController::kDisplayNameKey), taken);

    // A second player cannot take the same name.
    engine::Destroy(&c.gameObject());
    // The old controller has to be gone first: a second one created beside it counts as a
    // duplicate and is removed.
    Step(2);
    auto& other = CreateController(Id("name-b"));
    other.SetPlayerDisplayName(taken);
    Settle();
    EXPECT_EQ(other.UserNoticeText->text, "*Name is already exist.");
}

TEST_F(PlayfabGameControllerTest, WithoutABackendTheGameStaysUsableAndSignInIsRetried) {
    UseBackend("http://127.0.0.1:9");  // nothing listens there
    auto& c = CreateController(Id("offline"), false);
    Settle();
    EXPECT_FALSE(c.IsSignedIn());
    EXPECT_TRUE(c.IsLoading());
    EXPECT_EQ(c.Totalsats, 0);
    // Panels can be open right after start-up, so they are closed first to show the case in which
    // the overlay has nothing to cover.
    c.CloseOnlinePanels();
    Step(2);
    EXPECT_FALSE(c.loding_canva->activeSelf()) << "no online panel open: nothing is covered";
    c.OpenSharePanel();
    Step(2);
    EXPECT_TRUE(c.loding_canva->activeSelf()) << "an online panel is covered while offline";

    // The backend comes back: the next try signs in.
    UseBackend();
    // 900 frames instead of the default 600 leave room for the pause before the next try. The
    // controller is still the same one; the settings alone have changed.
    ASSERT_TRUE(Pump([&] { return c.IsSignedIn(); }, 60 * 15)) << "signed in on a later try";
    Settle();
    EXPECT_FALSE(c.loding_canva->activeSelf());
}

TEST_F(PlayfabGameControllerTest, TheDayCheckClearsTheWithdrawnCountOnlyOnANewDay) {
    // The clock is set before the controller signs in, so the account's first day is 1 March.
    ASSERT_TRUE(testing::Emulator::Shared().SetClock("2027-03-01T10:00:00Z"));
    auto& c = CreateController(Id("day"));
    // Set by hand to a value other than zero, so that clearing it can be seen.
    c.satsRedeemed = 7;
    c.CheckHasDayPassed();
    Settle();
    EXPECT_EQ(c.satsRedeemed, 7) << "the same day";
    // Just over 14 hours later but past midnight: the date decides, not 24 hours since the last
    // check.
    ASSERT_TRUE(testing::Emulator::Shared().SetClock("2027-03-02T00:00:05Z"));
    c.CheckHasDayPassed();
    Settle();
    EXPECT_EQ(c.satsRedeemed, 0) << "a new day began";
}

TEST_F(PlayfabGameControllerTest, TheTournamentFeeIsChargedOncePerPeriodAndOpensTheBoard) {
    // A Wednesday at noon, so both payments below fall in the same week.
    ASSERT_TRUE(testing::Emulator::Shared().SetClock("2027-04-07T12:00:00Z"));
    auto& c = CreateController(Id("tourney"));
    MyLeaderboardManager* board = MyLeaderboardManager::instance();
    ASSERT_NE(board, nullptr);
    c.OpenTournamentView();
    c.ShowTournament("weekly");
    Settle();
    EXPECT_FALSE(Child(c.go_leaderboard, 0)->activeSelf()) << "not enrolled: no board";
    EXPECT_TRUE(Child(c.go_leaderboard, 1)->activeSelf()) << "no Kovra: the low-balance view";
    EXPECT_EQ(c.lowBalance(), "10 Kovra \nneeds to participate");

    // 15 covers the fee of 10 and leaves the 5 that is checked after enrolling.
    GrantKovra(15);
    c.ShowTournament("daily");
    Settle();
    EXPECT_EQ(c.tournamentType, TournamentType::WEEKLY) << "the reply always selects the weekly";
    EXPECT_TRUE(Child(c.go_leaderboard, 2)->activeSelf()) << "enough Kovra: the fee offer";
    EXPECT_EQ(c.entryFee(), "Pay 10 Kovra");
    // Enrolling charges the fee on the server; the lower balance and the open board follow from
    // the replies.
    board->EnrollTournament();
    Settle();
    ASSERT_TRUE(Pump([&] { return c.TotalKovra == 5.0f; })) << c.TotalKovra;
    EXPECT_TRUE(Child(c.go_leaderboard, 0)->activeSelf()) << "the paid board opens";
    EXPECT_EQ(c.winningPrize(), "17000 SATS");
    board->EnrollTournament();  // a second payment in the same week is refused
    Settle();
    EXPECT_FLOAT_EQ(c.TotalKovra, 5.0f);
    // The rank is text such as "3.", so the closing dot shows that one was written; the place
    // itself is left open.
    EXPECT_EQ(board->URankTxt->text.back(), '.') << "the player's own rank";
    EXPECT_GE(board->leaderboardContainer->childCount(), 1);
}

TEST_F(PlayfabGameControllerTest, BoardsListTheTopPlayersAndTheOwnRank) {
    // Another week than the tournament test uses, which keeps its players off this weekly board.
    ASSERT_TRUE(testing::Emulator::Shared().SetClock("2027-05-12T12:00:00Z"));
    // Three players win levels; the server counts them on the weekly board. A claimed high
    // score goes no higher than that.
    const int wins[] = {3, 9, 6};
    for (int i = 0; i < 3; ++i) {
        auto& c = CreateController(Id("board") + std::to_string(i));
        c.SetPlayerDisplayName("Board" + std::to_string(i) + "x" +
                               std::to_string(::getpid() % 10000));
        for (int w = 0; w < wins[i]; ++w) {
            c.AddKovra(1, "one kovra added", false);
            Settle();
        }
        c.CheckHighScore(1000);
        Settle();
        // The last controller is kept because the list below shows the rank of the player who is
        // signed in.
        if (i < 2) {
            engine::Destroy(&c.gameObject());
            Step(2);
        }
    }
    // The main-menu list: a small one built here.
    engine::GameObject* list = world().CreateObject("TopList");
    auto* top = list->AddComponent<LeaderboardManager>();
    std::vector<engine::Text*> made;
    auto text = [&](const char* name) {
        auto* t = world().CreateObject(name)->AddComponent<engine::Text>();
        // The placeholder tells a row that was written from one that was left alone.
        t->SetText("old");
        made.push_back(t);
        return engine::Ref<engine::Text>(t);
    };
    // Ten rows for three players, so the last row has no entry to show.
    for (int i = 0; i < 10; ++i) {
        top->RankTxt.push_back(text("Rank"));
        top->NameTxt.push_back(text("Name"));
        top->ScoreTxt.push_back(text("Score"));
    }
    top->WinnerTxt = text("Winner");
    top->URankTxt = text("URank");
    top->UScoreTxt = text("UScore");
    top->UNameTxt = text("UName");
    top->GetTopPlayers();
    Settle();
    EXPECT_EQ(top->RankTxt[0]->text, "1.");
    EXPECT_EQ(top->ScoreTxt[0]->text, "9");
    EXPECT_EQ(top->WinnerTxt->text, top->NameTxt[0]->text);
    EXPECT_EQ(top->ScoreTxt[1]->text, "6");
    EXPECT_EQ(top->UScoreTxt->text, "6") << "the signed-in player";
    EXPECT_EQ(top->URankTxt->text, "2.");
    EXPECT_EQ(top->RankTxt[9]->text, "old") << "rows past the board keep their text";
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// Start-up steps that need no backend.
class PlayfabGameControllerStartTest : public testing::OnlineFixture {
  protected:
    // There is no emulator check here, so these tests also run where the emulator cannot start.
    void SetUp() override { UseBackend("http://127.0.0.1:9"); }
};

TEST_F(PlayfabGameControllerStartTest,
       TheWalletTutorialOpensOnTheFirstTwoStartsAndDuplicatesCount) {
    struct Start {
        bool duplicate;
        bool tutorialShown;
        int counted;
    };
    // A duplicate (the menu scene loaded again) counts its start and then goes.
    const Start starts[] = {{false, true, 1}, {true, true, 2}, {false, false, 3}};
    // Start 1 makes the first controller, start 2 adds a duplicate beside it, and start 3 destroys
    // the first and makes a new one, as a restart would.
    PlayfabGameController* first = nullptr;
    for (const Start& s : starts) {
        if (!s.duplicate && first != nullptr) {
            engine::Destroy(&first->gameObject());
            Step(2);
            first = nullptr;
        }
        // The start-up steps run as the object is created.
        engine::GameObject* object =
            engine::Instantiate(*engine::Resources::Load("Prefabs/Online/PlayfabGameController"));
        // CreateController is not used because it steps a frame, and these checks have to come
        // before one runs.
        auto* c = object->GetComponent<PlayfabGameController>();
        EXPECT_EQ(c->TutorialPanel->activeSelf(), s.tutorialShown) << "start " << s.counted;
        // The stored count stops at 2, so the third start leaves it there and the tutorial stays
        // closed.
        EXPECT_EQ(engine::Prefs::GetInt("kovraWalletTutorial", 0), std::min(s.counted, 2));
        // A duplicate is removed during these frames, so c must not be used after them.
        Step(2);
        if (s.duplicate) {
            EXPECT_EQ(PlayfabGameController::Instance(), first) << "the first one stays";
        } else {
            first = PlayfabGameController::Instance();
            EXPECT_NE(first, nullptr);
        }
    }
}

TEST_F(PlayfabGameControllerStartTest, TheEarnSatsPanelOpensOncePerProcess) {
    auto& c = CreateController("earn", false);
    EXPECT_TRUE(c.EarnSatPanel->activeSelf());
    EXPECT_TRUE(PlayfabGameController::EarnSatBool);
    engine::Destroy(&c.gameObject());
    // Destroying the controller does not clear the static flag, so the next one finds it set and
    // leaves the panel closed.
    Step(2);
    auto& again = CreateController("earn", false);
    EXPECT_FALSE(again.EarnSatPanel->activeSelf());
}

TEST_F(PlayfabGameControllerStartTest, OnlyAnAbsentDisplayNameOpensTheNamePanel) {
    auto& c = CreateController("names", false);
    struct Case {
        const char* reply;
        bool panel;
    };
    // An empty name counts as a name. A missing key, a null, or no TitleInfo at all means there is
    // none, and the panel opens.
    const Case cases[] = {
        {R"({"AccountInfo":{"TitleInfo":{"DisplayName":""}}})", false},
        {R"({"AccountInfo":{"TitleInfo":{"DisplayName":"Ann"}}})", false},
        {R"({"AccountInfo":{"TitleInfo":{}}})", true},
        {R"({"AccountInfo":{"TitleInfo":{"DisplayName":null}}})", true},
        {R"({"AccountInfo":{}})", true},
    };
    for (const Case& k : cases) {
        // Closed before each reply, so a panel left open by the previous case cannot pass for this
        // one.
        c.UserNamePanel->SetActive(false);
        c.HandleAccountInfoReply(json::parse(k.reply));
        EXPECT_EQ(c.UserNamePanel->activeSelf(), k.panel) << k.reply;
    }
    // "Ann" came with the second reply; the three later ones carry no name and leave the stored
    // one alone.
    EXPECT_EQ(engine::Prefs::GetString("DisplayName"), "Ann") << "the name is kept for the header";
}

TEST_F(PlayfabGameControllerStartTest, TheLoadingOverlayCoversOnlyOpenOnlinePanels) {
    auto& c = CreateController("overlay", false);
    Settle();
    // Loading stays on for the whole test, so whether the overlay shows depends on the open panels
    // alone.
    ASSERT_TRUE(c.IsLoading()) << "no backend";
    c.CloseOnlinePanels();
    Step();
    EXPECT_FALSE(c.loding_canva->activeSelf()) << "the home screen stays free";
    for (auto open :
         {&PlayfabGameController::OpenWithdrawPanel, &PlayfabGameController::OpenSharePanel,
          &PlayfabGameController::OpenLuckyWheelPanel, &PlayfabGameController::OpenLeaderboardPanel,
          &PlayfabGameController::OpenTournamentView}) {
        (c.*open)();
        // The overlay follows the panels when a frame runs, so every opening and closing is
        // followed by a step before the check.
        Step();
        EXPECT_TRUE(c.loding_canva->activeSelf());
        c.CloseOnlinePanels();
        Step();
        EXPECT_FALSE(c.loding_canva->activeSelf());
    }
    c.OpenWithdrawPanel();
    // The withdraw panel opens with its message and install panels closed.
    EXPECT_TRUE(c.withdrawPanel->activeSelf());
    EXPECT_FALSE(c.messagePanel->activeSelf());
    EXPECT_FALSE(c.installPanel->activeSelf());
}

}  // namespace
}  // namespace game
