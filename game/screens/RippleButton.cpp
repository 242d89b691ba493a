/*
 * Shrinks a widget while the pointer holds it down and calls the click handlers when it is
 * clicked. Pointer down starts the Press coroutine, which scales from baseScale each frame;
 * pointer up stops it and writes baseScale back, so the resting scale has to be captured before
 * the first press. A click does not depend on the scaling: interactable and the invokeOnce latch
 * alone decide it.
 */
#include "game/screens/RippleButton.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "game/online/HomeScreen.h"

namespace game {

using engine::Vec3;

void RippleButton::Awake() {
    baseScale = transform().localScale();
    hasBaseScale = true;
}

void RippleButton::Start() {
    baseScale = transform().localScale();
}

void RippleButton::OnEnable() {
    invoked = false;
}

void RippleButton::OnUiPointerDown(const engine::PointerEventData& /*e*/) {
    if (!interactable) {
        return;
    }
    // A press still running is stopped first, so two coroutines do not write the scale in the same
    // frame.
    if (pressRoutine) {
        StopCoroutine(pressRoutine);
    }
    pressRoutine = StartCoroutine(Press());
}

void RippleButton::OnUiPointerUp(const engine::PointerEventData& /*e*/) {
    if (pressRoutine) {
        StopCoroutine(pressRoutine);
        pressRoutine = {};
    }
    if (hasBaseScale) {
        transform().SetLocalScale(baseScale);
    }
}

void RippleButton::OnUiPointerClick(const engine::PointerEventData& /*e*/) {
    if (!interactable || (invokeOnce && invoked)) {
        return;
    }
    onClick.Invoke();
    invoked = true;
}

engine::Coroutine RippleButton::Press() {
    float t = 0;
    const Vec3 target = baseScale * activeScale;
    while (true) {
        t += engine::Time::deltaTime();
        // The share is capped at 1: from scale 1 to 0.9, half of ZoomOutTime gives 0.95 and an
        // overlong frame ends at 0.9.
        transform().SetLocalScale(baseScale +
                                  (target - baseScale) * std::min(t / ZoomOutTime, 1.0f));
        co_await engine::NextFrame();
        if (t >= ZoomOutTime) {
            co_return;
        }
    }
}

engine::Coroutine RippleButton::Release() {
    float t = 0;
    const Vec3 from = baseScale * activeScale;
    while (t < ZoomInTime) {
        t += engine::Time::deltaTime();
        transform().SetLocalScale(from + (baseScale - from) * std::min(t / ZoomInTime, 1.0f));
        co_await engine::NextFrame();
    }
}

void RippleButton::Continue() {
    if (HomeScreen* ads = HomeScreen::instance()) {
        ads->ShowRewardedAd();
    }
}

void RippleButton::Continuefunc() {
    engine::log::Info("Ad watched");
}

}  // namespace game
