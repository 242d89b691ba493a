// The character on the home screen plays the idle animation of the skin the player wears.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "game/data/SaveData.h"
#include "game/level/UICharAnim.h"
#include "game/screens/HomePanel.h"
#include "tests/game/screens/ScreensFixture.h"

namespace game::testing {
namespace {

class HomePanelHeroTest : public ScreensFixture {};

TEST_F(HomePanelHeroTest, TheHeroPlaysTheWornSkinsIdleAnimation) {
    SaveData::SetSkins(SkinSoftData(3));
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

}  // namespace
}  // namespace game::testing
