#pragma once
// Runs authored actions when its object is shown (after DelayTime seconds of real time) and when
// it is hidden (at once); panels use it to start and stop their work.

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"

namespace game {

class OnEnableScriptLeaderboard : public engine::Component {
  public:
    float DelayTime = 0;  // [s]
    engine::UiEvent<> InvokeFunc;
    engine::UiEvent<> InvokeDisFunc;
    engine::UiEvent<> OnAnimCompleteEvent;

    void OnCompleteScene() { OnAnimCompleteEvent.Invoke(); }
    void DestroyObject() { SetEnabled(false); }

    void OnEnable() override;
    void OnDisable() override;

  private:
    engine::Coroutine InvokeLater();
};

}  // namespace game
