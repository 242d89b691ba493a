/*
 * Checks how the board formats a countdown, runs it against the game clock and builds its rows.
 * The formatting and parsing helpers are called without an object; the other two tests look the
 * board up through instance() after CreateController has put the panels in the world. Replies are
 * handed to the handlers as parsed JSON and sign-in is not awaited, so the outcome does not depend
 * on a server.
 */
#include "game/online/MyLeaderboardManager.h"

#include <gtest/gtest.h>

#include "engine/time/Time.h"
#include "engine/ui/Ui.h"
#include "game/online/LeaderboardPlayerContainer.h"
#include "game/online/PlayfabGameController.h"
#include "tests/game/online/OnlineFixture.h"

namespace game {
namespace {

using nlohmann::json;

class MyLeaderboardManagerTest : public testing::OnlineFixture {};

TEST_F(MyLeaderboardManagerTest, CountdownTextsHaveTwoDigitsAndSeparators) {
    struct Case {
        std::int64_t seconds;
        std::array<std::string, 4> texts;
    };
    // 90061 is 86400 + 3600 + 60 + 1, one of each unit. A negative count shows as zero, the last
    // text has no separator, and days run on past 99 instead of being cut to two digits.
    const Case cases[] = {
        {0, {"00 :", "00 :", "00 :", "00"}},
        {-50, {"00 :", "00 :", "00 :", "00"}},
        {59, {"00 :", "00 :", "00 :", "59"}},
        {90061, {"01 :", "01 :", "01 :", "01"}},
        {6 * 86400 + 23 * 3600 + 59 * 60 + 59, {"06 :", "23 :", "59 :", "59"}},
        {31 * 86400, {"31 :", "00 :", "00 :", "00"}},
        {150 * 86400, {"150 :", "00 :", "00 :", "00"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MyLeaderboardManager::CountdownTexts(c.seconds), c.texts) << c.seconds;
    }
    EXPECT_EQ(MyLeaderboardManager::ParseUtc("1970-01-02T00:00:00Z"), 86400);
    EXPECT_EQ(MyLeaderboardManager::ParseUtc("2027-01-01T00:00:00.000Z"), 1798761600);
    // Text that is not a date, or a month of 13, gives no value rather than a wrong time.
    EXPECT_FALSE(MyLeaderboardManager::ParseUtc("tomorrow"));
    EXPECT_FALSE(MyLeaderboardManager::ParseUtc("2027-13-01T00:00:00Z"));
}

TEST_F(MyLeaderboardManagerTest, TheCountdownFollowsTheClockToTheNextReset) {
    UseBackend("http://127.0.0.1:9");
    auto& c = CreateController("countdown", false);
    MyLeaderboardManager* board = MyLeaderboardManager::instance();
    ASSERT_NE(board, nullptr);
    // The value set below is the time at start, to which the running time is added, so the seconds
    // already elapsed are taken off to put the present 90063 seconds before the reset.
    const std::int64_t reset = 1798761600;  // 2027-01-01T00:00:00Z
    // One day, one hour, one minute and three seconds before the reset.
    PlayfabGameController::SetUnixTimeAtStart(static_cast<double>(reset - 90063) -
                                              engine::Time::realtimeSinceStartup());
    board->StartTimer(true);
    board->HandleAroundPlayer(json::parse(
        R"({"Leaderboard":[{"PlayFabId":"A","StatValue":0,"Position":4}],"Version":1,"NextReset":"2027-01-01T00:00:00Z"})"));
    EXPECT_EQ(board->URankTxt->text, "5.") << "a score of 0 still gets a rank here";
    EXPECT_EQ(board->UScoreTxt->text, "0");
    StepSeconds(0.5);
    EXPECT_EQ(board->SecondsText->text, "00") << "the first update comes after a second";
    // 1.1 seconds have now passed, so one whole second is gone: 90062 is 1 day, 1 hour, 1 minute
    // and 2 seconds.
    StepSeconds(0.6);
    EXPECT_EQ(board->daysText->text, "01 :");
    EXPECT_EQ(board->HoursText->text, "01 :");
    EXPECT_EQ(board->MinutesText->text, "01 :");
    EXPECT_EQ(board->SecondsText->text, "02");
    StepSeconds(2.0);
    EXPECT_EQ(board->SecondsText->text, "00");
    // About 123 seconds in, 89940 remain: 86400 plus 3540, which is 0 hours and 59 minutes.
    StepSeconds(120.0);
    EXPECT_EQ(board->daysText->text, "01 :");
    EXPECT_EQ(board->HoursText->text, "00 :");
    EXPECT_EQ(board->MinutesText->text, "59 :") << "two minutes later";
    board->StartTimer(false);
    const std::string frozen = board->SecondsText->text;
    StepSeconds(3.0);
    EXPECT_EQ(board->SecondsText->text, frozen) << "a stopped timer writes nothing";
    (void)c;
}

TEST_F(MyLeaderboardManagerTest, TheBoardIsRebuiltFromScratchWithTheLeaderMarked) {
    UseBackend("http://127.0.0.1:9");
    CreateController("rows", false);
    MyLeaderboardManager* board = MyLeaderboardManager::instance();
    ASSERT_NE(board, nullptr);
    board->HandleTopPlayers(json::parse(R"({"Leaderboard":[
        {"PlayFabId":"AA","DisplayName":"Ann","StatValue":50,"Position":0},
        {"PlayFabId":"BB","StatValue":40,"Position":1},
        {"PlayFabId":"CC","DisplayName":"Cy","StatValue":30,"Position":2}],"Version":1})"));
    ASSERT_EQ(board->leaderboardContainer->childCount(), 3);
    board->HandleTopPlayers(json::parse(R"({"Leaderboard":[
        {"PlayFabId":"BB","StatValue":70,"Position":0},
        {"PlayFabId":"AA","DisplayName":"Ann","StatValue":50,"Position":1}],"Version":1})"));
    // No frame runs between the reply and this count, so the old rows have to leave the container
    // within the call itself.
    ASSERT_EQ(board->leaderboardContainer->childCount(), 2) << "no old row survives";
    auto* first = board->leaderboardContainer->GetChild(0)
                      ->gameObject()
                      .GetComponent<LeaderboardPlayerContainer>();
    auto* second = board->leaderboardContainer->GetChild(1)
                       ->gameObject()
                       .GetComponent<LeaderboardPlayerContainer>();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->gameObject().name(), "BB");
    EXPECT_EQ(first->userName(), "BB") << "the id stands in for a missing name";
    // Positions in the reply start at 0, so position 0 is shown as rank 1, and that row carries
    // the prize mark.
    EXPECT_EQ(first->rank(), "1");
    EXPECT_EQ(first->score(), "70");
    EXPECT_TRUE(first->prize->activeSelf());
    EXPECT_EQ(second->userName(), "Ann");
    EXPECT_FALSE(second->prize->activeSelf());
}

}  // namespace
}  // namespace game
