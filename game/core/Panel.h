#pragma once
// A screen or pop-up: a component on a screen template that the panel stack shows and hides.
// Every concrete screen derives from it (HomePanel, ResultPanel, RateUsPopup, ...).

#include <any>

#include "engine/core/Component.h"

namespace game {

class Panel : public engine::Component {
  public:
    // Carried for screens; the stack does not use it.
    bool tapToHide = true;
    // Whether the device back action may close this panel.
    bool physicBackEnable = true;
    // Set by Show; a duplicated copy is destroyed instead of deactivated when hidden.
    bool duplicated = false;

    // Activates the panel's object. `data` is what the caller passed (the stack passes its show
    // type); no screen uses it.
    virtual void Show(const std::any& data, bool isDuplicated);
    // Deactivates the panel's object, or destroys it (at the end of the frame) for a duplicate.
    virtual void Hide(const std::any& data);
    // The device back action: hides the panel when PhysicBackEnable allows.
    virtual void Back();
    virtual bool PhysicBackEnable() const { return physicBackEnable; }
};

}  // namespace game
