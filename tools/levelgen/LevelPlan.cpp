#include "tools/levelgen/LevelPlan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include <glm/geometric.hpp>

#include "tools/levelcheck/Fairness.h"

namespace levelgen {

namespace {

constexpr float kWall = 0.6f;         // [m] thickness of inner walls
constexpr float kBorder = 1.0f;       // [m] thickness of the outer walls
constexpr float kClearance = 1.3f;    // [m] from an actor's centre to the nearest wall
constexpr float kStartMargin = 2.6;   // [m] from the bottom edge to the character's start
constexpr float kAgentRadius = 0.5f;  // [m] the walkable floor keeps this far from walls
constexpr float kEyeHeight = 0.5f;    // [m] lower blocks hide nothing
// The guard templates' sight and pace; the validator reads the real values from the map.
constexpr float kViewRadius = 5.0f;   // [m]
constexpr float kPatrolSpeed = 1.4f;  // [m/s]
constexpr float kSightMargin = 0.4f;  // [m] the character's size
constexpr int kTriesPerGuard = 80;    // full fairness checks before a guard is given up
constexpr float kHearing = 10.0f;     // [m] guards this near an elimination hear it

class Draw {
  public:
    explicit Draw(std::uint64_t seed) : engine(seed) {}
    float Range(float a, float b) { return std::uniform_real_distribution<float>(a, b)(engine); }
    int RangeInt(int a, int b) { return std::uniform_int_distribution<int>(a, b)(engine); }
    bool Chance(float p) { return Range(0.0f, 1.0f) < p; }
    template <class T>
    void Shuffle(std::vector<T>& v) {
        std::shuffle(v.begin(), v.end(), engine);
    }

  private:
    std::mt19937_64 engine;
};

float DistanceToBlock(glm::vec2 p, const Block& b) {
    const glm::vec2 d = glm::max(glm::abs(p - b.center) - 0.5f * b.size, glm::vec2(0.0f));
    return glm::length(d);
}

class Builder {
  public:
    Builder(LevelPlan& plan, Draw& draw) : plan(plan), draw(draw) {}

    float HalfW() const { return 0.5f * plan.groundSize.x; }
    float HalfH() const { return 0.5f * plan.groundSize.y; }

    void AddBlock(glm::vec2 center, glm::vec2 size, float height = 2.0f) {
        if (size.x > 0.05f && size.y > 0.05f) {
            plan.blocks.push_back({center, size, height});
        }
    }

    // A wall along x at height z from x0 to x1, with door gaps (centre, width).
    void WallAlongX(float z, float x0, float x1, std::vector<glm::vec2> gaps) {
        std::sort(gaps.begin(), gaps.end(), [](glm::vec2 a, glm::vec2 b) { return a.x < b.x; });
        float from = x0;
        for (const glm::vec2 g : gaps) {
            const float to = g.x - 0.5f * g.y;
            AddBlock({0.5f * (from + to), z}, {to - from, kWall});
            from = g.x + 0.5f * g.y;
        }
        AddBlock({0.5f * (from + x1), z}, {x1 - from, kWall});
    }
    void WallAlongZ(float x, float z0, float z1, std::vector<glm::vec2> gaps) {
        std::sort(gaps.begin(), gaps.end(), [](glm::vec2 a, glm::vec2 b) { return a.x < b.x; });
        float from = z0;
        for (const glm::vec2 g : gaps) {
            const float to = g.x - 0.5f * g.y;
            AddBlock({x, 0.5f * (from + to)}, {kWall, to - from});
            from = g.x + 0.5f * g.y;
        }
        AddBlock({x, 0.5f * (from + z1)}, {kWall, z1 - from});
    }

    void Border() {
        const float w = plan.groundSize.x, h = plan.groundSize.y;
        AddBlock({0.0f, HalfH() - 0.5f * kBorder}, {w, kBorder});
        AddBlock({0.0f, -HalfH() + 0.5f * kBorder}, {w, kBorder});
        AddBlock({HalfW() - 0.5f * kBorder, 0.0f}, {kBorder, h - 2 * kBorder});
        AddBlock({-HalfW() + 0.5f * kBorder, 0.0f}, {kBorder, h - 2 * kBorder});
    }

    float Door() const { return 3.4f - 0.8f * plan.recipe.difficulty; }
    float InnerX0() const { return -HalfW() + kBorder; }
    float InnerX1() const { return HalfW() - kBorder; }
    float InnerZ0() const { return -HalfH() + kBorder; }
    float InnerZ1() const { return HalfH() - kBorder; }

