#include "game/data/GiftData.h"

#include "engine/core/Reflect.h"

namespace game {

GiftData::~GiftData() = default;

VANTREL_REGISTER_COMPONENT(GiftData, [](engine::TypeBuilder<GiftData>& t) {
    t.Field("levelGiftSkin", &GiftData::levelGiftSkin);
    t.Field("levelGiftGems", &GiftData::levelGiftGems);
})

}  // namespace game
