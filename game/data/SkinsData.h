#pragma once
// One skin of the catalogue, and what kind of skin it is.

#include <string>

namespace game {

// Where a skin is obtained.
enum class SkinType : int {
    Regular = 0,    // bought in the shop's regular tab by a random gem unlock
    Premium = 1,    // obtained by watching `conditionAds` rewarded videos
    PrizeRoom = 2,  // won from the prize box
};

// What wearing a skin does: Health adds `valueEffect` percent (rounded up) to the character's
// health, every other kind adds it to the character's speed.
enum class EffectType : int { Standard = 0, Speed = 1, Health = 2 };

struct SkinsData {
    int id = 0;
    std::string icon;  // resource path of the icon shown in the shop, gift box and prize box
    SkinType skinType = SkinType::Regular;
    EffectType effectType = EffectType::Standard;
    int valueEffect = 0;   // strength of the effect [percent]
    int valuePercent = 0;  // weight in the gift-box and prize-box draws
    int conditionAds = 0;  // rewarded videos that unlock a premium skin
};

// The shop's label of an effect kind: "Standard", "Speed" or "Health".
const char* EffectTypeName(EffectType type);

}  // namespace game
