/*
 * Tests a map's plan against four rules and gathers a problem text for each breach. CheckFairness
 * maps the start to a cell, floods the floor from there and marks the reachable cells each
 * shooting guard watches; the rules on taking guards, unwatched share and cover read those marks,
 * so the marking has to come before them. Sight is a plane test: ToLocal turns the points into a
 * wall's axes, SegmentCrosses cuts the line against it, and SightBlocked asks this of the walls.
 * Analysis holds the grid searches and borrows the grid and walls. A start off the floor ends the
 * check; a broken rule does not stop the next.
 */
#include "tools/levelcheck/Fairness.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <queue>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

namespace levelcheck {

namespace {

// Into the box's own axes (its local x runs along (cos a, -sin a), local z along (sin a, cos a)).
glm::vec2 ToLocal(glm::vec2 p, const SightWall& w) {
    // The turn keeps lengths, so distances measured in the box's axes are still metres in the
    // plane. With a yaw of 90 an offset of (1, 0) becomes (0, 1).
    const float a = glm::radians(w.yaw);
    const glm::vec2 d = p - w.center;
    return {d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a)};
}

// Zero inside the box, since the negative parts are clamped away. A local point (3, 2) against
// half size (1, 0.5) is (2, 1.5) outside, so 2.5 m away.
float DistanceToWall(glm::vec2 p, const SightWall& w) {
    const glm::vec2 outside = glm::max(glm::abs(ToLocal(p, w)) - w.halfSize, glm::vec2(0.0f));
    return glm::length(outside);
}

// Slab test of the segment a-b against the box; a segment that only grazes an edge is not
// hidden (the eye sees along a wall's face).
bool SegmentCrosses(glm::vec2 a, glm::vec2 b, const SightWall& w) {
    const glm::vec2 p = ToLocal(a, w);
    const glm::vec2 d = ToLocal(b, w) - p;
    // These bound the part of the segment, as fractions from a to b, that lies inside the slabs
    // tried so far. For an unrotated box at the origin with half size (1, 0.25) and a segment from
    // (0, -2) to (0, 2), the first axis keeps everything and the second leaves 0.4375 to 0.5625,
    // so it crosses.
    float t0 = 0.0f, t1 = 1.0f;
    for (int axis = 0; axis < 2; ++axis) {
        const float h = w.halfSize[axis];
        // A segment parallel to this slab would divide by nearly zero below. It is either outside
        // the slab for its whole length, or inside it and then leaves t0 and t1 as they are.
        if (std::abs(d[axis]) < 1e-7f) {
            if (std::abs(p[axis]) >= h) {
                return false;
            }
            continue;
        }
        float near = (-h - p[axis]) / d[axis];
        float far = (h - p[axis]) / d[axis];
        // A segment running towards the negative side meets the far face first, so the two are put
        // in order before they narrow the range.
        if (near > far) {
            std::swap(near, far);
        }
        t0 = std::max(t0, near);
        t1 = std::min(t1, far);
        if (t0 >= t1) {
            return false;
        }
    }
    return true;
}

std::string Where(glm::vec2 p) {
    char text[48];
    std::snprintf(text, sizeof text, "(%.1f, %.1f)", static_cast<double>(p.x),
                  static_cast<double>(p.y));
    return text;
}

// The searches over one grid. Cells go by a flat index, and `count`, one past the last index,
// stands for no cell. Grid and walls are held by reference, so both must outlive the object.
class Analysis {
  public:
    Analysis(const FloorGrid& floor, const std::vector<SightWall>& walls)
        : floor(floor), walls(walls), count(static_cast<std::size_t>(floor.cols * floor.rows)) {}

    // No bounds check here: callers test Walkable first, as a column outside the grid would land
    // in a neighbouring row. With 10 columns, cell (3, 2) is 23, and CenterOf splits 23 back into
    // 3 and 2.
    std::size_t Index(int c, int r) const { return static_cast<std::size_t>(r * floor.cols + c); }
    glm::vec2 CenterOf(std::size_t i) const {
        return floor.Center(static_cast<int>(i) % floor.cols, static_cast<int>(i) / floor.cols);
    }

