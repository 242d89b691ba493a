/*
 * Drives withdrawals from a player's balance against the backend emulator, whose clock starts each
 * test at 22:00 UTC so that a test can step over midnight. The first three tests set the login
 * flag, the counters or the replies by hand to check the sums and the notices. The last goes the
 * whole way: LinkZebedee signs the player in, Fund earns the points, and only then can a
 * withdrawal be paid and looked up on the emulator's side. Results arrive over several frames, so
 * the helpers pump until a condition holds or settle before anything is read.
 */
#include <gtest/gtest.h>

#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "game/online/PlayfabGameController.h"
#include "game/online/TimeCashOutMnager.h"
#include "game/online/TimeManger.h"
#include "game/online/ZBDLoginController.h"
#include "tests/game/online/OnlineFixture.h"

namespace game {
namespace {

using nlohmann::json;

class PlayfabGameControllerWithdrawTest : public testing::OnlineFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(EmulatorRunning()) << testing::Emulator::Shared().error();
        ASSERT_TRUE(testing::Emulator::Shared().SetClock("2027-05-05T22:00:00Z"));
        UseBackend();
        // The command "true" ignores its arguments and exits at once, so starting a sign-in opens
        // no browser window on the test machine.
        engine::Platform::SetUrlOpener({"true"});
        TimeManger::SetDeviceUtcOffset(0);
    }
    void TearDown() override {
        engine::Platform::SetUrlOpener({"xdg-open"});
        // A launch still running is waited for here, so that it does not reach into the next test.
        engine::Platform::WaitForLaunches();
        TimeManger::SetDeviceUtcOffset(std::nullopt);
    }
    PlayfabGameController& Player(const std::string& name) {
        // The process id keeps the accounts of separate test runs apart, so a balance left by one
        // run is not met by another.
        return CreateController(name + "-" + std::to_string(::getpid()));
    }
    // The player signed in to ZEBEDEE as `gamertag`, through the browser's page.
    void LinkZebedee(const std::string& gamertag) {
        ZBDLoginController* zbd = ZBDLoginController::instance();
        ASSERT_NE(zbd, nullptr);
        // This has to come first: the emulator approves the address that the login leaves in
        // lastAuthorizeUrl, and hands back the link that the system would deliver to the game.
        zbd->LoginViaBrowser();
        const std::string back =
            testing::Emulator::Shared().ApproveZebedee(zbd->lastAuthorizeUrl(), gamertag);
        zbd->onDeepLinkActivated(back);
        ASSERT_TRUE(Pump([&] { return zbd->LoggedIn; }));
    }
    void Fund(PlayfabGameController& c, int points) {
        // The goal is fixed before the first point is added, because Totalsats moves while the
        // loop runs.
        const int goal = c.Totalsats + points;
        // Points go in as steps of at most 100, each settled before the next: 300 becomes 100,
        // 100, 100, and 250 would become 100, 100, 50.
        for (int left = points; left > 0; left -= 100) {
            c.AddPoint(std::min(100, left));
            Settle();
        }
        ASSERT_TRUE(Pump([&] { return c.Totalsats == goal; })) << c.Totalsats;
    }
    std::string Notice(PlayfabGameController& c) {
        // The message text counts only while its panel is active, since old text may remain in a
        // hidden one.
        return c.NoticeMsg->activeSelf() ? c.ErrorMsg->text : std::string("(no notice)");
    }
};

TEST_F(PlayfabGameControllerWithdrawTest, WithoutZebedeeOrPointsNothingIsAsked) {
    auto& c = Player("nothing");
    ZBDLoginController* zbd = ZBDLoginController::instance();
    ASSERT_NE(zbd, nullptr);
    // The sign-in is checked before the balance: with no login the call starts the login and shows
    // no notice, although the player has no points either.
    c.Withdraw(0);
    EXPECT_FALSE(zbd->lastAuthorizeUrl().empty()) << "the ZEBEDEE sign-in starts";
    EXPECT_EQ(Notice(c), "(no notice)");
    zbd->LoggedIn = true;
    c.Withdraw(0);
    EXPECT_EQ(Notice(c), "NOT ENOUGH BALANCE!");
}

TEST_F(PlayfabGameControllerWithdrawTest, TheRequestAsksForWhatIsLeftOfTheDay) {
    auto& c = Player("amounts");
    ZBDLoginController::instance()->LoggedIn = true;
    struct Case {
        int points;
        int withdrawnToday;
        int asked;
    };
    // The amount asked is the smaller of the points and what is left of the 200 a day. With 500
    // points and 150 withdrawn it is 200 - 150 = 50; with 30 points and 190 withdrawn it is 10.
    const Case cases[] = {{500, 0, 200}, {500, 150, 50}, {30, 0, 30}, {30, 190, 10}};
    for (const Case& k : cases) {
        c.Totalsats = k.points;
        c.totalSatoshiRedeemed = k.withdrawnToday;
        c.Withdraw(0);
        EXPECT_EQ(c.satoshiToDetuct, k.asked) << k.points << " points, " << k.withdrawnToday;
        // Lets the request finish, so that a late reply cannot change the fields that the next
        // case sets.
        Settle();
    }
}

