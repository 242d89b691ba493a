// Entry point of the game: parses the command line, builds the world and runs the frame loop.
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/log/Log.h"
#include "engine/net/Http.h"
#include "engine/platform/PlatformSettings.h"
#include "engine/platform/PlatformSystem.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Render.h"
#include "engine/replay/Replay.h"
#include "engine/settings/Settings.h"
#include "engine/time/Time.h"
#include "game/app/LevelPlay.h"
#include "game/app/UiProbe.h"
#include "game/data/SaveData.h"
#include "game/modules/Modules.h"
#include "game/screens/HomePanel.h"
#include "game/screens/Scenes.h"
#include "game/screens/ScreenShots.h"
#include "game/shop/ShopShots.h"

namespace {

// When main() was entered: the cold-start report counts from here as well.
const std::chrono::steady_clock::time_point kMainEntered = std::chrono::steady_clock::now();

// [s] the clock moves per frame of a cold start; longer than any pause of the boot.
constexpr double kColdStartFrameSeconds = 10.0;
// A cold start that has not reached the home screen after this many frames has failed.
constexpr long kColdStartMaxFrames = 600;

double MillisecondsSinceMain() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                     kMainEntered)
        .count();
}

struct Options {
    bool headless = false;
    long frames = -1;  // -1: until the window closes
    int level = 0;  // --level N counts as the player sees them (1 is the first); 0: the saved one
    std::string screenshot;  // --screenshot FILE.png: save a picture mid-play and quit
    bool screens = false;    // with --screenshot DIR: pictures of the screens into DIR instead
    bool window = false;     // with --screens: drawn in a real window rather than offscreen
    int width = 540;         // --size WxH: the screen of --screens [px]
    int height = 960;
    // --cold-start: open the window, boot as usual with the authored waits passed in long
    // frames, report on stdout when the home screen's first frame is presented, and quit.
    bool coldStart = false;
    // --seed S: the seed of the game's randomness, so that a run repeats; -1 when not given.
    long long seed = -1;
    // --record FILE: save the seed, the saved data at the start and every frame's input, and
    // at the end the saved data and the last frame, for a bug report. --replay FILE: play such
    // a file headless and say whether it ends the same way.
    std::string record;
    std::string replay;
    // --ui-probe FILE: in a window, write where the widgets and guards are on the screen to
    // FILE every few frames, for tests that drive the window with real input events.
    std::string uiProbe;
};

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) {
            options.headless = true;
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            options.frames = std::strtol(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--level") == 0 && i + 1 < argc) {
            options.level = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
        } else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            options.screenshot = argv[++i];
        } else if (std::strcmp(argv[i], "--screens") == 0) {
            options.screens = true;
        } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            int w = 0;
            int h = 0;
            if (std::sscanf(argv[++i], "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 4096 &&
                h <= 4096) {
                options.width = w;
                options.height = h;
            } else {
                std::fprintf(stderr, "vantrel: --size wants WIDTHxHEIGHT, such as 540x1200\n");
            }
        } else if (std::strcmp(argv[i], "--window") == 0) {
            options.window = true;
        } else if (std::strcmp(argv[i], "--cold-start") == 0) {
            options.coldStart = true;
        } else if (std::strcmp(argv[i], "--record") == 0 && i + 1 < argc) {
            options.record = argv[++i];
        } else if (std::strcmp(argv[i], "--replay") == 0 && i + 1 < argc) {
            options.replay = argv[++i];
        } else if (std::strcmp(argv[i], "--ui-probe") == 0 && i + 1 < argc) {
            options.uiProbe = argv[++i];
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            char* end = nullptr;
            const long long seed = std::strtoll(argv[++i], &end, 10);
            if (end != nullptr && *end == '\0' && seed >= 0) {
                options.seed = seed;
            } else {
                std::fprintf(stderr, "vantrel: --seed wants a whole number of 0 or more\n");
            }
        }
    }
    return options;
}

// Seeds the game's shared random numbers once for this launch: from `--seed`, else from the
// setting "game.seed", else from the operating system, so that every launch plays differently
// unless a run has to repeat. The seed is logged, so any run can be repeated with --seed.
std::uint64_t SeedRandomness(const Options& options, const engine::Settings& settings) {
    std::uint64_t seed = 0;
    std::string from;
    if (options.seed >= 0) {
        seed = static_cast<std::uint64_t>(options.seed);
        from = "--seed";
    } else if (settings.Has("game.seed")) {
        seed = static_cast<std::uint64_t>(settings.GetInt("game.seed"));
        from = "the setting game.seed";
    } else {
        seed = engine::Random::SystemSeed();
        from = "the system";
    }
    engine::Random::Shared().Seed(seed);
    engine::log::Info("[App] random seed " + std::to_string(seed) + " from " + from);
    return seed;
}

