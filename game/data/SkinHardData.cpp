/*
 * Finds a catalogue entry by its position and gives the shop label of an effect kind; a value that
 * matches no enumerator is labelled "Standard" too.
 */
#include "game/data/SkinHardData.h"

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
    // Points into the vector itself, so growing `skinDatas` can leave it dangling.
    return &skinDatas[static_cast<std::size_t>(id)];
}

}  // namespace game
