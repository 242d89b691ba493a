// The character on the home screen plays the idle animation of the skin the player wears, in
// front of a slowly turning sunburst.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "engine/render/Render.h"
#include "engine/tween/Shortcuts.h"
#include "engine/ui/Ui.h"
#include "game/data/SaveData.h"
#include "game/level/AutoRotate.h"
#include "game/level/UICharAnim.h"
#include "game/screens/HomePanel.h"
#include "tests/game/screens/ScreensFixture.h"

namespace game::testing {
namespace {

class HomePanelHeroTest : public ScreensFixture {};

TEST_F(HomePanelHeroTest, TheHeroPlaysTheWornSkinsIdleAnimation) {
    // The skin worn at the last launch: the game scene loads the saved record.
    SaveData::SetSkins(SkinSoftData(3));
    SaveData::SavePlayerData();
    BuildScene();
    StepSeconds(0.5);
    HomePanel* home = manager().GetPanel<HomePanel>();
    ASSERT_NE(home, nullptr);
    engine::Transform* hero = home->transform().Find("Hero");
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(hero->gameObject().GetComponent<UICharAnim>(), nullptr);
    auto* animator = hero->gameObject().GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    auto* image = hero->gameObject().GetComponent<engine::Image>();
    ASSERT_NE(image, nullptr);
    for (const int skin : {3, 15, 0}) {
        SCOPED_TRACE("skin " + std::to_string(skin));
        if (skin != 3) {
            // Another skin is worn (in the shop, say) and the home screen shows again.
            SaveData::SetSkins(SkinSoftData(skin));
            hero->gameObject().SetActive(false);
            hero->gameObject().SetActive(true);
        }
        EXPECT_EQ(animator->currentState(), UICharAnim::StateName(skin));
        char folder[64];
        std::snprintf(folder, sizeof folder, "Sprites/Character/skin_%02d/idle_", skin);
        std::set<std::string> shown;
        for (int i = 0; i < 60; ++i) {
            Step();
            shown.insert(image->sprite);
        }
        EXPECT_EQ(shown,
                  (std::set<std::string>{std::string(folder) + "0", std::string(folder) + "1"}))
            << "the two breathing frames of the worn skin";
    }
}

TEST_F(HomePanelHeroTest, TheSunburstTurnsBehindTheHeroAndStopsWithTheHomeScreen) {
    BuildScene();
    StepSeconds(0.5);
    HomePanel* home = manager().GetPanel<HomePanel>();
    ASSERT_NE(home, nullptr);
    engine::Transform* rays = home->transform().Find("HeroRays");
    ASSERT_NE(rays, nullptr);
    ASSERT_NE(rays->gameObject().GetComponent<AutoRotate>(), nullptr);
    // Clockwise seen from the screen: a whole turn every 15 s, 24 degrees a second.
    const float before = rays->localEulerAngles().z;
    StepSeconds(1.25);
    const float turned = std::remainder(rays->localEulerAngles().z - before, 360.0f);
    EXPECT_NEAR(turned, -30.0f, 1.5f) << "24 degrees a second, clockwise";

    const int running = engine::tween::Manager().ActiveCount();
    ASSERT_TRUE(TapOn(home->buttonPlay));
    Step();
    ASSERT_FALSE(Shown(&home->gameObject()));
    const float hidden = rays->localEulerAngles().z;
    StepSeconds(2);
    EXPECT_FLOAT_EQ(rays->localEulerAngles().z, hidden) << "no turning behind a level";
    EXPECT_LT(engine::tween::Manager().ActiveCount(), running)
        << "the turn ends with the home screen";
}

}  // namespace
}  // namespace game::testing
