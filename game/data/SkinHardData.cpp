#include "game/data/SkinHardData.h"

#include "engine/core/Reflect.h"

namespace game {

const char* EffectTypeName(EffectType type) {
    switch (type) {
        case EffectType::Speed:
            return "Speed";
        case EffectType::Health:
            return "Health";
        case EffectType::Standard:
            break;
    }
    return "Standard";
}

SkinHardData::~SkinHardData() = default;

const SkinsData* SkinHardData::At(int id) const {
    if (id < 0 || static_cast<std::size_t>(id) >= skinDatas.size()) {
        return nullptr;
    }
    return &skinDatas[static_cast<std::size_t>(id)];
}

namespace {

// The data files name the enum values, which reads better than numbers when edited by hand.
[[maybe_unused]] const bool kEnumNames = [] {
    engine::RegisterEnumNames(typeid(SkinType), {"Regular", "Premium", "PrizeRoom"});
    engine::RegisterEnumNames(typeid(EffectType), {"Standard", "Speed", "Health"});
    return true;
}();

}  // namespace

VANTREL_REGISTER_STRUCT(SkinsData, [](engine::TypeBuilder<SkinsData>& t) {
    t.Field("id", &SkinsData::id);
    t.Field("icon", &SkinsData::icon);
    t.Field("skinType", &SkinsData::skinType);
    t.Field("effectType", &SkinsData::effectType);
    t.Field("valueEffect", &SkinsData::valueEffect);
    t.Field("valuePercent", &SkinsData::valuePercent);
    t.Field("conditionAds", &SkinsData::conditionAds);
})

VANTREL_REGISTER_COMPONENT(SkinHardData, [](engine::TypeBuilder<SkinHardData>& t) {
    t.Field("skinDatas", &SkinHardData::skinDatas);
    t.Field("skins", &SkinHardData::skins);
    t.Field("animators", &SkinHardData::animators);
})

}  // namespace game
