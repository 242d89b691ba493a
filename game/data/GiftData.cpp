#include "game/data/GiftData.h"

namespace game {

GiftData::~GiftData() = default;

}  // namespace game