    void Open() {
        for (int i = 0; i < 2; ++i) {
            const float side = i == 0 ? -1.0f : 1.0f;
            AddBlock({side * (HalfW() - 3.5f), draw.Range(-3.0f, 6.0f)}, {1.6f, 1.6f}, 1.2f);
        }
    }

    void Rooms() {
        const int rows = plan.recipe.difficulty > 0.5f ? 4 : 3;
        const float z0 = InnerZ0(), z1 = InnerZ1();
        const float rowH = (z1 - z0) / static_cast<float>(rows);
        const float door = Door();
        for (int r = 0; r < rows; ++r) {
            const float lo = z0 + rowH * static_cast<float>(r);
            const float hi = lo + rowH;
            if (r > 0) {
                // Doors into the next row: one near each side, sometimes one in the middle.
                std::vector<glm::vec2> gaps;
                gaps.push_back({draw.Range(InnerX0() + door, -1.0f - door), door});
                gaps.push_back({draw.Range(1.0f + door, InnerX1() - door), door});
                if (draw.Chance(0.3f)) {
                    gaps.erase(gaps.begin() + draw.RangeInt(0, 1));
                }
                WallAlongX(lo, InnerX0(), InnerX1(), gaps);
            }
            if (r > 0 && r < rows && draw.Chance(0.8f)) {
                const float x = draw.Range(-2.0f, 2.0f);
                const float a = lo + 0.5f * kWall, b = hi - 0.5f * kWall;
                WallAlongZ(x, a, b,
                           {{draw.Range(a + 0.5f * door + 0.5f, b - 0.5f * door - 0.5f), door}});
            }
        }
        // A crate or two in the rooms.
        for (int i = 0; i < rows; ++i) {
            const float z = z0 + rowH * (static_cast<float>(i) + 0.5f);
            if (i > 0 && draw.Chance(0.6f)) {
                AddBlock({draw.Range(-HalfW() + 3.0f, HalfW() - 3.0f), z}, {1.4f, 1.4f}, 1.2f);
            }
        }
    }

    void Corridors() {
        const float width = 5.2f - 1.8f * plan.recipe.difficulty;
        const float gap = Door() + 0.4f;
        bool left = draw.Chance(0.5f);
        for (float z = InnerZ0() + width + 0.5f * kWall; z < InnerZ1() - width;
             z += width + kWall) {
            // Every other wall or so has a narrow gap midway: a short cut, so that a guard
            // coming down the corridor can be dodged.
            std::vector<glm::vec2> shortcut;
            if (draw.Chance(0.5f)) {
                shortcut.push_back({draw.Range(-2.0f, 2.0f), gap - 0.6f});
            }
            if (left) {
                WallAlongX(z, InnerX0() + gap, InnerX1(), shortcut);
            } else {
                WallAlongX(z, InnerX0(), InnerX1() - gap, shortcut);
            }
            left = !left;
        }
        // Stubs in the longer corridors make blind corners.
        if (plan.recipe.difficulty > 0.3f) {
            for (float z = InnerZ0() + width + 0.5f * kWall; z < InnerZ1() - 2 * width;
                 z += 2 * (width + kWall)) {
                const float x = draw.Range(-2.0f, 2.0f);
                AddBlock({x, z + 0.5f * kWall + 0.25f * width}, {kWall, 0.5f * width});
            }
        }
    }

