#pragma once
// The main menu's top list: the ten best of the weekly board "PlayerScore" and the player's own
// rank on it.

#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"

namespace game {

class LeaderboardManager : public engine::Component {
  public:
    // The last one created.
    static LeaderboardManager* instance();

    engine::Ref<engine::Text> WinnerTxt;
    engine::Ref<engine::Text> URankTxt;
    engine::Ref<engine::Text> UNameTxt;
    engine::Ref<engine::Text> UScoreTxt;
    std::vector<engine::Ref<engine::Text>> RankTxt;
    std::vector<engine::Ref<engine::Text>> NameTxt;
    std::vector<engine::Ref<engine::Text>> ScoreTxt;

    void GetTopPlayers();
    void GetPlayerLeaderboardData();

    // Reply handlers, exposed for tests.
    void HandleTopPlayers(const nlohmann::json& data);
    void HandlePlayer(const nlohmann::json& data);

    void Awake() override;
};

}  // namespace game
