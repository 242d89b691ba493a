// The home screen: labels, the unlock progress, play and the switches.
#include <gtest/gtest.h>

#include <vector>

#include "game/data/SaveData.h"
#include "game/screens/HomePanel.h"
#include "game/screens/IngamePanel.h"
#include "tests/game/screens/ScreensFixture.h"

namespace game::testing {
namespace {

TEST(HomePanelLabelTest, EveryTenthLevelIsABonusLevel) {
    struct Case {
        int levelUnlocked;
        const char* label;
    };
    for (const Case& c : {Case{0, "Level 1"}, Case{8, "Level 9"}, Case{9, "Bonus Level 10"},
                          Case{10, "Level 11"}, Case{19, "Bonus Level 20"}}) {
        EXPECT_EQ(HomePanel::LevelLabel(c.levelUnlocked), c.label);
    }
    EXPECT_EQ(HomePanel::GemProgressLabel(7300, 5000), "7300/5000");
}

class HomePanelTest : public ScreensFixture {
  protected:
    HomePanel& Home() {
        BuildScene();
        StepSeconds(0.5);
        return *manager().GetPanel<HomePanel>();
    }
};

TEST_F(HomePanelTest, GemsAboveThePriceShowInFullAndFillTheSlider) {
    SaveData::SetGem(7300);
    SaveData::SetLevelUnlocked(9);
    HomePanel& home = Home();
    EXPECT_EQ(home.valueSlider->text, "7300/5000");
    EXPECT_FLOAT_EQ(home.sliderGem->value, 1.0f);
    EXPECT_EQ(home.levelTxt->text, "Bonus Level 10");
}

TEST_F(HomePanelTest, PlayStartsTheLevelStoredAsUnlocked) {
    SaveData::SetLevelUnlocked(2);
    HomePanel& home = Home();
    ASSERT_TRUE(TapOn(home.buttonPlay));
    EXPECT_FALSE(Shown(&home.gameObject()));
    EXPECT_EQ(controller().CurrentLevel(), 2);
    ASSERT_NE(controller().Level(), nullptr);
    EXPECT_TRUE(Shown(&manager().GetPanel<IngamePanel>()->gameObject()));
}

TEST_F(HomePanelTest, ClaimCoinsFlyFromTheMissionRowToTheGemCounter) {
    HomePanel& home = Home();
    const int row = 1;
    ASSERT_GT(home.gemMission.size(), static_cast<std::size_t>(row));
    ASSERT_FALSE(home.effectCoin.empty());
    auto centre = [](const engine::GameObject& object) {
        return object.GetComponent<engine::RectTransform>()->ScreenCentre();
    };
    ui().Layout();
    const engine::Vec2 from = centre(home.gemMission[row]->gameObject());
    const engine::Vec2 to = centre(home.gemTarget->gameObject());
    const float scale =
        home.gameObject().GetComponent<engine::RectTransform>()->placement().Scale();
    const float scatter = 50 * 1.415f * scale + 1;  // [px] the random offset of each coin
    ASSERT_GT(glm::distance(from, to), 4 * scatter) << "the markers lie apart on the screen";

    home.ShowEffectCoin(row);
    ui().Layout();
    std::vector<engine::Vec2> last(home.effectCoin.size());
    for (std::size_t i = 0; i < home.effectCoin.size(); ++i) {
        const engine::GameObject& coin = *home.effectCoin[i];
        ASSERT_TRUE(coin.activeInHierarchy()) << "coin " << i;
        EXPECT_LE(glm::distance(centre(coin), from), scatter)
            << "coin " << i << " starts at the mission row";
        last[i] = centre(coin);
    }
    for (int frame = 0; frame < 100; ++frame) {
        Step();
        ui().Layout();
        for (std::size_t i = 0; i < home.effectCoin.size(); ++i) {
            if (home.effectCoin[i]->activeInHierarchy()) {
                last[i] = centre(*home.effectCoin[i]);
            }
        }
    }
    for (std::size_t i = 0; i < home.effectCoin.size(); ++i) {
        const engine::GameObject& coin = *home.effectCoin[i];
        EXPECT_FALSE(coin.activeSelf()) << "coin " << i << " is hidden on arrival";
        EXPECT_EQ(coin.transform().localPosition(), engine::Vec3(0)) << "coin " << i;
        // The last frame drawn before the arrival is well on the way to the gem counter.
        EXPECT_LT(glm::distance(last[i], to), 0.35f * glm::distance(from, to))
            << "coin " << i << " flies to the gem counter";
    }
}

TEST_F(HomePanelTest, TheSwitchesToggleTheRunFlagsAndShowOneButtonEach) {
    HomePanel& home = Home();
    ASSERT_TRUE(TapOn(home.buttonSetting));
    StepSeconds(0.2);
    EXPECT_TRUE(home.isOpenSetting);
    EXPECT_NEAR(home.groupSetting->transform().localScale().x, 1.0f, 1e-4f);
    ASSERT_TRUE(TapOn(home.btnSoundOn));
    EXPECT_FALSE(SaveData::Sound());
    EXPECT_FALSE(Shown(home.btnSoundOn));
    EXPECT_TRUE(Shown(home.btnSoundOff));
    ASSERT_TRUE(TapOn(home.btnSoundOff));
    EXPECT_TRUE(SaveData::Sound());
    ASSERT_TRUE(TapOn(home.btnVibrateOn));
    EXPECT_FALSE(SaveData::Vibrate());
    EXPECT_TRUE(Shown(home.btnVibrateOff));
    ASSERT_TRUE(TapOn(home.btnVibrateOff));
    EXPECT_TRUE(SaveData::Vibrate());
    ASSERT_TRUE(TapOn(home.buttonSetting));
    StepSeconds(0.2);
    EXPECT_NEAR(home.groupSetting->transform().localScale().x, 0.0f, 1e-4f);
}

}  // namespace
}  // namespace game::testing
