#pragma once
// The weighted pick of the shop's random unlock, the gift box and the prize box.

#include <vector>

namespace game {

// The position whose range holds the draw `r`: walking the weights with a running sum S from 0,
// the first position k with S < r < S + weights[k] (both strict). A draw equal to a running sum
// (0 included) matches no position and gives 0, as does an empty or all-zero list, so with `r`
// drawn from 0 to the sum - 1 position 0 wins its own inner values and every boundary value.
int WeightedPick(const std::vector<int>& weights, int r);

}  // namespace game
