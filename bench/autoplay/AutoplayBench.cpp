// The whole game as the automatic player plays it, measured frame by frame.
//
// AutoplayFrames: every authored level (1 to 50) played by the automatic player, each frame of
//   the game (input, fixed steps and physics, updates, routines, tweens, and the drawing into
//   the offscreen picture with the engine's own rasteriser) timed on its own; the player's own
//   thinking between frames is left out. Counters: frames, p50_ms, p99_ms, max_ms (wall time)
//   and cpu_p50_ms, cpu_p99_ms, cpu_max_ms (the processor time the game's thread spent on each
//   frame: on a machine busy with other work the wall times also hold the time others ran),
//   and levels_won. Goal: p99 under 4 ms and no frame over 16.7 ms (one frame of a 60 Hz
//   display).
// PeakMemory: the process's peak resident memory (VmHWM) once every screen has been drawn
//   (./run screenshot DIR --screens) and all 50 levels played offscreen. Goal: under 64 MB.
// WindowFrames: three levels played in a real window of a virtual X server (Xvfb, started
//   here on a display it picks), each frame timed up to SDL's present; skipped with a message
//   when Xvfb is not installed. Same goals as AutoplayFrames.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "engine/render/Render.h"
#include "game/modules/Modules.h"
#include "game/screens/ScreenShots.h"
#include "tools/autoplay/AutoPlayer.h"

extern char** environ;

namespace {

constexpr unsigned kSeed = 2024;
constexpr double kLevelSeconds = 240;  // [s] of play at most per level
constexpr int kWindowLevels[] = {10, 30, 50};

void Prepare() {
    static bool done = false;
    if (!done) {
        done = true;
        game::RegisterModules();
        engine::log::SetMinimumLevel(engine::LogLevel::Error);
        engine::Resources::SetRoot(std::filesystem::path(VANTREL_SOURCE_DIR) / "assets" /
                                   "Resources");
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

struct Frames {
    std::vector<double> wall;  // [ms] each frame's wall time
    std::vector<double> cpu;   // [ms] the processor time the thread spent on each
};

void Report(benchmark::State& state, const Frames& frames, int won) {
    auto most = [](const std::vector<double>& v) {
        return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
    };
    state.counters["frames"] = static_cast<double>(frames.wall.size());
    state.counters["p50_ms"] = Percentile(frames.wall, 0.50);
    state.counters["p99_ms"] = Percentile(frames.wall, 0.99);
    state.counters["max_ms"] = most(frames.wall);
    state.counters["cpu_p50_ms"] = Percentile(frames.cpu, 0.50);
    state.counters["cpu_p99_ms"] = Percentile(frames.cpu, 0.99);
    state.counters["cpu_max_ms"] = most(frames.cpu);
    state.counters["levels_won"] = won;
}

// The levels played offscreen: 1 to 50, or the range FIRST-LAST in VANTREL_BENCH_LEVELS (for
// profiling a part of the run; the goals are for the whole).
std::pair<int, int> OffscreenLevels() {
    int first = 1;
    int last = 50;
    if (const char* range = std::getenv("VANTREL_BENCH_LEVELS")) {
        if (std::sscanf(range, "%d-%d", &first, &last) != 2 || first < 1 || last < first) {
            std::fprintf(stderr, "VANTREL_BENCH_LEVELS wants FIRST-LAST, such as 10-12\n");
            first = 1;
            last = 50;
        }
    }
    return {first, last};
}

// With VANTREL_BENCH_LONGEST=N, prints the N longest frames (processor time) with the level
// and the frame of its session they fell in, for finding what makes them long.
void PrintLongestFrames(const Frames& frames,
                        const std::vector<std::pair<int, std::size_t>>& starts) {
    const char* count = std::getenv("VANTREL_BENCH_LONGEST");
    if (count == nullptr || starts.empty()) {
        return;
    }
    std::vector<std::size_t> order(frames.cpu.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    const std::size_t n = std::min(order.size(), static_cast<std::size_t>(std::atoi(count)));
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n), order.end(),
                      [&](std::size_t a, std::size_t b) { return frames.cpu[a] > frames.cpu[b]; });
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = order[k];
        auto at = std::upper_bound(starts.begin(), starts.end(), i,
                                   [](std::size_t v, const auto& s) { return v < s.second; });
        const auto& [level, first] = *std::prev(at);
        std::fprintf(stderr, "longest %zu: level %d, frame %zu of %zu, %.2f ms (%.2f ms wall)\n",
                     k + 1, level, i - first,
                     (at == starts.end() ? frames.cpu.size() : at->second) - first, frames.cpu[i],
                     frames.wall[i]);
    }
}

// Plays the levels offscreen once per process; the frame times of that run.
const Frames& OffscreenFrames(int* won) {
    static Frames frames;
    static int levelsWon = -1;
    if (levelsWon < 0) {
        levelsWon = 0;
        autoplay::PlayHooks hooks;
        hooks.maxTries = 1;
        hooks.backend = engine::RenderBackend::Offscreen;
        hooks.frameMilliseconds = &frames.wall;
        hooks.frameCpuMilliseconds = &frames.cpu;
        const auto [first, last] = OffscreenLevels();
        std::vector<std::pair<int, std::size_t>> starts;  // level, its first frame's index
        for (int level = first; level <= last; ++level) {
            starts.emplace_back(level, frames.wall.size());
            levelsWon += autoplay::PlayLevel(level, kLevelSeconds, kSeed, hooks).won ? 1 : 0;
        }
        PrintLongestFrames(frames, starts);
    }
    *won = levelsWon;
    return frames;
}

void AutoplayFrames(benchmark::State& state) {
    Prepare();
    for (auto _ : state) {
        int won = 0;
        const Frames& frames = OffscreenFrames(&won);
        Report(state, frames, won);
    }
}
BENCHMARK(AutoplayFrames)->Iterations(1)->Unit(benchmark::kSecond);

// [MB] the peak resident memory of the process so far.
double PeakResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
        }
    }
    return 0;
}

