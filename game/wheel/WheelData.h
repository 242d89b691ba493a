#pragma once
// The fortune wheel's authored prizes: eight pieces in wheel order with their category, amount,
// look and chance, and the icon of each category. A data asset ("Data/WheelData") holds them;
// the wheel copies them when it is created.

#include <string>
#include <vector>

#include "engine/core/Core.h"

namespace game::FortuneWheel {

enum class RewardEnum : int {
    None = 0,
    Gold = 1,
    Life = 2,
    Energy = 3,
    Gem1 = 4,
    Gem2 = 5,
    Gem3 = 6,
    Gem4 = 7,
    Money = 8,
};

struct PieceFeatures {
    RewardEnum rewardCategory = RewardEnum::None;
    engine::Color backgroundColor{1, 1, 1, 1};
    std::string backgroundSprite;  // resource path
    std::string rewardIcon;        // resource path
    int rewardAmount = 0;
    // A threshold compared with a roll from 0 to 99 when the wheel draws by chance.
    int rewardChance = 0;
    std::string confetiIcon;  // the confetti's particle picture
};

struct CategoryIcons {
    RewardEnum category = RewardEnum::None;
    std::string rewardIcon;
};

// The data asset's component.
class WheelData : public engine::Component {
  public:
    std::vector<PieceFeatures> PiecesOfWheel;
    std::vector<CategoryIcons> categoryIcons;
    std::vector<std::string> CustomBackgrounds;
    int turnCost = 0;
    bool controlResultReward = false;
    bool useCustomBackgrounds = false;
};

}  // namespace game::FortuneWheel
