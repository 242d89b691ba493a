/*
 * Keeps the virtual destructor of the chance asset out of line.
 */
#include "game/screens/PrizeBoxData.h"

namespace game {

PrizeBoxTimes::~PrizeBoxTimes() = default;

}  // namespace game
