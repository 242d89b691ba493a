/*
 * Exercises the grid of marked cells that the automatic player plans on, and the route search over
 * it. A mark has no fixed meaning: the tests use it for walkable floor and, in one case, for
 * walls. FindRoutes fills a Routes object from one start cell, and RouteTo then reads the path to
 * a chosen target out of it, so the search must come first.
 */
#include "tools/autoplay/FloorGrid.h"

#include <gtest/gtest.h>

#include <cmath>

namespace autoplay {
namespace {

// A 10 x 10 room of 1 m cells, all walkable.
FloorGrid Room() {
    // A new grid starts with its cells unmarked, so each one has to be marked to make the room
    // walkable.
    FloorGrid g({0, 0}, {10, 10}, 1);
    for (int i = 0; i < g.Count(); ++i) {
        g.Mark(i, true);
    }
    return g;
}

TEST(FloorGridTest, CellsCoverTheRectangleAndNothingOutside) {
    // 4 m at 0.5 m per cell gives 8 cells each way. The lower edges belong to the grid and the
    // upper ones do not: x = -2 is in cell 0, while x = 2 gives -1. A centre lies half a cell in,
    // at -2 + 0.25 = -1.75.
    const FloorGrid g({-2, -1}, {2, 3}, 0.5f);
    EXPECT_EQ(g.Width(), 8);
    EXPECT_EQ(g.Height(), 8);
    EXPECT_EQ(g.IndexOf({-2, -1}), 0);
    EXPECT_EQ(g.IndexOf({1.99f, 2.99f}), g.Count() - 1);
    for (const glm::vec2 p : {glm::vec2(-2.01f, 0), glm::vec2(0, 3.0f), glm::vec2(2.0f, 0)}) {
        EXPECT_EQ(g.IndexOf(p), -1) << p.x << "," << p.y;
    }
    EXPECT_FLOAT_EQ(g.Centre(0).x, -1.75f);
    EXPECT_FLOAT_EQ(g.Centre(0).y, -0.75f);
}

TEST(FloorGridTest, LineTestsSeeAWallCellAndTheGridsEdge) {
    FloorGrid g = Room();
    g.Mark(g.At(5, 5), false);
    EXPECT_TRUE(g.AllMarkedOn({0.5f, 0.5f}, {9.5f, 0.5f}));
    EXPECT_FALSE(g.AllMarkedOn({0.5f, 5.5f}, {9.5f, 5.5f})) << "crosses the hole";
    // Ground beyond the grid counts as unmarked, so a line that runs off the edge fails.
    EXPECT_FALSE(g.AllMarkedOn({5.5f, 5.5f}, {5.5f, 12.0f})) << "leaves the grid";

    FloorGrid walls({0, 0}, {10, 10}, 1);
    walls.Mark(walls.At(5, 5), true);
    EXPECT_TRUE(walls.AnyMarkedOn({0.5f, 5.5f}, {9.5f, 5.5f}));
    EXPECT_FALSE(walls.AnyMarkedOn({0.5f, 4.5f}, {9.5f, 4.5f}));
}

TEST(FloorGridTest, RoutesGoAroundDearCellsWhenThereIsAWayAndThroughThemWhenNot) {
    FloorGrid g = Room();
    std::vector<float> penalty(static_cast<std::size_t>(g.Count()), 0.0f);
    // A band of dear cells across the room at z = 5, open at x = 9.
    for (int x = 0; x < 9; ++x) {
        penalty[static_cast<std::size_t>(g.At(x, 5))] = 50;
    }
    Routes routes;
    // The penalty list holds one entry per cell under the grid's own index. The straight way is 9
    // steps and the way round by x = 9 at least 18, so 50 on a band cell makes the detour cheaper.
    FindRoutes(g, g.At(0, 0), penalty, routes);
    const std::vector<int> around = RouteTo(routes, g.At(0, 9));
    ASSERT_FALSE(around.empty());
    EXPECT_EQ(around.front(), g.At(0, 0));
    EXPECT_EQ(around.back(), g.At(0, 9));
    for (const int i : around) {
        EXPECT_EQ(penalty[static_cast<std::size_t>(i)], 0)
            << "stepped on " << g.X(i) << "," << g.Z(i);
    }

    penalty[static_cast<std::size_t>(g.At(9, 5))] = 50;
    // With the last gap closed, a crossing is unavoidable. The same Routes object is used again,
    // so the new search must replace the earlier result.
    FindRoutes(g, g.At(0, 0), penalty, routes);
    const std::vector<int> through = RouteTo(routes, g.At(0, 9));
    int dear = 0;
    for (const int i : through) {
        dear += penalty[static_cast<std::size_t>(i)] > 0 ? 1 : 0;
    }
    EXPECT_EQ(dear, 1) << "the band is crossed once, the short way";
}

TEST(FloorGridTest, RoutesNeitherCutAWallsCornerNorReachAClosedRoom) {
    FloorGrid g = Room();
    // A wall cell beside the start.
    g.Mark(g.At(1, 0), false);
    const std::vector<float> penalty(static_cast<std::size_t>(g.Count()), 0.0f);
    Routes routes;
    FindRoutes(g, g.At(0, 0), penalty, routes);
    const std::vector<int> route = RouteTo(routes, g.At(1, 1));
    // The route includes both ends: (0, 0), (0, 1), (1, 1). A diagonal step would give only two
    // cells.
    ASSERT_EQ(route.size(), 3u) << "up, then right: the diagonal would graze the wall cell";
    EXPECT_EQ(route[1], g.At(0, 1));

    // Close a pocket in the corner off with wall cells.
    FloorGrid closed = Room();
    // These are the three neighbours of (9, 9) within the grid, which leaves that corner cell
    // walkable but shut in.
    for (const auto& [x, z] : {std::pair{8, 8}, {8, 9}, {9, 8}}) {
        closed.Mark(closed.At(x, z), false);
    }
    FindRoutes(closed, closed.At(0, 0), penalty, routes);
    EXPECT_TRUE(RouteTo(routes, closed.At(9, 9)).empty());
    // An unreachable cell shows up in two ways: an empty route and an infinite cost.
    EXPECT_TRUE(std::isinf(routes.cost[static_cast<std::size_t>(closed.At(9, 9))]));
}

}  // namespace
}  // namespace autoplay
