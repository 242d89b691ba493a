// The older gem counter on "Token" and the in-level bonus button that pays into it.
#include "game/level/ScoreManager.h"

#include <gtest/gtest.h>

#include "engine/prefs/Prefs.h"
#include "engine/ui/Ui.h"
#include "game/level/RewardButton.h"
#include "tests/support/WorldFixture.h"

namespace game {
namespace {

// Builds a fresh counter with its label for each test. Preferences are opened in memory first, so
// no test reads or changes stored values, and one frame is run so that the component has started
// before it is used.
class ScoreManagerTest : public engine::testing::WorldFixture {
  protected:
    ScoreManagerTest() {
        engine::Prefs::OpenInMemory();
        auto* go = world().CreateObject("Score");
        score = go->AddComponent<ScoreManager>();
        auto* label = world().CreateObject("TokenText", &go->transform());
        score->tokenText = label->AddComponent<engine::Text>();
        Step();
    }
    ScoreManager* score = nullptr;
};

// The sum is 10 + 1 + 1 + 50 = 62. The call with an amount goes into the stored total but not into
// the temporary count, which stays at 2.
TEST_F(ScoreManagerTest, IncrementsAddToTokenAndOnlySingleOnesCountAsTemporary) {
    EXPECT_EQ(ScoreManager::Instance(), score);
    engine::Prefs::SetInt("Token", 10);
    score->IncrementToken();
    score->IncrementToken();
    score->IncrementToken(50);
    EXPECT_EQ(engine::Prefs::GetInt("Token"), 62);
    EXPECT_EQ(score->tempTokens, 2);
    EXPECT_EQ(score->tokenText->text, "62");
}

// After a failure the temporary gems are taken and the price is ignored: 20 - 7 = 13, not 15.
// Otherwise the price is taken and the temporary count stays. Nothing stops the total at zero, as
// 3 - 10 = -7 shows.
TEST_F(ScoreManagerTest, DecrementTakesThePriceOrEveryTemporaryGemWhenThePlayerFailed) {
    struct Case {
        int token, temp, value;
        bool failed;
        int tokenAfter, tempAfter;
    };
    for (const Case& c : {Case{20, 7, 5, true, 13, 0}, Case{20, 7, 5, false, 15, 7},
                          Case{3, 0, 10, false, -7, 0}, Case{3, 4, 0, true, -1, 0}}) {
        SCOPED_TRACE("token " + std::to_string(c.token) + ", temp " + std::to_string(c.temp));
        engine::Prefs::SetInt("Token", c.token);
        score->tempTokens = c.temp;
        score->DecrementToken(c.value, c.failed);
        EXPECT_EQ(engine::Prefs::GetInt("Token"), c.tokenAfter);
        EXPECT_EQ(score->tempTokens, c.tempAfter);
        EXPECT_EQ(score->tokenText->text, std::to_string(c.tokenAfter));
    }
}

TEST_F(ScoreManagerTest, WhileTheGameIsOverIncrementsChangeNothingButDecrementsStillTake) {
    // The counter is not handed this manager; its flag alone blocks the increments, and clearing
    // it lets them through again.
    auto* manager = world().CreateObject("GameManager")->AddComponent<GameManager>();
    manager->gameIsOver = true;
    engine::Prefs::SetInt("Token", 5);
    score->tempTokens = 2;
    score->IncrementToken();
    score->IncrementToken(50);
    EXPECT_EQ(engine::Prefs::GetInt("Token"), 5);
    EXPECT_EQ(score->tempTokens, 2) << "not even the temporary count";
    score->DecrementToken(1, false);
    EXPECT_EQ(engine::Prefs::GetInt("Token"), 4);
    manager->gameIsOver = false;
    score->IncrementToken();
    EXPECT_EQ(engine::Prefs::GetInt("Token"), 5);
}

// The button is given no pointer to its text and finds it among its own children. Showing the
// video raises a static flag and paying the reward lowers it. The 50 go in as one amount, so 7
// becomes 57 and the temporary count stays at 0.
TEST_F(ScoreManagerTest, TheRewardButtonShowsItsBonusAndPaysItIntoTheCounter) {
    auto* go = world().CreateObject("Bonus");
    auto* button = go->AddComponent<RewardButton>();
    auto* inner = world().CreateObject("RewardButton", &go->transform());
    auto* count = world().CreateObject("RewardCountText", &inner->transform());
    auto* text = count->AddComponent<engine::Text>();
    Step();
    EXPECT_EQ(RewardButton::Instance(), button);
    EXPECT_EQ(text->text, "+50");
    engine::Prefs::SetInt("Token", 7);
    button->ShowRewardVideo();
    EXPECT_TRUE(RewardButton::canAddReward);
    button->AddReward();
    EXPECT_FALSE(RewardButton::canAddReward);
    EXPECT_EQ(engine::Prefs::GetInt("Token"), 57);
    EXPECT_EQ(score->tempTokens, 0);
}

}  // namespace
}  // namespace game
