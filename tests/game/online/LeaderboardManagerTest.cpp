/*
 * Feeds hand-written leaderboard replies straight into the manager and reads the texts it sets,
 * with no server involved. One handler fills the top list and the winner, the other fills the
 * player's own row.
 */
#include "game/online/LeaderboardManager.h"

#include <gtest/gtest.h>

#include "tests/support/WorldFixture.h"

namespace game {
namespace {

using nlohmann::json;

class LeaderboardManagerTest : public engine::testing::WorldFixture {
  protected:
    // Wires ten rows plus the winner and own-rank texts. Each text starts as "old", so a test can
    // tell a field that was left alone from one that was written.
    LeaderboardManager& Make() {
        auto* top = world().CreateObject("TopList")->AddComponent<LeaderboardManager>();
        auto text = [&] {
            auto* t = world().CreateObject("Text")->AddComponent<engine::Text>();
            t->SetText("old");
            return engine::Ref<engine::Text>(t);
        };
        for (int i = 0; i < 10; ++i) {
            top->RankTxt.push_back(text());
            top->NameTxt.push_back(text());
            top->ScoreTxt.push_back(text());
        }
        top->WinnerTxt = text();
        top->URankTxt = text();
        top->UNameTxt = text();
        top->UScoreTxt = text();
        return *top;
    }
};

TEST_F(LeaderboardManagerTest, TheListFillsItsRowsAndTheWinnerAndKeepsTheRest) {
    LeaderboardManager& top = Make();
    EXPECT_EQ(LeaderboardManager::instance(), &top);
    top.HandleTopPlayers(json::parse(R"({"Leaderboard":[
        {"PlayFabId":"AA","DisplayName":"Ann","StatValue":50,"Position":0},
        {"PlayFabId":"BB","StatValue":40,"Position":1}],"Version":1})"));
    // Position counts from zero, so 0 is displayed as "1." and 1 as "2.".
    EXPECT_EQ(top.RankTxt[0]->text, "1.");
    EXPECT_EQ(top.NameTxt[0]->text, "Ann");
    EXPECT_EQ(top.ScoreTxt[0]->text, "50");
    EXPECT_EQ(top.RankTxt[1]->text, "2.");
    EXPECT_EQ(top.NameTxt[1]->text, "BB") << "the id stands in for a missing name";
    EXPECT_EQ(top.WinnerTxt->text, "Ann");
    // The reply holds two entries, so the third row keeps its text instead of being blanked.
    EXPECT_EQ(top.NameTxt[2]->text, "old");
}

// Sends a score of 0 first and then 7 to the same manager. The first must leave the row untouched
// although its Position of 0 would read as first place; the second turns Position 11 into "12.".
TEST_F(LeaderboardManagerTest, OnlyAScoreAboveZeroGetsTheOwnRank) {
    LeaderboardManager& top = Make();
    top.HandlePlayer(json::parse(
        R"({"Leaderboard":[{"PlayFabId":"ME","DisplayName":"Me","StatValue":0,"Position":0}]})"));
    EXPECT_EQ(top.URankTxt->text, "old") << "a player without a score is not first";
    top.HandlePlayer(json::parse(
        R"({"Leaderboard":[{"PlayFabId":"ME","DisplayName":"Me","StatValue":7,"Position":11}]})"));
    EXPECT_EQ(top.URankTxt->text, "12.");
    EXPECT_EQ(top.UNameTxt->text, "Me");
    EXPECT_EQ(top.UScoreTxt->text, "7");
}

}  // namespace
}  // namespace game
