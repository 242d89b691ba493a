/*
 * Checks scene loading, application events and the order in which world systems end. The fixture
 * registers two scenes; a requested load takes effect in the next Step, and weak references then
 * show which objects were destroyed. The event tests send pause, quit and focus to small listener
 * components. The systems test builds a world of its own, so that it can watch it end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/log/Log.h"
#include "tests/engine/core/Recorder.h"
#include "tests/support/WorldFixture.h"

namespace engine::testing {
namespace {

class SceneTest : public WorldFixture {
  protected:
    // The order of registration gives the scene index: Boot is 0 and GameScene is 1, which later
    // tests load and compare by number.
    SceneTest() {
        Journal().clear();
        world().AddScene("Boot", [](World& w) { w.CreateObject("Splash"); });
        world().AddScene("GameScene", [](World& w) { w.CreateObject("Level"); });
    }
};

TEST_F(SceneTest, KeptAliveObjectsSurviveALoadAndOthersGo) {
    world().LoadSceneNow("Boot");
    auto* manager = world().CreateObject("M");
    manager->AddComponent<Recorder>();
    auto* managerChild = world().CreateObject("Child", &manager->transform());
    world().KeepAlive(managerChild);  // keeps its whole root
    // A Ref turns false once its object is destroyed, where a plain pointer would be left
    // dangling.
    Ref<GameObject> splash(world().Find("Splash"));
    Ref<GameObject> keep(manager);
    ASSERT_TRUE(splash);

    EXPECT_TRUE(world().LoadScene("GameScene"));
    EXPECT_TRUE(splash) << "a load waits for the end of the frame";
    Step();
    EXPECT_FALSE(splash);
    EXPECT_TRUE(keep);
    EXPECT_NE(world().Find("Level"), nullptr);
    EXPECT_EQ(world().activeSceneName(), "GameScene");
    EXPECT_EQ(world().activeSceneIndex(), 1);
    const auto entries = EntriesOf("M");
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "OnDestroy"), 0);

    EXPECT_TRUE(world().LoadScene(0));
    Step();
    EXPECT_EQ(world().activeSceneName(), "Boot");
    EXPECT_EQ(world().Find("Level"), nullptr);
    EXPECT_TRUE(keep);
}

TEST_F(SceneTest, UnknownSceneIsAnErrorAndChangesNothing) {
    world().LoadSceneNow("Boot");
    // The capture starts after the good load, so the two errors counted below come from the two
    // refused loads, one each.
    LogCapture capture;
    EXPECT_FALSE(world().LoadScene("Nowhere"));
    EXPECT_FALSE(world().LoadScene(7));
    Step();
    EXPECT_EQ(world().activeSceneName(), "Boot");
    EXPECT_EQ(capture.Count(LogLevel::Error), 2);
}

TEST_F(SceneTest, PauseAndQuitReachActiveComponents) {
    struct Listener : Component {
        int pauses = 0;
        int quits = 0;
        void OnApplicationPause(bool paused) override { pauses += paused ? 1 : 0; }
        void OnApplicationQuit() override { ++quits; }
    };
    auto* l = world().CreateObject("L")->AddComponent<Listener>();
    Step();
    world().SendApplicationPause(true);
    world().SendApplicationQuit();
    EXPECT_EQ(l->pauses, 1);
    EXPECT_EQ(l->quits, 1);
}

TEST_F(SceneTest, FocusChangesReachActiveComponentsOnly) {
    struct Listener : Component {
        std::vector<bool> seen;
        void OnApplicationFocus(bool hasFocus) override { seen.push_back(hasFocus); }
    };
    auto* on = world().CreateObject("On")->AddComponent<Listener>();
    GameObject* hidden = world().CreateObject("Off");
    auto* off = hidden->AddComponent<Listener>();
    // The component was added while the object was still active, so its silence comes from being
    // inactive, not from never having been awakened.
    hidden->SetActive(false);
    Step();
    world().SendApplicationFocus(false);
    world().SendApplicationFocus(true);
    EXPECT_EQ(on->seen, (std::vector<bool>{false, true}));
    EXPECT_TRUE(off->seen.empty());
}

// A system that another system's constructor makes, and the other one, which still uses it
// when it ends.
struct Needed final : WorldSystem {
    explicit Needed(World&) {}
    ~Needed() override { *gone = true; }
    bool* gone = nullptr;
};
struct Needing final : WorldSystem {
    // Asking for Needed inside the constructor creates it while Needing is still being made, so
    // Needed is complete first and has to end last.
    explicit Needing(World& world) : world(world) { world.GetSystem<Needed>(); }
    ~Needing() override {
        // Ending in the wrong order shows up either as a null here or as the flag already being
        // set.
        const Needed* needed = world.FindSystem<Needed>();
        *neededWasThere = needed != nullptr && !*needed->gone;
    }
    World& world;
    bool* neededWasThere = nullptr;
};

TEST(WorldSystemsTest, SystemsEndNewestFirstSoThatOneStillReachesWhatItMade) {
    bool neededGone = false;
    bool neededWasThere = false;
    {
        // The inner scope ends the world, and with it both systems, before the flags are checked.
        // The flags are declared outside because the destructors write to them.
        World world(std::make_unique<VirtualClock>());
        // This call makes both systems; the next line reaches the Needed that already exists.
        world.GetSystem<Needing>().neededWasThere = &neededWasThere;
        world.GetSystem<Needed>().gone = &neededGone;
    }
    EXPECT_TRUE(neededGone);
    EXPECT_TRUE(neededWasThere) << "the system made first ended first";
}

}  // namespace
}  // namespace engine::testing
