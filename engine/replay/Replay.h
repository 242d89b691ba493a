#pragma once
// Session recordings, for bug reports: the seed, the saved data a session started from, how far
// the clock moved before each frame and the input each frame applied, written to a file; and a
// replay of such a file, headless on a virtual clock, that must end with the same saved data and
// the same last frame.
//
//     SessionRecorder recorder(world, seed, {{"level", 4}});   // before the first frame
//     for (...) { recorder.BeforeFrame(seconds); clock.Advance(seconds); world.Step();
//                 recorder.AfterFrame(); }
//     WriteRecording(path, recorder.Finish());
//
//     RecordingResult read = ReadRecording(path);           // a clear error for a bad file
//     ReplayOutcome outcome = PlayRecording(*read.recording, boot);
//     std::string differences = CompareOutcome(*read.recording, outcome);  // empty: the same
//
// A recorded session plays without the network (HttpClient::SetOffline), since the replies of
// outside services would arrive at other frames on a replay.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"

namespace engine {

class World;
class RenderSystem;

struct RecordedEvent {
    std::int64_t frame = 0;  // index of the frame that applied it, from 0
    InputEvent event;

    bool operator==(const RecordedEvent&) const = default;
};

struct Recording {
    static constexpr int kVersion = 1;

    std::uint64_t seed = 0;
    int width = 540;  // [px] of the screen the pointer positions refer to
    int height = 960;
    // Start options of the program that made it ("level": the level played from the command
    // line, 0 for none), handed back to the boot on a replay.
    std::map<std::string, std::int64_t> options;
    std::vector<PrefsEntry> prefsAtStart;
    std::vector<double> frameSeconds;  // [s] the clock moved before each frame
    std::vector<RecordedEvent> events;
    // What the session ended with: the saved data and the last frame drawn offscreen (a
    // 64-bit FNV-1a hash of its RGBA pixels, 16 hex digits).
    std::vector<PrefsEntry> prefsAtEnd;
    std::string lastFrameHash;
};

struct RecordingResult {
    std::optional<Recording> recording;
    std::string error;  // says what is wrong with the file when there is no recording
    explicit operator bool() const { return recording.has_value(); }
};

// Reads and checks a recording file: a missing, malformed, truncated or tampered file gives an
// error naming the file and the problem.
RecordingResult ReadRecording(const std::string& path);
RecordingResult ParseRecording(const std::string& text);
// Writes the file; false and `error` set when it cannot be written.
bool WriteRecording(const std::string& path, const Recording& recording, std::string& error);
std::string FormatRecording(const Recording& recording);

// The hash of the last frame drawn offscreen (RenderBackend::Offscreen), 16 hex digits.
std::string FrameHash(const RenderSystem& render);

// Watches one session of `world`: the saved data is taken when it is created, so create it
// before the first frame, after the process-wide Prefs store is open and the seed set.
class SessionRecorder {
  public:
    SessionRecorder(World& world, std::uint64_t seed, std::map<std::string, std::int64_t> options);

    // Call before every frame with the seconds its clock is about to move, and after it.
    void BeforeFrame(double seconds);
    void AfterFrame();
    std::int64_t frames() const { return static_cast<std::int64_t>(recording.frameSeconds.size()); }

    // Ends the recording: the saved data as it is now and the last frame's hash. A world that
    // draws in a window or not at all has its last frame drawn again offscreen for the hash
    // (which closes the window).
    Recording Finish();

  private:
    World& world;
    Recording recording;
};

struct ReplayOutcome {
    std::int64_t frames = 0;
    std::vector<PrefsEntry> prefsAtEnd;
    std::string lastFrameHash;
};

// Plays `recording` in a fresh world on a virtual clock, drawn offscreen at the recorded size:
// the process-wide Prefs store is replaced by one in memory holding the saved data the session
// started from (the player's own file is never touched), the shared random numbers are seeded,
// the network is off, and `boot` loads the first scene (with the recorded options). Then every
// frame gets its clock step and its input.
using ReplayBoot = std::function<void(World&, const std::map<std::string, std::int64_t>&)>;
ReplayOutcome PlayRecording(const Recording& recording, const ReplayBoot& boot);

// What differs between a recording's end and a replay's; empty when they agree.
std::string CompareOutcome(const Recording& recording, const ReplayOutcome& outcome);

}  // namespace engine
