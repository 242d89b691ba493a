// The automatic player against every authored level, one test per level so that the levels
// run side by side: each prints its row of the results table and fails naming its level when
// the player loses it or runs out of time.
#include "tools/autoplay/AutoPlayer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "engine/core/Resources.h"
#include "engine/log/Log.h"

namespace autoplay {
namespace {

constexpr int kAuthoredLevels = 50;
constexpr double kTimeLimit = 240;  // [s] of simulated play per level

class AuthoredLevelTest : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        engine::Resources::UnloadAll();
        engine::Resources::SetRoot(std::filesystem::path(VANTREL_SOURCE_DIR) / "assets" /
                                   "Resources");
        engine::log::SetMinimumLevel(engine::LogLevel::Error);
    }
    void TearDown() override { engine::log::SetMinimumLevel(engine::LogLevel::Info); }
};

TEST_P(AuthoredLevelTest, IsWonByTheAutomaticPlayer) {
    const Result r = PlayLevel(GetParam(), kTimeLimit);
    std::printf("%s\n%s\n", TableHeader().c_str(), TableRow(r).c_str());
    ASSERT_TRUE(r.loaded) << "level " << GetParam() << ": the map did not load";
    EXPECT_TRUE(r.won) << "level " << GetParam() << " not won:\n"
                       << TableHeader() << "\n"
                       << TableRow(r);
}

INSTANTIATE_TEST_SUITE_P(Levels, AuthoredLevelTest, ::testing::Range(1, kAuthoredLevels + 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             char name[16];
                             std::snprintf(name, sizeof name, "Level_%03d", info.param);
                             return std::string(name);
                         });

}  // namespace
}  // namespace autoplay
