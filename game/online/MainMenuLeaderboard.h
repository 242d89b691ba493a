#pragma once
// The main menu's profile header: the player's display name and both balances.

#include <string>

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"

namespace game {

class MainMenuLeaderboard : public engine::Component {
  public:
    engine::Ref<engine::Text> userProfileName;
    engine::Ref<engine::Text> txt_kovra;
    engine::Ref<engine::Text> txt_sats;
    engine::Ref<engine::Button> btnTournament;

    // A float in its shortest form: "12.5", "0", "10".
    static std::string DefaultNumber(float value);

    void UpdateSatsKovra();
    void OpenTournament();
    void OpenURL(const std::string& url);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    engine::Coroutine NameCheck();
    engine::Coroutine Balances();
};

}  // namespace game
