/*
 * Passes a message from the registered Toast through its controller to one of two views, which
 * shows it and later hides itself. Awake registers the Toast and OnDestroy clears it, so
 * Instance() can return null and callers have to test it.
 */
#include "game/screens/Toast.h"

#include "engine/log/Log.h"

namespace game {

const std::string& ToastUI::infoMessage() const {
    // Static because a reference to it is returned and must outlive the call.
    static const std::string empty;
    return _infoMessage ? _infoMessage->text : empty;
}

void ToastUI::SetInfoMessage(const std::string& value) {
    if (_infoMessage) {
        _infoMessage->SetText(value);
    }
}

void ToastUI::Show(const std::string& message) {
    SetInfoMessage(message);
    gameObject().SetActive(true);
    // Drawn above the screens shown after it.
    transform().SetAsLastSibling();
    // Otherwise the earlier timer would hide the new message too soon: with 2 s, a message shown
    // 1.5 s after another would last only 0.5 s.
    if (hideRoutine) {
        StopCoroutine(hideRoutine);
        hideRoutine = {};
    }
    if (showSeconds > 0) {
        hideRoutine = StartCoroutine(HideLater(showSeconds));
    }
}

engine::Coroutine ToastUI::HideLater(float seconds) {
    co_await engine::WaitForSecondsRealtime(seconds);
    hideRoutine = {};
    gameObject().SetActive(false);
}

void ToastUIController::ShowPopup(const std::string& infoMessage, int popupType) {
    engine::log::Info(infoMessage + ": " + std::to_string(popupType));
    ToastUI* view = popupType == 0 ? toastUI.Get() : (popupType == 1 ? PopUpUI.Get() : nullptr);
    if (view != nullptr) {
        view->Show(infoMessage);
    }
}

Toast* Toast::Instance() {
    return instance.Get();
}

void Toast::ShowAndroidToastMessage(const std::string& message, int popupType) {
    if (controller) {
        controller->ShowPopup(message, popupType);
    }
}

void Toast::Awake() {
    instance = this;
    if (!controller) {
        controller = gameObject().GetComponent<ToastUIController>();
    }
}

void Toast::OnDestroy() {
    // A newer Toast may have taken the place since, and it must stay registered.
    if (instance.Get() == this) {
        instance.Reset();
    }
}

}  // namespace game
