// autoplay: lets the automatic player play levels headless and prints a table of the results.
//
//   autoplay --level N       one level, as the player counts them (1 to 50 and beyond)
//   autoplay --all           levels 1 to 50
//
// Exit status 0 when every level played was won.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "tools/autoplay/AutoPlayer.h"

int main(int argc, char** argv) {
    std::vector<int> levels;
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
        } else if (arg == "--all") {
            for (int n = 1; n <= 50; ++n) {
                levels.push_back(n);
            }
        } else if (arg == "--headless" || arg == "--autoplay") {
            // Always headless; accepted so that `./run autoplay` can pass them on.
        } else {
            std::fprintf(stderr, "usage: autoplay --level N | --all\n");
            return 2;
        }
    }
    if (levels.empty()) {
        std::fprintf(stderr, "usage: autoplay --level N | --all\n");
        return 2;
    }
    engine::log::SetMinimumLevel(engine::LogLevel::Error);
    std::puts(autoplay::TableHeader().c_str());
    int lost = 0;
    for (const int level : levels) {
        const autoplay::Result r = autoplay::PlayLevel(level);
        std::puts(autoplay::TableRow(r).c_str());
        std::fflush(stdout);
        lost += r.won ? 0 : 1;
    }
    return lost > 0 ? 1 : 0;
}
