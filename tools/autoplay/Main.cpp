// autoplay: lets the automatic player play levels headless and prints a table of the results.
//
//   autoplay --level N       one level, as the player counts them (1 to 50 and beyond)
//   autoplay --all           levels 1 to 50
//   --seed S                 seeds the game's randomness (default 2024)
//   --random-seeds N         plays the levels once for each of N seeds drawn from the system
//                            (printed first, so that a failure repeats with --seed), in
//                            processes of their own, six at a time, and prints how each went:
//                            `autoplay --all --random-seeds 10 --need 9`
//   --seeds S1,S2,...        the same for a fixed list of seeds
//   --need K                 with --random-seeds or --seeds: how many seeds must win every
//                            level (default all of them)
//   --tries N                how many tries a level may take, each from a checkpoint of the
//                            one before (default 96; 1: the first try alone)
//
// AUTOPLAY_TRACE=1 in the environment writes the hits taken and the moments the player is
// spotted to the error stream; AUTOPLAY_TRACE=2 also every look it takes, and 3 also every
// placing of the finger.
//
// Exit status 0 when every level played was won (with several seeds: when at least K seeds
// won every level).

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/log/Log.h"
#include "game/modules/Modules.h"
#include "tools/autoplay/AutoPlayer.h"

namespace {

bool ParseNumber(const char* text, unsigned long max, unsigned long& out) {
    char* end = nullptr;
    const unsigned long n = std::strtoul(text, &end, 10);
    if (end == text || *end != '\0' || n > max) {
        return false;
    }
    out = n;
    return true;
}

// Plays `levels` with `seed` in a child process; the levels lost come back through a pipe.
struct SeedRun {
    unsigned seed = 0;
    pid_t pid = -1;
    int pipe = -1;
    std::string lost;  // the numbers of the levels lost, space separated
    bool finished = false;
};

void StartSeed(SeedRun& run, const std::vector<int>& levels, const autoplay::PlayHooks& hooks) {
    int fds[2];
    if (::pipe(fds) != 0) {
        return;
    }
    std::fflush(stdout);
    run.pid = ::fork();
    if (run.pid == 0) {
        ::close(fds[0]);
        std::string lost;
        for (const int level : levels) {
            if (!autoplay::PlayLevel(level, 240.0, run.seed, hooks).won) {
                lost += std::to_string(level) + " ";
            }
        }
        lost += "\n";
        if (::write(fds[1], lost.data(), lost.size()) < 0) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    run.pipe = fds[0];
}

void FinishSeed(SeedRun& run) {
    char buffer[512];
    ssize_t n = 0;
    while ((n = ::read(run.pipe, buffer, sizeof buffer)) > 0) {
        run.lost.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(run.pipe);
    int status = 0;
    ::waitpid(run.pid, &status, 0);
    run.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !run.lost.empty();
    while (!run.lost.empty() && (run.lost.back() == '\n' || run.lost.back() == ' ')) {
        run.lost.pop_back();
    }
}

// At most this many seeds play at once: the machine is shared.
constexpr std::size_t kJobs = 6;

int PlaySeeds(const std::vector<int>& levels, const std::vector<unsigned>& seeds,
              unsigned long need, const autoplay::PlayHooks& hooks) {
    const std::size_t count = seeds.size();
    std::vector<SeedRun> runs(count);
    std::printf("seeds:");
    for (std::size_t i = 0; i < count; ++i) {
        runs[i].seed = seeds[i];
        std::printf(" %u", seeds[i]);
    }
    std::printf("\n");
    std::fflush(stdout);
    for (std::size_t i = 0; i < count && i < kJobs; ++i) {
        StartSeed(runs[i], levels, hooks);
    }
    unsigned long perfect = 0;
    std::map<int, int> lostCount;
    for (std::size_t i = 0; i < count; ++i) {
        SeedRun& run = runs[i];
        FinishSeed(run);
        if (i + kJobs < count) {
            StartSeed(runs[i + kJobs], levels, hooks);
        }
        if (!run.finished) {
            std::printf("seed %u: the player stopped without a result\n", run.seed);
            continue;
        }
        int lost = 0;
        for (std::size_t at = 0; at < run.lost.size();) {
            const std::size_t space = run.lost.find(' ', at);
            const std::string number = run.lost.substr(at, space - at);
            if (!number.empty()) {
                ++lost;
                ++lostCount[std::atoi(number.c_str())];
            }
            at = space == std::string::npos ? run.lost.size() : space + 1;
        }
        perfect += lost == 0 ? 1 : 0;
        std::printf("seed %u: won %zu of %zu", run.seed,
                    levels.size() - static_cast<std::size_t>(lost), levels.size());
        if (lost > 0) {
            // The first lost level, to play again with its trace.
            const std::string first = run.lost.substr(0, run.lost.find(' '));
            std::printf("; lost levels %s   (repeat: autoplay --level %s --seed %u)",
                        run.lost.c_str(), first.c_str(), run.seed);
        }
        std::printf("\n");
    }
    std::printf("%lu of %zu seeds won every level (%lu needed)\n", perfect, count, need);
    if (!lostCount.empty()) {
        std::printf("levels lost, with the number of seeds:");
        for (const auto& [level, n] : lostCount) {
            std::printf(" %d (%d)", level, n);
        }
        std::printf("\n");
    }
    return perfect >= need ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    game::RegisterModules();
    // Headless: no sound device is opened.
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    std::vector<int> levels;
    unsigned seed = 2024;
    unsigned long randomSeeds = 0;
    std::vector<unsigned> seeds;
    unsigned long need = 0;
    bool needGiven = false;
    autoplay::PlayHooks hooks;
    const char* usage =
        "usage: autoplay --level N | --all [--seed S | --random-seeds N [--need K] |\n"
        "                                   --seeds S1,S2,... [--need K]] [--tries N]\n";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        unsigned long n = 0;
        if (arg == "--level" && i + 1 < argc) {
            if (!ParseNumber(argv[++i], 100000, n) || n < 1) {
                std::fprintf(stderr, "autoplay: --level takes a level number from 1\n");
                return 2;
            }
            levels.push_back(static_cast<int>(n));
        } else if (arg == "--seed" && i + 1 < argc) {
            if (!ParseNumber(argv[++i], 0xffffffffu, n)) {
                std::fprintf(stderr, "autoplay: --seed takes a whole number\n");
                return 2;
            }
            seed = static_cast<unsigned>(n);
        } else if (arg == "--random-seeds" && i + 1 < argc) {
            if (!ParseNumber(argv[++i], 64, randomSeeds) || randomSeeds < 1) {
                std::fprintf(stderr, "autoplay: --random-seeds takes a count from 1 to 64\n");
                return 2;
            }
        } else if (arg == "--seeds" && i + 1 < argc) {
            const std::string list = argv[++i];
            for (std::size_t at = 0; at <= list.size();) {
                const std::size_t comma = std::min(list.find(',', at), list.size());
                if (!ParseNumber(list.substr(at, comma - at).c_str(), 0xffffffffu, n)) {
                    std::fprintf(stderr,
                                 "autoplay: --seeds takes whole numbers, comma separated\n");
                    return 2;
                }
                seeds.push_back(static_cast<unsigned>(n));
                at = comma + 1;
            }
        } else if (arg == "--need" && i + 1 < argc) {
            if (!ParseNumber(argv[++i], 64, need)) {
                std::fprintf(stderr, "autoplay: --need takes a count of seeds\n");
                return 2;
            }
            needGiven = true;
        } else if (arg == "--tries" && i + 1 < argc) {
            if (!ParseNumber(argv[++i], 1000, n) || n < 1) {
                std::fprintf(stderr, "autoplay: --tries takes a count from 1 to 1000\n");
                return 2;
            }
            hooks.maxTries = static_cast<int>(n);
        } else if (arg == "--all") {
            for (int l = 1; l <= 50; ++l) {
                levels.push_back(l);
            }
        } else if (arg == "--headless" || arg == "--autoplay") {
            // Always headless; accepted so that `./run autoplay` can pass them on.
        } else {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    if (levels.empty() || (needGiven && randomSeeds == 0 && seeds.empty()) ||
        (randomSeeds > 0 && !seeds.empty())) {
        std::fputs(usage, stderr);
        return 2;
    }
    engine::log::SetMinimumLevel(engine::LogLevel::Error);
    for (unsigned long k = 0; k < randomSeeds; ++k) {
        seeds.push_back(static_cast<unsigned>(engine::Random::SystemSeed() % 1000000000u));
    }
    if (!seeds.empty()) {
        return PlaySeeds(levels, seeds, needGiven ? need : seeds.size(), hooks);
    }
    std::puts(autoplay::TableHeader().c_str());
    int lost = 0;
    for (const int level : levels) {
        const autoplay::Result r = autoplay::PlayLevel(level, 240.0, seed, hooks);
        std::puts(autoplay::TableRow(r).c_str());
        std::fflush(stdout);
        lost += r.won ? 0 : 1;
    }
    return lost > 0 ? 1 : 0;
}
