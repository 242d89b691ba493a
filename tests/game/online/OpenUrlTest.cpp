// Follow-and-win links against the backend emulator: the focus change after the browser opens
// pays 10 points once per link, a paid link shows its mark and pays nothing again, and the
// server's own record holds when the device forgot.
#include "game/online/OpenUrl.h"

#include <gtest/gtest.h>

#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "tests/game/online/OnlineFixture.h"
#include "tests/support/TestSettings.h"

namespace game {
namespace {

class OpenUrlTest : public testing::OnlineFixture {
  protected:
    void SetUp() override {
        if (!EmulatorRunning()) {
            GTEST_FAIL() << testing::Emulator::Shared().error();
        }
        Use();
        engine::Platform::SetUrlOpener({"true"});  // no browser in tests
    }
    // The game's own settings (the follow-and-win pages), pointed at `baseUrl`.
    void Use(const std::string& baseUrl = {}) {
        UseBackend(baseUrl);
        EXPECT_TRUE(
            testing_support::UseSettings(testing_support::ShippedSettingsFile(), settingsFile));
    }
    void TearDown() override { engine::Platform::SetUrlOpener({}); }
    static std::string Id(const std::string& name) {
        return "follow-" + name + "-" + std::to_string(::getpid());
    }
    OpenUrl& Link(int i) {
        controller->OpenFollowAndWinPanel();
        Step();
        std::vector<OpenUrl*> links;
        for (engine::Transform* t : {&controller->FollowAndWinPanel->transform()}) {
            engine::Transform* card = t->GetChild(1);
            for (int k = 0; k < card->childCount(); ++k) {
                if (auto* link = card->GetChild(k)->gameObject().GetComponent<OpenUrl>()) {
                    links.push_back(link);
                }
            }
        }
        EXPECT_EQ(links.size(), 2U);
        return *links.at(static_cast<std::size_t>(i));
    }
    // Visits the page and leaves for the browser.
    void Visit(OpenUrl& link) {
        link.VisitUrl();
        world().SendApplicationFocus(false);
        Settle();
    }
};

TEST_F(OpenUrlTest, AVisitPaysTenOnceAndAPaidLinkShowsItsMarkAndPaysNothing) {
    PlayfabGameController& c = CreateController(Id("once"));
    OpenUrl& link = Link(0);
    EXPECT_EQ(link.url, "http://127.0.0.1:47800/links/follow-1") << "the address is a setting";
    EXPECT_FALSE(link.checkImage->activeSelf());
    link.VisitUrl();
    EXPECT_EQ(c.Totalsats, 0) << "paid on the focus change, not the press";
    world().SendApplicationFocus(false);
    ASSERT_TRUE(Pump([&] { return c.Totalsats == 10; })) << c.Totalsats;
    Settle();
    EXPECT_TRUE(link.checkImage->activeSelf());
    EXPECT_EQ(engine::Prefs::GetInt(link.url, 0), 1);
    EXPECT_EQ(link.messageText->text, "+10 sats");
    world().SendApplicationFocus(true);  // back from the browser
    Visit(link);                         // a second visit
    EXPECT_EQ(c.Totalsats, 10);
    EXPECT_TRUE(link.checkImage->activeSelf());

    // The other link pays on its own.
    OpenUrl& other = Link(1);
    EXPECT_FALSE(other.checkImage->activeSelf());
    Visit(other);
    ASSERT_TRUE(Pump([&] { return c.Totalsats == 20; })) << c.Totalsats;
}

TEST_F(OpenUrlTest, TheServerRemembersAPaidPageTheDeviceForgot) {
    PlayfabGameController& c = CreateController(Id("forgot"));
    OpenUrl& link = Link(0);
    Visit(link);
    ASSERT_TRUE(Pump([&] { return c.Totalsats == 10; }));
    Settle();
    engine::Prefs::DeleteKey(link.url);  // a wiped device, the same account
    engine::Destroy(&c.gameObject());
    Step(2);
    PlayfabGameController& again = CreateController(Id("forgot"));
    ASSERT_EQ(again.Totalsats, 10);
    OpenUrl& fresh = Link(0);
    EXPECT_FALSE(fresh.checkImage->activeSelf());
    Visit(fresh);
    EXPECT_EQ(fresh.messageText->text, "This page has already paid its reward.");
    EXPECT_TRUE(fresh.checkImage->activeSelf());
    EXPECT_EQ(engine::Prefs::GetInt(fresh.url, 0), 1);
    Settle();
    EXPECT_EQ(again.Totalsats, 10);
}

TEST_F(OpenUrlTest, ALinkPaysNothingWhenNotRewardingOrNotSignedIn) {
    Use("http://127.0.0.1:9");
    CreateController(Id("offline"), false);
    OpenUrl& link = Link(0);
    Visit(link);
    EXPECT_EQ(link.messageText->text,
              "No connection to the server: visit again later for your 10 sats.");
    EXPECT_FALSE(link.checkImage->activeSelf());
    EXPECT_EQ(engine::Prefs::GetInt(link.url, 0), 0) << "kept for a later visit";

    link.isRewarding = false;
    link.isVisiting = false;
    link.messageText->SetText("");
    Visit(link);
    EXPECT_EQ(link.messageText->text, "") << "a plain link only opens the page";
}

}  // namespace
}  // namespace game
