// Referral codes against the backend emulator: the player's code, the badge that hides the
// entry from referred players, redemption with the server's refusals shown for 3 seconds, and
// replies and errors of every shape.
#include "game/online/ReferralCodeDemo.h"

#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "tests/game/online/OnlineFixture.h"

namespace game {
namespace {

using nlohmann::json;

// Referral codes belong to accounts, so these tests switch players by destroying one controller
// and creating another; Referral() follows whichever controller is current.
class ReferralCodeDemoTest : public testing::OnlineFixture {
  protected:
    void SetUp() override {
        if (!EmulatorRunning()) {
            // GTEST_FAIL returns from SetUp, so the backend is not set up when the emulator is not
            // running.
            GTEST_FAIL() << testing::Emulator::Shared().error();
        }
        UseBackend();
    }
    // The same name gives the same id within one run, which lets a test sign in again to an
    // account it used before, while the process id separates runs.
    static std::string Id(const std::string& name) {
        return "referral-" + name + "-" + std::to_string(::getpid());
    }
    // Looked up on the current controller at each call; a reference kept from before Leave() must
    // not be used after it.
    ReferralCodeDemo& Referral() { return *controller->GetComponent<ReferralCodeDemo>(); }
    // Types `code` into the entry and presses redeem; waits for the answer.
    void Redeem(const std::string& code) {
        ReferralCodeDemo& r = Referral();
        // Clears the last message, so the text read afterwards can only come from this press.
        r.errorMsg->SetText("");
        r.inputReferralCode->SetText(code);
        r.OnRedeemClicked();
        Settle();
    }
    void Leave() {
        engine::Destroy(&controller->gameObject());
        // Gives the destruction frames to take effect before another player's controller is
        // created.
        Step(2);
    }
};

TEST_F(ReferralCodeDemoTest, RedeemsAFriendsCodeOnceAndRefusesTheRestVisibly) {
    CreateController(Id("friend"));
    // A copy, not a reference: the friend's component goes with Leave(), but the code is redeemed
    // much later by the other player.
    const std::string friendCode = Referral().referralCode;
    EXPECT_EQ(friendCode, controller->client().PlayFabId()) << "the code is the PlayFab id";
    EXPECT_EQ(Referral().myReferralCode->text, friendCode);
    Leave();

    PlayfabGameController& c = CreateController(Id("new"));
    ReferralCodeDemo& r = Referral();
    ASSERT_TRUE(r.redeemGroup->activeSelf()) << "a player without the badge may enter a code";
    EXPECT_TRUE(r.redeemEntry->activeSelf());
    EXPECT_TRUE(r.redeem->interactable);
    // Opened by hand, because the panel is the sign to watch: it stays open on a refusal and
    // closes on success.
    c.ReferralPanel->SetActive(true);

    struct Refusal {
        std::string code;
        std::string message;
    };
    // The cases share one screen, so each refusal must leave the entry usable for the next. The
    // text with SQL in it has to be treated like any other unknown code.
    for (const Refusal& refusal :
         {Refusal{r.referralCode, "You cannot use your own referral code."},
          Refusal{"", "Please enter a referral code."},
          Refusal{"ABCDEF0123456789", "This referral code does not exist."},
          Refusal{"'; DROP TABLE players; --", "This referral code does not exist."}}) {
        Redeem(refusal.code);
        EXPECT_EQ(r.errorMsg->text, refusal.message) << refusal.code;
        EXPECT_TRUE(r.redeemGroup->activeSelf());
        EXPECT_TRUE(c.ReferralPanel->activeSelf());
    }
    // Steps a tenth of a second past the display time, counted from the last refusal, so the
    // message has surely expired.
    StepSeconds(ReferralCodeDemo::kMessageSeconds + 0.1);
    EXPECT_EQ(r.errorMsg->text, "") << "a message goes after 3 seconds";
    EXPECT_EQ(c.Totalsats, 0);

    Redeem(friendCode);
    EXPECT_FALSE(c.ReferralPanel->activeSelf());
    EXPECT_TRUE(r.redeemedReferralPanel->activeSelf());
    EXPECT_EQ(r.redeemedText->text, "Referral code redeemed! You earned 50 sats.");
    EXPECT_FALSE(r.redeemGroup->activeSelf());
    // The balance is pumped for separately, as it may arrive later than the panel that announces
    // the 50 sats.
    ASSERT_TRUE(Pump([&] { return c.Totalsats == 50; })) << c.Totalsats;

    Redeem(friendCode);  // once per account
    EXPECT_EQ(r.errorMsg->text, "You have already redeemed a referral code.");
    Settle();
    EXPECT_EQ(c.Totalsats, 50);

    // Signed in afresh, the badge owner never sees the entry.
    Leave();
    // With false the call does not wait for the sign-in, so the state before the inventory is
    // known can be seen. The entry starts hidden, which spares a badge owner a glimpse of it.
    CreateController(Id("new"), false);
    EXPECT_FALSE(Referral().redeemGroup->activeSelf()) << "hidden until the inventory is read";
    EXPECT_FALSE(Referral().redeem->interactable);
    ASSERT_TRUE(Pump([&] { return controller->IsSignedIn(); }));
    Settle();
    EXPECT_TRUE(Referral().wasReferralBageFound);
    EXPECT_FALSE(Referral().redeemGroup->activeSelf());
    EXPECT_FALSE(Referral().redeemEntry->activeSelf());
}

TEST_F(ReferralCodeDemoTest, BackendErrorsReadAsTheirStatusNameAndDetails) {
    struct Case {
        PlayFabError error;
        std::string text;
    };
    PlayFabError http;
    http.httpStatus = 500;
    http.error = "HttpStatus";
    PlayFabError invalid;
    invalid.httpStatus = 400;
    // Each detail is followed by a space and a line break, and one more break ends the text;
    // without details, as in the other two cases, a lone space remains between the last breaks.
    invalid.error = "InvalidParams";
    invalid.errorMessage = "Invalid input parameters";
    invalid.errorDetails = {"ReferralCode: too long", "ReferralCode: bad characters"};
    PlayFabError timeout;
    // The status is left unset here and must read as 0, since no HTTP reply arrived.
    timeout.error = "Timeout";
    timeout.errorMessage = "no reply";
    for (const Case& c : {Case{http, "HTTP:500\n ERROR:HttpStatus -- \n \n"},
                          Case{invalid,
                               "HTTP:400\n ERROR:InvalidParams -- Invalid input parameters\n "
                               "ReferralCode: too long \nReferralCode: bad characters \n\n"},
                          Case{timeout, "HTTP:0\n ERROR:Timeout -- no reply\n \n"}}) {
        EXPECT_EQ(ReferralCodeDemo::ErrorText(c.error), c.text);
    }
}

TEST_F(ReferralCodeDemoTest, RepliesOfAnyShapeChangeNothingShownWrongly) {
    // With no server to answer, the replies handed in below are the only ones the component sees,
    // and the sign-in cannot be waited for.
    UseBackend("http://127.0.0.1:9");  // nothing listens
    PlayfabGameController& c = CreateController(Id("shapes"), false);
    ReferralCodeDemo& r = Referral();
    c.ReferralPanel->SetActive(true);
    // Wrong types at the top and inside the object, such as a string for the success flag, must
    // neither throw nor count as a success.
    for (const char* reply :
         {"null", "[]", "7", R"({"success":"yes"})", R"({"type":"RedeemReferral","success":false})",
          R"({"MyArray":5,"errorDetails":7})"}) {
        r.HandleRedeemReply(json::parse(reply));
        EXPECT_TRUE(c.ReferralPanel->activeSelf()) << reply;
        EXPECT_FALSE(r.redeemedReferralPanel->activeSelf()) << reply;
    }
    // These cover an inventory that is no list, an ItemId that is no string and an entry that is
    // no object.
    for (const char* inventory :
         {"null", R"({"Inventory":5})", R"({"Inventory":[{"ItemId":7},3]})"}) {
        r.HandleInventory(json::parse(inventory));
        EXPECT_FALSE(r.wasReferralBageFound) << inventory;
    }
    r.HandleInventory(json::parse(R"({"Inventory":[{"ItemId":"referralBadge"}]})"));
    EXPECT_TRUE(r.wasReferralBageFound);
    EXPECT_FALSE(r.redeemGroup->activeSelf());

    // Offline, the button says so instead of doing nothing.
    r.OnRedeemClicked();
    // Read without pumping, so the click itself has to set the message.
    EXPECT_EQ(r.errorMsg->text, "No connection to the server. Try again later.");
}

}  // namespace
}  // namespace game
