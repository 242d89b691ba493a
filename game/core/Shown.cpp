/*
 * Sets an object's active state through a reference checked first.
 */
#include "game/core/Shown.h"

namespace game {

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) {
        object->SetActive(shown);
    }
}

}  // namespace game