TEST_F(PlayfabGameControllerWithdrawTest, RepliesMoveTheBarStartTheTimerOrTheSignIn) {
    auto& c = Player("replies");
    ZBDLoginController* zbd = ZBDLoginController::instance();
    // Opening the panel takes the day's total from satsRedeemed, and the bar shows it as a share
    // of 200: 120 / 200 = 0.6.
    c.satsRedeemed = 120;
    c.OpenWithdrawPanel();
    EXPECT_EQ(c.totalSatoshiRedeemed, 120);
    EXPECT_FLOAT_EQ(c.FillSlider->value, 0.6f);
    EXPECT_EQ(c.FillText->text, "120/200");

    c.satoshiToDetuct = 50;
    // The reply carries no amount; the total grows by satoshiToDetuct, so 120 + 50 = 170 and the
    // bar stands at 0.85.
    c.HandleWithdrawReply(json::parse(R"({"type":"withdraw","success":true,"data":"paid 50"})"));
    EXPECT_EQ(c.totalSatoshiRedeemed, 170);
    EXPECT_FLOAT_EQ(c.FillSlider->value, 0.85f);
    EXPECT_EQ(c.FillText->text, "170/200");
    EXPECT_EQ(Notice(c), "paid 50") << "the reply's text replaces the success text";
    EXPECT_TRUE(engine::Prefs::GetString("CashOutClaimTime", "").empty()) << "no timer below 200";

    c.satoshiToDetuct = 30;
    // 170 + 30 reaches exactly 200, which is what stores the claim time and locks the timer.
    c.HandleWithdrawReply(json::parse(R"({"type":"withdraw","success":true,"data":"paid 30"})"));
    EXPECT_EQ(c.FillText->text, "200/200");
    EXPECT_FALSE(engine::Prefs::GetString("CashOutClaimTime", "").empty())
        << "the day's limit starts the cash-out timer at once";
    ASSERT_NE(TimeCashOutMnager::instance(), nullptr);
    EXPECT_TRUE(TimeCashOutMnager::instance()->IsLocked());

    c.HandleWithdrawReply(json::parse(R"({"type":"withdraw","success":false,"data":"refused"})"));
    EXPECT_EQ(Notice(c), "refused");
    EXPECT_EQ(c.totalSatoshiRedeemed, 200) << "a refusal changes nothing";

    // Shows that no earlier reply started a sign-in, so the address found after the next reply
    // must come from that one.
    EXPECT_TRUE(zbd->lastAuthorizeUrl().empty());
    c.HandleWithdrawReply(
        json::parse(R"({"type":"withdraw","success":false,"data":"please login with ZEBEDEE"})"));
    EXPECT_FALSE(zbd->lastAuthorizeUrl().empty()) << "the backend asks for ZEBEDEE";
    EXPECT_EQ(Notice(c), "please login with ZEBEDEE");
}

TEST_F(PlayfabGameControllerWithdrawTest, AWithdrawalIsPaidOnceAndANewDayStartsAfresh) {
    auto& c = Player("paid");
    LinkZebedee("withdraw_player");
    Fund(c, 300);
    c.OpenWithdrawPanel();
    // Of the 300 points only the day's 200 can go, which leaves the 100 awaited next.
    c.WithdrawAll();
    ASSERT_TRUE(Pump([&] { return c.Totalsats == 100; })) << c.Totalsats;
    Settle();
    EXPECT_EQ(Notice(c), "WITHDRAW SUCCESSFUL! 200 sats sent to withdraw_player");
    EXPECT_EQ(c.FillText->text, "200/200");
    EXPECT_EQ(c.satsRedeemed, 200);
    std::string paid;
    // Asks the emulator what it paid out, so the payment is checked at the receiving end and not
    // only by the game's own counters.
    ASSERT_TRUE(testing::Emulator::Shared().Hook("/zbd/paid?gamertag=withdraw_player", "", &paid));
    EXPECT_EQ(json::parse(paid)["sats"], 200);

    // The next day, in the same run: the server tells of the new day before paying.
    ASSERT_TRUE(testing::Emulator::Shared().SetClock("2027-05-06T00:10:00Z"));
    // The first request after midnight only brings the counter back to 0/200 and leaves the 100
    // points alone; the player has to ask again to be paid.
    c.WithdrawAll();
    ASSERT_TRUE(Pump([&] { return c.FillText->text == "0/200"; })) << c.FillText->text;
    Settle();
    EXPECT_EQ(c.totalSatoshiRedeemed, 0);
    EXPECT_EQ(c.Totalsats, 100) << "nothing paid yet";
    c.WithdrawAll();
    ASSERT_TRUE(Pump([&] { return c.Totalsats == 0; })) << c.Totalsats;
    Settle();
    EXPECT_EQ(c.FillText->text, "100/200");
}

}  // namespace
}  // namespace game
