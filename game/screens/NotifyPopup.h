#pragma once
// The notice that no advert is ready or there is no connection: it slides up into place,
// stays half a second, slides on up while fading and hides itself.

#include "engine/core/Core.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "game/core/Panel.h"

namespace game {

class NotifyPopup : public Panel {
  public:
    // [reference units] the notice travels below and above its rest position.
    static constexpr float kTravel = 200;

    engine::Ref<engine::Text> notifyContent;
    engine::Ref<engine::CanvasGroup> group;
    bool isShowing = false;
    engine::Tween tweenFade;
    engine::Tween tweenMove;

    void Awake() override;
    void OnEnable() override;

  private:
    engine::Vec3 restPosition{0};
};

}  // namespace game
