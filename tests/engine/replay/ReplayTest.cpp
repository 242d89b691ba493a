/*
 * Records short sessions of a small press-counting scene, plays them back and compares how the two
 * runs end. RecordCounter drives a world by hand on a virtual clock, and the resulting Recording
 * is then inspected, formatted and parsed, replayed through PlayRecording, or altered to provoke a
 * difference or an error. Prefs, Input and the shared Random are process-wide, so RecordCounter
 * sets up all three before it builds its world. The scene comes from BootCounter in recording and
 * replay alike, which leaves the recorded seed, data, steps and input as what decides the result.
 */
#include "engine/replay/Replay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "tests/support/ScratchDir.h"

namespace engine {
namespace {

// Counts presses into the saved data and draws a square where the last one was, its colour
// drawn from the shared random numbers: a session whose end depends on input, seed and data.
class PressCounter : public Renderer {
  public:
    // The random number is drawn only on a press, so the shade depends on the seed and on how many
    // presses came before. An extra or lost press shifts the later shades as well as the count.
    void Update() override {
        if (Input::GetPointerDown()) {
            Prefs::SetInt("presses", Prefs::GetInt("presses") + 1);
            Prefs::SetFloat("shade", Random::Shared().Range(0.0f, 1.0f));
            at = Input::pointerPosition();
        }
    }
    // The colour is read back from Prefs and the place from the last press, so the picture
    // reflects both saved data and input. The press count is not drawn, and a different count
    // alone leaves the frame unchanged.
    void Draw(Painter& painter, const Camera&) override {
        const Color c{Prefs::GetFloat("shade"), 0.5f, 0.2f, 1};
        const std::vector<Vertex> quad = {
            {at, c}, {at + Vec2(40, 0), c}, {at + Vec2(40, 40), c}, {at + Vec2(0, 40), c}};
        // Two triangles share the diagonal from corner 0 to corner 2 and together fill the 40 by
        // 40 square.
        painter.FillTriangles(quad, {0, 1, 2, 0, 2, 3}, c);
    }
    Vec2 at{10, 10};
};

// Has the signature PlayRecording takes for building a world, and RecordCounter calls it too. The
// options are ignored, so the "level" value is carried through a recording without affecting the
// scene.
void BootCounter(World& world, const std::map<std::string, std::int64_t>&) {
    world.CreateObject("Main Camera")->AddComponent<Camera>();
    world.CreateObject("Counter")->AddComponent<PressCounter>();
}

// Records `frames` frames of the counter with a press on each frame listed.
Recording RecordCounter(std::uint64_t seed, const std::vector<std::int64_t>& pressFrames,
                        int frames = 30) {
    // Starts from a fresh store holding one known entry, which the first test expects to find as
    // the whole of prefsAtStart.
    Prefs::OpenInMemory();
    Prefs::SetString("player", "before the session");
    Random::Shared().Seed(seed);
    Input::Reset();
    auto owned = std::make_unique<VirtualClock>();
    // The raw pointer is taken before ownership moves into the world. It stays valid as long as
    // the world does, which covers the frame loop.
    VirtualClock* clock = owned.get();
    World world(std::move(owned));
    world.GetSystem<RenderSystem>().Init({RenderBackend::Offscreen, 200, 300});
    // The recorder refers to the world, so it is declared after it and destroyed before it. It is
    // also created before the scene boots, so the starting data is what was there before any
    // object ran.
    SessionRecorder recorder(world, seed, {{"level", 3}});
    BootCounter(world, {});
    for (int frame = 0; frame < frames; ++frame) {
        for (const std::int64_t p : pressFrames) {
            if (p == frame) {
                // The position depends on the frame, which makes each press recognisable: frame 4
                // gives (24, 38) and frame 12 gives (32, 54).
                Input::InjectPointerDown(Vec2(20 + frame, 30 + 2 * frame));
                Input::InjectPointerUp(Vec2(20 + frame, 30 + 2 * frame));
            }
        }
        const double step = frame % 3 == 0 ? 1.0 / 30 : 1.0 / 60;  // uneven, as a window's are
        // Input is injected first, then the recorder is told the step, and only then do the clock
        // and the world move. An event is thus recorded under the frame whose Update sees it.
        recorder.BeforeFrame(step);
        clock->Advance(step);
        world.Step();
        recorder.AfterFrame();
    }
    return recorder.Finish();
}

class ReplayTest : public ::testing::Test {
  protected:
    // Leaves an empty store and no pending input behind, since both are global and would otherwise
    // reach the next test.
    void TearDown() override {
        Prefs::OpenInMemory();
        Input::Reset();
    }
};

TEST_F(ReplayTest, ARecordingKeepsTheSeedTheStartingDataTheStepsAndTheInputOfEachFrame) {
    const Recording r = RecordCounter(77, {4, 9});
    EXPECT_EQ(r.seed, 77u);
    EXPECT_EQ(r.width, 200);
    EXPECT_EQ(r.height, 300);
    EXPECT_EQ(r.options.at("level"), 3);
    ASSERT_EQ(r.frameSeconds.size(), 30u);
    EXPECT_DOUBLE_EQ(r.frameSeconds[0], 1.0 / 30);
    EXPECT_DOUBLE_EQ(r.frameSeconds[1], 1.0 / 60);
    // Two presses give four events in order: down and up at frame 4, then down and up at frame 9.
    // Index 3 is therefore the last release.
    ASSERT_EQ(r.events.size(), 4u) << "a press and a release on each of two frames";
    EXPECT_EQ(r.events[0].frame, 4);
    EXPECT_EQ(r.events[0].event.kind, InputEvent::Kind::Down);
    EXPECT_EQ(r.events[0].event.position, Vec2(24, 38));
    EXPECT_EQ(r.events[3].frame, 9);
    EXPECT_EQ(r.events[3].event.kind, InputEvent::Kind::Up);
    ASSERT_EQ(r.prefsAtStart.size(), 1u) << "the saved data as the session found it";
    EXPECT_EQ(r.prefsAtStart[0].text, "before the session");
    EXPECT_EQ(Prefs::GetInt("presses"), 2);
    EXPECT_EQ(r.lastFrameHash.size(), 16u);

    // Written and read back unchanged.
    const RecordingResult read = ParseRecording(FormatRecording(r));
    // Stops here on failure, because the lines below dereference the parsed recording.
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.recording->seed, r.seed);
    EXPECT_EQ(read.recording->options, r.options);
    EXPECT_EQ(read.recording->frameSeconds, r.frameSeconds);
    EXPECT_EQ(read.recording->events, r.events);
    EXPECT_EQ(read.recording->prefsAtStart, r.prefsAtStart);
    EXPECT_EQ(read.recording->prefsAtEnd, r.prefsAtEnd);
    EXPECT_EQ(read.recording->lastFrameHash, r.lastFrameHash);
}

TEST_F(ReplayTest, AReplayEndsWithTheSameSavedDataAndLastFrameAndLeavesThePlayersDataAlone) {
    const Recording r = RecordCounter(5, {3, 12, 20});
    // Replaces the store the recording run left behind. The new one has no "presses" entry, so the
    // 3 read at the end can only come from the replay.
    Prefs::OpenInMemory();
    Prefs::SetString("player", "the player's own data");
    const ReplayOutcome outcome = PlayRecording(r, BootCounter);
    EXPECT_EQ(outcome.frames, 30);
    // An empty string from CompareOutcome means that saved data and last frame both agree.
    EXPECT_EQ(CompareOutcome(r, outcome), "");
    EXPECT_EQ(outcome.lastFrameHash, r.lastFrameHash);
    EXPECT_EQ(Prefs::GetInt("presses"), 3) << "the replay played the recorded presses";
}

TEST_F(ReplayTest, AReplayThatEndsOtherwiseSaysWhatDiffers) {
    const Recording r = RecordCounter(5, {3, 12});
    struct Case {
        const char* what;
        Recording changed;
        const char* expected;  // in the differences
        bool framesDiffer;     // the presses and the shade show in the picture, the count not
    };
    Recording lessInput = r;
    // Keeps the down and up of frame 3. The replay then counts one press, and its square stays at
    // (23, 36) instead of moving on to (32, 54).
    lessInput.events.resize(2);  // the second press is gone
    Recording otherSeed = r;
    otherSeed.seed = 6;
    Recording otherStart = r;
    // Starting from 10, the two recorded presses end at 12. Seed and positions are unchanged, so
    // the picture stays the same although the saved data differs.
    otherStart.prefsAtStart.push_back({"presses", PrefsKind::Int, 10, ""});
    const Case cases[] = {
        {"input left out", lessInput, "saved data: recorded presses = 2, replayed presses = 1",
         true},
        {"another seed", otherSeed, "saved data: recorded shade", true},
        {"other saved data", otherStart, "replayed presses = 12", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string differences = CompareOutcome(r, PlayRecording(c.changed, BootCounter));
        EXPECT_NE(differences.find(c.expected), std::string::npos) << differences;
        // The comparison goes both ways: a differing frame must be reported, and an equal one must
        // not be mentioned.
        EXPECT_EQ(differences.find("last frame: recorded " + r.lastFrameHash) != std::string::npos,
                  c.framesDiffer)
            << differences;
    }
}

TEST_F(ReplayTest, ABadFileGivesAnErrorThatSaysWhatIsWrong) {
    const Recording good = RecordCounter(1, {2}, 5);
    const std::string text = FormatRecording(good);
    // Replaces the first occurrence of a piece of the formatted text. A piece that is not found
    // fails the test, so a change in the format cannot quietly turn a case into a reading of the
    // good text.
    auto edited = [&](const std::string& from, const std::string& to) {
        std::string t = text;
        const auto at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? t : t.replace(at, from.size(), to);
    };
    // Recordings that are well formed but hold what no session makes, written with a valid
    // check so that the reader's own tests meet them.
    Recording late = good;
    // Five frames have the indices 0 to 4, so 5 is the first one past the end.
    late.events.back().frame = 5;
    Recording backwards = good;
    backwards.events.push_back(good.events.front());
    // The copied press now claims frame 0 but stands after the events of frame 2.
    backwards.events.back().frame = 0;
    Recording negative = good;
    negative.frameSeconds[1] = -0.5;
    Recording badHash = good;
    badHash.lastFrameHash = "xyz";
    Recording badKey = good;
    badKey.events.front().event.kind = InputEvent::Kind::Key;
    badKey.events.front().event.key = static_cast<Key>(99);
    struct Case {
        const char* what;
        std::string text;
        const char* expected;
    };
    // The hand-edited cases keep the old check value. For format and version the message must
    // still name those, while the changed seed must be caught by the check itself.
    const Case cases[] = {
        {"empty", "", "not a session recording"},
        {"not JSON", "{\"format\": ", "not a session recording"},
        {"a list", "[1, 2]", "holds no object"},
        {"another format", edited("vantrel-session", "other-thing"), "format \"other-thing\""},
        {"a later version", edited("\"version\": 1", "\"version\": 7"), "version 7"},
        {"edited by hand", edited("\"seed\": 1", "\"seed\": 2"), "changed after it was recorded"},
        {"no check", edited("\"check\"", "\"chekc\""), "\"check\" is missing"},
        {"truncated", text.substr(0, text.size() / 2), "not a session recording"},
        {"an event past the end", FormatRecording(late), "past the last frame"},
        {"events out of order", FormatRecording(backwards), "out of order"},
        {"a negative step", FormatRecording(negative), "frameSeconds[1]"},
        {"a bad hash", FormatRecording(badHash), "lastFrameHash"},
        {"an unknown key", FormatRecording(badKey), "\"key\" is out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RecordingResult read = ParseRecording(c.text);
        EXPECT_FALSE(read);
        EXPECT_NE(read.error.find(c.expected), std::string::npos) << read.error;
    }

    // A file names itself in the error.
    const testing_support::ScratchDir dir;
    const RecordingResult missing = ReadRecording(dir.File("none.json"));
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error.find("none.json: cannot be read"), std::string::npos) << missing.error;
    const std::string path = dir.File("session.json");
    std::string error;
    ASSERT_TRUE(WriteRecording(path, good, error)) << error;
    EXPECT_TRUE(ReadRecording(path)) << "a file as written reads back";
    // The temporary stream closes at the end of this statement, so the added text is on disk
    // before the file is read again. Text after the closing brace makes the whole file invalid.
    std::ofstream(path, std::ios::app) << "garbage";
    const RecordingResult damaged = ReadRecording(path);
    EXPECT_FALSE(damaged);
    EXPECT_NE(damaged.error.find(path + ": not a session recording"), std::string::npos)
        << damaged.error;
}

}  // namespace
}  // namespace engine
