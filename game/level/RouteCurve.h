#pragma once
// The shape of the character's drawn route: a Bezier curve through the path corners and the
// width keys that turn the line into a shaft ending in an arrow head.

#include <vector>

#include "engine/core/Math.h"

namespace game {

// A single Bezier curve whose control points are all of `arrayToCurve`, sampled evenly at
// n * k points with k = max(smoothness, 1) rounded half to even. It starts at the first point
// and ends at the last; the inner points pull the curve without being met.
std::vector<engine::Vec3> MakeSmoothCurve(const std::vector<engine::Vec3>& arrayToCurve,
                                          float smoothness);

// A key of a line's width curve: position along the line (0..1) and width factor. Tangents
// are flat.
struct WidthKey {
    float time = 0;
    float value = 0;
};

// Length [m] of the arrow head at the route's end.
inline constexpr float kArrowHeadLength = 0.6f;

// Five keys: half width along the shaft, full width where the head starts, a point at the end.
// `d` [m] is the straight distance from the route's first to its last point. A route no longer
// than the head (d <= 0.6, d = 0 included) is drawn as the head alone.
std::vector<WidthKey> RouteWidthKeys(float d);

}  // namespace game