    // The walkable cell nearest to `p`, or `count` when none lies within two metres.
    std::size_t CellOf(glm::vec2 p) const {
        // Rounded down rather than towards zero, so a point just left of the origin falls in
        // column -1 and not in column 0.
        const int c0 = static_cast<int>(std::floor((p.x - floor.origin.x) / floor.cell));
        const int r0 = static_cast<int>(std::floor((p.y - floor.origin.y) / floor.cell));
        // With cells of 0.5 m this looks 4 cells each way. The corners of that square lie farther
        // than two metres, which is why the distance is tested again below.
        const int span = static_cast<int>(std::ceil(2.0f / floor.cell));
        std::size_t best = count;
        float bestDistance = std::numeric_limits<float>::infinity();
        for (int r = r0 - span; r <= r0 + span; ++r) {
            for (int c = c0 - span; c <= c0 + span; ++c) {
                if (!floor.Walkable(c, r)) {
                    continue;
                }
                const float d = glm::distance(floor.Center(c, r), p);
                if (d < bestDistance && d <= 2.0f) {
                    best = Index(c, r);
                    bestDistance = d;
                }
            }
        }
        return best;
    }

    // Walking distances [m] from `from` over the floor, up to `limit`; infinity beyond. A
    // diagonal step needs both of its side cells, so paths never cut a wall's corner.
    std::vector<float> Walk(std::size_t from, float limit) const {
        std::vector<float> distance(count, std::numeric_limits<float>::infinity());
        // A guard that stands off the floor arrives here as `count` and gets no patrol cells at
        // all.
        if (from >= count) {
            return distance;
        }
        using Entry = std::pair<float, std::size_t>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
        distance[from] = 0.0f;
        open.push({0.0f, from});
        auto enterable = [&](int c, int r) { return floor.Walkable(c, r); };
        while (!open.empty()) {
            const auto [d, i] = open.top();
            open.pop();
            // A cell is pushed again whenever a shorter way to it turns up, and the older entries
            // stay in the queue; they are skipped here.
            if (d > distance[i]) {
                continue;
            }
            const int c = static_cast<int>(i) % floor.cols, r = static_cast<int>(i) / floor.cols;
            for (int dr = -1; dr <= 1; ++dr) {
                for (int dc = -1; dc <= 1; ++dc) {
                    if ((dc == 0 && dr == 0) || !enterable(c + dc, r + dr)) {
                        continue;
                    }
                    if (dc != 0 && dr != 0 && (!enterable(c + dc, r) || !enterable(c, r + dr))) {
                        continue;
                    }
                    const float step = floor.cell * (dc != 0 && dr != 0 ? 1.41421356f : 1.0f);
                    const float next = d + step;
                    const std::size_t j = Index(c + dc, r + dr);
                    // Cells past the limit are not even queued, so the search stays within the
                    // guard's reach instead of covering the whole map.
                    if (next < distance[j] && next <= limit) {
                        distance[j] = next;
                        open.push({next, j});
                    }
                }
            }
        }
        return distance;
    }

    // Which cells can be reached from `from` at all, entering only `allowed` cells (when
    // given); the same moves as `Walk`.
    std::vector<std::uint8_t> Flood(std::size_t from,
                                    const std::vector<std::uint8_t>* allowed = nullptr) const {
        std::vector<std::uint8_t> seen(count, 0);
        if (from >= count) {
            return seen;
        }
        auto enterable = [&](int c, int r) {
            return floor.Walkable(c, r) && (allowed == nullptr || (*allowed)[Index(c, r)] != 0);
        };
        // Serves as a queue by moving `head` along. It is walked by index because push_back may
        // move the storage, and marking a cell as it is pushed keeps it from being queued twice.
        std::vector<std::size_t> queue{from};
        seen[from] = 1;
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const std::size_t i = queue[head];
            const int c = static_cast<int>(i) % floor.cols, r = static_cast<int>(i) / floor.cols;
            for (int dr = -1; dr <= 1; ++dr) {
                for (int dc = -1; dc <= 1; ++dc) {
                    if ((dc == 0 && dr == 0) || !enterable(c + dc, r + dr)) {
                        continue;
                    }
                    if (dc != 0 && dr != 0 && (!enterable(c + dc, r) || !enterable(c, r + dr))) {
                        continue;
                    }
                    const std::size_t j = Index(c + dc, r + dr);
                    if (seen[j] == 0) {
                        seen[j] = 1;
                        queue.push_back(j);
                    }
                }
            }
        }
        return seen;
    }

