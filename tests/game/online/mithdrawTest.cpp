/*
 * Tests a withdrawal through the wallet app, from the typed amount to the changed balance.
 * AmountValidate on the controller checks the input against the balance; when it passes, the
 * launcher opens a wallet page, and the emulator decides the transfer and returns the callback
 * address. That address goes through ZBDLoginController's link handler, which is the way back for
 * wallet answers as well as sign-ins. The balance may change only some frames after an approval,
 * so the tests pump or settle before they read it.
 */
#include "game/online/mithdraw.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "game/online/PlayfabGameController.h"
#include "game/online/ZBDLoginController.h"
#include "tests/game/online/OnlineFixture.h"
#include "tests/support/TestSettings.h"

namespace game {
namespace {

class mithdrawTest : public testing::OnlineFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(EmulatorRunning()) << testing::Emulator::Shared().error();
        UseBackend();
        engine::Platform::SetUrlOpener({"true"});
    }
    void TearDown() override {
        engine::Platform::SetUrlOpener({"xdg-open"});
        engine::Platform::WaitForLaunches();
    }
    // Creates the player, fills launcher and screen from its withdrawal panel and opens that
    // panel. Call it before using either pointer: both are null until then, and the fixture does
    // not own them.
    PlayfabGameController& Player(const std::string& name, bool signIn = true) {
        auto& c = CreateController(name + "-" + std::to_string(::getpid()), signIn);
        launcher = c.withdrawalObject.Get();
        EXPECT_NE(launcher, nullptr) << "the withdrawal panel carries the wallet launcher";
        screen = launcher->mainScriptKovraWallet.Get();
        EXPECT_NE(screen, nullptr);
        c.OpenWithdrawPanel();
        Step();
        return c;
    }
    void Type(PlayfabGameController& c, const std::string& amount, const std::string& currency) {
        c.withdrawalAmountInput->SetText(amount);
        c.dropDownCurrencyText->SetText(currency);
    }
    // Adds the tokens one at a time and lets each settle before the next. The ASSERT ends only
    // this helper, not the test that called it.
    void GrantKovra(PlayfabGameController& c, int amount) {
        for (int i = 0; i < amount; ++i) {
            c.AddKovra(1, "one kovra added", false);
            Settle();
        }
        ASSERT_TRUE(Pump([&] { return c.TotalKovra >= static_cast<float>(amount); }));
    }
    mithdraw* launcher = nullptr;
    MainScriptKovraWallet* screen = nullptr;
};

TEST_F(mithdrawTest, AmountsAreCheckedBeforeTheWalletAppIsAsked) {
    auto& c = Player("amounts", false);
    c.Totalsats = 350;
    c.TotalKovra = 12.5f;
    struct Case {
        const char* amount;
        const char* currency;
        const char* screenSays;      // the transfer screen's check
        const char* controllerSays;  // the withdrawal panel's check
    };
    // The whole balance may go: 350 of 350 sats and 12.5 of 12.5 Kovra pass, while 351 and 13 do
    // not. The two checks part ways on 0.5, which the screen refuses and the panel accepts.
    const Case cases[] = {
        {"", "SATS", "Invalid Input", "Invalid Amount"},
        {"abc", "SATS", "Invalid Input", "Invalid Amount"},
        {"0.5", "SATS", "Invalid Input", ""},  // starts with "0"
        {"0", "SATS", "Invalid Input", "Invalid Amount"},
        {"-5", "SATS", "Invalid Input", "Invalid Amount"},
        {"12abc", "SATS", "Invalid Input", "Invalid Amount"},
        {"351", "SATS", "Insuffiecient Balance", "Insufficient Balance"},
        {"350", "SATS", "", ""},
        {"13", "KVR", "Insuffiecient Balance", "Insufficient Balance"},
        {"12.5", "KVR", "", ""},
    };
    for (const Case& k : cases) {
        Type(c, k.amount, k.currency);
        c.errorMessage->SetText("");
        screen->AmountValidate();
        // Copied because both checks write to the same label, which is cleared before each so that
        // no earlier message is mistaken for a new one.
        const std::string screenText = c.errorMessage->text;
        c.errorMessage->SetText("");
        c.OnStartReset();
        c.AmountValidate();
        EXPECT_EQ(screenText, k.screenSays) << k.amount << " " << k.currency;
        EXPECT_EQ(c.errorMessage->text, k.controllerSays) << k.amount << " " << k.currency;
        c.OnStartReset();
    }
    // The message goes after a second and a half.
    Type(c, "abc", "SATS");
    c.AmountValidate();
    // 1.0 s and then 1.6 s in all lie on either side of the limit.
    StepSeconds(1.0);
    EXPECT_EQ(c.errorMessage->text, "Invalid Amount");
    StepSeconds(0.6);
    EXPECT_EQ(c.errorMessage->text, "");
}

