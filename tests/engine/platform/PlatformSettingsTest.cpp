/*
 * Checks how platform settings are read from a JSON file or fall back to defaults, and how
 * starting the platform feeds the command line into the deep link queue.
 */
#include "engine/platform/PlatformSettings.h"

#include <gtest/gtest.h>

#include "engine/platform/DeepLinks.h"
#include "engine/settings/Settings.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScratchDir.h"

namespace engine {
namespace {

TEST(PlatformSettingsTest, ReadsTheBuildsSettingsWithDefaults) {
    testing_support::ScratchDir dir;
    // Points the data root at the scratch folder, which makes both expected data folders
    // computable: "vantrel-test" below it from the file, "vantrel" below it by default.
    testing_support::ScopedEnv xdg("XDG_DATA_HOME", dir.Path().c_str());
    const std::string file = dir.Write("settings.json", R"({
        "game": { "dataFolderName": "vantrel-test" },
        "links": { "deepLinkScheme": "vtest" },
        "zebedee": { "redirectPort": 47999 },
        "connectivity": { "probeUrl": "http://127.0.0.1:1/probe" },
        "wallet": { "packageName": "com.example.wallet", "launcher": "/opt/wallet" } })");
    const Result<Settings> loaded = Settings::Load({file, "", {}});
    ASSERT_TRUE(loaded) << loaded.Error();
    const PlatformSettings p = PlatformSettings::From(*loaded);
    EXPECT_EQ(p.dataFolder, dir.Path() / "vantrel-test");
    EXPECT_EQ(p.deepLinkScheme, "vtest");
    EXPECT_EQ(p.redirectPort, 47999);
    EXPECT_EQ(p.probeUrl, "http://127.0.0.1:1/probe");
    EXPECT_EQ(p.walletPackage, "com.example.wallet");
    EXPECT_EQ(p.walletLauncher, "/opt/wallet");

    // Settings with nothing loaded, so each value checked from here on is a default.
    const PlatformSettings defaults = PlatformSettings::From(Settings());
    EXPECT_EQ(defaults.dataFolder, dir.Path() / "vantrel");
    EXPECT_EQ(defaults.deepLinkScheme, "vantrel");
    EXPECT_EQ(defaults.redirectPort, 0);
    EXPECT_TRUE(defaults.walletLauncher.empty()) << "no launcher: no wallet app";
}

TEST(PlatformSettingsTest, StartUpQueuesCommandLineLinksForTheHandler) {
    // The link queue is process-wide and this test has no fixture to clear it, so it resets at
    // both ends.
    DeepLinks::Reset();
    PlatformSettings p;
    p.deepLinkScheme = "vtest";
    const char* argv[] = {"vantrel", "vtest://zbd/callback?code=7", "vantrel://other"};
    StartPlatform(p, 3, argv);
    std::vector<std::string> links;
    // The handler comes after StartPlatform, so the link must have waited in the queue. It
    // captures a local by reference and must not be called after this test.
    DeepLinks::SetHandler([&](const std::string& url) { links.push_back(url); });
    EXPECT_EQ(links, std::vector<std::string>{"vtest://zbd/callback?code=7"});
    StopPlatform();
    DeepLinks::Reset();
}

}  // namespace
}  // namespace engine
