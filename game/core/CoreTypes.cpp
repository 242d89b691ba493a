/*
 * Enters the panel and pool types into the engine's reflection table, each under a string name
 * and, where a builder is given, with its named fields.
 */
#include "game/core/CoreTypes.h"

#include "engine/core/Reflect.h"
#include "engine/ui/Ui.h"
#include "game/core/Panel.h"
#include "game/core/PoolManager.h"

namespace game {

void RegisterCoreTypes() {
    // The initializer of a local static runs once, even when first calls overlap, so later calls
    // skip the lambda. Its result only gives the static a value.
    static const bool done = [] {
        // The modules this one builds on first.
        engine::RegisterUiTypes();
        // Panel
        engine::RegisterComponent<Panel>("Panel", [](engine::TypeBuilder<Panel>& t) {
            t.Field("tapToHide", &Panel::tapToHide);
            t.Field("physicBackEnable", &Panel::physicBackEnable);
        });
        // PoolManager
        engine::RegisterComponent<PoolManager>("PoolManager", nullptr);
        // A null builder means that no fields are named for this type here.
        engine::RegisterComponent<Poolable>("Poolable", nullptr);
        // The element type is described ahead of PoolRegister, whose builder names the "pools"
        // field.
        engine::RegisterStruct<PoolRegister::PoolInfo>(
            "PoolInfo", [](engine::TypeBuilder<PoolRegister::PoolInfo>& t) {
                t.Field("prefab", &PoolRegister::PoolInfo::prefab);
                t.Field("size", &PoolRegister::PoolInfo::size);
            });
        engine::RegisterComponent<PoolRegister>(
            "PoolRegister", [](engine::TypeBuilder<PoolRegister>& t) {
                engine::RegisterEnumNames(std::type_index(typeid(PoolRegister::StartupPoolMode)),
                                          {"None", "Awake", "Start"});
                t.Field("startupPoolMode", &PoolRegister::startupPoolMode);
                t.Field("pools", &PoolRegister::pools);
            });
        return true;
    }();
    (void)done;
}

}  // namespace game