TEST_F(mithdrawTest, AnApprovedKovraTransferTakesTheWholeTokensFromTheBalance) {
    auto& c = Player("kovra");
    GrantKovra(c, 3);
    Type(c, "2.7", "KVR");
    c.AmountValidate();
    EXPECT_FALSE(MainScriptKovraWallet::isSatSelected);
    // The screen keeps the amount as typed. Only whole tokens are taken later, so 2.7 lowers the
    // balance of 3 by 2 and leaves 1.
    EXPECT_FLOAT_EQ(screen->transactedAmount, 2.7f);
    ASSERT_FALSE(launcher->lastPageUrl().empty()) << "the wallet page opens";
    EXPECT_EQ(launcher->lastPageUrl().find("local-wallet-key"), std::string::npos)
        << "the wallet key never goes into an address";
    const std::string back =
        testing::Emulator::Shared().DecideWalletTransfer(launcher->lastPageUrl(), true);
    ASSERT_EQ(back.rfind("http://127.0.0.1:47801/wallet/callback?result=success", 0), 0u) << back;
    ZBDLoginController::instance()->onDeepLinkActivated(back);
    EXPECT_EQ(launcher->MessageHeaderText->text, "Transaction Successful");
    EXPECT_TRUE(c.messagePanel->activeSelf());
    EXPECT_FALSE(c.withdrawPanel->activeSelf());
    ASSERT_TRUE(Pump([&] { return c.TotalKovra == 1.0f; })) << "2.7 moves 2: " << c.TotalKovra;
    EXPECT_FLOAT_EQ(screen->transactedAmount, 0);
    // The same answer again has no transfer to finish.
    ZBDLoginController::instance()->onDeepLinkActivated(back);
    // Gives a second deduction time to arrive, had the repeated answer caused one.
    Settle();
    EXPECT_FLOAT_EQ(c.TotalKovra, 1.0f);
}

TEST_F(mithdrawTest, ADeclinedTransferShowsTheWalletsMessageAndTakesNothing) {
    auto& c = Player("declined");
    c.AddPoint(50);  // a prize of the fortune wheel
    ASSERT_TRUE(Pump([&] { return c.Totalsats == 50; }));
    Type(c, "25", "SATS");
    c.AmountValidate();
    EXPECT_TRUE(MainScriptKovraWallet::isSatSelected);
    const std::string back =
        testing::Emulator::Shared().DecideWalletTransfer(launcher->lastPageUrl(), false);
    ASSERT_FALSE(back.empty());
    ZBDLoginController::instance()->onDeepLinkActivated(back);
    EXPECT_EQ(launcher->MessageHeaderText->text, "Transaction Failed");
    EXPECT_EQ(launcher->MessageBodyText->text, "The transfer was declined in the wallet.");
    // Settled before the check, so that a late deduction would still be caught.
    Settle();
    EXPECT_EQ(c.Totalsats, 50);

    // Approved, the sats go.
    c.OnStartReset();
    // The amount and currency are not typed again: OnStartReset leaves 25 SATS in the inputs, and
    // 50 less 25 leaves 25.
    c.AmountValidate();
    ZBDLoginController::instance()->onDeepLinkActivated(
        testing::Emulator::Shared().DecideWalletTransfer(launcher->lastPageUrl(), true));
    ASSERT_TRUE(Pump([&] { return c.Totalsats == 25; })) << c.Totalsats;
}

TEST_F(mithdrawTest, WithoutTheWalletAppTheInstallViewShows) {
    // The temporary stream closes at the end of this statement, so the file is complete when
    // UseSettings is given it. The settings are in place before the player is created.
    std::ofstream(settingsFile) << R"({"wallet": {"pageUrl": "", "launcher": ""}})";
    ASSERT_TRUE(testing_support::UseSettings(settingsFile));
    auto& c = Player("install", false);
    c.Totalsats = 100;
    Type(c, "10", "SATS");
    c.AmountValidate();
    EXPECT_TRUE(c.installPanel->activeSelf());
    EXPECT_FALSE(c.withdrawPanel->activeSelf());
    EXPECT_TRUE(launcher->lastPageUrl().empty());
}

}  // namespace
}  // namespace game
