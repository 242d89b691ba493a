// The boot scene: the loading bar and the move to the game scene.
#include <unistd.h>

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>

#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "game/screens/Boot.h"
#include "game/screens/Scenes.h"
#include "tests/support/WorldFixture.h"

namespace game::testing {
namespace {

TEST(LoadingsplashLabelTest, PercentWithoutLeadingZerosAndNothingForZero) {
    struct Case {
        float fill;
        const char* label;
    };
    // The fill is capped at 1 and rounded to a whole percent: 0.075 is 7.5 and shows 8%, 0.999
    // shows 100%. 0.004 rounds to 0, and a zero leaves only the sign.
    for (const Case& c : {Case{0, "%"}, Case{0.004f, "%"}, Case{0.5f, "50%"}, Case{0.075f, "8%"},
                          Case{0.999f, "100%"}, Case{1, "100%"}, Case{1.5f, "100%"}}) {
        EXPECT_EQ(Loadingsplash::PercentLabel(c.fill), c.label) << "fill " << c.fill;
    }
}

// Registers a Boot scene that holds just the splash prefab and a GameScene with a single marker
// object, so the tests see the scene change without building the real game. Rendering is headless.
class BootTest : public engine::testing::WorldFixture {
  protected:
    BootTest() {
        world().GetSystem<engine::RenderSystem>().Init({engine::RenderBackend::Headless, 540, 960});
        world().GetSystem<engine::UiSystem>();
        world().AddScene("Boot", [](engine::World&) {
            engine::GameObject* prefab = engine::Resources::Load("Prefabs/UI/Boot/Loadingsplash");
            ASSERT_NE(prefab, nullptr);
            engine::Instantiate(*prefab);
        });
        world().AddScene("GameScene", [](engine::World& w) { w.CreateObject("GameMarker"); });
    }
};

TEST_F(BootTest, TheBarFillsOverFillDurationThenTheGameSceneLoads) {
    world().LoadSceneNow("Boot");
    auto* splash = world().FindObjectOfType<Loadingsplash>();
    ASSERT_NE(splash, nullptr);
    // These values come from the prefab, and the times below depend on them: after 1 of 2 s the
    // bar is half full, about 1.9 s is still before the scene change and 2.1 s is past it.
    ASSERT_FLOAT_EQ(splash->fillDuration, 2.0f);
    ASSERT_EQ(splash->loadDelay, 2);
    StepSeconds(1.0);
    EXPECT_NEAR(splash->bar->fillAmount, 0.5f, 0.01f);
    Step();  // the label shows the fill the frame before
    EXPECT_EQ(splash->barText->text, "50%");
    StepSeconds(0.9);
    EXPECT_EQ(world().activeSceneName(), "Boot") << "the game scene waits for loadDelay";
    StepSeconds(0.2);
    EXPECT_EQ(world().activeSceneName(), "GameScene");
}

TEST_F(BootTest, TheSplashMovesOnAfterOneSecond) {
    world().AddScene("Splash", [](engine::World& w) {
        w.CreateObject("Splash")->AddComponent<SplashHandler>();
    });
    world().LoadSceneNow("Splash");
    // 0.95 s and then 1.05 s in all lie on either side of the one second.
    StepSeconds(0.95);
    EXPECT_EQ(world().activeSceneName(), "Splash");
    StepSeconds(0.1);
    EXPECT_EQ(world().activeSceneName(), "GameScene");
}

TEST_F(BootTest, AMissingOrBrokenBootLayoutLogsOneErrorAndGoesStraightToTheGame) {
    const auto root =
        std::filesystem::temp_directory_path() / ("vantrel-boot-" + std::to_string(::getpid()));
    struct Case {
        const char* content;  // nullptr: no file at all
        const char* named;    // what the one error line must name
    };
    const Case cases[] = {{nullptr, "Prefabs/UI/Boot/Loadingsplash"},
                          {"{ \"name\": ", "Loadingsplash.json"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content != nullptr ? "broken" : "missing");
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "Prefabs/UI/Boot");
        if (c.content != nullptr) {
            // The JSON stops after the first colon, so the file is found but cannot be parsed.
            std::ofstream(root / "Prefabs/UI/Boot/Loadingsplash.json") << c.content;
        }
        // A prefab still loaded from the real assets could hide the bad folder, so everything is
        // unloaded before the root moves.
        engine::Resources::UnloadAll();
        engine::Resources::SetRoot(root);
        // The fixture's own Boot scene asserts that the prefab loads, so the game's builder is
        // registered here to show what it does without one.
        world().AddScene(kBootSceneName, BuildBootScene);
        engine::LogCapture logs;
        world().LoadSceneNow(kBootSceneName);
        Step();
        EXPECT_EQ(world().activeSceneName(), "GameScene");
        EXPECT_EQ(logs.Count(engine::LogLevel::Error), 1);
        EXPECT_TRUE(logs.Contains(engine::LogLevel::Error, c.named));
    }
    // The resource root is set through static calls and outlives this test, so the real assets are
    // put back for the tests that follow.
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(std::filesystem::path(VANTREL_SOURCE_DIR) / "assets" / "Resources");
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace game::testing
