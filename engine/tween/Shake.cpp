// Shakes and punches: tweens along a path of offsets from the start value.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/log/Log.h"
#include "engine/tween/Tween.h"
#include "engine/tween/detail/TweenValue.h"

namespace engine {
namespace {

using detail::TweenPoint;
using detail::TweenValue;

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;

// Offsets reached at the end of each segment (the last one is zero) and the segments' lengths.
struct Path {
    // Offsets are relative to the start value, and both vectors have the same length: entry i of
    // each describes segment i.
    std::vector<glm::vec3> offsets;
    std::vector<float> durations;
};

// Vibrato is segments per second, rounded down: 10 over 0.55 s gives 5. At least two are needed,
// as the last one only leads back to the start.
int SegmentCount(float duration, int vibrato) {
    return std::max(2, static_cast<int>(static_cast<float>(vibrato) * duration));
}

// Segment lengths proportional to (i + 1) / count, or all equal, summing to `duration`.
std::vector<float> SegmentDurations(int count, float duration, bool growing) {
    std::vector<float> durations(count);
    float sum = 0.0f;
    for (int i = 0; i < count; ++i) {
        durations[i] = growing ? static_cast<float>(i + 1) / static_cast<float>(count)
                               : 1.0f / static_cast<float>(count);
        sum += durations[i];
    }
    // Scales the raw weights to the wanted total. Four growing segments over 1 s weigh 0.25, 0.5,
    // 0.75 and 1, and become 0.1, 0.2, 0.3 and 0.4 s.
    for (float& d : durations) {
        d = d / sum * duration;
    }
    return durations;
}

glm::vec3 ClampMagnitude(glm::vec3 v, float maxLength) {
    const float length = glm::length(v);
    if (length > maxLength && length > 0.0f) {
        return v * (maxLength / length);
    }
    return v;
}

// Walks the path: each segment runs from the previous offset to its own, eased by `ease`.
class PathValue final : public TweenValue {
  public:
    PathValue(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter, Path path,
              Ease ease, bool snapping)
        : getter(std::move(getter)),
          setter(std::move(setter)),
          path(std::move(path)),
          ease(ease),
          snapping(snapping) {}

    // The relative flag has no effect, as the offsets are added to the start value in either case.
    void Start(bool /*isRelative*/) override { start = getter(); }

    // Incremental loops change nothing either: the path ends at offset zero, so there is no change
    // to pile up.
    void Write(const TweenPoint& point, bool /*incremental*/) override {
        const std::size_t count = path.offsets.size();
        float segmentStart = 0.0f;
        std::size_t i = 0;
        // A time exactly on a border stays in the earlier segment and yields its end. The search
        // stops at the last segment, so a total that rounding left slightly short cannot run past
        // the vectors.
        while (i + 1 < count && point.time > segmentStart + path.durations[i]) {
            segmentStart += path.durations[i];
            ++i;
        }
        const glm::vec3 from = i == 0 ? glm::vec3(0.0f) : path.offsets[i - 1];
        const float factor = EaseValue(ease, std::max(0.0f, point.time - segmentStart),
                                       path.durations[i], kDefaultOvershoot, kDefaultPeriod);
        glm::vec3 v = start + from + (path.offsets[i] - from) * factor;
        // Rounds the final value and not the offset, so a fractional start value is snapped too.
        if (snapping) {
            v = glm::vec3(std::round(v.x), std::round(v.y), std::round(v.z));
        }
        setter(v);
    }

  private:
    std::function<glm::vec3()> getter;
    std::function<void(glm::vec3)> setter;
    Path path;
    Ease ease;
    bool snapping;
    glm::vec3 start{0.0f};
};

}  // namespace

Tween TweenManager::Shake(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter,
                          const ShakeDef& def) {
    // Written as a negation so that a NaN duration is refused as well.
    if (!(def.duration > 0.0f)) {
        log::Warning("[Tween] a shake needs a duration above 0, none was created");
        return {};
    }
    const int count = SegmentCount(def.duration, def.vibrato);
    Path path;
    path.durations = SegmentDurations(count, def.duration, def.fadeOut);
    path.offsets.resize(count, glm::vec3(0.0f));
    float magnitude = def.hasAxisStrength ? glm::length(def.axisStrength) : def.strength;
    // With strength 1 and 5 segments, a fading shake reaches 1, 0.8, 0.6 and 0.4 before it returns
    // to 0.
    const float decay = magnitude / static_cast<float>(count);
    const float randomness = def.randomness;
    float angle = RandomRange(0.0f, 360.0f);
    // Leaves out the last offset, which stays zero and brings the value home.
    for (int i = 0; i < count - 1; ++i) {
        if (i > 0) {
            // Heads for the opposite side of the previous offset, give or take the randomness in
            // degrees; with randomness 0 the shake swings along one line.
            angle = angle - 180.0f + RandomRange(-randomness, randomness);
        }
        const float a = angle * kDegToRad;
        const glm::vec3 flat(std::cos(a) * magnitude, std::sin(a) * magnitude, 0.0f);
        // A turn about +y: +z goes towards +x.
        const float turn =
            def.keepToPlane ? 0.0f : RandomRange(-randomness, randomness) * kDegToRad;
        glm::vec3 offset(flat.x * std::cos(turn), flat.y, -flat.x * std::sin(turn));
        if (def.hasAxisStrength) {
            // The magnitude is the length of the whole strength vector, so each axis is cut to its
            // own share. An axis with strength 0 does not move.
            for (int axis = 0; axis < 3; ++axis) {
                const float limit = std::fabs(def.axisStrength[axis]);
                offset[axis] = std::clamp(offset[axis], -limit, limit);
            }
        }
        path.offsets[i] = offset;
        if (def.fadeOut) {
            magnitude -= decay;
        }
    }
    return Custom(std::make_unique<PathValue>(std::move(getter), std::move(setter), std::move(path),
                                              Ease::Linear, def.snapping),
                  def.duration);
}

Tween TweenManager::Punch(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter,
                          const PunchDef& def) {
    if (!(def.duration > 0.0f)) {
        log::Warning("[Tween] a punch needs a duration above 0, none was created");
        return {};
    }
    const int count = SegmentCount(def.duration, def.vibrato);
    Path path;
    path.durations = SegmentDurations(count, def.duration, true);
    path.offsets.resize(count, glm::vec3(0.0f));
    float magnitude = glm::length(def.punch);
    const float decay = magnitude / static_cast<float>(count);
    // Swings alternate between the punch and its opposite while the magnitude shrinks. A punch of
    // length 1 with 5 segments and elasticity 0.5 reaches 1, -0.4, 0.6, -0.2 and 0; elasticity 0
    // removes the backward swings.
    for (int i = 0; i < count - 1; ++i) {
        if (i == 0) {
            path.offsets[i] = def.punch;
        } else if (i % 2 != 0) {
            path.offsets[i] = -ClampMagnitude(def.punch, magnitude * def.elasticity);
        } else {
            path.offsets[i] = ClampMagnitude(def.punch, magnitude);
        }
        magnitude -= decay;
    }
    // The ease applies to each segment and not to the whole punch, so every swing starts fast and
    // slows towards its peak.
    return Custom(std::make_unique<PathValue>(std::move(getter), std::move(setter), std::move(path),
                                              Ease::OutQuad, false),
                  def.duration);
}

}  // namespace engine
