// The ZEBEDEE sign-in in a real browser: headless Chromium opens the authorize page the game
// asks for, approves it, and its redirect reaches the game's loopback listener; then one
// withdrawal is paid.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/platform/DeepLinks.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PlatformSystem.h"
#include "game/online/PlayfabGameController.h"
#include "game/online/ZBDLoginController.h"
#include "tests/game/online/OnlineFixture.h"

namespace game {
namespace {

std::filesystem::path Root() {
    return VANTREL_SOURCE_DIR;
}

std::string Chromium() {
    const char* named = std::getenv("VANTREL_CHROMIUM");
    const std::string path = named != nullptr && *named != '\0' ? named : "/usr/bin/chromium";
    return std::filesystem::exists(path) ? path : std::string();
}

class ZBDLoginControllerBrowserTest : public testing::OnlineFixture {
  protected:
    void SetUp() override {
        if (Chromium().empty()) {
            GTEST_SKIP() << "no Chromium at /usr/bin/chromium (or VANTREL_CHROMIUM): ./run "
                            "install adds Debian's chromium; the browser sign-in is not tested";
        }
        if (!std::filesystem::exists(Root() / "backend/emulator/node_modules/puppeteer-core")) {
            GTEST_SKIP() << "puppeteer-core is missing from backend/emulator/node_modules: run "
                            "./run install (npm ci)";
        }
        ASSERT_TRUE(EmulatorRunning()) << testing::Emulator::Shared().error();
        UseBackend();
        engine::DeepLinks::Reset();
        world().GetSystem<engine::PlatformSystem>();
    }
    void TearDown() override {
        engine::Platform::WaitForLaunches();
        engine::Platform::SetUrlOpener({"xdg-open"});
        engine::DeepLinks::Reset();
    }
};

TEST_F(ZBDLoginControllerBrowserTest, APlayerSignsInInChromiumAndWithdraws) {
    auto& c = CreateController("browser-" + std::to_string(::getpid()));
    ZBDLoginController* zbd = ZBDLoginController::instance();
    ASSERT_NE(zbd, nullptr);
    const int port = engine::DeepLinks::StartListener(0);
    ASSERT_GT(port, 0);
    zbd->redirectUrl = "http://127.0.0.1:" + std::to_string(port) + "/zbd/callback";
    engine::Platform::SetUrlOpener(
        {"node", (Root() / "backend/emulator/test/support/browser-approve.js").string(),
         "--gamertag", "chromium_player"});

    // Not signed in to ZEBEDEE: the withdrawal opens the sign-in page in the browser.
    c.WithdrawAll();
    ASSERT_FALSE(zbd->lastAuthorizeUrl().empty());
    // The browser approves and is sent back to the game's listener.
    engine::Platform::WaitForLaunches();
    ASSERT_TRUE(Pump([&] { return zbd->LoggedIn; })) << "the redirect signed the player in";
    EXPECT_EQ(zbd->zbdTag, "chromium_player");
    EXPECT_EQ(zbd->GamerTagText->text, "chromium_player");

    c.AddPoint(100);  // a prize of the fortune wheel
    ASSERT_TRUE(Pump([&] { return c.Totalsats == 100; }));
    Settle();
    c.OpenWithdrawPanel();
    c.WithdrawAll();
    ASSERT_TRUE(Pump([&] { return c.Totalsats == 0; })) << "the balance drops by the payment";
    Settle();
    EXPECT_EQ(c.FillText->text, "100/200");
    std::string paid;
    ASSERT_TRUE(testing::Emulator::Shared().Hook("/zbd/paid?gamertag=chromium_player", "", &paid));
    EXPECT_EQ(nlohmann::json::parse(paid)["sats"], 100);
}

}  // namespace
}  // namespace game
