#pragma once
// The loading bar before the first screen: it fills from 0 to `targetFillValue` over
// `fillingTime` seconds of real time, then shows the app-open advert and fires AfterLoading.

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"

namespace game {

class ImageFillController : public engine::Component {
  public:
    engine::Ref<engine::Slider> fillSlider;
    float targetFillValue = 1;
    float fillingTime = 2;  // [s]
    engine::UiEvent<> AfterLoading;

    // Shows the banner and puts the bar away.
    void ShowBanner();

    void OnEnable() override;

  private:
    engine::Coroutine Fill();
};

}  // namespace game