void PeakMemory(benchmark::State& state) {
    Prepare();
    for (auto _ : state) {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() /
            ("vantrel-bench-screens-" + std::to_string(::getpid()));
        const int failed = game::CaptureScreens(folder.string());
        std::error_code error;
        std::filesystem::remove_all(folder, error);
        int won = 0;
        OffscreenFrames(&won);
        if (failed != 0) {
            state.SkipWithError("a screen could not be drawn");
        }
        state.counters["peak_MB"] = PeakResidentMegabytes();
        state.counters["levels_won"] = won;
    }
}
BENCHMARK(PeakMemory)->Iterations(1)->Unit(benchmark::kSecond);

// A virtual X server on a display of its own choosing, for as long as the object lives.
class VirtualDisplay {
  public:
    VirtualDisplay() {
        const char* path = std::getenv("PATH");
        std::string xvfb;
        for (std::string dirs = path != nullptr ? path : ""; !dirs.empty();) {
            const auto colon = dirs.find(':');
            const std::string dir = dirs.substr(0, colon);
            dirs = colon == std::string::npos ? "" : dirs.substr(colon + 1);
            if (!dir.empty() && ::access((dir + "/Xvfb").c_str(), X_OK) == 0) {
                xvfb = dir + "/Xvfb";
                break;
            }
        }
        if (xvfb.empty()) {
            error = "Xvfb is not installed (./run installs the xvfb package): skipped";
            return;
        }
        int fds[2];
        if (::pipe(fds) != 0) {
            error = "no pipe for Xvfb";
            return;
        }
        const std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {xvfb, "-displayfd",  fd,          "-screen",
                                         "0",  "640x1024x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned =
            posix_spawn(&pid, xvfb.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (spawned != 0) {
            ::close(fds[0]);
            pid = -1;
            error = "Xvfb could not be started";
            return;
        }
        // Xvfb writes the display number it took once it accepts clients.
        std::string number;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        ::close(fds[0]);
        if (number.empty()) {
            error = "Xvfb did not start a display";
            return;
        }
        display = ":" + number;
    }
    ~VirtualDisplay() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    std::string display;  // ":N" once started
    std::string error;    // why there is none

  private:
    pid_t pid = -1;
};

void WindowFrames(benchmark::State& state) {
    Prepare();
    for (auto _ : state) {
        VirtualDisplay x;
        if (x.display.empty()) {
            state.SkipWithError(x.error.c_str());
            break;
        }
        ::setenv("DISPLAY", x.display.c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        Frames frames;
        autoplay::PlayHooks hooks;
        hooks.maxTries = 1;
        hooks.backend = engine::RenderBackend::Window;
        hooks.frameMilliseconds = &frames.wall;
        hooks.frameCpuMilliseconds = &frames.cpu;
        int won = 0;
        for (const int level : kWindowLevels) {
            won += autoplay::PlayLevel(level, kLevelSeconds, kSeed, hooks).won ? 1 : 0;
        }
        ::unsetenv("SDL_VIDEODRIVER");
        Report(state, frames, won);
        if (frames.wall.empty()) {
            state.SkipWithError("no window could be opened on the virtual display");
        }
    }
}
BENCHMARK(WindowFrames)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
