#include "game/online/LeaderboardPlayerContainer.h"

namespace game {}  // namespace game
