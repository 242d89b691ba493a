#pragma once
// The main menu's balance header: the sats and Kovra balances, the buttons that open the online
// panels, and the countdown to the tournament board's reset.

#include <array>
#include <string>

#include "engine/core/Core.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"

namespace game {

class fetchBalance : public engine::Component {
  public:
    // The last one created.
    static fetchBalance* instance();

    engine::Ref<engine::Text> MenuSatValueTxt;
    engine::Ref<engine::Text> kovraText;
    // Pulses while the player holds Kovra.
    engine::Ref<engine::Transform> kovraIcon;
    engine::Ref<engine::Text> _menudaysText;
    engine::Ref<engine::Text> _menuHoursText;
    engine::Ref<engine::Text> _menuMinutesText;
    engine::Ref<engine::Text> _menuSecondsText;
    engine::Ref<engine::GameObject> LeaderboardTimerBtn;

    // Buttons of the header, bound when it starts.
    engine::Ref<engine::Button> btnRedeem;
    engine::Ref<engine::Button> btnKovra;
    engine::Ref<engine::Button> btnLucky;
    engine::Ref<engine::Button> btnShare;
    engine::Ref<engine::Button> btnLeaderboard;
    engine::Ref<engine::Button> btnTournament;
    engine::Ref<engine::Button> btnRefer;
    engine::Ref<engine::Button> btnFollow;

    // "12.50 kvr".
    static std::string KovraLabel(float kovra);

    void RedeemPanel();
    void LuckyPanel();
    void SharePanel();
    void LeaderboardPanel();
    void OpenReferrelPanel();
    void FollowAndWinPanel();
    void RateUs(const std::string& url);
    void MoreGames(const std::string& url);
    void OpenLink(const std::string& url);
    void OpenTournament();
    void TournamentBtn();

    void ShowCountdown(const std::array<std::string, 4>& parts);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

  private:
    engine::Tween anim;
    bool animRunning = false;
};

// Opens the tournament panel: the tutorial once more on the first opening after it was shown,
// else the weekly tournament.
void OpenTournamentPanel();

}  // namespace game
