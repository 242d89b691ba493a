#pragma once
// The skin catalogue, a data asset ("Data/SkinData"). Entry i of `skinDatas` has id i: the worn
// skin's effect is looked up by position, icons by searching the id.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/data/SkinsData.h"

namespace game {

class SkinHardData : public engine::Component {
  public:
    ~SkinHardData() override;

    const std::vector<SkinsData>& SkinDatas() const { return skinDatas; }
    // The entry at position `id`, or null when the catalogue has none there.
    const SkinsData* At(int id) const;

    std::vector<SkinsData> skinDatas;
    // The character's picture for each skin, by skin id (sprite resource paths).
    std::vector<std::string> skins;
    // The character's animation set for each skin, by skin id: the folder of its "idle", "walk"
    // and "dead" animations.
    std::vector<std::string> animators;
};

}  // namespace game
