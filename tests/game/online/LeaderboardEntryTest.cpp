/*
 * Puts two players with different scores on the emulator's weekly board, then asks for the top
 * entry through RequestTopOfBoard and parses the reply. A second request checks that the callback
 * is tied to the life of its owner object.
 */
#include "game/online/LeaderboardEntry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "tests/game/online/OnlineFixture.h"

namespace game {
namespace {

using nlohmann::json;

class LeaderboardEntryTest : public testing::OnlineFixture {};

TEST_F(LeaderboardEntryTest, TheTopOfABoardHoldsWhatWasAskedAndReachesOnlyALiveOwner) {
    ASSERT_TRUE(EmulatorRunning()) << testing::Emulator::Shared().error();
    UseBackend();
    // A fixed clock keeps all the scores in the same week's board.
    ASSERT_TRUE(testing::Emulator::Shared().SetClock("2027-05-12T12:00:00Z"));
    // Two players on the weekly board: the named one with two wins ahead of one with one.
    const std::string pid = std::to_string(::getpid());
    // The process id tells runs apart, and the remainder keeps the name short: 1234567 gives
    // Top34567.
    const std::string leader = "Top" + std::to_string(::getpid() % 100000);
    for (int i = 0; i < 2; ++i) {
        PlayfabGameController& c = CreateController("top" + std::to_string(i) + "-" + pid);
        if (i == 0) {
            c.SetPlayerDisplayName(leader);
            Settle();
        }
        // Player 0 scores twice and player 1 once, so the order of the board is certain.
        for (int w = 0; w < 2 - i; ++w) {
            c.AddKovra(1, "one kovra added", false);
            Settle();
        }
        if (i == 0) {
            // The first player's controller is removed before the second one is created.
            engine::Destroy(&c.gameObject());
            Step(2);
        }
    }

    std::vector<json> replies;
    engine::GameObject* owner = world().CreateObject("Board");
    RequestTopOfBoard("PlayerScore", 1, owner, [&](const json& data) { replies.push_back(data); });
    Settle();
    ASSERT_EQ(replies.size(), 1u);
    const auto entries = ParseLeaderboard(replies[0]);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 1u) << "no more entries than asked for";
    EXPECT_EQ(entries->front().DisplayName, leader) << "the leader, by name";
    EXPECT_EQ(entries->front().StatValue, 2);

    engine::GameObject* gone = world().CreateObject("GoneBoard");
    RequestTopOfBoard("PlayerScore", 1, gone, [&](const json& data) { replies.push_back(data); });
    // The owner goes after the request is made but before Settle lets the reply arrive, so the
    // count must stay at one.
    engine::DestroyImmediate(gone);
    Settle();
    EXPECT_EQ(replies.size(), 1u) << "no reply reaches an owner that is gone";
}

}  // namespace
}  // namespace game
