// The screen manager: which screen opens when.
#include <unistd.h>

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>

#include "engine/core/Resources.h"
#include "engine/render/Render.h"
#include "game/screens/HomePanel.h"
#include "game/screens/IngamePanel.h"
#include "game/screens/RateUsPopup.h"
#include "game/screens/ResultPanel.h"
#include "tests/game/screens/ScreensFixture.h"

namespace game::testing {
namespace {

using Strings = std::vector<std::string>;

class UIManagerSystemTest : public ScreensFixture {
  protected:
    // Counts the Error lines whose text starts with "[Menu]"; find must return 0, so a line that
    // merely mentions the tag further in is not counted. The count runs from the last
    // logs.Clear(), so a test that wants the errors of one step alone has to clear first.
    int MenuErrors() const {
        int n = 0;
        for (const auto& line : logs.Lines()) {
            // The && binds before the ?:, so both the level and the prefix must match for the line
            // to add 1.
            n += line.level == engine::LogLevel::Error && line.text.find("[Menu]") == 0 ? 1 : 0;
        }
        return n;
    }
};

// The two waits bracket the 0.1 s delay: the stack is still empty after 0.08 s and holds the home
// screen after 0.08 + 0.04 = 0.12 s. Changing the delay means moving both waits.
TEST_F(UIManagerSystemTest, HomeOpensATenthOfASecondAfterTheFirstFrame) {
    BuildScene();  // the first frame
    StepSeconds(0.08);
    EXPECT_TRUE(StackNames().empty()) << "nothing is shown before 0.1 s";
    StepSeconds(0.04);
    EXPECT_EQ(StackNames(), Strings{"HomePanel"});
    auto* home = manager().GetPanel<HomePanel>();
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->gameObject().activeInHierarchy());
    EXPECT_EQ(home->levelTxt->text, "Level 1");
}

TEST_F(UIManagerSystemTest, StartingALevelShowsTheInLevelScreenOnceAndFillsIt) {
    BuildScene();
    StepSeconds(0.2);
    for (int start = 0; start < 2; ++start) {
        // The passes send 4 and then 5, so the 5 expected below can only come from the second
        // start; a screen filled just once would still read 4.
        EventDispatcher::Instance()->Dispatch(EventKey::StartNewGame(4 + start, false));
        Step();
    }
    EXPECT_EQ(StackNames(), (Strings{"HomePanel", "IngamePanel"}))
        << "a second start re-shows the in-level screen without a second entry";
    auto* ingame = manager().GetPanel<IngamePanel>();
    EXPECT_EQ(ingame->enemyCount, 5) << "InitData ran for the second start too";
    EXPECT_EQ(ingame->countEnemy->text, "5");
}

TEST_F(UIManagerSystemTest, ALevelDecodesTheResultScreensPicturesAfterItsFirstSecond) {
    // The expected pictures are read from the layout itself, so a picture added to the result
    // screen is covered without touching this test. The size check guards against an empty list,
    // with which the later checks would prove nothing.
    const std::vector<std::string> result =
        engine::SpritePreloader::LayoutSprites(UIManagerSystem::kResultLayout);
    ASSERT_GT(result.size(), 5u);
    engine::RenderSystem& render = world().GetSystem<engine::RenderSystem>();
    // Tells whether every path was already loaded by loading each one and checking that the loaded
    // count did not move. The probe changes what it measures: a path that was missing is loaded by
    // the call, so a second call on it would answer true.
    auto cached = [&render](const std::vector<std::string>& paths) {
        const size_t before = render.SpritesLoaded();
        for (const std::string& path : paths) {
            render.LoadSprite(path);
        }
        return render.SpritesLoaded() == before;
    };
    BuildScene();
    StepSeconds(0.2);
    EventDispatcher::Instance()->Dispatch(EventKey::StartNewGame(4, false));
    // Taken after the start event but before any frame, so whatever the event itself loads is not
    // held against the quiet period that follows.
    const size_t atStart = render.SpritesLoaded();
    Step(UIManagerSystem::kResultPreloadDelayFrames);
    EXPECT_EQ(render.SpritesLoaded(), atStart) << "the level's first second is its own";
    // Asked only after the count was compared, because this probe loads the picture it finds
    // missing. One path is enough here, and the others are left for the preloader.
    EXPECT_FALSE(cached({result.back()}));
    // Gives the preloader one frame for each picture and one to spare; a list of 8 pictures would
    // get 9 frames.
    Step(static_cast<int>(result.size()) + 1);
    EXPECT_TRUE(cached(result));
    EventDispatcher::Instance()->Dispatch(EventKey::EndGame(true, true));
    Step(2);
    EXPECT_EQ(StackNames(), Strings{"ResultPanel"});
}

TEST_F(UIManagerSystemTest, LevelEndHidesEveryScreenAndShowsOnlyTheResult) {
    BuildScene();
    StepSeconds(0.2);
    // KeepCurrent leaves the home screen in the stack, so with the in-level screen added next
    // there are three entries for the level end to clear.
    manager().Show<RateUsPopup>({}, UIManagerSystem::ShowType::KeepCurrent);
    EventDispatcher::Instance()->Dispatch(EventKey::StartNewGame(1, false));
    Step();
    ASSERT_EQ(StackNames().size(), 3u);
    controller().currentLevel = 5;
    ads.ready[engine::AdFormat::Interstitial] = true;
    // The second pass begins with the result screen already open from the loss, so it also proves
    // that a win swaps the content and that the stack still holds a single entry. The interstitial
    // count is read anew in each pass, which makes every end account for exactly one more.
    for (bool isWin : {false, true}) {
        SCOPED_TRACE(isWin ? "win" : "loss");
        const int before = interstitials();
        EventDispatcher::Instance()->Dispatch(EventKey::EndGame(isWin, false));
        Step();
        EXPECT_EQ(StackNames(), Strings{"ResultPanel"});
        EXPECT_FALSE(Shown(&manager().GetPanel<HomePanel>()->gameObject()));
        EXPECT_FALSE(Shown(&manager().GetPanel<IngamePanel>()->gameObject()));
        auto* result = manager().GetPanel<ResultPanel>();
        EXPECT_EQ(Shown(result->winContent), isWin);
        EXPECT_EQ(Shown(result->loseContent), !isWin);
        EXPECT_EQ(interstitials(), before + 1) << "every level end asks for an interstitial";
    }
}

TEST_F(UIManagerSystemTest, AMissingScreenLogsOneMenuErrorAndTheGameGoesOn) {
    // A scratch folder holding only a broken in-level layout: no home screen at all.
    const auto root =
        std::filesystem::temp_directory_path() / ("vantrel-screens-" + std::to_string(::getpid()));
    // The process id in the folder name keeps test processes running side by side from sharing or
    // deleting each other's files.
    std::filesystem::create_directories(root / "Prefabs/UI/Panels/IngamePanel");
    // The JSON stops after the colon, so this file exists but cannot be parsed. That gives the
    // test two kinds of failure: an absent layout for the home screen and an unreadable one for
    // the in-level screen.
    std::ofstream(root / "Prefabs/UI/Panels/IngamePanel/IngamePanel.json") << "{ \"name\": ";
    // The root has to change before the scene is built, since the manager looks for the home
    // screen soon after the first frame.
    engine::Resources::SetRoot(root);
    BuildScene();
    StepSeconds(0.2);
    EXPECT_EQ(MenuErrors(), 1) << "one line for the missing home screen";
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Error,
                              "[Menu] Can't find prefab at path "
                              "Resources/Prefabs/UI/Panels/HomePanel/HomePanel"));
    // Without this the home screen's error would still be counted and the in-level check below
    // would see 2.
    logs.Clear();
    EventDispatcher::Instance()->Dispatch(EventKey::StartNewGame(2, false));
    Step();
    EXPECT_EQ(MenuErrors(), 1) << "the broken in-level layout";
    EXPECT_TRUE(StackNames().empty());
    Step(5);  // the frame loop goes on
    // The resource root is static and outlives the test, so it is put back for the tests that
    // follow. Unloading comes first, so that nothing read from the scratch folder stays behind
    // once the root has changed.
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(std::filesystem::path(VANTREL_SOURCE_DIR) / "assets" / "Resources");
    std::filesystem::remove_all(root);
}

