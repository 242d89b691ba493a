/*
 * Fills the menu's board texts in two chained requests. The top list is asked for first, and once
 * its reply has been parsed and shown, the handler asks for the player's own entry. A failed
 * request or a reply without a list is logged or ignored and leaves the texts as they were; after
 * a failed top list the second request is not sent from here.
 */
#include "game/online/LeaderboardManager.h"

#include "engine/log/Log.h"
#include "game/online/LeaderboardEntry.h"
#include "game/online/PlayfabGameController.h"

namespace game {

using nlohmann::json;

namespace {

constexpr int kTopCount = 10;
constexpr const char* kBoard = "PlayerScore";

// Built on first use, and a reference rather than a raw pointer, so that it can tell when the
// component has been destroyed.
engine::Ref<LeaderboardManager>& Current() {
    static engine::Ref<LeaderboardManager> current;
    return current;
}

// The text lists are filled from outside and may be shorter than the board or have unset slots;
// such rows are skipped.
void SetText(std::vector<engine::Ref<engine::Text>>& texts, std::size_t i, const std::string& v) {
    if (i < texts.size() && texts[i]) {
        texts[i]->SetText(v);
    }
}

}  // namespace

LeaderboardManager* LeaderboardManager::instance() {
    return Current().Get();
}

void LeaderboardManager::Awake() {
    Current() = this;
}

void LeaderboardManager::GetTopPlayers() {
    // The plain `this` holds because it is also passed as the owner, and RequestTopOfBoard drops
    // the reply once the owner is gone.
    RequestTopOfBoard(kBoard, kTopCount, this,
                      [this](const json& data) { HandleTopPlayers(data); });
}

void LeaderboardManager::HandleTopPlayers(const json& data) {
    const auto entries = ParseLeaderboard(data);
    if (!entries) {
        engine::log::Warning("Failed to retrieve leaderboard: a reply without a board");
        return;
    }
    // Rows past the reply keep what they showed before.
    for (std::size_t i = 0; i < entries->size() && i < static_cast<std::size_t>(kTopCount); ++i) {
        const LeaderboardEntry& e = (*entries)[i];
        // Positions count from 0, so position 0 shows as "1.".
        SetText(RankTxt, i, std::to_string(e.Position + 1) + ".");
        SetText(NameTxt, i, e.NameOrId());
        SetText(ScoreTxt, i, std::to_string(e.StatValue));
    }
    // The winner is copied from the first name row, not from the reply, so this must follow the
    // loop. With an empty list it repeats what that row already showed.
    if (WinnerTxt && !NameTxt.empty() && NameTxt[0]) {
        WinnerTxt->SetText(NameTxt[0]->text);
    }
    GetPlayerLeaderboardData();
}

void LeaderboardManager::GetPlayerLeaderboardData() {
    PlayfabGameController* c = PlayfabGameController::Instance();
    if (c == nullptr) {
        return;
    }
    // One result around the player is the player's own entry, which is why HandlePlayer reads just
    // the first.
    const json request = {{"StatisticName", kBoard}, {"MaxResultsCount", 1}};
    engine::Ref<LeaderboardManager> self(this);
    c->client().Call(
        "GetLeaderboardAroundPlayer", request, this,
        [self](const json& data) {
            if (auto* m = self.Get()) {
                m->HandlePlayer(data);
            }
        },
        [](const PlayFabError& error) {
            engine::log::Warning("Failed to retrieve player leaderboard data: " +
                                 error.GenerateErrorReport());
        });
}

void LeaderboardManager::HandlePlayer(const json& data) {
    const auto entries = ParseLeaderboard(data);
    // An empty list must be caught before `front()` is called on it.
    if (!entries || entries->empty()) {
        return;
    }
    // A player without a score is reported at position 0: only a real score gets a rank.
    const LeaderboardEntry& own = entries->front();
    if (own.StatValue > 0) {
        if (URankTxt) {
            URankTxt->SetText(std::to_string(own.Position + 1) + ".");
        }
        if (UNameTxt) {
            UNameTxt->SetText(own.DisplayName);
        }
        if (UScoreTxt) {
            UScoreTxt->SetText(std::to_string(own.StatValue));
        }
    }
}

}  // namespace game
