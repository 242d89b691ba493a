// autoplay: lets the automatic player play levels headless and prints a table of the results.
//
//   autoplay --level N       one level, as the player counts them (1 to 50 and beyond)
//   autoplay --all           levels 1 to 50
//   --seed S                 seeds the game's randomness (default 2024)
//
// AUTOPLAY_TRACE=1 in the environment writes the hits taken and the moments the player is
// spotted to the error stream; AUTOPLAY_TRACE=2 also every look it takes.
//
// Exit status 0 when every level played was won.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "game/modules/Modules.h"
#include "tools/autoplay/AutoPlayer.h"

int main(int argc, char** argv) {
    game::RegisterModules();
    // Headless: no sound device is opened.
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    std::vector<int> levels;
    unsigned seed = 2024;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--level" && i + 1 < argc) {
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0' || n < 1 || n > 100000) {
                std::fprintf(stderr, "autoplay: --level takes a level number from 1\n");
                return 2;
            }
            levels.push_back(static_cast<int>(n));
        } else if (arg == "--seed" && i + 1 < argc) {
            char* end = nullptr;
            const unsigned long n = std::strtoul(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0') {
                std::fprintf(stderr, "autoplay: --seed takes a whole number\n");
                return 2;
            }
            seed = static_cast<unsigned>(n);
        } else if (arg == "--all") {
            for (int n = 1; n <= 50; ++n) {
                levels.push_back(n);
            }
        } else if (arg == "--headless" || arg == "--autoplay") {
            // Always headless; accepted so that `./run autoplay` can pass them on.
        } else {
            std::fprintf(stderr, "usage: autoplay --level N | --all [--seed S]\n");
            return 2;
        }
    }
    if (levels.empty()) {
        std::fprintf(stderr, "usage: autoplay --level N | --all [--seed S]\n");
        return 2;
    }
    engine::log::SetMinimumLevel(engine::LogLevel::Error);
    std::puts(autoplay::TableHeader().c_str());
    int lost = 0;
    for (const int level : levels) {
        const autoplay::Result r = autoplay::PlayLevel(level, 240.0, seed);
        std::puts(autoplay::TableRow(r).c_str());
        std::fflush(stdout);
        lost += r.won ? 0 : 1;
    }
    return lost > 0 ? 1 : 0;
}