TEST_F(UIManagerSystemTest, AMissingScreenIsNamedOnTheScreenOnceWithoutTakingTaps) {
    // Only a broken in-level layout: the home screen is missing and the in-level one unusable.
    const auto root = std::filesystem::temp_directory_path() /
                      ("vantrel-screens-strip-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Prefabs/UI/Panels/IngamePanel");
    std::ofstream(root / "Prefabs/UI/Panels/IngamePanel/IngamePanel.json") << "{ \"name\": ";
    engine::Resources::SetRoot(root);
    BuildScene();
    StepSeconds(0.2);
    // The home screen has already failed once by itself; this second request must not add a second
    // strip, which the list of names at the end checks.
    manager().Show<HomePanel>({}, UIManagerSystem::ShowType::KeepCurrent);  // asked again
    EventDispatcher::Instance()->Dispatch(EventKey::StartNewGame(2, false));
    Step();

    const engine::GameObject* holder = world().Find("Missing screen layouts");
    ASSERT_NE(holder, nullptr) << "a missing screen shows a stand-in";
    std::vector<std::string> named;
    // The names are collected in child order, so the final comparison checks the order in which
    // the screens failed as well as their number. For the home screen the strip's text must
    // contain "Prefabs/UI/Panels/HomePanel/HomePanel": the folder and the file share the screen's
    // name.
    for (const engine::Transform* strip : holder->transform().children()) {
        named.push_back(strip->gameObject().name());
        const auto* text = strip->gameObject().GetComponentInChildren<engine::Text>();
        ASSERT_NE(text, nullptr);
        const std::string name = strip->gameObject().name();
        EXPECT_NE(text->text.find("Prefabs/UI/Panels/" + name + "/" + name), std::string::npos)
            << "the strip names the layout file: " << text->text;
        EXPECT_TRUE(Shown(&strip->gameObject()));
        // The layout pass brings the rectangles up to date before the centre is read; a stale
        // centre could miss the strip and let the hit test pass for the wrong reason.
        ui().Layout();
        const engine::Vec2 middle =
            strip->gameObject().GetComponent<engine::RectTransform>()->ScreenCentre();
        EXPECT_EQ(ui().HitTest(middle), nullptr) << "taps go through the strip";
    }
    EXPECT_EQ(named, (Strings{"HomePanel", "IngamePanel"})) << "one strip per missing screen";
    // The strips have a canvas of their own, and its order must be strictly greater than the
    // manager's: equal orders would not settle which is drawn on top.
    EXPECT_GT(holder->GetComponent<engine::Canvas>()->sortingOrder,
              manager().GetComponent<engine::Canvas>()->sortingOrder)
        << "drawn above every screen";

    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(std::filesystem::path(VANTREL_SOURCE_DIR) / "assets" / "Resources");
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace game::testing