// The level maps played until the authored ones are in (setting "game.levelsFolder").
app::LevelPlayOptions PlayOptions(const Options& options) {
    app::LevelPlayOptions play;
    play.level = options.level > 0 ? options.level - 1 : game::SaveData::LevelUnlocked();
    play.levelsFolder = engine::Settings::Current().GetString("game.levelsFolder", "Levels/");
    return play;
}

void AddScenes(engine::World& world, const Options& options) {
    world.AddScene("Loadingsplash", [](engine::World& w) { w.CreateObject("Splash"); });
    const app::LevelPlayOptions play = PlayOptions(options);
    world.AddScene("GameScene", [play](engine::World& w) { app::BuildLevelPlay(w, play); });
}

// The whole game: the boot scene with its loading bar, then the game scene with its screens.
// `--level N` and a mid-play screenshot go straight into a level without the screens.
void Boot(engine::World& world, const Options& options) {
    if (options.level == 0 && options.screenshot.empty()) {
        game::AddGameScenes(world, true);
        world.LoadSceneNow(game::kBootSceneName);
        return;
    }
    AddScenes(world, options);
    world.LoadSceneNow("Loadingsplash");
    world.LoadSceneNow("GameScene");
}

// Offscreen: plays the level for a second, the pointer held on the nearest guard from the sixth
// of a second on, then saves the picture.
int RunScreenshot(const Options& options) {
    auto clock = std::make_unique<engine::VirtualClock>();
    engine::VirtualClock* c = clock.get();
    engine::World world(std::move(clock));
    engine::RendererDef def;
    def.backend = engine::RenderBackend::Offscreen;
    if (!world.GetSystem<engine::RenderSystem>().Init(def)) {
        return 1;
    }
    Boot(world, options);
    // One second of play unless --frames asks for more (the fog closes after three).
    const long frames = options.frames > 0 ? options.frames : 60;
    for (long i = 0; i < frames; ++i) {
        if (i >= 10) {
            app::HoldPointerOnNearestGuard(world);
        }
        c->Advance(1.0 / 60.0);
        world.Step();
    }
    if (!world.GetSystem<engine::RenderSystem>().SaveScreenshot(options.screenshot)) {
        engine::log::Error("[App] cannot save the screenshot " + options.screenshot);
        return 1;
    }
    engine::log::Info("[App] screenshot saved to " + options.screenshot);
    return 0;
}

// The recording of this session, when --record asked for one: started before the first scene
// loads, so that it holds the saved data as the session found it.
std::optional<engine::SessionRecorder> StartRecording(engine::World& world, const Options& options,
                                                      std::uint64_t seed) {
    if (options.record.empty()) {
        return std::nullopt;
    }
    engine::log::Info("[App] recording this session to " + options.record +
                      " (without the network, so that it replays the same way)");
    return std::optional<engine::SessionRecorder>(
        std::in_place, world, seed, std::map<std::string, std::int64_t>{{"level", options.level}});
}

int FinishRecording(std::optional<engine::SessionRecorder>& recorder, const Options& options) {
    if (!recorder) {
        return 0;
    }
    std::string error;
    if (!engine::WriteRecording(options.record, recorder->Finish(), error)) {
        std::fprintf(stderr, "vantrel: cannot save the recording: %s\n", error.c_str());
        return 1;
    }
    engine::log::Info("[App] session of " + std::to_string(recorder->frames()) +
                      " frames recorded to " + options.record);
    return 0;
}

// Headless: a virtual clock stepped by exactly one 60 Hz frame at a time.
int RunHeadless(const Options& options, std::uint64_t seed) {
    const long frames = options.frames;
    auto clock = std::make_unique<engine::VirtualClock>();
    engine::VirtualClock* c = clock.get();
    engine::World world(std::move(clock));
    if (!options.record.empty()) {
        // The recording ends with the last frame drawn offscreen.
        world.GetSystem<engine::RenderSystem>().Init({engine::RenderBackend::Offscreen, 540, 960});
    }
    std::optional<engine::SessionRecorder> recorder = StartRecording(world, options, seed);
    Boot(world, options);
    constexpr double kFrame = 1.0 / 60.0;
    for (long i = 0; i < (frames < 0 ? 60 : frames); ++i) {
        if (recorder) {
            recorder->BeforeFrame(kFrame);
        }
        c->Advance(kFrame);
        world.Step();
        if (recorder) {
            recorder->AfterFrame();
        }
    }
    engine::log::Info("[App] headless run of " + std::to_string(frames) + " frames done");
    return FinishRecording(recorder, options);
}

