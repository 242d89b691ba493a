// Sharing on the desktop: the exact texts go to the clipboard and a notice tells the player.
#include "game/online/ShareManager.h"

#include <gtest/gtest.h>

#include "engine/platform/Platform.h"
#include "engine/settings/Settings.h"
#include "game/online/ReferralCodeDemo.h"
#include "tests/support/TestSettings.h"
#include "tests/support/WorldFixture.h"

namespace game {
namespace {

// Notices are collected in a vector instead of being shown, so a test can check both their number
// and their text.
class ShareManagerTest : public engine::testing::WorldFixture {
  protected:
    ShareManagerTest() {
        EXPECT_TRUE(testing_support::UseSettings(testing_support::ShippedSettingsFile()));
        // The handler captures this fixture, which is why the destructor must remove it: a later
        // notice would otherwise write into a destroyed vector.
        engine::Platform::SetNoticeHandler([this](const std::string& m) { notices.push_back(m); });
        engine::GameObject* go = world().CreateObject("Online");
        // ShareCode takes its code from this component on the same object, so a fixed value makes
        // the whole invitation predictable.
        go->AddComponent<ReferralCodeDemo>()->referralCode = "9F3C2E81D0A4B7C6";
        share = go->AddComponent<ShareManager>();
        // One frame lets both components start before a test presses a button.
        Step();
    }
    ~ShareManagerTest() override {
        engine::Platform::SetNoticeHandler({});
        // Settings are global, so defaults are put back for the tests that follow.
        engine::Settings::SetCurrent(engine::Settings());
    }
    ShareManager* share = nullptr;
    std::vector<std::string> notices;
};

TEST_F(ShareManagerTest, TheInvitationCarriesTheCodeAndTheStorePage) {
    share->ShareCode();
    EXPECT_EQ(engine::Platform::GetClipboardText(),
              "Install Vantrel now and earn 50 sats! Use my referral code on sign up and claim "
              "reward.\nReferral code: 9F3C2E81D0A4B7C6\nAvailable now on Android: "
              "http://127.0.0.1:47800/store/vantrel \nComing Soon on iOS");
    ASSERT_EQ(notices.size(), 1U);
    EXPECT_EQ(notices[0], "Copied to the clipboard, ready to paste and share");
}

TEST_F(ShareManagerTest, TheGameIsSharedWithThePageOfItsPackage) {
    share->ShareBtn();
    // Unlike the invitation, this text has no referral code, and its address ends in the package
    // id.
    EXPECT_EQ(engine::Platform::GetClipboardText(),
              "Hello, This is Vantrel\n\nhttp://127.0.0.1:47800/store/details?id=com.vantrel.game");
    EXPECT_EQ(notices.size(), 1U);
}

}  // namespace
}  // namespace game
