// The weighted pick: strict ranges, boundary draws to the first position.
#include "game/data/WeightedPick.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace game {
namespace {

// Every draw from 0 to sum - 1 once: how many draws each position wins.
std::map<int, int> Wins(const std::vector<int>& weights) {
    int sum = 0;
    for (int w : weights) {
        sum += w;
    }
    std::map<int, int> wins;
    for (int r = 0; r < (sum > 0 ? sum : 1); ++r) {
        ++wins[WeightedPick(weights, r)];
    }
    return wins;
}

TEST(WeightedPickTest, BoundaryDrawsGoToTheFirstPosition) {
    struct Case {
        std::vector<int> weights;
        std::map<int, int> wins;
    };
    const Case cases[] = {
        {{10, 30}, {{0, 11}, {1, 29}}}, {{0, 0, 0}, {{0, 1}}}, {{5}, {{0, 5}}},
        {{1, 1, 1}, {{0, 3}}},  // every draw is a boundary
        {{3, 0, 4}, {{0, 4}, {2, 3}}},  {{}, {{0, 1}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Wins(c.weights), c.wins) << "weights of size " << c.weights.size();
    }
}

TEST(WeightedPickTest, TheRangesOfTenAndThirty) {
    const std::vector<int> weights{10, 30};
    for (int r = 0; r <= 10; ++r) {
        EXPECT_EQ(WeightedPick(weights, r), 0) << "draw " << r;
    }
    for (int r = 11; r <= 39; ++r) {
        EXPECT_EQ(WeightedPick(weights, r), 1) << "draw " << r;
    }
}

}  // namespace
}  // namespace game