    // The eye is given apart from the guard, so that the same guard can be tried from other places
    // on its patrol. The range comes first because it spares the walk over the walls.
    bool Watches(const Watcher& g, glm::vec2 eye, glm::vec2 p, float margin) const {
        return glm::distance(eye, p) <= g.viewRadius + margin && !SightBlocked(eye, p, walls);
    }

    const FloorGrid& floor;
    const std::vector<SightWall>& walls;
    std::size_t count;
};

}  // namespace

glm::vec2 FloorGrid::Center(int c, int r) const {
    return origin + cell * glm::vec2(static_cast<float>(c) + 0.5f, static_cast<float>(r) + 0.5f);
}

// With the default rules a fog level asks for 3 + 5.8 = 8.8 s out of sight.
FairnessRules RulesFor(bool fog) {
    FairnessRules rules;
    if (fog) {
        rules.openingSeconds += kFogHold;
    }
    return rules;
}

bool SightBlocked(glm::vec2 a, glm::vec2 b, const std::vector<SightWall>& walls) {
    return std::any_of(walls.begin(), walls.end(),
                       [&](const SightWall& w) { return SegmentCrosses(a, b, w); });
}

Fairness CheckFairness(const FloorGrid& floor, const std::vector<SightWall>& walls, glm::vec2 start,
                       const std::vector<Watcher>& guards, const FairnessRules& rules) {
    Fairness out;
    const Analysis a(floor, walls);
    const std::size_t startCell = a.CellOf(start);
    if (startCell >= a.count) {
        out.problems.push_back("the character's start " + Where(start) + " is not on the floor");
        return out;
    }
    const std::vector<std::uint8_t> reachable = a.Flood(startCell);
    std::size_t reachableCount = 0;
    for (const std::uint8_t r : reachable) {
        // The flags are 0 or 1, so their sum is the number of cells reached.
        reachableCount += r;
    }

    // Which cells each shooting guard watches from where it stands.
    std::vector<std::vector<std::uint8_t>> watched(guards.size());
    std::vector<std::uint8_t> anyWatch(a.count, 0);
    for (std::size_t g = 0; g < guards.size(); ++g) {
        // The guard's list stays empty, and the taking of guards below relies on that to know it
        // blocks nobody's way.
        if (!guards[g].shoots) {
            continue;
        }
        watched[g].assign(a.count, 0);
        for (std::size_t i = 0; i < a.count; ++i) {
            if (reachable[i] != 0 &&
                a.Watches(guards[g], guards[g].position, a.CenterOf(i), rules.sightMargin)) {
                watched[g][i] = 1;
                anyWatch[i] = 1;
            }
        }
    }

    // The start stays out of sight while the guards take their first steps.
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g s", static_cast<double>(rules.openingSeconds));
    for (const Watcher& g : guards) {
        if (!g.shoots) {
            continue;
        }
        // The guard's exact position is tried first; the patrol below knows only cell centres. At
        // 1.4 m/s for 3 s the guard walks up to 4.2 m.
        bool seen = a.Watches(g, g.position, start, rules.sightMargin);
        const std::vector<float> patrol =
            a.Walk(a.CellOf(g.position), g.patrolSpeed * rules.openingSeconds);
        for (std::size_t i = 0; i < a.count && !seen; ++i) {
            seen =
                std::isfinite(patrol[i]) && a.Watches(g, a.CenterOf(i), start, rules.sightMargin);
        }
        if (seen) {
            out.problems.push_back(g.name + " watches the character's start within " + seconds +
                                   " of its patrol");
        }
    }

    // The guards can be taken one at a time: some guard can be reached without crossing the
    // sight of any other guard still standing, and so on until none is left. Taking a guard
    // only frees floor, so taking any reachable one first never spoils a later step.
    std::vector<std::uint8_t> standing(guards.size(), 1);
    // Each round takes one guard or ends the loop, so there are at most as many rounds as guards.
    // Guards that do not shoot must be reachable too.
    for (std::size_t left = guards.size(); left > 0;) {
        bool took = false;
        for (std::size_t g = 0; g < guards.size() && !took; ++g) {
            if (standing[g] == 0) {
                continue;
            }
            std::vector<std::uint8_t> allowed = reachable;
            for (std::size_t h = 0; h < guards.size(); ++h) {
                if (h == g || standing[h] == 0 || watched[h].empty()) {
                    continue;
                }
                for (std::size_t i = 0; i < a.count; ++i) {
                    allowed[i] = allowed[i] != 0 && watched[h][i] == 0 ? 1 : 0;
                }
            }
            // The centre of the start cell may be watched. Flood begins there regardless, but
            // diagonal steps past it ask whether it may be entered.
            allowed[startCell] = 1;
            const std::vector<std::uint8_t> unseen = a.Flood(startCell, &allowed);
            for (std::size_t i = 0; i < a.count && !took; ++i) {
                took = unseen[i] != 0 &&
                       glm::distance(a.CenterOf(i), guards[g].position) <= rules.strikeReach;
            }
            if (took) {
                standing[g] = 0;
                --left;
            }
        }
        // Nothing changes from here on, so another round would fail in the same way; the names of
        // the guards still standing go into one problem.
        if (!took) {
            std::string names;
            for (std::size_t g = 0; g < guards.size(); ++g) {
                if (standing[g] != 0) {
                    names += (names.empty() ? "" : ", ") + guards[g].name;
                }
            }
            out.problems.push_back("no guard of " + names +
                                   " can be reached without crossing another one's sight");
            break;
        }
    }

    // Gaps: a share of the floor nobody watches.
    std::size_t unseenCount = 0;
    for (std::size_t i = 0; i < a.count; ++i) {
        unseenCount += reachable[i] != 0 && anyWatch[i] == 0 ? 1 : 0;
    }
    // Judged with all the guards in place, over floor the character can reach. With 300 of 1000
    // cells unwatched the share is 0.3, below the default 0.4, and the text says 70% is watched.
    out.unseenShare = reachableCount == 0 ? 1.0f : static_cast<float>(unseenCount) / reachableCount;
    if (out.unseenShare < rules.minUnseenShare) {
        out.problems.push_back(
            "the guards watch " + std::to_string(std::lround(100.0f * (1.0f - out.unseenShare))) +
            "% of the floor; at least " +
            std::to_string(std::lround(100.0f * rules.minUnseenShare)) + "% must lie unwatched");
    }

    // Cover: wherever a guard can see the character, somewhere to duck out of sight is near.
    float worst = 0.0f;
    glm::vec2 worstAt{0.0f};
    for (std::size_t i = 0; i < a.count; ++i) {
        if (anyWatch[i] == 0) {
            continue;
        }
        const glm::vec2 p = a.CenterOf(i);
        // Stays infinite on a map without inner walls, so there a single watched cell is enough to
        // break the rule. With no watched cell `worst` stays 0 and the rule holds.
        float nearest = std::numeric_limits<float>::infinity();
        for (const SightWall& w : walls) {
            if (w.inner) {
                nearest = std::min(nearest, DistanceToWall(p, w));
            }
        }
        if (nearest > worst) {
            worst = nearest;
            worstAt = p;
        }
    }
    // Only the watched cell farthest from cover is named, so one bare area gives one problem and
    // not one for each cell.
    if (worst > rules.coverReach) {
        char reach[32];
        std::snprintf(reach, sizeof reach, "%g m", static_cast<double>(rules.coverReach));
        out.problems.push_back("the watched floor around " + Where(worstAt) +
                               " has no cover within " + reach);
    }
    return out;
}

}  // namespace levelcheck
