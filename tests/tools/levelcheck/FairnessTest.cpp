#include "tools/levelcheck/Fairness.h"

#include <gtest/gtest.h>

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using levelcheck::SightWall;
using levelcheck::Watcher;

// A floor of `size` metres centred on the origin; a cell is walkable when its centre keeps half
// a metre from every wall, as the baked mesh does.
levelcheck::FloorGrid Floor(glm::vec2 size, const std::vector<SightWall>& walls) {
    levelcheck::FloorGrid floor;
    floor.origin = -0.5f * size;
    floor.cols = static_cast<int>(size.x / floor.cell);
    floor.rows = static_cast<int>(size.y / floor.cell);
    floor.walkable.assign(static_cast<std::size_t>(floor.cols * floor.rows), 1);
    for (int r = 0; r < floor.rows; ++r) {
        for (int c = 0; c < floor.cols; ++c) {
            const glm::vec2 p = floor.Center(c, r);
            for (const SightWall& w : walls) {
                const glm::vec2 d = glm::max(glm::abs(p - w.center) - w.halfSize, glm::vec2(0));
                if (std::sqrt(d.x * d.x + d.y * d.y) < 0.5f) {
                    floor.walkable[static_cast<std::size_t>(r * floor.cols + c)] = 0;
                }
            }
        }
    }
    return floor;
}

Watcher Guard(const std::string& name, glm::vec2 at, bool shoots = true) {
    Watcher w;
    w.name = name;
    w.position = at;
    w.shoots = shoots;
    return w;
}

SightWall Wall(glm::vec2 center, glm::vec2 size, bool inner = true) {
    return {center, 0.5f * size, 0.0f, inner};
}

std::string Problems(const levelcheck::Fairness& f) {
    std::string all;
    for (const std::string& p : f.problems) {
        all += p + "\n";
    }
    return all.empty() ? "none" : all;
}

bool Mentions(const levelcheck::Fairness& f, const std::string& words) {
    return std::any_of(f.problems.begin(), f.problems.end(),
                       [&](const std::string& p) { return p.find(words) != std::string::npos; });
}

// Scattered crates: cover everywhere, hiding little.
std::vector<SightWall> Crates(glm::vec2 size) {
    std::vector<SightWall> walls;
    for (float z = -0.5f * size.y + 3.0f; z <= 0.5f * size.y - 1.0f; z += 6.0f) {
        for (float x = -0.5f * size.x + 3.0f; x <= 0.5f * size.x - 1.0f; x += 6.0f) {
            walls.push_back(Wall({x, z}, {0.6f, 0.6f}));
        }
    }
    return walls;
}

