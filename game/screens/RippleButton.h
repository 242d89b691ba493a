#pragma once
// The tappable button of every screen: a press scales the widget toward `activeScale` times its
// resting scale over 0.1 s, a release puts it back at once, and a click (press and release on
// the widget) calls the handlers of `onClick` in the order they were added. The button plays
// no sound; each screen's handler does.
//
//     button->onClick.RemoveAllListeners();
//     button->onClick.AddListener([ref = engine::Ref(this)] { if (ref) ref->OnCollect(); });

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"

namespace game {

class RippleButton : public engine::Component, public engine::PointerHandler {
  public:
    static constexpr float ZoomOutTime = 0.1f;  // [s] of the press scaling
    static constexpr float ZoomInTime = 0.1f;   // [s] of the release scaling (nothing starts it)

    // Fires at most once until re-armed (by activation or ResetInvokeState).
    bool invokeOnce = false;
    // Scale reached while held, relative to the resting scale.
    float activeScale = 0.9f;
    // When cleared, presses and clicks are ignored.
    bool interactable = true;
    // Carried on the widget; nothing reads it.
    bool playSoundClick = true;
    engine::UiEvent<> onClick;
    bool invoked = false;
    // The widget's resting local scale, taken on its first frame.
    engine::Vec3 baseScale{1, 1, 1};

    void ResetInvokeState() { invoked = false; }
    // Asks the advert manager for a rewarded advert when there is one (for layouts to bind).
    void Continue();
    // Writes "Ad watched" to the log (for layouts to bind).
    void Continuefunc();

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnUiPointerDown(const engine::PointerEventData& e) override;
    void OnUiPointerUp(const engine::PointerEventData& e) override;
    void OnUiPointerClick(const engine::PointerEventData& e) override;

  private:
    engine::Coroutine Press();
    engine::Coroutine Release();
    engine::RoutineId pressRoutine;
    bool hasBaseScale = false;
};

}  // namespace game
