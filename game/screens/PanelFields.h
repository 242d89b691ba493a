#pragma once
// The authored fields every screen carries from the panel base.

#include "engine/core/Reflect.h"
#include "game/core/Panel.h"

namespace game {

template <class P>
void PanelFields(engine::TypeBuilder<P>& t) {
    t.template Field<bool>("tapToHide", &P::tapToHide);
    t.template Field<bool>("physicBackEnable", &P::physicBackEnable);
}

}  // namespace game
