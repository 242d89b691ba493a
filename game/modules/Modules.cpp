#include "game/modules/Modules.h"

#include "engine/audio/Audio.h"
#include "engine/nav/Nav.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Ui.h"
#include "game/core/CoreTypes.h"
#include "game/data/DataTypes.h"
#include "game/level/LevelTypes.h"
#include "game/missions/MissionsTypes.h"
#include "game/online/OnlineTypes.h"
#include "game/screens/ScreensTypes.h"
#include "game/shop/ShopTypes.h"
#include "game/wheel/WheelTypes.h"

namespace game {

// One line a module. A module's function registers the modules it builds on as well, so the
// order does not matter; a new module's function is added here and its library to
// game/modules/CMakeLists.txt.
void RegisterModules() {
    engine::RegisterAudioTypes();
    engine::RegisterPhysicsTypes();
    engine::RegisterNavTypes();
    engine::RegisterRenderTypes();
    engine::RegisterUiTypes();
    engine::RegisterTweenTypes();
    RegisterCoreTypes();
    RegisterDataTypes();
    RegisterMissionsTypes();
    RegisterLevelTypes();
    RegisterOnlineTypes();
    RegisterScreensTypes();
    RegisterShopTypes();
    RegisterWheelTypes();
}

}  // namespace game
