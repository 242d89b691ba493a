#pragma once
// A minimal sign-in: when first active it signs the device in and only logs the outcome.

#include <string>

#include "engine/core/Core.h"
#include "game/online/PlayFabClient.h"

namespace game {

class PlayfabManager : public engine::Component {
  public:
    std::string titleId = "V4N7R";  // used when the settings carry none
    std::string customId;           // empty: the device's identifier

    bool IsSignedIn() const { return playFab.IsLoggedIn(); }

    void OnEnable() override;

  private:
    PlayFabClient playFab;
    bool started = false;
};

}  // namespace game
