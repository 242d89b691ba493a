// ColdStart: from starting the game program to the first presented frame of its home screen,
// in a window of SDL's dummy video driver. Each run spawns bin/vantrel --cold-start, which
// boots exactly as a player's start does (boot scene, game scene, home screen) with the boot's
// authored pauses passed in single frames, and prints one line once the home screen's first
// frame is presented. The time is taken here, from just before the spawn to that line, so it
// includes loading the program and its libraries. Goal: a median under 60 ms.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::filesystem::path GameProgram() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return self.parent_path() / "vantrel";
}

// A folder for the run's saved data, so that no player's progress is touched.
class DataFolder {
  public:
    DataFolder() {
        char name[] = "/tmp/vantrel-coldstart-XXXXXX";
        if (mkdtemp(name) != nullptr) {
            path = name;
        }
    }
    ~DataFolder() {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    const std::string& get() const { return path; }

  private:
    std::string path;
};

struct Run {
    bool ok = false;
    double wallMs = 0;  // spawn to the report line
    double mainMs = 0;  // the program's own count from main()
    double firstFrameMs = 0;
    std::string error;
};

std::vector<char*> Environment(std::vector<std::string>& owned, const std::string& data) {
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.starts_with("SDL_VIDEODRIVER=") || entry.starts_with("SDL_AUDIODRIVER=") ||
            entry.starts_with("XDG_DATA_HOME=")) {
            continue;
        }
        owned.push_back(entry);
    }
    owned.push_back("SDL_VIDEODRIVER=dummy");
    owned.push_back("SDL_AUDIODRIVER=dummy");
    owned.push_back("XDG_DATA_HOME=" + data);
    std::vector<char*> out;
    for (std::string& entry : owned) {
        out.push_back(entry.data());
    }
    out.push_back(nullptr);
    return out;
}

Run StartOnce(const std::filesystem::path& program, const std::string& data) {
    Run run;
    int fds[2];
    if (pipe(fds) != 0) {
        run.error = "no pipe";
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::string programText = program.string();
    std::string flag = "--cold-start";
    char* argv[] = {programText.data(), flag.data(), nullptr};
    std::vector<std::string> owned;
    std::vector<char*> envp = Environment(owned, data);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        run.error = "cannot start " + programText;
        return run;
    }
    std::string line;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') {
        line += c;
    }
    const auto reported = std::chrono::steady_clock::now();
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.wallMs = std::chrono::duration<double, std::milli>(reported - start).count();
    long frame = 0;
    run.ok = std::sscanf(line.c_str(),
                         "cold start: home screen presented %lf ms after main, frame %ld; first "
                         "frame %lf ms after main",
                         &run.mainMs, &frame, &run.firstFrameMs) == 3;
    if (!run.ok) {
        run.error = "the game did not reach its home screen (exit status " +
                    std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
    }
    return run;
}

void ColdStart(benchmark::State& state) {
    const std::filesystem::path program = GameProgram();
    if (!std::filesystem::exists(program)) {
        state.SkipWithError(("no game program at " + program.string()).c_str());
        return;
    }
    DataFolder data;
    double mainMs = 0;
    double firstFrameMs = 0;
    for (auto _ : state) {
        const Run run = StartOnce(program, data.get());
        if (!run.ok) {
            state.SkipWithError(run.error.c_str());
            return;
        }
        state.SetIterationTime(run.wallMs / 1000.0);
        mainMs += run.mainMs;
        firstFrameMs += run.firstFrameMs;
    }
    // The program's own counts from main(): the rest of the time is loading it.
    state.counters["home_after_main_ms"] =
        benchmark::Counter(mainMs, benchmark::Counter::kAvgIterations);
    state.counters["first_frame_after_main_ms"] =
        benchmark::Counter(firstFrameMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(ColdStart)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(10)
    ->ComputeStatistics("min",
                        [](const std::vector<double>& v) {
                            double m = v.empty() ? 0 : v[0];
                            for (double x : v) {
                                m = x < m ? x : m;
                            }
                            return m;
                        })
    ->ReportAggregatesOnly(true);

}  // namespace
