// The home screen: labels, the unlock progress, play and the switches.
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/Input.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "game/data/SaveData.h"
#include "game/online/HomeScreen.h"
#include "game/online/HouseAdNetwork.h"
#include "game/screens/HomePanel.h"
#include "game/screens/IngamePanel.h"
#include "tests/game/screens/ScreensFixture.h"

namespace game::testing {
namespace {

// Checks that the home screen turns stored values into labels, slider and buttons, and that taps
// and typed keys change the stored values in return. The two label functions are tested alone; the
// other tests go through Home(), which builds the scene, so the values a test wants shown are
// saved before that call. Tests about places on the screen lay the interface out first and then
// compare positions in pixels.
TEST(HomePanelLabelTest, EveryTenthLevelIsABonusLevel) {
    struct Case {
        int levelUnlocked;
        const char* label;
    };
    // The stored number counts from 0, so 9 is level 10. The cases stand on both sides of a tenth
    // level, and 19 shows that the rule repeats.
    for (const Case& c : {Case{0, "Level 1"}, Case{8, "Level 9"}, Case{9, "Bonus Level 10"},
                          Case{10, "Level 11"}, Case{19, "Bonus Level 20"}}) {
        EXPECT_EQ(HomePanel::LevelLabel(c.levelUnlocked), c.label);
    }
    // The gem count is not cut down to the price.
    EXPECT_EQ(HomePanel::GemProgressLabel(7300, 5000), "7300/5000");
}

class HomePanelTest : public ScreensFixture {
  protected:
    // Builds the scene and lets it run for half a second. Values that the first display should
    // show have to be in SaveData before this call.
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
    // 7300 / 5000 would be 1.46, but the slider stops at its full value of 1 while the text keeps
    // the real count.
    EXPECT_FLOAT_EQ(home.sliderGem->value, 1.0f);
    EXPECT_EQ(home.levelTxt->text, "Bonus Level 10");
}

TEST_F(HomePanelTest, DeveloperKeysGrantSkinsAndGemsButNotWhileAFieldTakesTheTyping) {
    HomePanel& home = Home();
    // A text field over the home screen, as the name panel puts one there.
    engine::GameObject* fieldObject = world().CreateObject("NameField", &home.transform());
    fieldObject->AddComponent<engine::RectTransform>();
    fieldObject->AddComponent<engine::Image>();
    auto* field = fieldObject->AddComponent<engine::InputField>();
    Step();
    struct Case {
        const char* typed;
        bool intoField;
        int gems;
        bool skinsOwned;
    };
    // The cases build on each other, since gems and skins are never reset between them: "x"
    // changes nothing, "s" grants the skins, and "c" and "C" add 70000 each, which makes 140000 at
    // the end.
    const Case cases[] = {
        {"Scout", true, 0, false},  // a name with both letters, typed into the field
        {"x", false, 0, false},    {"s", false, 0, true},
        {"c", false, 70000, true}, {"C", false, 140000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        if (c.intoField) {
            field->ActivateInputField();
        } else {
            // Without this the field would go on taking the letters, and the single keys would
            // never act as developer keys.
            field->DeactivateInputField();
        }
        engine::Input::InjectText(c.typed);
        Step();
        EXPECT_EQ(SaveData::Gem(), c.gems);
        for (int id = 1; id <= 14; ++id) {
            EXPECT_EQ(SaveData::SkinOwned(id), c.skinsOwned) << "skin " << id;
        }
    }
    // Also shows that the keys sent after the field was deactivated did not end up in it.
    EXPECT_EQ(field->text, "Scout") << "the field kept what was typed into it";
}

TEST_F(HomePanelTest, PlayStartsTheLevelStoredAsUnlocked) {
    SaveData::SetLevelUnlocked(2);
    HomePanel& home = Home();
    ASSERT_TRUE(TapOn(home.buttonPlay));
    EXPECT_FALSE(Shown(&home.gameObject()));
    // The stored number and the controller both count from 0, so it is passed on unchanged;
    // players see this level as 3.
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
    // The factor from the layout's reference units to screen pixels, needed because the scatter is
    // set in units and the positions below are in pixels.
    const float scale =
        home.gameObject().GetComponent<engine::RectTransform>()->placement().Scale();
    // Up to 50 units along each axis gives at most 50 * 1.415 = 70.75 units on the diagonal. At a
    // scale of 0.5 that is about 35.4 pixels, plus one for rounding.
    const float scatter = 50 * 1.415f * scale + 1;  // [px] the random offset of each coin
    // Guards the checks below: with the two markers close together, a coin that never moved could
    // pass as one that arrived.
    ASSERT_GT(glm::distance(from, to), 4 * scatter) << "the markers lie apart on the screen";

    home.ShowEffectCoin(row);
    ui().Layout();
    // Holds the last position of each coin while it was still visible.
    std::vector<engine::Vec2> last(home.effectCoin.size());
    for (std::size_t i = 0; i < home.effectCoin.size(); ++i) {
        const engine::GameObject& coin = *home.effectCoin[i];
        ASSERT_TRUE(coin.activeInHierarchy()) << "coin " << i;
        EXPECT_LE(glm::distance(centre(coin), from), scatter)
            << "coin " << i << " starts at the mission row";
        last[i] = centre(coin);
    }
    // 100 frames are about 1.7 s at 60 frames a second, enough for the last coin to arrive.
    for (int frame = 0; frame < 100; ++frame) {
        Step();
        ui().Layout();
        for (std::size_t i = 0; i < home.effectCoin.size(); ++i) {
            // A coin that has arrived is hidden and set back to its local origin; recording it
            // then would replace the end of its flight with that origin.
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
    // The settings group opens and closes by its scale, so the test looks at the scale: 1 when
    // open, 0 when closed.
    EXPECT_NEAR(home.groupSetting->transform().localScale().x, 1.0f, 1e-4f);
    // btnSoundOn is the button seen while the sound is on, so tapping it switches the sound off
    // and brings up its counterpart. The vibration pair works the same way.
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

// The banner sits at the bottom centre, clear of the home screen's buttons on a 16:9 phone and
// on a tall 20:9 one.
TEST_F(HomePanelTest, TheBannerLeavesEveryHomeButtonFreeOnShortAndTallScreens) {
    engine::AdNetwork::Install(nullptr);  // the house banner
    auto* ads = world().CreateObject("HomeScreen")->AddComponent<HomeScreen>();
    // Set before ShowBanner, which needs to know the ad unit it is asked to show.
    ads->BannerAdUnitId = "banner";
    HomePanel& home = Home();
    ads->ShowBanner();
    StepSeconds(1.2);
    auto* house = world().FindObjectOfType<HouseAdNetwork>();
    ASSERT_NE(house, nullptr);
    ASSERT_TRUE(house->IsAdViewShown(engine::AdFormat::Banner));
    struct Box {
        // Edges in screen pixels with y growing downward, so top is the smaller number and the
        // screen's bottom edge equals its height.
        float left, top, right, bottom;
    };
    auto box = [](const engine::GameObject& go) {
        engine::Vec2 c[4];
        go.GetComponent<engine::RectTransform>()->ScreenCorners(c);
        // Corners 0 and 2 lie opposite each other, top left and bottom right, and together they
        // give all four edges.
        return Box{c[0].x, c[0].y, c[2].x, c[2].y};
    };
    for (const engine::Vec2 size : {engine::Vec2(540, 960), engine::Vec2(1080, 2400)}) {
        SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
        // Changes the screen size under the scene that is already running. The layout that follows
        // moves the same objects, so one scene serves both screens.
        world().GetSystem<engine::RenderSystem>().Init(
            {engine::RenderBackend::Headless, int(size.x), int(size.y)});
        ui().Layout();
        const Box banner = box(*house->banner);
        EXPECT_NEAR(banner.bottom, size.y, 0.5f) << "on the bottom edge";
        EXPECT_NEAR((banner.left + banner.right) / 2, size.x / 2, 0.5f) << "centred";
        std::vector<const RippleButton*> buttons = {home.buttonPlay.Get(), home.buttonShop.Get(),
                                                    home.buttonSetting.Get()};
        for (const auto& row : home.itemMissionUIs) {
            ASSERT_TRUE(row);
            buttons.push_back(row->buttonClaim.Get());
        }
        for (const RippleButton* button : buttons) {
            ASSERT_NE(button, nullptr);
            const Box b = box(button->gameObject());
            // Two boxes are apart when one lies wholly beyond an edge of the other. Touching
            // counts as apart: a button that ends at 880 is clear of a banner that begins at 880.
            const bool apart = b.bottom <= banner.top || b.top >= banner.bottom ||
                               b.right <= banner.left || b.left >= banner.right;
            EXPECT_TRUE(apart) << button->gameObject().name() << " is under the banner";
        }
        // The home screen's column, top to bottom: each piece ends above the next one begins,
        // and the mission rows stay inside the screen's width.
        const char* column[] = {"Tagline",           "Hero",
                                "LevelBadge",        "UnlockLabel",
                                "SliderGem",         "Missions/Mission0",
                                "Missions/Mission1", "Missions/Mission2",
                                "ButtonPlay",        "ButtonShop"};
        // The online header's buttons down both sides stay clear of the column.
        const char* sides[] = {"OnlineHeader/Wheel", "OnlineHeader/Top",
                               "OnlineHeader/Refer", "OnlineHeader/Tournament",
                               "OnlineHeader/Share", "OnlineHeader/Follow"};
        // Carries the bottom edge of the previous piece down the column. Starting at 0 means the
        // first piece may not stick out above the screen.
        float above = 0;
        const char* previous = "the top edge";
        for (const char* name : column) {
            const engine::Transform* piece = home.transform().Find(name);
            ASSERT_NE(piece, nullptr) << name;
            const Box b = box(piece->gameObject());
            // Half a pixel is allowed for rounding in the layout.
            EXPECT_GE(b.top, above - 0.5f) << name << " overlaps " << previous;
            EXPECT_GE(b.left, -0.5f) << name;
            EXPECT_LE(b.right, size.x + 0.5f) << name;
            above = b.bottom;
            previous = name;
            // Compares each side button with each piece of the column, but not the side buttons
            // with each other.
            for (const char* sideName : sides) {
                const engine::Transform* side = home.transform().Find(sideName);
                ASSERT_NE(side, nullptr) << sideName;
                const Box s = box(side->gameObject());
                const bool apart = s.bottom <= b.top || s.top >= b.bottom || s.right <= b.left ||
                                   s.left >= b.right;
                EXPECT_TRUE(apart) << sideName << " overlaps " << name;
            }
        }
        // After the loop this is the bottom edge of the last name in the list, the shop button.
        EXPECT_LE(above, banner.top + 0.5f) << "the shop button ends above the banner";
    }
}

}  // namespace
}  // namespace game::testing
