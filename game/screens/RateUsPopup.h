#pragma once
// The rate-us pop-up: five stars; five opens the game's store page and goes home, fewer shows
// a short follow-up. "Later" and close go home.

#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "game/core/Panel.h"
#include "game/screens/RippleButton.h"

namespace game {

class RateUsPopup : public Panel {
  public:
    engine::Ref<RippleButton> closeButton;
    engine::Ref<RippleButton> laterButton;
    // Star images, first to fifth; shown up to the rating given.
    std::vector<engine::Ref<engine::GameObject>> stars;
    // The star buttons; each object's name is its star number, "1" to "5".
    std::vector<engine::Ref<RippleButton>> starButtons;
    engine::Ref<engine::GameObject> popupLowRate;
    engine::Ref<engine::GameObject> mainRate;
    int starCount = 0;
    // The store page; the setting "store.pageUrl" when the layout leaves it empty.
    std::string link;

    // The star whose button object is named `buttonName` was tapped.
    void ButtonStarClicked(const std::string& buttonName);
    void RateLater();
    void buttonClose();

    void Start() override;
    void OnEnable() override;

  private:
    void GoHome();
};

}  // namespace game
