// levelcheck: checks level maps and prints one line per map.
//
//   levelcheck                      every map Levels/Level_001 ... that exists
//   levelcheck Levels/Level_007 ... the maps named
//   levelcheck --root DIR ...       maps under another resource folder
//
// Exit status 0 when every map passes, 1 when one fails, 2 on a bad command line.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "game/modules/Modules.h"
#include "tools/levelcheck/LevelCheck.h"

namespace {

// Pads the number to at least three digits, so 7 gives "Levels/Level_007" and 1000 gives
// "Levels/Level_1000". The path carries no extension; the file probe in main adds ".json" itself.
std::string MapPath(int number) {
    char text[32];
    std::snprintf(text, sizeof text, "Levels/Level_%03d", number);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    game::RegisterModules();
    std::vector<std::string> levels;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A --root with nothing after it fails this test and falls through to the unknown-option
        // branch, which exits with 2.
        if (arg == "--root" && i + 1 < argc) {
            // Maps are checked only after the whole command line is read, so the root applies to
            // names given before it too, and the last --root wins.
            engine::Resources::SetRoot(argv[++i]);
        } else if (arg == "--help" || arg == "-h") {
            std::puts("usage: levelcheck [--root DIR] [Levels/Level_NNN ...]");
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "levelcheck: unknown option %s\n", arg.c_str());
            return 2;
        } else {
            levels.push_back(arg);
        }
    }
    if (levels.empty()) {
        // The scan stops at the first missing number: with maps 1, 2 and 4 present, only 1 and 2
        // are checked.
        for (int n = 1; std::filesystem::exists(engine::Resources::Root() / (MapPath(n) + ".json"));
             ++n) {
            levels.push_back(MapPath(n));
        }
    }
    if (levels.empty()) {
        std::fprintf(stderr, "levelcheck: no maps under %s\n",
                     engine::Resources::Root().string().c_str());
        return 1;
    }
    int failed = 0;
    for (const std::string& level : levels) {
        const levelcheck::Report r = levelcheck::CheckLevel(level);
        // The share is a fraction, rounded to a whole percent: 0.276 prints as 28%.
        std::printf("%-18s %-4s guards %2d  needed %2d  keys %d  unwatched %3d%%%s%s\n",
                    level.c_str(), r.Ok() ? "ok" : "FAIL", r.guards, r.enemyCondition, r.keys,
                    static_cast<int>(std::lround(100.0f * r.unseenShare)), r.fog ? "  fog" : "",
                    r.tutorial ? "  tutorial" : "");
        for (const std::string& p : r.problems) {
            std::printf("    %s\n", p.c_str());
        }
        // Counts maps, not problems: a map with three problems adds one.
        failed += r.Ok() ? 0 : 1;
    }
    if (failed > 0) {
        std::printf("%d of %zu maps failed\n", failed, levels.size());
    }
    return failed > 0 ? 1 : 0;
}