TEST(SightBlocked, OnlyAWallCrossedInsideHides) {
    const std::vector<SightWall> walls = {Wall({0, 0}, {2, 2})};
    struct Case {
        const char* what;
        glm::vec2 a, b;
        bool blocked;
    };
    const Case cases[] = {
        {"straight through", {-3, 0}, {3, 0}, true}, {"along the face", {-3, 1}, {3, 1}, false},
        {"past the corner", {-3, 0}, {0, 3}, false}, {"stops short", {-3, 0}, {-1.2f, 0}, false},
        {"from inside", {0, 0}, {5, 5}, true},       {"diagonal through", {-2, -2}, {2, 2}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(levelcheck::SightBlocked(c.a, c.b, walls), c.blocked) << c.what;
    }
    // A turned wall hides along its own axes: a 4 x 0.4 slab turned by 90 degrees stands
    // across the z axis no more, but across x.
    const std::vector<SightWall> turned = {{{0, 0}, {2, 0.2f}, 90.0f, true}};
    EXPECT_TRUE(levelcheck::SightBlocked({-1, 1.5f}, {1, 1.5f}, turned));
    EXPECT_FALSE(levelcheck::SightBlocked({-3, 0.2f + 0.5f}, {-2.5f, 0.7f}, turned));
}

// Floor 16 x 30, the start near the bottom edge.
constexpr glm::vec2 kMap{16, 30};
constexpr glm::vec2 kStart{0, -12};

TEST(Fairness, EachRuleNamesItsFault) {
    struct Case {
        const char* what;
        std::vector<SightWall> walls;
        std::vector<Watcher> guards;
        const char* expected;  // nullptr: the map is fair
    };
    const std::vector<SightWall> crates = Crates(kMap);
    // A wall across the map with one door in the middle.
    std::vector<SightWall> split = crates;
    split.push_back(Wall({-4.75f, 0}, {6.5f, 0.6f}));
    split.push_back(Wall({4.75f, 0}, {6.5f, 0.6f}));
    // A shelter that hides the start from anything above it.
    std::vector<SightWall> sheltered = crates;
    sheltered.push_back(Wall({0, -9.5f}, {6, 0.6f}));
    const Case cases[] = {
        {"one guard far up the map", crates, {Guard("far", {3, 8})}, nullptr},
        {"a guard beside the start",
         crates,
         {Guard("near", {1, -9})},
         "near watches the character's start"},
        // 7 m away: out of sight now, in sight after two metres of patrol.
        {"a guard a few steps from seeing the start",
         crates,
         {Guard("walker", {0, -5})},
         "walker watches the character's start within 3 s"},
        {"the same guard behind a wall", sheltered, {Guard("hidden", {0, -5})}, nullptr},
        {"a bonus guard beside the start is harmless",
         crates,
         {Guard("bonus", {1, -9}, false)},
         nullptr},
        // Each of the two watches the other's every approach through the one door.
        {"two guards guarding each other",
         split,
         {Guard("left", {-1.5f, 2.5f}), Guard("right", {1.5f, 2.5f})},
         "can be reached without crossing another one's sight"},
        // In a line up the map: the first can be taken, then the next.
        {"guards taken one after another",
         crates,
         {Guard("first", {0, 0}), Guard("second", {0, 6}), Guard("third", {0, 12})},
         nullptr},
        {"guards everywhere",
         crates,
         {Guard("a", {-4, -3}), Guard("b", {4, -3}), Guard("c", {-4, 4}), Guard("d", {4, 4}),
          Guard("e", {-4, 11}), Guard("f", {4, 11})},
         "must lie unwatched"},
        {"a guard on open floor", {}, {Guard("exposed", {0, 6})}, "has no cover within 6 m"},
        {"open floor with only bonus guards", {}, {Guard("bonus", {0, 6}, false)}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const levelcheck::Fairness f =
            levelcheck::CheckFairness(Floor(kMap, c.walls), c.walls, kStart, c.guards);
        if (c.expected == nullptr) {
            EXPECT_TRUE(f.problems.empty()) << Problems(f);
        } else {
            EXPECT_TRUE(Mentions(f, c.expected)) << Problems(f);
        }
    }
}

TEST(Fairness, TheUnwatchedShareCountsOnlyFloorTheCharacterReaches) {
    // A sealed room in the top half, with a guard inside: its floor is neither reachable nor
    // counted, and the guard there watches nothing the character can stand on.
    std::vector<SightWall> walls = Crates(kMap);
    walls.push_back(Wall({0, 2}, {16, 0.6f}));
    const std::vector<Watcher> guards = {Guard("inside", {0, 9})};
    const levelcheck::Fairness f =
        levelcheck::CheckFairness(Floor(kMap, walls), walls, kStart, guards);
    EXPECT_FLOAT_EQ(f.unseenShare, 1.0f);
    EXPECT_TRUE(Mentions(f, "inside")) << "the shut-in guard cannot be reached: " << Problems(f);
}

TEST(Fairness, AStartOffTheFloorIsTheOnlyProblem) {
    const std::vector<SightWall> walls = Crates(kMap);
    const levelcheck::Fairness f =
        levelcheck::CheckFairness(Floor(kMap, walls), walls, {40, 40}, {Guard("g", {0, 6})});
    ASSERT_EQ(f.problems.size(), 1u) << Problems(f);
    EXPECT_TRUE(Mentions(f, "is not on the floor"));
}

TEST(Fairness, SlowerGuardsLongerOpeningsAndFogMoveTheLine) {
    // 7 m from the start: watched within 3 s at the usual pace, not when it dawdles.
    const std::vector<SightWall> walls = Crates(kMap);
    Watcher slow = Guard("slow", {0, -5});
    slow.patrolSpeed = 0.4f;
    const levelcheck::FloorGrid floor = Floor(kMap, walls);
    EXPECT_TRUE(levelcheck::CheckFairness(floor, walls, kStart, {slow}).problems.empty());
    // A fog level holds the character in the dark while the guards walk on: a guard 12 m off
    // is far enough on a lit level, not on a fog level.
    const Watcher far = Guard("far", {0, 0});
    EXPECT_TRUE(levelcheck::CheckFairness(floor, walls, kStart, {far}, levelcheck::RulesFor(false))
                    .problems.empty());
    EXPECT_TRUE(
        Mentions(levelcheck::CheckFairness(floor, walls, kStart, {far}, levelcheck::RulesFor(true)),
                 "watches the character's start"));
    levelcheck::FairnessRules patient;
    patient.openingSeconds = 6.0f;
    EXPECT_TRUE(
        Mentions(levelcheck::CheckFairness(floor, walls, kStart, {slow}, patient), "within 6 s"));
}

}  // namespace
