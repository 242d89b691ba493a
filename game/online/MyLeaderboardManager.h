#pragma once
// The tournament panel: the board of the selected tournament (top 50), the player's own rank and
// score, the countdown to the board's next reset, and the entry-fee offer.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"

namespace game {

class MyLeaderboardManager : public engine::Component {
  public:
    // The surviving instance of the current world.
    static MyLeaderboardManager* instance();
    static inline const std::string kTutorialKey = "TutorailData";

    engine::Ref<engine::GameObject> leaderboardTutorial;
    engine::Ref<engine::Transform> leaderboardContainer;
    engine::Ref<engine::GameObject> leaderboardScoreUI;  // row template, kept hidden
    engine::Ref<engine::Text> URankTxt;
    engine::Ref<engine::Text> UScoreTxt;
    engine::Ref<engine::Text> daysText;
    engine::Ref<engine::Text> HoursText;
    engine::Ref<engine::Text> MinutesText;
    engine::Ref<engine::Text> SecondsText;
    bool isTimerActive = false;
    engine::Ref<engine::GameObject> LeaderboardPanel;
    engine::Ref<engine::GameObject> EntryFee;

    // Days, hours, minutes and seconds of `remainingSeconds` (clamped at 0), two digits at
    // least, the first three followed by " :".
    static std::array<std::string, 4> CountdownTexts(std::int64_t remainingSeconds);
    // Unix seconds of an ISO 8601 UTC time ("2026-12-27T00:00:00Z", fractions allowed).
    static std::optional<std::int64_t> ParseUtc(std::string_view iso);

    void GetPlayer();
    void EnrollTournament();
    void StartTimer(bool value) { isTimerActive = value; }
    void GetPlayerLeaderboardData();
    void GetTopPlayers();

    // Reply handlers, exposed for tests.
    void HandleAroundPlayer(const nlohmann::json& data);
    void HandleTopPlayers(const nlohmann::json& data);
    // Writes the countdown texts for `remainingSeconds`.
    void ShowCountdown(std::int64_t remainingSeconds);

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

  private:
    engine::Coroutine Countdown(std::int64_t nextReset);
    engine::Coroutine TutorialLater();

    bool isDuplicate = false;
    bool tutorialPlanned = false;
    engine::RoutineId countdown;
};

}  // namespace game