    void Courtyard() {
        const float lane = 3.6f - 0.6f * plan.recipe.difficulty;
        const float x0 = InnerX0() + lane, x1 = InnerX1() - lane;
        const float z0 = InnerZ0() + lane + 3.5f, z1 = InnerZ1() - lane;
        const float door = Door();
        WallAlongX(z0, x0, x1, {{draw.Range(x0 + door, x1 - door), door}});
        WallAlongX(z1, x0, x1, {{draw.Range(x0 + door, x1 - door), door}});
        WallAlongZ(x0, z0 + 0.5f * kWall, z1 - 0.5f * kWall,
                   {{draw.Range(z0 + door, z1 - door), door}});
        WallAlongZ(x1, z0 + 0.5f * kWall, z1 - 0.5f * kWall,
                   {{draw.Range(z0 + door, z1 - door), door}});
        // Half the courtyards are split in two yards by a wall with a gate; each yard has a
        // fountain, the larger ones planters at their far corners.
        std::vector<std::pair<float, float>> yards{{z0, z1}};
        if (draw.Chance(0.5f) && z1 - z0 > 14.0f) {
            const float mid = 0.5f * (z0 + z1) + draw.Range(-1.5f, 1.5f);
            WallAlongX(mid, x0 + 0.5f * kWall, x1 - 0.5f * kWall,
                       {{draw.Range(x0 + door, x1 - door), door}});
            yards = {{z0, mid}, {mid, z1}};
        }
        for (const auto& [lo, hi] : yards) {
            const float c = 0.5f * (lo + hi);
            AddBlock({draw.Range(-1.0f, 1.0f), c}, {2.4f, 2.4f}, 1.0f);
            const float px = 0.5f * (x1 - x0) - 2.2f, pz = 0.5f * (hi - lo) - 2.2f;
            if (px > 2.5f && pz > 2.5f && plan.recipe.difficulty > 0.4f) {
                for (const float sx : {-1.0f, 1.0f}) {
                    AddBlock({sx * px, c + pz}, {1.0f, 1.0f}, 1.0f);
                }
            }
        }
        // Hedges in the lanes round the walls.
        for (const float sx : {-1.0f, 1.0f}) {
            if (draw.Chance(0.7f)) {
                AddBlock({sx * (0.5f * (InnerX1() - InnerX0()) - 0.5f * lane),
                          draw.Range(z0 + 2.0f, z1 - 2.0f)},
                         {0.8f, 2.0f}, 1.0f);
            }
        }
    }

    void Pillars() {
        const float spacing = 4.4f - 1.0f * plan.recipe.difficulty;
        for (float z = InnerZ0() + 5.5f; z < InnerZ1() - 1.5f; z += spacing) {
            for (float x = InnerX0() + 2.2f; x < InnerX1() - 1.5f; x += spacing) {
                if (draw.Chance(0.18f)) {
                    continue;
                }
                const float s = draw.Range(1.0f, 1.5f);
                AddBlock({x + draw.Range(-0.4f, 0.4f), z + draw.Range(-0.4f, 0.4f)}, {s, s}, 2.0f);
            }
        }
    }

    // Shelving: rows of long shelves with aisles between them and cross aisles through them.
    void Warehouse() {
        const float aisle = 3.0f - 0.5f * plan.recipe.difficulty;
        const float shelf = 0.9f;
        const float z0 = InnerZ0() + 6.0f, z1 = InnerZ1() - 1.8f;
        const float cross = 2.6f;
        for (float x = InnerX0() + aisle + 0.5f * shelf; x < InnerX1() - aisle;
             x += aisle + shelf) {
            float z = z0 + draw.Range(0.0f, 1.5f);
            while (z < z1 - 2.0f) {
                const float length = std::min(draw.Range(3.5f, 6.5f), z1 - z);
                AddBlock({x, z + 0.5f * length}, {shelf, length}, 2.0f);
                z += length + cross;
            }
        }
        // Pallets in the loading bay by the entrance.
        for (int i = 0; i < 2; ++i) {
            const float side = i == 0 ? -1.0f : 1.0f;
            AddBlock({side * (HalfW() - 3.2f), InnerZ0() + 3.2f}, {1.4f, 1.4f}, 1.0f);
        }
    }

    // A hallway up the middle with offices on both sides, each with a door onto the hallway.
    void Offices() {
        const float hall = 4.2f - 0.6f * plan.recipe.difficulty;
        const float door = Door();
        const float z0 = InnerZ0() + 5.0f, z1 = InnerZ1();
        const int rooms = std::max(2, static_cast<int>((z1 - z0) / 6.5f));
        const float roomH = (z1 - z0) / static_cast<float>(rooms);
        for (const float side : {-1.0f, 1.0f}) {
            const float x = side * 0.5f * hall;
            const float outer = side < 0 ? InnerX0() : InnerX1();
            std::vector<glm::vec2> doors;
            for (int r = 0; r < rooms; ++r) {
                const float lo = z0 + roomH * static_cast<float>(r);
                doors.push_back(
                    {draw.Range(lo + 0.5f * door + 0.6f, lo + roomH - 0.5f * door - 0.6f), door});
                if (r > 0) {
                    // Some neighbouring offices share a door: a second way out of a room.
                    std::vector<glm::vec2> between;
                    if (draw.Chance(0.6f)) {
                        between.push_back({0.5f * (x + outer), door - 0.4f});
                    }
                    WallAlongX(lo, std::min(x, outer), std::max(x, outer), between);
                }
            }
            WallAlongZ(x, z0, z1, doors);
            // A desk in some offices.
            for (int r = 0; r < rooms; ++r) {
                if (draw.Chance(0.6f)) {
                    const float cz = z0 + roomH * (static_cast<float>(r) + 0.5f);
                    AddBlock({0.5f * (x + outer), cz + draw.Range(-1.0f, 1.0f)}, {1.6f, 0.9f},
                             1.0f);
                }
            }
        }
        // The lobby: a reception desk that hides the way in.
        AddBlock({0.0f, z0 - 1.8f}, {2.4f, 0.8f}, 1.0f);
    }