// Plays a recorded session headless and says whether it ended as it did when recorded.
int RunReplay(const Options& options) {
    const engine::RecordingResult read = engine::ReadRecording(options.replay);
    if (!read) {
        std::fprintf(stderr, "vantrel: cannot replay: %s\n", read.error.c_str());
        return 2;
    }
    const engine::Recording& recording = *read.recording;
    const engine::ReplayOutcome outcome = engine::PlayRecording(
        recording, [](engine::World& world, const std::map<std::string, std::int64_t>& recorded) {
            Options boot;
            const auto level = recorded.find("level");
            boot.level = level != recorded.end() ? static_cast<int>(level->second) : 0;
            Boot(world, boot);
        });
    const std::string differences = engine::CompareOutcome(recording, outcome);
    if (!differences.empty()) {
        std::printf("replay of %s: %lld frames, NOT the same as recorded:\n%s",
                    options.replay.c_str(), static_cast<long long>(outcome.frames),
                    differences.c_str());
        return 1;
    }
    std::printf("replay of %s: %lld frames, the same saved data and last frame (%s)\n",
                options.replay.c_str(), static_cast<long long>(outcome.frames),
                outcome.lastFrameHash.c_str());
    return 0;
}

// The home screen is up: the game scene's screen manager has shown it.
bool HomeShown(const engine::World& world) {
    return world.FindObjectOfType<game::HomePanel>() != nullptr;
}

