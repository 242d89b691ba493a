/*
 * Each activation empties the bar and starts a coroutine that fills it frame by frame, then asks
 * for the app-open advert before the AfterLoading listeners run.
 */
#include "game/online/ImageFillController.h"

#include <algorithm>

#include "engine/time/Time.h"
#include "game/online/HomeScreen.h"

namespace game {

void ImageFillController::OnEnable() {
    if (fillSlider) {
        fillSlider->SetValue(0);
    }
    StartCoroutine(Fill());
}

engine::Coroutine ImageFillController::Fill() {
    float t = 0;
    // A `fillingTime` of 0 skips the loop, so the division never meets a zero. With 2 s and a
    // target of 1, the bar stands at 0.25 after 0.5 s.
    while (t < fillingTime) {
        if (fillSlider) {
            fillSlider->SetValue(targetFillValue * t / fillingTime);
        }
        co_await engine::NextFrame();
        t += engine::Time::unscaledDeltaTime();
    }
    // The loop stops short of the target, so the end value is set here.
    if (fillSlider) {
        fillSlider->SetValue(targetFillValue);
    }
    if (HomeScreen* ads = HomeScreen::instance()) {
        ads->ShowOpenAd();
    }
    AfterLoading.Invoke();
}

void ImageFillController::ShowBanner() {
    if (HomeScreen* ads = HomeScreen::instance()) {
        ads->ShowBanner();
    }
    gameObject().SetActive(false);
}

}  // namespace game
