// The whole boot as the player sees it with adverts configured: the loading bar, the app-open
// advert over the home screen, the banner, and the interstitial at a level's end.
#include "game/screens/Scenes.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Resources.h"
#include "engine/render/Render.h"
#include "engine/settings/Settings.h"
#include "engine/time/Time.h"
#include "game/online/HomeScreen.h"
#include "game/online/HouseAdNetwork.h"
#include "game/screens/HomePanel.h"
#include "game/screens/ResultPanel.h"
#include "tests/game/screens/ScreensFixture.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/TestSettings.h"

namespace game::testing {
namespace {

class ScenesTest : public ScreensFixture {
  protected:
    ScenesTest() {
        engine::AdNetwork::Install(nullptr);  // the house adverts
        const std::string file = dir.File("settings.json");
        std::ofstream(file) << R"({"ads": {"sdkKey": "k", "interstitialUnitId": "i",
            "rewardedUnitId": "r", "bannerUnitId": "b", "appOpenUnitId": "o"}})";
        EXPECT_TRUE(testing_support::UseSettings(file));
    }
    ~ScenesTest() override { engine::Settings::SetCurrent(engine::Settings()); }

    testing_support::ScratchDir dir;
};

TEST_F(ScenesTest, TheAppOpenAdvertFollowsTheLoadingBarThenTheBannerStaysAtTheBottom) {
    AddGameScenes(world());
    world().LoadSceneNow(kBootSceneName);
    StepSeconds(1.9);
    auto* house = world().FindObjectOfType<HouseAdNetwork>();
    ASSERT_NE(house, nullptr) << "the advert manager starts with the boot scene";
    EXPECT_FALSE(house->IsShowingFullscreen());
    StepSeconds(0.3);
    ASSERT_NE(world().FindObjectOfType<HomePanel>(), nullptr) << "home is up underneath";
    EXPECT_TRUE(house->IsShowingFullscreen()) << "the app-open advert after the loading bar";
    EXPECT_TRUE(house->IsAdViewShown(engine::AdFormat::Banner));
    StepSeconds(5.0);
    ASSERT_TRUE(TapOn(house->closeButton));
    Step();
    EXPECT_FALSE(house->IsShowingFullscreen());
    EXPECT_TRUE(house->IsAdViewShown(engine::AdFormat::Banner)) << "the banner stays";

    // Every level end asks for an interstitial: it covers the result and pauses the game.
    StepSeconds(1.5);  // the interstitial has loaded long ago; the app-open one reloads
    controller().currentLevel = 5;
    controller().SetTempGemInLevel(10);
    EventDispatcher::Instance()->Dispatch(EventKey::EndGame(false, true));
    Step(2);
    EXPECT_TRUE(house->IsShowingFullscreen());
    EXPECT_EQ(engine::Time::timeScale(), 0);
    StepSeconds(5.1);
    ASSERT_TRUE(TapOn(house->closeButton));
    Step();
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_TRUE(Shown(&manager().GetPanel<ResultPanel>()->gameObject()));
}

// Whether every path is in the render system's cache already (a cached one adds no sprite).
bool AllCached(engine::RenderSystem& render, const std::vector<std::string>& paths) {
    const size_t before = render.SpritesLoaded();
    for (const std::string& path : paths) {
        render.LoadSprite(path);
    }
    return render.SpritesLoaded() == before;
}

TEST_F(ScenesTest, TheBootScreenDecodesTheHomeScreensPicturesAndMovesOnWithoutWaitingForThem) {
    const std::vector<std::string> home = engine::SpritePreloader::LayoutSprites(kHomeLayout);
    ASSERT_GT(home.size(), 10u);
    engine::RenderSystem& render = world().GetSystem<engine::RenderSystem>();
    AddGameScenes(world());
    world().LoadSceneNow(kBootSceneName);
    Step();
    EXPECT_FALSE(AllCached(render, {home.back()})) << "the boot screen's first frame is its own";
    StepSeconds(1.9);
    EXPECT_EQ(world().activeSceneName(), kBootSceneName);
    EXPECT_TRUE(AllCached(render, home));
    EXPECT_TRUE(engine::Resources::IsLoaded(kHomeLayout)) << "and its layout's template";
    StepSeconds(0.3);
    ASSERT_NE(world().FindObjectOfType<HomePanel>(), nullptr);
    EXPECT_EQ(world().FindObjectOfType<engine::SpritePreloader>(true), nullptr)
        << "the queue went with the boot scene";
}

TEST_F(ScenesTest, TheBootScreenLeavesAtItsTimeWithItsQueueUnfinished) {
    AddGameScenes(world());
    world().LoadSceneNow(kBootSceneName);
    auto* preloader = world().FindObjectOfType<engine::SpritePreloader>();
    ASSERT_NE(preloader, nullptr);
    preloader->delayFrames = 1000000;  // a queue that never gets to work
    StepSeconds(2.05);
    EXPECT_EQ(world().activeSceneName(), kGameSceneName);
    StepSeconds(0.2);
    EXPECT_NE(world().FindObjectOfType<HomePanel>(), nullptr) << "home shows as without it";
}

}  // namespace
}  // namespace game::testing
