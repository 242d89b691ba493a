/*
 * Registers the mission controller inside the initialiser of a function-local static, which the
 * language runs once even when threads call together. The empty lambda adds no fields to the
 * registered type.
 */
#include "game/missions/MissionsTypes.h"

#include "engine/core/Reflect.h"
#include "game/core/CoreTypes.h"
#include "game/data/DataTypes.h"
#include "game/missions/MissionController.h"

namespace game {

void RegisterMissionsTypes() {
    static const bool done = [] {
        // The modules this one builds on first.
        RegisterCoreTypes();
        RegisterDataTypes();
        engine::RegisterComponent<MissionController>(
            "MissionController", [](engine::TypeBuilder<MissionController>&) {});
        return true;
    }();
    (void)done;
}

}  // namespace game
