/*
 * Drives a panel's show and hide actions on a stepped clock: showing runs InvokeFunc after
 * DelayTime, hiding runs InvokeDisFunc within the call.
 */
#include "game/online/OnEnableScriptLeaderboard.h"

#include <gtest/gtest.h>

#include "tests/support/WorldFixture.h"

namespace game {
namespace {

class OnEnableScriptLeaderboardTest : public engine::testing::WorldFixture {};

TEST_F(OnEnableScriptLeaderboardTest, ShowingRunsTheActionAfterTheDelayAndHidingAtOnce) {
    engine::GameObject* panel = world().CreateObject("Panel");
    // The panel is off while the script is set up, so the delay and the listeners are in place
    // when it is first shown.
    panel->SetActive(false);
    auto* script = panel->AddComponent<OnEnableScriptLeaderboard>();
    script->DelayTime = 0.5f;
    int shown = 0;
    int hidden = 0;
    int completed = 0;
    script->InvokeFunc.AddListener([&] { ++shown; });
    script->InvokeDisFunc.AddListener([&] { ++hidden; });
    script->OnAnimCompleteEvent.AddListener([&] { ++completed; });
    panel->SetActive(true);
    // 0.4 seconds is short of the 0.5 second delay; the next step makes 0.6 and passes it.
    StepSeconds(0.4);
    EXPECT_EQ(shown, 0);
    StepSeconds(0.2);
    EXPECT_EQ(shown, 1);
    panel->SetActive(false);
    EXPECT_EQ(hidden, 1);
    panel->SetActive(true);
    panel->SetActive(false);
    StepSeconds(1.0);
    EXPECT_EQ(shown, 1) << "hidden before the delay: the action does not run";
    script->OnCompleteScene();
    EXPECT_EQ(completed, 1);
    script->DestroyObject();
    EXPECT_FALSE(script->enabled());
}

}  // namespace
}  // namespace game
