#pragma once
// Checks a level map the way the game will use it: the template loads with its LevelData, the
// navigation mesh baked beside it is present and made from the map as it is now, the character
// can walk to every guard, key and tutorial point, the win condition can be met, a tutorial
// level has its overlays, nothing stands inside a wall, and the map is fair to a careful player
// (tools/levelcheck/Fairness.h).

#include <filesystem>
#include <string>
#include <vector>

namespace levelcheck {

struct Report {
    std::string level;  // resource path, "Levels/Level_001"
    std::vector<std::string> problems;
    int guards = 0;
    int keys = 0;
    int enemyCondition = 0;
    bool fog = false;
    bool tutorial = false;
    float unseenShare = 1.0f;  // of the reachable floor that no guard watches at the start

    bool Ok() const { return problems.empty(); }
};

// The baked mesh's file for a map's resource path (beside the map's JSON).
std::filesystem::path BakedFileOf(const std::string& resourcePath);

// Checks the map at `resourcePath` under the current resource root.
Report CheckLevel(const std::string& resourcePath);

// Builds the map's navigation mesh and writes it beside the map. False with `error` when the
// map does not load or no mesh can be built from it.
bool BakeLevel(const std::string& resourcePath, std::string* error);

}  // namespace levelcheck
