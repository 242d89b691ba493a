#pragma once
// The entries of a GetLeaderboard or GetLeaderboardAroundPlayer reply.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace game {

struct LeaderboardEntry {
    std::string PlayFabId;
    std::string DisplayName;  // empty when the player has none
    int StatValue = 0;
    int Position = 0;

    // The display name, or the PlayFab id for a player without one.
    const std::string& NameOrId() const { return DisplayName.empty() ? PlayFabId : DisplayName; }
};

// The reply's `Leaderboard` in order; entries without an integer value and position are left
// out. Nothing when the reply has no list at all.
std::optional<std::vector<LeaderboardEntry>> ParseLeaderboard(const nlohmann::json& data);

}  // namespace game
