/*
 * Defines the pool asset's destructor; the accessors stay in the header.
 */
#include "game/data/MissionData.h"

namespace game {

MissionData::~MissionData() = default;

}  // namespace game
