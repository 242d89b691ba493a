#pragma once
// The entries of a GetLeaderboard or GetLeaderboardAroundPlayer reply, and the request for the
// top of a board.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Object.h"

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

// Asks for the first `count` entries of the board `statistic`, display names included.
// `onReply` gets the reply's data, and only while `owner` still exists; a failure is logged.
// Nothing is asked before the online controller exists.
void RequestTopOfBoard(const std::string& statistic, int count, engine::Object* owner,
                       std::function<void(const nlohmann::json& data)> onReply);

}  // namespace game
