/*
 * Adds up the weights until the draw falls inside one: {10, 20} gives 0 for 10, 1 for 11.
 */
#include "game/data/WeightedPick.h"

namespace game {

int WeightedPick(const std::vector<int>& weights, int r) {
    long long sum = 0;
    for (int k = 0; k < static_cast<int>(weights.size()); ++k) {
        if (sum < r && r < sum + weights[k]) {
            return k;
        }
        sum += weights[k];
    }
    return 0;
}

}  // namespace game
