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

// The game's resources from the source tree, and only errors logged.
class LevelFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Resources::UnloadAll();
        engine::Resources::SetRoot(std::filesystem::path(VANTREL_SOURCE_DIR) / "assets" /
                                   "Resources");
        engine::log::SetMinimumLevel(engine::LogLevel::Error);
    }
    void TearDown() override { engine::log::SetMinimumLevel(engine::LogLevel::Info); }
};

class AuthoredLevelTest : public LevelFixture, public ::testing::WithParamInterface<int> {};
class TriesTest : public LevelFixture {};

TEST_P(AuthoredLevelTest, IsWonByTheAutomaticPlayer) {
    const Result r = PlayLevel(GetParam(), kTimeLimit);
    std::printf("%s\n%s\n", TableHeader().c_str(), TableRow(r).c_str());
    ASSERT_TRUE(r.loaded) << "level " << GetParam() << ": the map did not load";
    EXPECT_EQ(r.fault, "") << "level " << GetParam();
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

// A level whose first try is lost (level 4 with seed 44, a fixture: if the player ever wins it
// at once, pick another) is won by a later try from a checkpoint, and the whole search
// repeats to the frame: the game and the player are deterministic, so a reported loss or win
// can be played again with its seed.
TEST_F(TriesTest, ALostTryIsPlayedAgainFromACheckpointTheSameWayEveryTime) {
    constexpr int kLevel = 4;
    constexpr unsigned kSeed = 44;
    PlayHooks firstTryOnly;
    firstTryOnly.maxTries = 1;
    const Result first = PlayLevel(kLevel, kTimeLimit, kSeed, firstTryOnly);
    ASSERT_FALSE(first.won) << "the fixture's first try is won now:\n" << TableRow(first);
    EXPECT_EQ(first.tries, 1);

    const Result r = PlayLevel(kLevel, kTimeLimit, kSeed);
    EXPECT_TRUE(r.won) << TableRow(r);
    EXPECT_GT(r.tries, 1);
    EXPECT_EQ(r.fault, "");
    EXPECT_EQ(r.map, first.map);

    const Result again = PlayLevel(kLevel, kTimeLimit, kSeed);
    EXPECT_EQ(TableRow(again), TableRow(r));
}

}  // namespace
}  // namespace autoplay
