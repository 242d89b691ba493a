/*
 * Turns a point in time into a progress factor, with one closed formula per curve. The
 * five-argument EaseValue divides time by duration to get u and switches on the ease; bounce,
 * elastic and flash curves go through the helpers above it, the others are computed in place. The
 * two-argument EaseValue calls it with a duration of 1 and default settings. No state is kept
 * between evaluations. One table of names serves EaseName, ParseEase and RegisterTweenTypes, so
 * the three agree on spelling.
 */
#include "engine/tween/Ease.h"

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Reflect.h"

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kHalfPi = kPi * 0.5f;
constexpr float kTwoPi = kPi * 2.0f;

// Four parabolas of equal curvature, each moved along u and raised so that neighbours meet at
// exactly 1. As kN is kW squared, the first one reaches 1 at u = 1 / 2.75; changing either
// constant alone opens gaps between the arcs.
float OutBounce(float u) {
    constexpr float kN = 7.5625f;
    constexpr float kW = 2.75f;
    if (u < 1.0f / kW) {
        return kN * u * u;
    }
    if (u < 2.0f / kW) {
        // Centres u on the bottom of this arc. For u = 0.5 it becomes about -0.0455, and the
        // result is 0.0156 + 0.75 = 0.7656.
        u -= 1.5f / kW;
        return kN * u * u + 0.75f;
    }
    if (u < 2.5f / kW) {
        u -= 2.25f / kW;
        return kN * u * u + 0.9375f;
    }
    u -= 2.625f / kW;
    return kN * u * u + 0.984375f;
}

// OutBounce mirrored in both time and value, so the small bounces come first and the large one
// last.
float InBounce(float u) {
    return 1.0f - OutBounce(1.0f - u);
}

// Each half plays a full bounce curve at double speed and half height. They join at 0.5:
// InBounce(1) * 0.5 from below, OutBounce(0) * 0.5 + 0.5 from above.
float InOutBounce(float u) {
    if (u < 0.5f) {
        return InBounce(u * 2.0f) * 0.5f;
    }
    return OutBounce(u * 2.0f - 1.0f) * 0.5f + 0.5f;
}

// Phase offset of an Elastic curve; an amplitude below 1 is raised to 1.
float ElasticShift(float& amplitude, float period) {
    // The arcsine below has no real value for 1 / amplitude above 1. At amplitude 1 it would give
    // a quarter period, which is returned directly. The amplitude is a reference, so the caller's
    // own multiplier is raised as well.
    if (amplitude < 1.0f) {
        amplitude = 1.0f;
        return period / 4.0f;
    }
    // Picks the phase at which amplitude * sin(shift * 2 pi / period) is 1, so that the wave meets
    // the end value of the curve.
    return period / kTwoPi * std::asin(1.0f / amplitude);
}

// Shared tail of the Flash family: blends the step's raw value `r` towards its decayed form.
float FlashWeight(float overshoot, float period, int step, float r) {
    // With a period of 0 neither branch runs and the blend below returns r unchanged.
    float decayed = 0.0f;
    float offset = 0.0f;
    if (period > 0.0f) {
        // The offset lifts later steps when the flash count is odd or fractional. With 3 flashes
        // and period 1, the last step decays r to 0 but adds an offset of 1, so the curve still
        // ends at 1. With 4 flashes the offset is 0 and the curve ends at 0.
        const float whole = std::trunc(overshoot);
        offset = overshoot - whole;
        if (static_cast<long long>(whole) % 2 != 0) {
            offset = 1.0f - offset;
        }
        offset = offset * static_cast<float>(step) / overshoot;
        decayed = r * (overshoot - static_cast<float>(step)) / overshoot;
    } else if (period < 0.0f) {
        // A negative period reverses the decay: with 4 flashes and period -1, the first step has a
        // quarter of its strength and the fourth has all of it. The sign is dropped because the
        // period is the blend weight below.
        period = -period;
        decayed = r * static_cast<float>(step) / overshoot;
    }
    const float result = r + (decayed - r) * period + offset;
    // Decay and offset can add up to more than 1: 3 flashes with period 0.5 would end at 1 - 0.5 +
    // 1 = 1.5. Only the upper side is capped.
    return result > 1.0f ? 1.0f : result;
}

