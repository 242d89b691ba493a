/*
 * Runs button actions by their text and checks what they change on the controller and its panels.
 * The backend address is one where nothing answers, so what is checked here has to happen without
 * a reply.
 */
#include "game/online/OnlineAction.h"

#include <gtest/gtest.h>

#include "game/online/PlayfabGameController.h"
#include "tests/game/online/OnlineFixture.h"

namespace game {
namespace {

class OnlineActionTest : public testing::OnlineFixture {
  protected:
    void SetUp() override { UseBackend("http://127.0.0.1:9"); }
    // A fresh button is made for every call, so what carries over between actions is the
    // controller's state. Text after a colon is the action's argument; the target is the object
    // that "close" hides.
    void Run(const std::string& action, engine::GameObject* target = nullptr) {
        engine::GameObject* button = world().CreateObject("Button");
        auto* a = button->AddComponent<OnlineAction>();
        a->action = action;
        a->target = engine::Ref<engine::GameObject>(target);
        a->Run();
    }
};

TEST_F(OnlineActionTest, ButtonsOfThePanelsDoWhatTheirActionSays) {
    auto& c = CreateController("actions", false);
    c.OpenSharePanel();
    Run("close", c.SharePanel.Get());
    EXPECT_FALSE(c.SharePanel->activeSelf());

    Run("notice:Coming soon.");
    EXPECT_TRUE(c.NoticeMsg->activeSelf());
    EXPECT_EQ(c.ErrorMsg->text, "Coming soon.");

    Run("ShowTournament:monthly");
    EXPECT_EQ(c.tournamentType, TournamentType::MONTHLY);
    // The type was just set to MONTHLY, so a refusal shows as no change.
    Run("ShowTournament:yearly");
    EXPECT_EQ(c.tournamentType, TournamentType::MONTHLY) << "an unknown tournament is refused";

    c.OpenLeaderboardPanel();
    c.OpenTournamentView();
    Run("closeOnline");
    EXPECT_FALSE(c.LeaderboardPanel->activeSelf());
    EXPECT_FALSE(c.NoticeMsg->activeSelf());
    EXPECT_FALSE(c.go_leaderboard->activeInHierarchy());
    Run("no such action");  // logged, nothing else
}

}  // namespace
}  // namespace game
