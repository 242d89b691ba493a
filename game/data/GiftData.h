#pragma once
// The levels whose win ends with a gift box, a data asset ("Data/GiftData"). Level numbers are as
// shown to the player (zero-based level + 1); a level in both lists gives the skin gift.

#include <vector>

#include "engine/core/Component.h"

namespace game {

class GiftData : public engine::Component {
  public:
    ~GiftData() override;

    const std::vector<int>& LevelGiftSkin() const { return levelGiftSkin; }
    const std::vector<int>& LevelGiftGems() const { return levelGiftGems; }

    std::vector<int> levelGiftSkin;
    std::vector<int> levelGiftGems;
};

}  // namespace game
