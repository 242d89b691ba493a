#pragma once
// Shows or hides a part a screen holds by reference. A screen's parts come from its template and
// may be missing from it (or gone by the time a delayed step runs): a reference that is not set
// or whose object is gone is left alone.
//
//     SetShown(buttonNoThank, false);   // a Ref<RippleButton>: its object is hidden
//     SetShown(groupKey, true);         // a Ref<GameObject>

#include <concepts>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace game {

// Activates (`shown`) or deactivates `object` when it is set and still exists.
void SetShown(const engine::Ref<engine::GameObject>& object, bool shown);

// The same for the object that carries `component`.
template <std::derived_from<engine::Component> C>
void SetShown(const engine::Ref<C>& component, bool shown) {
    if (component) {
        component->gameObject().SetActive(shown);
    }
}

}  // namespace game
