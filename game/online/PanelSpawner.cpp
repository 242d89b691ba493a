/*
 * Makes the panel copy when the holder is enabled and polls each frame for its disappearance,
 * which switches the holder off.
 */
#include "game/online/PanelSpawner.h"

#include "engine/core/Resources.h"
#include "engine/log/Log.h"

namespace game {

void PanelSpawner::OnEnable() {
    if (copy) {
        return;
    }
    engine::GameObject* source = prefab.empty() ? nullptr : engine::Resources::Load(prefab);
    if (source == nullptr) {
        engine::log::Error("[Menu] the panel " + gameObject().name() + " has no template \"" +
                           prefab + "\"");
        return;
    }
    copy = engine::Ref<engine::GameObject>(engine::Instantiate(*source, &transform()));
    hadCopy = static_cast<bool>(copy);
}

void PanelSpawner::Update() {
    // hadCopy tells a copy that has gone from one that never loaded, which leaves the holder
    // shown.
    if (hadCopy && !copy) {
        hadCopy = false;
        gameObject().SetActive(false);
    }
}

}  // namespace game