// Odd steps run 0 -> 1 and even steps 1 -> 0; `shape` maps the step's linear progress.
template <typename Shape>
float FlashFamily(float time, float duration, float overshoot, float period, Shape shape) {
    if (overshoot <= 0.0f) {
        overshoot = 1.0f;  // no flash count would divide by zero; one flash is the plain curve
    }
    // Steps count from 1. At time 0 the step is 0, which is handled as an even step and gives
    // shape(0), so the curve still starts at 0.
    const int step = static_cast<int>(std::ceil(time / duration * overshoot));
    const float stepDuration = duration / overshoot;
    float local = time - stepDuration * static_cast<float>(step - 1);
    const float direction = step % 2 != 0 ? 1.0f : -1.0f;
    if (direction < 0.0f) {
        // On an even step, local now counts from the step's end and is negative; the direction of
        // -1 turns it into a fall from 1 to 0. With duration 1, 4 flashes and time 0.3, the step
        // is 2, local is 0.05 - 0.25 = -0.2 and the shape receives 0.8.
        local -= stepDuration;
    }
    const float r = shape(local * direction / stepDuration);
    return FlashWeight(overshoot, period, step, r);
}

struct NamedEase {
    Ease ease;
    const char* name;
};

// RegisterTweenTypes passes on the names without their values, so the rows must stay in the
// declaration order of Ease. The size must equal the number of rows: a larger one would leave
// entries with a null name for ParseEase to compare.
constexpr std::array<NamedEase, 35> kNames = {{
    {Ease::Linear, "Linear"},
    {Ease::InSine, "InSine"},
    {Ease::OutSine, "OutSine"},
    {Ease::InOutSine, "InOutSine"},
    {Ease::InQuad, "InQuad"},
    {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"},
    {Ease::InCubic, "InCubic"},
    {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"},
    {Ease::InQuart, "InQuart"},
    {Ease::OutQuart, "OutQuart"},
    {Ease::InOutQuart, "InOutQuart"},
    {Ease::InQuint, "InQuint"},
    {Ease::OutQuint, "OutQuint"},
    {Ease::InOutQuint, "InOutQuint"},
    {Ease::InExpo, "InExpo"},
    {Ease::OutExpo, "OutExpo"},
    {Ease::InOutExpo, "InOutExpo"},
    {Ease::InCirc, "InCirc"},
    {Ease::OutCirc, "OutCirc"},
    {Ease::InOutCirc, "InOutCirc"},
    {Ease::InElastic, "InElastic"},
    {Ease::OutElastic, "OutElastic"},
    {Ease::InOutElastic, "InOutElastic"},
    {Ease::InBack, "InBack"},
    {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},
    {Ease::InBounce, "InBounce"},
    {Ease::OutBounce, "OutBounce"},
    {Ease::InOutBounce, "InOutBounce"},
    {Ease::Flash, "Flash"},
    {Ease::InFlash, "InFlash"},
    {Ease::OutFlash, "OutFlash"},
    {Ease::InOutFlash, "InOutFlash"},
}};

}  // namespace

// Time is not clamped here, so callers keep it within 0 to duration; past the end, the Circ curves
// would take the root of a negative number. Overshoot and period are copies that the Elastic cases
// adjust freely.
float EaseValue(Ease ease, float time, float duration, float overshoot, float period) {
    // A tween without length counts as finished, which also keeps the division below away from
    // zero.
    if (duration <= 0.0f) {
        return 1.0f;
    }
    const float u = time / duration;
    switch (ease) {
        case Ease::Linear:
            return u;
        case Ease::InSine:
            return -std::cos(u * kHalfPi) + 1.0f;
        case Ease::OutSine:
            return std::sin(u * kHalfPi);
        case Ease::InOutSine:
            return -0.5f * (std::cos(kPi * u) - 1.0f);
        case Ease::InQuad:
            return u * u;
        case Ease::OutQuad:
            return -u * (u - 2.0f);
        // The InOut curves double u into h, which runs from 0 to 2, and switch formula at h = 1,
        // where both sides give 0.5. Here u = 0.75 gives h = 1.5 and a factor of 0.875.
        case Ease::InOutQuad: {
            const float h = u * 2.0f;
            if (h < 1.0f) {
                return 0.5f * h * h;
            }
            return -0.5f * ((h - 1.0f) * (h - 3.0f) - 1.0f);
        }
        case Ease::InCubic:
            return u * u * u;
        case Ease::OutCubic: {
            const float v = u - 1.0f;
            return v * v * v + 1.0f;
        }
        case Ease::InOutCubic: {
            float h = u * 2.0f;
            if (h < 1.0f) {
                return 0.5f * h * h * h;
            }
            // Makes h run from -1 to 0 in the second half, so the cube rises to 0 and the sum to
            // 2. For u = 0.75, h is -0.5 and the factor 0.5 * (2 - 0.125) = 0.9375.
            h -= 2.0f;
            return 0.5f * (h * h * h + 2.0f);
        }
        case Ease::InQuart:
            return u * u * u * u;
        case Ease::OutQuart: {
            const float v = u - 1.0f;
            // An even power loses the sign of v, so the term is subtracted from 1 here, where the
            // cubic and quintic curves add it.
            return -(v * v * v * v - 1.0f);
        }
        case Ease::InOutQuart: {
            float h = u * 2.0f;
            if (h < 1.0f) {
                return 0.5f * h * h * h * h;
            }
            h -= 2.0f;
            return -0.5f * (h * h * h * h - 2.0f);
        }
        case Ease::InQuint:
            return u * u * u * u * u;
        case Ease::OutQuint: {
            const float v = u - 1.0f;
            return v * v * v * v * v + 1.0f;
        }
        case Ease::InOutQuint: {
            float h = u * 2.0f;
            if (h < 1.0f) {
                return 0.5f * h * h * h * h * h;
            }
            h -= 2.0f;
            return 0.5f * (h * h * h * h * h + 2.0f);
        }
        case Ease::InExpo:
            // Exactly 0 only at time 0: the curve starts at 2^-10 just after it.
            return time == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (u - 1.0f));
        case Ease::OutExpo:
            // At u = 1 the formula stops at 1 - 2^-10, about 0.999, so the end is returned
            // exactly. The start needs no such test, as 1 - 2^0 is 0.
            return time == duration ? 1.0f : -std::pow(2.0f, -10.0f * u) + 1.0f;
        case Ease::InOutExpo: {
            // Both ends are pinned, because the halves only come within about 0.0005 of 0 and 1.
            if (time == 0.0f) {
                return 0.0f;
            }
            if (time == duration) {
                return 1.0f;
            }
            const float h = u * 2.0f;
            if (h < 1.0f) {
                return 0.5f * std::pow(2.0f, 10.0f * (h - 1.0f));
            }
            return 0.5f * (-std::pow(2.0f, -10.0f * (h - 1.0f)) + 2.0f);
        }
        case Ease::InCirc:
            return -(std::sqrt(1.0f - u * u) - 1.0f);
        case Ease::OutCirc: {
            const float v = u - 1.0f;
            return std::sqrt(1.0f - v * v);
        }
        case Ease::InOutCirc: {
            float h = u * 2.0f;
            if (h < 1.0f) {
                return -0.5f * (std::sqrt(1.0f - h * h) - 1.0f);
            }
            h -= 2.0f;
            return 0.5f * (std::sqrt(1.0f - h * h) + 1.0f);
        }
        case Ease::InElastic: {
            // The wave has not fully died out at time 0, so the ends are returned exactly instead
            // of being computed.
            if (time == 0.0f) {
                return 0.0f;
            }
            if (u == 1.0f) {
                return 1.0f;
            }
            if (period == 0.0f) {
                period = duration * 0.3f;
            }
            // Must come before overshoot is used, since it may raise it to 1. The period must be
            // non-zero by now, as the sine divides by it.
            const float shift = ElasticShift(overshoot, period);
            const float v = u - 1.0f;
            return -(overshoot * std::pow(2.0f, 10.0f * v) *
                     std::sin((v * duration - shift) * kTwoPi / period));
        }
        case Ease::OutElastic: {
            if (time == 0.0f) {
                return 0.0f;
            }
            if (u == 1.0f) {
                return 1.0f;
            }
            if (period == 0.0f) {
                period = duration * 0.3f;
            }
            const float shift = ElasticShift(overshoot, period);
            // The wave swings around the end value and fades as u grows, hence the 1 added at the
            // end.
            return overshoot * std::pow(2.0f, -10.0f * u) *
                       std::sin((u * duration - shift) * kTwoPi / period) +
                   1.0f;
        }
        case Ease::InOutElastic: {
            if (time == 0.0f) {
                return 0.0f;
            }
            const float h = u * 2.0f;
            if (h == 2.0f) {
                return 1.0f;
            }
            if (period == 0.0f) {
                period = duration * (0.3f * 1.5f);
            }
            const float shift = ElasticShift(overshoot, period);
            const float v = h - 1.0f;
            // v runs from -1 to 1, so v * duration covers two durations and one swing lasts half
            // the period: 0.225 of the duration by default. At v = 0 the wave is -1 / overshoot,
            // which makes both halves meet at 0.5.
            const float wave = std::sin((v * duration - shift) * kTwoPi / period);
            if (h < 1.0f) {
                return -0.5f * (overshoot * std::pow(2.0f, 10.0f * v) * wave);
            }
            return overshoot * std::pow(2.0f, -10.0f * v) * wave * 0.5f + 1.0f;
        }
        case Ease::InBack:
            // Negative while u is below overshoot / (overshoot + 1), about 0.63 by default; this
            // is the pull back before the start value.
            return u * u * ((overshoot + 1.0f) * u - overshoot);
        case Ease::OutBack: {
            const float v = u - 1.0f;
            return v * v * ((overshoot + 1.0f) * v + overshoot) + 1.0f;
        }
        case Ease::InOutBack: {
            // Each half is drawn at half height, which would shrink the dip. With the default
            // overshoot, the factor 1.525 keeps it near 0.1, the same as InBack.
            const float s = overshoot * 1.525f;
            float h = u * 2.0f;
            if (h < 1.0f) {
                return 0.5f * (h * h * ((s + 1.0f) * h - s));
            }
            h -= 2.0f;
            return 0.5f * (h * h * ((s + 1.0f) * h + s) + 2.0f);
        }
        case Ease::InBounce:
            return InBounce(u);
        case Ease::OutBounce:
            return OutBounce(u);
        case Ease::InOutBounce:
            return InOutBounce(u);
        case Ease::Flash:
            return FlashFamily(time, duration, overshoot, period, [](float q) { return q; });
        case Ease::InFlash:
            return FlashFamily(time, duration, overshoot, period, [](float q) { return q * q; });
        case Ease::OutFlash:
            return FlashFamily(time, duration, overshoot, period,
                               [](float q) { return -q * (q - 2.0f); });
        case Ease::InOutFlash:
            return FlashFamily(time, duration, overshoot, period, [](float q) {
                const float h = q * 2.0f;
                if (h < 1.0f) {
                    return 0.5f * h * h;
                }
                return -0.5f * ((h - 1.0f) * (h - 3.0f) - 1.0f);
            });
    }
    // Reached only by a value outside the enum, which is treated as linear.
    return u;
}

