/*
 * Switches a panel's object on and off; Hide relies on the flag stored by the latest Show, and
 * Back closes through the virtual Hide.
 */
#include "game/core/Panel.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace game {

void Panel::Show(const std::any& /*data*/, bool isDuplicated) {
    duplicated = isDuplicated;
    gameObject().SetActive(true);
}

void Panel::Hide(const std::any& /*data*/) {
    if (duplicated) {
        engine::Destroy(&gameObject());
    } else {
        gameObject().SetActive(false);
    }
}

void Panel::Back() {
    if (PhysicBackEnable()) {
        Hide({});
    }
}

}  // namespace game