    // Bonus maps: open ground to run across, laid out in one of three patterns by chapter.
    void Arena() {
        const float cz = 2.0f;
        const int pattern = (std::max(1, plan.recipe.number) - 1) / 10 % 3;
        if (pattern == 0) {
            // A ring of pillars round a plinth.
            const int count = draw.RangeInt(6, 10);
            const float r = std::min(HalfW(), HalfH()) - 3.5f;
            const float turn = draw.Range(0.0f, 1.0f);
            for (int i = 0; i < count; ++i) {
                const float a =
                    (static_cast<float>(i) + turn) * 6.2831853f / static_cast<float>(count);
                AddBlock({r * std::cos(a), cz + r * std::sin(a)}, {1.2f, 1.2f}, 2.0f);
            }
            AddBlock({0.0f, cz}, {2.0f, 2.0f}, 1.0f);
        } else if (pattern == 1) {
            // A market: rows of stalls with lanes between them.
            const float stall = draw.Range(1.6f, 2.4f);
            for (float z = InnerZ0() + 8.0f; z < InnerZ1() - 2.5f; z += 5.0f) {
                for (float x = InnerX0() + 3.0f; x < InnerX1() - 2.0f; x += 5.0f) {
                    if (draw.Chance(0.8f)) {
                        AddBlock({x + draw.Range(-0.5f, 0.5f), z}, {stall, 1.0f}, 1.0f);
                    }
                }
            }
        } else {
            // Two rings, an inner square of columns and an outer circle of trees.
            for (const float sx : {-1.0f, 1.0f}) {
                for (const float sz : {-1.0f, 1.0f}) {
                    AddBlock({2.6f * sx, cz + 2.6f * sz}, {1.0f, 1.0f}, 2.0f);
                }
            }
            const int count = draw.RangeInt(8, 12);
            const float r = std::min(HalfW(), HalfH()) - 2.8f;
            for (int i = 0; i < count; ++i) {
                const float a =
                    (static_cast<float>(i) + 0.5f) * 6.2831853f / static_cast<float>(count);
                AddBlock({r * std::cos(a), cz + 1.3f * r * std::sin(a)}, {1.4f, 1.4f}, 1.2f);
            }
        }
    }

    bool Clear(glm::vec2 p, float clearance) const {
        if (std::abs(p.x) > HalfW() - kBorder - clearance ||
            std::abs(p.y) > HalfH() - kBorder - clearance) {
            return false;
        }
        return std::all_of(plan.blocks.begin(), plan.blocks.end(),
                           [&](const Block& b) { return DistanceToBlock(p, b) >= clearance; });
    }

    // Free spots on a half-metre grid, in random order.
    std::vector<glm::vec2> FreeSpots() {
        std::vector<glm::vec2> spots;
        for (float z = -HalfH(); z <= HalfH(); z += 0.5f) {
            for (float x = -HalfW(); x <= HalfW(); x += 0.5f) {
                if (Clear({x, z}, kClearance)) {
                    spots.push_back({x, z});
                }
            }
        }
        draw.Shuffle(spots);
        return spots;
    }

