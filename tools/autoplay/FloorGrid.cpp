/*
 * Lays a grid of square cells over a rectangle of ground, tests straight lines against the cells'
 * marks, and finds the cheapest ways across the marked cells. One search from a start fills a
 * table with the cost of reaching each cell and the cell it was reached from. Routes to different
 * goals are then read back from that table without searching again, as long as the marks and
 * penalties stay the same.
 */
#include "tools/autoplay/FloorGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <utility>

#include <glm/geometric.hpp>

namespace autoplay {

// Rounds up so that a partly covered strip at the far edge gets its own cell: 10.2 wide with cells
// of 0.5 gives 21 columns.
FloorGrid::FloorGrid(glm::vec2 min, glm::vec2 max, float cellSize) : origin(min), cell(cellSize) {
    width = std::max(1, static_cast<int>(std::ceil((max.x - min.x) / cell)));
    height = std::max(1, static_cast<int>(std::ceil((max.y - min.y) / cell)));
    marks.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
}

glm::vec2 FloorGrid::Centre(int index) const {
    return origin +
           glm::vec2(static_cast<float>(X(index)) + 0.5f, static_cast<float>(Z(index)) + 0.5f) *
               cell;
}

namespace {
// Calls `sample` for points of a-b every half cell, both ends included, until it returns true.
template <typename F>
bool AnySample(glm::vec2 a, glm::vec2 b, float cell, F&& sample) {
    const float length = glm::distance(a, b);
    // At least one step keeps the division below valid when both ends coincide. A length of 1.2
    // with cells of 0.5 gives 5 steps, so 6 points.
    const int steps = std::max(1, static_cast<int>(std::ceil(length / (cell * 0.5f))));
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        if (sample(a + (b - a) * t)) {
            return true;
        }
    }
    return false;
}
}  // namespace

bool FloorGrid::AnyMarkedOn(glm::vec2 a, glm::vec2 b) const {
    return AnySample(a, b, cell, [this](glm::vec2 p) {
        // A point off the grid counts as marked here.
        const int i = IndexOf(p);
        return i < 0 || Marked(i);
    });
}

bool FloorGrid::AllMarkedOn(glm::vec2 a, glm::vec2 b) const {
    return !AnySample(a, b, cell, [this](glm::vec2 p) { return !Marked(IndexOf(p)); });
}

void FindRoutes(const FloorGrid& floor, int start, const std::vector<float>& penalty, Routes& out) {
    const auto count = static_cast<std::size_t>(floor.Count());
    out.cost.assign(count, std::numeric_limits<float>::infinity());
    out.from.assign(count, -1);
    // Every cost stays infinite here, so RouteTo gives an empty route for any goal.
    if (start < 0 || start >= floor.Count()) {
        return;
    }
    using Entry = std::pair<float, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    out.cost[static_cast<std::size_t>(start)] = 0;
    open.emplace(0.0f, start);
    constexpr int kDx[] = {1, -1, 0, 0, 1, 1, -1, -1};
    constexpr int kDz[] = {0, 0, 1, -1, 1, -1, 1, -1};
    const float diagonal = floor.Cell() * std::sqrt(2.0f);
    while (!open.empty()) {
        const auto [cost, at] = open.top();
        open.pop();
        // A cell is queued again whenever its cost drops; this skips the older, dearer entries.
        if (cost > out.cost[static_cast<std::size_t>(at)]) {
            continue;
        }
        const int x = floor.X(at);
        const int z = floor.Z(at);
        for (int k = 0; k < 8; ++k) {
            const int next = floor.At(x + kDx[k], z + kDz[k]);
            if (next < 0 || !floor.Marked(next)) {
                continue;
            }
            if (k >= 4 && (!floor.Marked(floor.At(x + kDx[k], z)) ||
                           !floor.Marked(floor.At(x, z + kDz[k])))) {
                continue;  // no cutting a wall's corner
            }
            const float step = k < 4 ? floor.Cell() : diagonal;
            // The penalty is that of the cell being entered, scaled by distance: a straight step
            // of 0.5 into a penalty of 3 costs 2. Penalties below -1 would make steps negative and
            // break the search order.
            const float total = cost + step * (1 + penalty[static_cast<std::size_t>(next)]);
            if (total < out.cost[static_cast<std::size_t>(next)]) {
                out.cost[static_cast<std::size_t>(next)] = total;
                out.from[static_cast<std::size_t>(next)] = at;
                open.emplace(total, next);
            }
        }
    }
}

std::vector<int> RouteTo(const Routes& routes, int goal) {
    std::vector<int> cells;
    if (goal < 0 || static_cast<std::size_t>(goal) >= routes.cost.size() ||
        std::isinf(routes.cost[static_cast<std::size_t>(goal)])) {
        return cells;
    }
    // Only the start has -1 as its predecessor, so the walk ends there and the route includes both
    // ends.
    for (int at = goal; at >= 0; at = routes.from[static_cast<std::size_t>(at)]) {
        cells.push_back(at);
    }
    std::reverse(cells.begin(), cells.end());
    return cells;
}

}  // namespace autoplay
