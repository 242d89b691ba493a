// The whole game offline, driven by the pointer only: boot, play level 1, collect, home; and
// the collected gems surviving a kill of the process right after the collect.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/Resources.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "game/core/EventDispatcher.h"
#include "game/data/SaveData.h"
#include "game/level/Enemy.h"
#include "game/level/GameController.h"
#include "game/level/LevelData.h"
#include "game/screens/HomePanel.h"
#include "game/screens/IngamePanel.h"
#include "game/screens/ResultPanel.h"
#include "game/screens/Scenes.h"
#include "game/screens/UIManagerSystem.h"
#include "tests/e2e/GameFixture.h"
#include "tests/support/KilledChild.h"

namespace game::testing {
namespace {

using GameFlowTest = GameFixture;

TEST_F(GameFlowTest, BootPlayWinCollectAndComeHomeWithTheGems) {
    HomePanel& home = BootToHome();
    EXPECT_EQ(home.levelTxt->text, "Level 1");
    ResultPanel* result = PlayAndWinLevelOne(home);
    ASSERT_NE(result, nullptr);
    const int gems = GameController::Instance()->TempGemInLevel();
    ASSERT_GT(gems, 0);
    ASSERT_TRUE(TapOn(result->buttonCollect->gameObject()));
    StepSeconds(1.6);  // the first level leads straight into the second
    auto* ingame = UIManagerSystem::Instance()->GetPanel<IngamePanel>();
    ASSERT_TRUE(ingame->gameObject().activeInHierarchy());
    EXPECT_EQ(ingame->levelTxt->text, "level 2");
    ASSERT_TRUE(TapOn(ingame->homeButton->gameObject()));
    EXPECT_TRUE(home.gameObject().activeInHierarchy());
    EXPECT_EQ(SaveData::Gem(), gems);
    EXPECT_EQ(SaveData::LevelUnlocked(), 1);
    EXPECT_EQ(home.levelTxt->text, "Level 2");
    EXPECT_EQ(home.valueSlider->text, std::to_string(gems) + "/5000");
    // Play was tapped the moment home showed; the mission rows are filled when it is back.
    StepSeconds(0.2);
    ASSERT_FALSE(home.itemMissionUIs.empty());
    for (const auto& row : home.itemMissionUIs) {
        ASSERT_TRUE(row);
        EXPECT_TRUE(row->mission) << "mission row " << row->index << " is empty";
    }
}

TEST_F(GameFlowTest, AKillRightAfterCollectKeepsTheCollectedGems) {
    testing_support::RunInKilledChild([&] {
        // The game process: win, collect, and die before the next screen.
        HomePanel& home = BootToHome();
        ResultPanel* result = PlayAndWinLevelOne(home);
        if (result != nullptr && TapOn(result->buttonCollect->gameObject())) {
            ::raise(SIGKILL);
        }
    });
    ASSERT_FALSE(HasFatalFailure()) << "the game process did not reach the collect";

    HomePanel& home = BootToHome();
    EXPECT_EQ(SaveData::LevelUnlocked(), 1);
    EXPECT_GT(SaveData::Gem(), 0) << "the collected gems were saved at the tap";
    EXPECT_EQ(home.valueSlider->text, std::to_string(SaveData::Gem()) + "/5000");
    EXPECT_EQ(home.levelTxt->text, "Level 2");
}

// A player (or the automatic one) who looks the home screen up every frame from the game scene's
// first frame and taps play the moment it can: `GetParam()` is the frame of the tap, before,
// at and after the home screen's delayed opening.
class EarlyPlayTest : public GameFlowTest, public ::testing::WithParamInterface<int> {
  protected:
    int LevelsLoaded() { return static_cast<int>(world().FindObjectsOfType<LevelData>().size()); }
};

TEST_P(EarlyPlayTest, PlayAtAnyOfTheFirstFramesStartsOneLevelAndHomeStaysAway) {
    Boot();
    ASSERT_TRUE(StepUntil([&] { return world().activeSceneName() == kGameSceneName; }, 5));
    UIManagerSystem* manager = UIManagerSystem::Instance();
    GameController* controller = GameController::Instance();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(controller, nullptr);
    controller->levelsFolder = "Levels/Test/";

    engine::Vec2 playSpot{-1, -1};
    auto tapPlay = [&](HomePanel& home) {
        world().GetSystem<engine::UiSystem>().Layout();
        playSpot =
            home.buttonPlay->gameObject().GetComponent<engine::RectTransform>()->ScreenCentre();
        return TapOn(home.buttonPlay->gameObject());
    };
    bool tapped = false;
    for (int frame = 0; frame <= GetParam(); ++frame) {
        HomePanel* home = manager->GetPanel<HomePanel>();
        ASSERT_NE(home, nullptr);
        if (frame == GetParam() && home->gameObject().activeInHierarchy()) {
            tapped = tapPlay(*home);
        } else {
            Step();
        }
    }
    StepSeconds(1);
    HomePanel& home = *manager->GetPanel<HomePanel>();
    if (!tapped) {
        // Too early: nothing was there to tap; the home screen opened on time and play works.
        EXPECT_EQ(LevelsLoaded(), 0) << "a tap before the home screen opened started a level";
        ASSERT_TRUE(tapPlay(home)) << "the home screen is not shown after a second";
        StepSeconds(0.5);
    }
    ASSERT_EQ(LevelsLoaded(), 1);
    EXPECT_FALSE(home.gameObject().activeInHierarchy()) << "home covers the running level";
    EXPECT_TRUE(manager->GetPanel<IngamePanel>()->gameObject().activeInHierarchy());

    // Another touch where play sits belongs to the level, never to a hidden home screen.
    Tap(playSpot);
    StepSeconds(0.5);
    EXPECT_EQ(LevelsLoaded(), 1) << "a second map was loaded over the first";
    EXPECT_FALSE(home.gameObject().activeInHierarchy());
}

// 60 frames a second: the home screen opens at frame 6 or 7.
INSTANTIATE_TEST_SUITE_P(FirstFrames, EarlyPlayTest, ::testing::Range(0, 11));

}  // namespace
}  // namespace game::testing