    LevelPlan& plan;
    Draw& draw;
};

bool FarFromAll(glm::vec2 p, const std::vector<glm::vec2>& others, float distance) {
    return std::all_of(others.begin(), others.end(),
                       [&](glm::vec2 o) { return glm::distance(p, o) >= distance; });
}

// The plan's floor as the fairness rules see it: where the character's centre can stand.
levelcheck::FloorGrid FloorOf(const LevelPlan& plan) {
    levelcheck::FloorGrid floor;
    floor.cell = 0.5f;
    floor.origin = -0.5f * plan.groundSize;
    floor.cols = static_cast<int>(std::ceil(plan.groundSize.x / floor.cell));
    floor.rows = static_cast<int>(std::ceil(plan.groundSize.y / floor.cell));
    floor.walkable.assign(static_cast<std::size_t>(floor.cols * floor.rows), 0);
    const glm::vec2 inner = 0.5f * plan.groundSize - glm::vec2(kBorder + kAgentRadius);
    for (int r = 0; r < floor.rows; ++r) {
        for (int c = 0; c < floor.cols; ++c) {
            const glm::vec2 p = floor.Center(c, r);
            if (std::abs(p.x) > inner.x || std::abs(p.y) > inner.y) {
                continue;
            }
            const bool clear =
                std::all_of(plan.blocks.begin(), plan.blocks.end(),
                            [&](const Block& b) { return DistanceToBlock(p, b) >= kAgentRadius; });
            floor.walkable[static_cast<std::size_t>(r * floor.cols + c)] = clear ? 1 : 0;
        }
    }
    return floor;
}

std::vector<levelcheck::SightWall> WallsOf(const LevelPlan& plan) {
    std::vector<levelcheck::SightWall> walls;
    const glm::vec2 half = 0.5f * plan.groundSize;
    for (const Block& b : plan.blocks) {
        if (b.height < kEyeHeight) {
            continue;
        }
        const glm::vec2 lo = b.center - 0.5f * b.size, hi = b.center + 0.5f * b.size;
        const bool inner = lo.x > -half.x + 0.05f && lo.y > -half.y + 0.05f &&
                           hi.x < half.x - 0.05f && hi.y < half.y - 0.05f;
        walls.push_back({b.center, 0.5f * b.size, 0.0f, inner});
    }
    return walls;
}

levelcheck::Watcher WatcherOf(const Guard& g, int index) {
    levelcheck::Watcher w;
    w.name = "guard " + std::to_string(index);
    w.position = g.position;
    w.viewRadius = kViewRadius;
    w.patrolSpeed = kPatrolSpeed;
    w.shoots = g.kind == GuardKind::Regular || g.kind == GuardKind::Shielded;
    return w;
}

}  // namespace

const char* LayoutName(Layout layout) {
    switch (layout) {
        case Layout::Open:
            return "open";
        case Layout::Rooms:
            return "rooms";
        case Layout::Corridors:
            return "corridors";
        case Layout::Courtyard:
            return "courtyard";
        case Layout::Pillars:
            return "pillars";
        case Layout::Arena:
            return "arena";
        case Layout::Warehouse:
            return "warehouse";
        case Layout::Offices:
            return "offices";
    }
    return "open";
}

bool ParseLayout(const std::string& name, Layout& out) {
    for (const Layout l : {Layout::Open, Layout::Rooms, Layout::Corridors, Layout::Courtyard,
                           Layout::Pillars, Layout::Arena, Layout::Warehouse, Layout::Offices}) {
        if (name == LayoutName(l)) {
            out = l;
            return true;
        }
    }
    return false;
}

std::string LevelName(int number) {
    char text[32];
    std::snprintf(text, sizeof text, "Level_%03d", number);
    return text;
}

LevelPlan Generate(const LevelRecipe& recipe, int attempt) {
    LevelPlan plan;
    plan.recipe = recipe;
    Draw draw(recipe.seed * 7919u + static_cast<std::uint64_t>(attempt) * 104729u + 17u);
    const float d = std::clamp(recipe.difficulty, 0.0f, 1.0f);
    plan.recipe.difficulty = d;
    float w = 16.0f + 2.0f * std::round(2.0f * d);
    float h = 28.0f + 2.0f * std::round(6.0f * d);
    if (recipe.layout == Layout::Arena) {
        w = 20.0f;
        h = 30.0f;
    } else if (recipe.layout == Layout::Open) {
        w = 14.0f;
        h = 24.0f;
    }
    plan.groundSize = {w, h};

    Builder b(plan, draw);
    b.Border();
    switch (recipe.layout) {
        case Layout::Open:
            b.Open();
            break;
        case Layout::Rooms:
            b.Rooms();
            break;
        case Layout::Corridors:
            b.Corridors();
            break;
        case Layout::Courtyard:
            b.Courtyard();
            break;
        case Layout::Pillars:
            b.Pillars();
            break;
        case Layout::Arena:
            b.Arena();
            break;
        case Layout::Warehouse:
            b.Warehouse();
            break;
        case Layout::Offices:
            b.Offices();
            break;
    }
    plan.player = {0.0f, -b.HalfH() + kStartMargin};
    if (!b.Clear(plan.player, kClearance)) {
        // Move the start sideways to the nearest clear spot of the bottom row.
        for (float dx = 0.5f; dx < b.HalfW(); dx += 0.5f) {
            if (b.Clear({dx, plan.player.y}, kClearance)) {
                plan.player.x = dx;
                break;
            }
            if (b.Clear({-dx, plan.player.y}, kClearance)) {
                plan.player.x = -dx;
                break;
            }
        }
    }

    std::vector<glm::vec2> taken{plan.player};
    const std::vector<glm::vec2> spots = b.FreeSpots();
    // The clear spot nearest to `want` (the spot itself when it is clear).
    auto nearestClear = [&](glm::vec2 want) {
        if (b.Clear(want, kClearance)) {
            return want;
        }
        glm::vec2 best = want;
        float bestDistance = 1e9f;
        for (const glm::vec2 p : spots) {
            const float dist = glm::distance(p, want);
            if (dist < bestDistance && FarFromAll(p, taken, 2.0f)) {
                best = p;
                bestDistance = dist;
            }
        }
        return best;
    };
    // Tutorial guards stand in a line up the map, the first one a short walk from the start.
    for (int i = 0; i < recipe.tutorial; ++i) {
        Guard g;
        g.kind = GuardKind::Tutorial;
        const float z = plan.player.y + 10.0f + 5.0f * static_cast<float>(i);
        g.position = nearestClear({i % 2 == 0 ? 0.0f : 1.5f, z});
        // Woken, a guard steps towards the character's side; the tutorial's next step sends it
        // back to the middle of the map.
        g.points = {nearestClear({g.position.x - 2.0f, g.position.y - 1.5f}),
                    nearestClear({0.0f, g.position.y + 1.0f})};
        if (i == 0) {
            g.points = {g.position};
        }
        plan.guards.push_back(g);
        taken.push_back(g.position);
    }
    if (recipe.stepZone) {
        // Far enough that the character, walking at once, meets it only after the first hint
        // has come up (0.75 s after the start).
        plan.steps.push_back({nearestClear({plan.player.x, plan.player.y + 6.0f}), {4.0f, 2.0f}});
    }
    // The first overlay points at the tutorial zone, the next ones at the guards in turn.
    for (std::size_t i = 0; i < recipe.overlays.size(); ++i) {
        if (i == 0 && !plan.steps.empty()) {
            plan.overlayAt.push_back(plan.steps[0].center);
        } else if (!plan.guards.empty()) {
            plan.overlayAt.push_back(plan.guards[std::min(i, plan.guards.size()) - 1].position);
        } else {
            plan.overlayAt.push_back(plan.player);
        }
    }
    if (!recipe.sign.empty()) {
        // Above the start and near the middle, clear of walls. The lines run down from the
        // first one, 0.6 m apart, each about 0.26 m per letter wide.
        const std::vector<std::string> lines = HintLines(recipe.sign, 18);
        std::size_t longest = 0;
        for (const std::string& l : lines) {
            longest = std::max(longest, l.size());
        }
        const glm::vec2 size(0.26f * static_cast<float>(longest) + 0.4f,
                             0.6f * static_cast<float>(lines.size()) + 0.2f);
        for (const float x : {0.0f, -1.5f, 1.5f}) {
            for (float up = 1.8f; up < 9.0f && !plan.sign; up += 0.4f) {
                const glm::vec2 first(x, plan.player.y + up);
                const glm::vec2 center =
                    first - glm::vec2(0.0f, 0.3f * static_cast<float>(lines.size() - 1));
                const bool clear =
                    std::none_of(plan.blocks.begin(), plan.blocks.end(), [&](const Block& b) {
                        return glm::all(
                            glm::lessThan(glm::abs(b.center - center), 0.5f * (b.size + size)));
                    });
                if (clear && !plan.sign) {
                    plan.sign = first;
                }
            }
        }
        if (!plan.sign) {
            plan.shortfalls.push_back("the sign found no clear floor by the start");
        }
    }
    if (recipe.fog) {
        // The light switch hangs near the start, so that the fog can be cleared at once.
        plan.lightSwitch = nearestClear({b.HalfW() - 2.5f, plan.player.y + 1.0f});
        taken.push_back(*plan.lightSwitch);
    }
    // Guards go where the map stays fair with them: out of sight of the start for their first
    // steps, each one reachable out of the others' sight, gaps and cover left.
    const levelcheck::FloorGrid floor = FloorOf(plan);
    const std::vector<levelcheck::SightWall> walls = WallsOf(plan);
    std::vector<levelcheck::Watcher> watchers;
    for (const Guard& g : plan.guards) {
        watchers.push_back(WatcherOf(g, static_cast<int>(watchers.size())));
    }
    auto watchedBy = [&](glm::vec2 p, const levelcheck::Watcher& w) {
        return w.shoots && glm::distance(p, w.position) <= w.viewRadius + kSightMargin &&
               !levelcheck::SightBlocked(w.position, p, walls);
    };
    // Guards that hear an elimination come running to it: where the map allows, a new guard
    // stands within earshot of at most `maxListeners` others. Returns how many found no place.
    auto place = [&](GuardKind kind, int count, int maxListeners) {
        const bool shoots = kind == GuardKind::Regular || kind == GuardKind::Shielded;
        const float nearest = shoots ? 9.0f : (recipe.tutorial > 0 ? 6.0f : 9.0f);
        int tries = 0;
        for (const glm::vec2 p : spots) {
            if (count <= 0 || tries >= kTriesPerGuard) {
                break;
            }
            if (glm::distance(p, plan.player) < nearest || !FarFromAll(p, taken, 3.5f)) {
                continue;
            }
            const auto listeners = std::count_if(
                watchers.begin(), watchers.end(),
                [&](const auto& w) { return w.shoots && glm::distance(p, w.position) < kHearing; });
            if (listeners > maxListeners) {
                continue;
            }
            Guard g;
            g.kind = kind;
            g.position = p;
            const levelcheck::Watcher candidate = WatcherOf(g, static_cast<int>(watchers.size()));
            // Two guards that watch each other's post could never be taken apart.
            const bool watchedPost =
                std::any_of(watchers.begin(), watchers.end(), [&](const auto& w) {
                    return watchedBy(p, w) || (shoots && watchedBy(w.position, candidate));
                });
            if (watchedPost) {
                continue;
            }
            ++tries;
            std::vector<levelcheck::Watcher> with = watchers;
            with.push_back(candidate);
            if (!levelcheck::CheckFairness(floor, walls, plan.player, with,
                                           levelcheck::RulesFor(recipe.fog))
                     .problems.empty()) {
                continue;
            }
            g.yaw = draw.Range(0.0f, 360.0f);
            plan.guards.push_back(g);
            watchers.push_back(candidate);
            taken.push_back(p);
            --count;
            tries = 0;
        }
        return count;
    };
    // One kind after the other (the order of the draws makes the map): first within the
    // hearing limit, then the rest wherever the rules allow.
    int unplaced = place(GuardKind::Shielded, recipe.shielded, 1);
    unplaced = place(GuardKind::Shielded, unplaced, 99);
    unplaced += place(GuardKind::Bonus, recipe.bonus, 99);
    int regular = place(GuardKind::Regular, recipe.guards, 1);
    unplaced += place(GuardKind::Regular, regular, 99);
    if (unplaced > 0) {
        plan.shortfalls.push_back(std::to_string(unplaced) + " guard(s) found no fair place");
    }
    // Keys lie away from the start, in the farther half of the map, where no guard stands watch.
    int keys = recipe.keys;
    for (const glm::vec2 p : spots) {
        if (keys <= 0) {
            break;
        }
        const bool watched = std::any_of(watchers.begin(), watchers.end(),
                                         [&](const auto& w) { return watchedBy(p, w); });
        if (p.y > 0.0f && FarFromAll(p, taken, 2.5f) && !watched) {
            plan.keys.push_back(p);
            taken.push_back(p);
            --keys;
        }
    }
    if (keys > 0) {
        plan.shortfalls.push_back(std::to_string(keys) + " key(s) found no place");
    }
    const int total = static_cast<int>(plan.guards.size());
    plan.enemyCondition =
        recipe.enemyCondition > 0 ? std::min(recipe.enemyCondition, total) : total;
    return plan;
}

}  // namespace levelgen