int RunWindow(const Options& options, std::uint64_t seed, int argc, char** argv) {
    // Deep links on the command line and browser redirects reach the game in a window only.
    engine::StartPlatform(engine::PlatformSettings::From(engine::Settings::Current()), argc, argv);
    // A cold start measures the work of starting, not the boot screen's authored pauses: its
    // clock moves kColdStartFrameSeconds per frame, so each pause ends on the next frame while
    // every scene is still built, laid out and drawn as usual (frame times stay capped).
    engine::VirtualClock* fastClock = nullptr;
    std::unique_ptr<engine::Clock> clock = std::make_unique<engine::RealClock>();
    // A recorded session runs on a virtual clock moved by the measured time of each frame, so
    // that the recording holds exactly the steps the game saw.
    engine::VirtualClock* recordClock = nullptr;
    const engine::RealClock realClock;
    double lastFrameAt = realClock.Now();
    if (!options.record.empty() && !options.coldStart) {
        auto owned = std::make_unique<engine::VirtualClock>();
        recordClock = owned.get();
        clock = std::move(owned);
    }
    if (options.coldStart) {
        auto owned = std::make_unique<engine::VirtualClock>();
        fastClock = owned.get();
        clock = std::move(owned);
    }
    engine::World world(std::move(clock));
    world.GetSystem<engine::PlatformSystem>();
    engine::RendererDef def;
    def.backend = engine::RenderBackend::Window;
    def.width = engine::Settings::Current().GetInt("game.windowWidth", 540);
    def.height = engine::Settings::Current().GetInt("game.windowHeight", 960);
    engine::RenderSystem& render = world.GetSystem<engine::RenderSystem>();
    if (!render.Init(def)) {
        return 1;
    }
    // The game goes online in its first frames: the HTTP library (with its tree of TLS and
    // name lookup libraries) loads meanwhile on a thread of its own rather than in a frame.
    // Not before the window is open: loading libraries takes a lock that opening the window
    // needs too.
    const engine::HttpLibraryPreload httpLibrary;
    std::optional<engine::SessionRecorder> recorder =
        recordClock != nullptr ? StartRecording(world, options, seed) : std::nullopt;
    Boot(world, options);
    // Frames are paced by the display where presenting waits for its refresh; otherwise by the
    // measured time, one refresh period apart. With vsync the pacer only keeps a renderer that
    // ignores it from spinning (it allows a quarter more frames than the display shows), and a
    // renderer whose frames come faster than the display's refresh is paced by time instead.
    const double refresh = render.DisplayRefreshRate();
    bool byDisplay = render.PacedByDisplay();
    const engine::RealClock paceClock;
    std::optional<engine::FramePacer> pacer;
    pacer.emplace(paceClock, 1.0 / (byDisplay ? refresh * 1.25 : refresh), engine::SleepSeconds);
    engine::log::Info(std::string("[App] frames paced by ") +
                      (byDisplay ? "the display's refresh" : "measured time") + " at " +
                      std::to_string(static_cast<int>(refresh)) + " Hz");
    constexpr long kVsyncProbeFrames = 30;
    const double probeStart = paceClock.Now();
    double firstFrame = -1;
    int status = 0;
    std::optional<app::UiProbe> probe;
    if (!options.uiProbe.empty()) {
        probe.emplace(options.uiProbe);
        engine::log::Info("writing the screen's widgets and guards to " + options.uiProbe);
    }
    for (long frame = 0; frame != options.frames; ++frame) {
        if (!render.PumpEvents()) {
            break;
        }
        if (fastClock != nullptr) {
            fastClock->Advance(kColdStartFrameSeconds);
        }
        if (recordClock != nullptr) {
            const double now = realClock.Now();
            recorder->BeforeFrame(now - lastFrameAt);
            recordClock->Advance(now - lastFrameAt);
            lastFrameAt = now;
        }
        world.Step();
        if (recorder) {
            recorder->AfterFrame();
        }
        if (probe) {
            probe->AfterFrame(world, frame);
        }
        if (!options.coldStart) {
            pacer->WaitForNextFrame();
            if (byDisplay && frame + 1 == kVsyncProbeFrames &&
                (paceClock.Now() - probeStart) / kVsyncProbeFrames < 0.9 / refresh) {
                byDisplay = false;
                pacer.emplace(paceClock, 1.0 / refresh, engine::SleepSeconds);
                engine::log::Info(
                    "[App] the display does not pace the frames; paced by measured time");
            }
            continue;
        }
        if (firstFrame < 0) {
            firstFrame = MillisecondsSinceMain();
        }
        if (HomeShown(world)) {
            std::printf(
                "cold start: home screen presented %.1f ms after main, frame %ld; first "
                "frame %.1f ms after main\n",
                MillisecondsSinceMain(), frame + 1, firstFrame);
            std::fflush(stdout);
            break;
        }
        if (frame + 1 == kColdStartMaxFrames) {
            std::fprintf(stderr, "vantrel: no home screen after %ld frames\n", frame + 1);
            status = 1;
            break;
        }
    }
    if (FinishRecording(recorder, options) != 0) {
        status = 1;
    }
    world.SendApplicationQuit();
    engine::StopPlatform();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    game::RegisterModules();
    // A settings file that cannot be read stops start-up before anything else happens.
    engine::Result<engine::Settings> loaded = engine::Settings::LoadDefault();
    if (!loaded) {
        std::fprintf(stderr, "vantrel: cannot start: %s\n", loaded.Error().c_str());
        return 2;
    }
    engine::Settings::SetCurrent(*loaded);
    const engine::Settings& settings = engine::Settings::Current();
    const std::string prefsPath = engine::ResolvePrefsPath(
        settings.GetString("game.prefsPath"), settings.GetString("game.dataFolderName", "vantrel"));
    if (prefsPath.empty()) {
        engine::log::Warning(
            "[App] no folder for saved data; progress is kept in memory only for this run");
    }
    const Options options = ParseOptions(argc, argv);
    if (!options.replay.empty()) {
        // A replay brings its own saved data and seed, and leaves the player's file alone.
        engine::AudioSystem::SetDefaultMode(engine::AudioMode::Silent);
        return RunReplay(options);
    }
    engine::Prefs::Open(prefsPath);
    const std::uint64_t seed = SeedRandomness(options, settings);
    if (options.headless || !options.screenshot.empty()) {
        engine::AudioSystem::SetDefaultMode(engine::AudioMode::Silent);
    }
    if (options.screens && !options.screenshot.empty()) {
        return game::CaptureScreens(
            options.screenshot, options.width, options.height,
            options.window ? engine::RenderBackend::Window : engine::RenderBackend::Offscreen,
            {game::CaptureShopScreens});
    }
    if (!options.screenshot.empty()) {
        return RunScreenshot(options);
    }
    return options.headless ? RunHeadless(options, seed) : RunWindow(options, seed, argc, argv);
}
