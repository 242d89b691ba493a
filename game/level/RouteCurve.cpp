#include "game/level/RouteCurve.h"

#include <algorithm>

namespace game {

std::vector<engine::Vec3> MakeSmoothCurve(const std::vector<engine::Vec3>& arrayToCurve,
                                          float smoothness) {
    std::vector<engine::Vec3> result;
    const int n = static_cast<int>(arrayToCurve.size());
    if (n == 0) {
        return result;
    }
    const int k = engine::math::RoundToInt(smoothness < 1 ? 1.0f : smoothness);
    const int m = n * k;
    result.reserve(static_cast<std::size_t>(m));
    std::vector<engine::Vec3> points(arrayToCurve.size());
    for (int j = 0; j < m; ++j) {
        const float t = m == 1 ? 0.0f : static_cast<float>(j) / static_cast<float>(m - 1);
        points = arrayToCurve;
        for (int r = n - 1; r >= 1; --r) {
            for (int i = 0; i < r; ++i) {
                points[static_cast<std::size_t>(i)] =
                    (1 - t) * points[static_cast<std::size_t>(i)] +
                    t * points[static_cast<std::size_t>(i + 1)];
            }
        }
        result.push_back(points[0]);
    }
    return result;
}

std::vector<WidthKey> RouteWidthKeys(float d) {
    // Where the head starts, as a fraction of the line. A route no longer than its head is all
    // head; d = 0 would divide by zero, and keys before 0 would leave the line's range.
    const float headStart = d > 0 ? std::max(0.0f, 1 - kArrowHeadLength / d) : 0.0f;
    const float shaftEnd = std::max(0.0f, 0.999f - (1 - headStart));
    return {{0, 0.5f}, {shaftEnd, 0.5f}, {headStart, 1}, {headStart, 1}, {1, 0}};
}

}  // namespace game
