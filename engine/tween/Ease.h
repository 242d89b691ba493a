#pragma once
// Easing curves of the tween library: the standard Penner set plus the Flash family.
//
// A curve maps elapsed time to a progress factor: 0 at the start, 1 at the end. The factor
// is not clamped: Back and Elastic curves leave [0, 1] and a tween writes
// `start + change * factor` even then.

#include <optional>
#include <string_view>

namespace engine {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    // Flashing curves: the overshoot is the number of flashes, the period their decay.
    Flash,
    InFlash,
    OutFlash,
    InOutFlash,
};

// Defaults of a new tween: OutQuad, overshoot (Back) / amplitude (Elastic) 1.70158 and
// period 0 (Elastic then uses 0.3 of the duration; Flash then does not decay).
inline constexpr Ease kDefaultEase = Ease::OutQuad;
inline constexpr float kDefaultOvershoot = 1.70158f;
inline constexpr float kDefaultPeriod = 0.0f;

// Progress factor of `ease` at `time` into `duration` (both [s]). `overshoot` is the Back
// overshoot, the Elastic amplitude or the Flash count; `period` is the Elastic period [s]
// (0: 0.3 of the duration) or the Flash decay. A duration <= 0 gives 1.
float EaseValue(Ease ease, float time, float duration, float overshoot, float period);

// The factor at normalised time u in [0, 1] with the settings a tween gets from
// `SetEase(ease)` alone: default overshoot and period, the Flash count truncated to a
// whole number (so plain Flash is linear).
float EaseValue(Ease ease, float u);

// True for Flash, InFlash, OutFlash and InOutFlash.
bool IsFlashEase(Ease ease);

// The curve's name as written in templates ("OutBounce"), and back. Names match exactly
// (case-sensitive); an unknown name gives std::nullopt and the caller reports it.
const char* EaseName(Ease ease);
std::optional<Ease> ParseEase(std::string_view name);

// Registers the names of the eases with the template loader. The app, the tools and the test
// programs call it once before loading templates; calling it again does nothing.
void RegisterTweenTypes();

}  // namespace engine