float EaseValue(Ease ease, float u) {
    // One whole flash ends at 1. Left at 1.70158, the second step would be cut off on its way down
    // and the curve would end near 0.3.
    const float overshoot = IsFlashEase(ease) ? std::trunc(kDefaultOvershoot) : kDefaultOvershoot;
    return EaseValue(ease, u, 1.0f, overshoot, kDefaultPeriod);
}

bool IsFlashEase(Ease ease) {
    return ease == Ease::Flash || ease == Ease::InFlash || ease == Ease::OutFlash ||
           ease == Ease::InOutFlash;
}

const char* EaseName(Ease ease) {
    for (const NamedEase& entry : kNames) {
        if (entry.ease == ease) {
            return entry.name;
        }
    }
    // This word is not in the table, so ParseEase does not turn it back into an ease.
    return "Unknown";
}

std::optional<Ease> ParseEase(std::string_view name) {
    for (const NamedEase& entry : kNames) {
        if (name == entry.name) {
            return entry.ease;
        }
    }
    return std::nullopt;
}

// Templates name eases ("ease": "OutBounce"); the reflection table maps names to values.
void RegisterTweenTypes() {
    // The initialiser of a function-local static runs once, even with several threads calling, so
    // repeated calls register nothing more.
    static const bool done = [] {
        std::vector<std::string> names;
        names.reserve(kNames.size());
        for (const NamedEase& entry : kNames) {
            names.emplace_back(entry.name);
        }
        RegisterEnumNames(std::type_index(typeid(Ease)), std::move(names));
        return true;
    }();
    (void)done;
}

}  // namespace engine
