#pragma once
// Message toasts: two views, a small toast and a larger pop-up, each with a text. The views
// hide themselves after `showSeconds`.

#include <string>

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"

namespace game {

class ToastUI : public engine::Component {
  public:
    engine::Ref<engine::Text> _infoMessage;
    // [s] the view stays up; 0 keeps it until something hides it.
    float showSeconds = 2.0f;

    const std::string& infoMessage() const;
    void SetInfoMessage(const std::string& value);
    // Shows the view with `message` and restarts its timer.
    void Show(const std::string& message);

  private:
    engine::Coroutine HideLater(float seconds);
    engine::RoutineId hideRoutine;
};

class ToastUIController : public engine::Component {
  public:
    engine::Ref<ToastUI> toastUI;
    engine::Ref<ToastUI> PopUpUI;

    // Type 0 shows the toast view, type 1 the pop-up view, other types nothing; the message is
    // logged in every case.
    void ShowPopup(const std::string& infoMessage, int popupType);
};

class Toast : public engine::Component {
  public:
    engine::Ref<ToastUIController> controller;

    // The toast created last, or null.
    static Toast* Instance();
    void ShowAndroidToastMessage(const std::string& message, int popupType);

    void Awake() override;
    void OnDestroy() override;

  private:
    static inline engine::Ref<Toast> instance;
};

}  // namespace game
