// levelgen: writes level maps and their baked navigation meshes.
//
//   levelgen                         the 50 authored maps into assets/Resources/Levels
//   levelgen --level 7 --level 9     only those authored maps
//   levelgen --seed S --difficulty D [--layout rooms|corridors|courtyard|pillars|open|arena]
//            [--guards N] [--shielded N] [--keys N] [--fog] --name NAME
//                                    one candidate map, Levels/NAME, to try out
//   --root DIR                       write under another resource folder
//
// Every map written is checked; a draw that fails the checks is drawn again with the next
// attempt number, and the tool fails when no attempt passes.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "game/modules/Modules.h"
#include "tools/levelcheck/LevelCheck.h"
#include "tools/levelgen/LevelPlan.h"

namespace {

constexpr int kAttempts = 40;

// Draws, writes, bakes and checks one map; true once an attempt passes.
bool Write(const levelgen::LevelRecipe& recipe, const std::string& name) {
    const std::string path = "Levels/" + name;
    const std::filesystem::path file = engine::Resources::Root() / (path + ".json");
    std::filesystem::create_directories(file.parent_path());
    levelcheck::Report last;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const levelgen::LevelPlan plan = levelgen::Generate(recipe, attempt);
        if (!plan.shortfalls.empty()) {
            last.problems = plan.shortfalls;
            continue;
        }
        std::ofstream(file) << levelgen::ToTemplateJson(plan);
        engine::Resources::UnloadAll();
        std::string error;
        if (!levelcheck::BakeLevel(path, &error)) {
            last.problems = {error};
            continue;
        }
        engine::Resources::UnloadAll();
        last = levelcheck::CheckLevel(path);
        if (last.Ok()) {
            std::printf("%-10s %-9s attempt %2d  guards %2d  needed %2d  keys %d%s\n", name.c_str(),
                        levelgen::LayoutName(recipe.layout), attempt, last.guards,
                        last.enemyCondition, last.keys, last.fog ? "  fog" : "");
            return true;
        }
    }
    std::fprintf(stderr, "levelgen: %s fails after %d attempts:\n", name.c_str(), kAttempts);
    for (const std::string& p : last.problems) {
        std::fprintf(stderr, "    %s\n", p.c_str());
    }
    return false;
}

bool ReadInt(const char* text, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 0 || v > 1000000) {
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

int Usage() {
    std::fputs(
        "usage: levelgen [--root DIR] [--level N ...]\n"
        "       levelgen [--root DIR] --seed S --difficulty D [--layout L] [--guards N]\n"
        "                [--shielded N] [--keys N] [--fog] --name NAME\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    game::RegisterModules();
    engine::Resources::SetRoot(VANTREL_LEVELS_ROOT);
    std::vector<int> only;
    levelgen::LevelRecipe candidate;
    candidate.layout = levelgen::Layout::Rooms;
    candidate.guards = 3;
    std::string name;
    bool isCandidate = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        int value = 0;
        if (arg == "--root" && hasValue) {
            engine::Resources::SetRoot(argv[++i]);
        } else if (arg == "--level" && hasValue && ReadInt(argv[++i], value) && value >= 1 &&
                   value <= 50) {
            only.push_back(value);
        } else if (arg == "--seed" && hasValue && ReadInt(argv[++i], value)) {
            candidate.seed = static_cast<std::uint64_t>(value);
            isCandidate = true;
        } else if (arg == "--difficulty" && hasValue) {
            candidate.difficulty = std::strtof(argv[++i], nullptr);
            isCandidate = true;
        } else if (arg == "--layout" && hasValue) {
            if (!levelgen::ParseLayout(argv[++i], candidate.layout)) {
                return Usage();
            }
        } else if (arg == "--guards" && hasValue && ReadInt(argv[++i], value)) {
            candidate.guards = value;
        } else if (arg == "--shielded" && hasValue && ReadInt(argv[++i], value)) {
            candidate.shielded = value;
        } else if (arg == "--keys" && hasValue && ReadInt(argv[++i], value)) {
            candidate.keys = value;
        } else if (arg == "--fog") {
            candidate.fog = true;
        } else if (arg == "--name" && hasValue) {
            name = argv[++i];
        } else {
            return Usage();
        }
    }
    if (isCandidate) {
        // A name is one plain file name: it may not climb out of the Levels folder.
        if (name.empty() || name.find_first_of("/\\") != std::string::npos || name[0] == '.') {
            std::fputs("levelgen: --name must be a plain file name\n", stderr);
            return 2;
        }
        return Write(candidate, name) ? 0 : 1;
    }
    int failed = 0;
    for (const levelgen::LevelRecipe& recipe : levelgen::AuthoredLevels()) {
        if (!only.empty() && std::find(only.begin(), only.end(), recipe.number) == only.end()) {
            continue;
        }
        failed += Write(recipe, levelgen::LevelName(recipe.number)) ? 0 : 1;
    }
    return failed > 0 ? 1 : 0;
}
