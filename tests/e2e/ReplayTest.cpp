// A session of the whole game recorded while the pointer plays the first level, then replayed
// from its file: the replay must end with the same saved data and the same last frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/core/Resources.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Render.h"
#include "engine/replay/Replay.h"
#include "game/core/EventDispatcher.h"
#include "game/data/SaveData.h"
#include "game/level/GameController.h"
#include "game/screens/HomePanel.h"
#include "game/screens/ResultPanel.h"
#include "game/screens/Scenes.h"
#include "tests/support/ScratchDir.h"

namespace game::testing {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr std::uint64_t kSeed = 4242;

// The game's own start, as a fresh program does it: nothing loaded yet (the data assets, such
// as the missions, carry their progress while loaded), then the boot scene with its loading bar.
void BootGame(engine::World& world, const std::map<std::string, std::int64_t>&) {
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(std::filesystem::path(VANTREL_SOURCE_DIR) / "assets" / "Resources");
    SaveData::ResetRunState();
    EventDispatcher::Instance()->Dispose();
    AddGameScenes(world);
    world.LoadSceneNow(kBootSceneName);
}

// Plays the session while it is recorded: boot, tap play, walk into the first level's guard,
// collect the gems, and a moment of the next level.
class RecordedSession {
  public:
    RecordedSession() {
        engine::Prefs::OpenInMemory();
        engine::Random::Shared().Seed(kSeed);
        engine::Input::Reset();
        auto owned = std::make_unique<engine::VirtualClock>();
        clock = owned.get();
        world = std::make_unique<engine::World>(std::move(owned));
        world->GetSystem<engine::RenderSystem>().Init({engine::RenderBackend::Offscreen, 540, 960});
        recorder.emplace(*world, kSeed, std::map<std::string, std::int64_t>{{"level", 0}});
        BootGame(*world, {});
    }
    ~RecordedSession() {
        recorder.reset();
        world.reset();
        EventDispatcher::Instance()->Dispose();
        engine::Input::Reset();
    }

    void Frame() {
        recorder->BeforeFrame(kFrame);
        clock->Advance(kFrame);
        world->Step();
        recorder->AfterFrame();
    }
    template <class F>
    bool FramesUntil(F&& done, double seconds) {
        for (double t = 0; t < seconds; t += kFrame) {
            if (done()) {
                return true;
            }
            Frame();
        }
        return done();
    }
    // A tap on a shown button, where the frames have laid it out: nothing outside the frames
    // may change the game, or the recording would not hold all that happened.
    bool TapOn(const engine::GameObject& object) {
        if (!object.activeInHierarchy()) {
            return false;
        }
        const engine::Vec2 at = object.GetComponent<engine::RectTransform>()->ScreenCentre();
        engine::Input::InjectPointerDown(at);
        Frame();
        engine::Input::InjectPointerUp(at);
        Frame();
        return true;
    }

    // Returns the number of gems collected, 0 when a step failed.
    int Play() {
        HomePanel* home = nullptr;
        // Only looks (a screen asked for by the manager's GetPanel would be made early).
        FramesUntil(
            [&] {
                home = world->FindObjectOfType<HomePanel>();
                return home != nullptr && home->gameObject().activeInHierarchy();
            },
            10);
        FramesUntil([] { return false; }, 1);  // a look at the home screen before tapping play
        if (home == nullptr || !TapOn(home->buttonPlay->gameObject())) {
            ADD_FAILURE() << "no home screen with its play button";
            return 0;
        }
        GameController* controller = GameController::Instance();
        engine::Camera* camera = world->GetSystem<engine::RenderSystem>().MainCamera();
        bool held = false;
        const bool won = FramesUntil(
            [&] {
                engine::GameObject* guard = world->FindWithTag("EnemyTut");
                if (guard != nullptr && camera != nullptr) {
                    const auto at = camera->WorldToScreenPoint(guard->transform().position());
                    held ? engine::Input::InjectPointerMove(at)
                         : engine::Input::InjectPointerDown(at);
                    held = true;
                }
                return controller->IsFinish();
            },
            20);
        engine::Input::InjectPointerUp({270, 700});
        Frame();
        if (!won) {
            ADD_FAILURE() << "the first level was not won";
            return 0;
        }
        const int gems = controller->TempGemInLevel();
        ResultPanel* result = nullptr;
        FramesUntil(
            [&] {
                result = world->FindObjectOfType<ResultPanel>();
                return result != nullptr && result->buttonCollect->gameObject().activeInHierarchy();
            },
            5);
        FramesUntil([] { return false; }, 0.5);
        if (result == nullptr || !TapOn(result->buttonCollect->gameObject())) {
            ADD_FAILURE() << "no collect button";
            return 0;
        }
        FramesUntil([] { return false; }, 2.5);
        return gems;
    }

    std::unique_ptr<engine::World> world;
    engine::VirtualClock* clock = nullptr;
    std::optional<engine::SessionRecorder> recorder;
};

class ReplayTest : public ::testing::Test {
  protected:
    ReplayTest() {
        engine::Resources::UnloadAll();
        engine::Resources::SetRoot(std::filesystem::path(VANTREL_SOURCE_DIR) / "assets" /
                                   "Resources");
    }
    ~ReplayTest() override {
        EventDispatcher::Instance()->Dispose();
        engine::Prefs::OpenInMemory();
    }
};

TEST_F(ReplayTest, ALevelPlayedByThePointerReplaysFromItsFileToTheSameEnd) {
    engine::Recording recorded;
    int gems = 0;
    {
        RecordedSession session;
        gems = session.Play();
        recorded = session.recorder->Finish();
    }
    ASSERT_GT(gems, 0);
    EXPECT_FALSE(recorded.events.empty());
    const auto saved = [](const engine::Recording& r, const char* key) {
        for (const engine::PrefsEntry& e : r.prefsAtEnd) {
            if (e.key == key) {
                return static_cast<int>(e.number);
            }
        }
        return -1;
    };
    EXPECT_EQ(saved(recorded, "levelUnlocked"), 1) << "the recorded session won the first level";
    EXPECT_EQ(saved(recorded, "Gem"), gems) << "and collected its gems";

    const testing_support::ScratchDir dir;
    const std::string file = dir.File("session.json");
    std::string error;
    ASSERT_TRUE(engine::WriteRecording(file, recorded, error)) << error;
    const engine::RecordingResult read = engine::ReadRecording(file);
    ASSERT_TRUE(read) << read.error;

    const engine::ReplayOutcome replayed = engine::PlayRecording(*read.recording, BootGame);
    EXPECT_EQ(replayed.frames, static_cast<std::int64_t>(recorded.frameSeconds.size()));
    EXPECT_EQ(engine::CompareOutcome(recorded, replayed), "");
    EXPECT_EQ(replayed.lastFrameHash, recorded.lastFrameHash);

    // Without the last taps (the collect) the gems are not saved, and the replay says so.
    engine::Recording cut = *read.recording;
    cut.events.resize(cut.events.size() - 2);
    const std::string differences =
        engine::CompareOutcome(recorded, engine::PlayRecording(cut, BootGame));
    EXPECT_NE(differences.find("saved data: Gem was recorded (Gem = " + std::to_string(gems)),
              std::string::npos)
        << differences;
    EXPECT_NE(differences.find("last frame"), std::string::npos) << differences;
}

}  // namespace
}  // namespace game::testing
