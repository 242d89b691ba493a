/*
 * Asks the online service for the top of a statistic's board and turns the JSON of a reply into a
 * list of entries. The two halves are separate: the request hands the raw data to its callback,
 * and the callback's owner decides whether to parse it. Parsing checks the type of each member
 * before reading it, so a malformed entry costs that entry and not the whole list.
 */
#include "game/online/LeaderboardEntry.h"

#include <cstdint>

#include "engine/log/Log.h"
#include "game/online/PlayfabGameController.h"

namespace game {

namespace {

// Gives nothing for a missing member, a fraction or a number outside the 32-bit range: 3000000000
// is refused rather than wrapped to a negative score.
std::optional<int> IntMember(const nlohmann::json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || !it->is_number_integer()) {
        return std::nullopt;
    }
    const auto n = it->get<std::int64_t>();
    if (n < INT32_MIN || n > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<int>(n);
}

// A missing, null or non-string member reads as empty text, so an absent name needs no special
// case.
std::string TextMember(const nlohmann::json& object, const char* name) {
    auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::optional<std::vector<LeaderboardEntry>> ParseLeaderboard(const nlohmann::json& data) {
    if (!data.is_object()) {
        return std::nullopt;
    }
    auto list = data.find("Leaderboard");
    if (list == data.end() || !list->is_array()) {
        return std::nullopt;
    }
    std::vector<LeaderboardEntry> entries;
    for (const nlohmann::json& item : *list) {
        if (!item.is_object()) {
            continue;
        }
        const std::optional<int> value = IntMember(item, "StatValue");
        const std::optional<int> position = IntMember(item, "Position");
        // Skipping an entry closes the gap in the list, so an entry's index may differ from its
        // `Position`; show the rank from `Position`.
        if (!value || !position || *position < 0) {
            continue;
        }
        LeaderboardEntry e;
        e.PlayFabId = TextMember(item, "PlayFabId");
        e.DisplayName = TextMember(item, "DisplayName");
        // The name may stand on the entry itself or inside its `Profile` object; the entry's own
        // name wins.
        if (e.DisplayName.empty()) {
            if (auto profile = item.find("Profile");
                profile != item.end() && profile->is_object()) {
                e.DisplayName = TextMember(*profile, "DisplayName");
            }
        }
        e.StatValue = *value;
        e.Position = *position;
        entries.push_back(std::move(e));
    }
    return entries;
}

void RequestTopOfBoard(const std::string& statistic, int count, engine::Object* owner,
                       std::function<void(const nlohmann::json& data)> onReply) {
    PlayfabGameController* c = PlayfabGameController::Instance();
    if (c == nullptr) {
        return;
    }
    const nlohmann::json request = {{"StatisticName", statistic},
                                    {"StartPosition", 0},
                                    {"MaxResultsCount", count},
                                    {"ProfileConstraints", {{"ShowDisplayName", true}}}};
    // The reply comes later, when the owner may be gone. This reference then tests false and
    // `onReply` is not run, which lets a caller capture a plain `this` in it.
    const engine::Ref<engine::Object> alive(owner);
    c->client().Call(
        "GetLeaderboard", request, owner,
        [alive, onReply = std::move(onReply)](const nlohmann::json& data) {
            if (alive && onReply) {
                onReply(data);
            }
        },
        [](const PlayFabError& error) {
            engine::log::Warning("Failed to retrieve leaderboard: " + error.GenerateErrorReport());
        });
}

}  // namespace game
