#pragma once
// The one access point to the authored data assets: the skin catalogue, the mission pools and the
// gift levels. Each is loaded on first access and kept; while an asset is missing the property
// returns null (and tries again on the next access).

#include "game/core/Singleton.h"
#include "game/data/GiftData.h"
#include "game/data/MissionData.h"
#include "game/data/SkinHardData.h"

namespace game {

class ResourcesData : public SingletonFreeAlive<ResourcesData> {
  public:
    ~ResourcesData() override;

    static constexpr const char* kSkinDataPath = "Data/SkinData";
    static constexpr const char* kMissionDataPath = "Data/Mission/MissionData";
    static constexpr const char* kGiftDataPath = "Data/GiftData";

    // "Data/SkinData"
    SkinHardData* Skin();
    // "Data/Mission/MissionData"
    game::MissionData* MissionData();
    // "Data/GiftData"
    GiftData* GifData();

    // How many times an asset was read through the resources rather than served from here.
    int LoadCount() const { return loadCount; }

  private:
    // Weak: unloading the templates (tests do) empties the cache instead of leaving it dangling.
    engine::Ref<SkinHardData> skin;
    engine::Ref<game::MissionData> missionData;
    engine::Ref<GiftData> giftData;
    int loadCount = 0;
};

}  // namespace game
