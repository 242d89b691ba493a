/*
 * Loads each data asset on demand and hands out the kept one afterwards, testing the reference on
 * each access so that an unloaded asset is fetched again.
 */
#include "game/data/ResourcesData.h"

#include "engine/core/Resources.h"

namespace game {

ResourcesData::~ResourcesData() = default;

SkinHardData* ResourcesData::Skin() {
    if (!skin) {
        skin = engine::Resources::Load<SkinHardData>(kSkinDataPath);
        // Counts attempts, so a load that gives null counts too.
        ++loadCount;
    }
    return skin.Get();
}

game::MissionData* ResourcesData::MissionData() {
    if (!missionData) {
        missionData = engine::Resources::Load<game::MissionData>(kMissionDataPath);
        ++loadCount;
    }
    return missionData.Get();
}

GiftData* ResourcesData::GifData() {
    if (!giftData) {
        giftData = engine::Resources::Load<GiftData>(kGiftDataPath);
        ++loadCount;
    }
    return giftData.Get();
}

}  // namespace game
