#include "game/online/OnEnableScriptLeaderboard.h"

#include "engine/core/Reflect.h"

namespace game {

void OnEnableScriptLeaderboard::OnEnable() {
    StartCoroutine(InvokeLater());
}

void OnEnableScriptLeaderboard::OnDisable() {
    InvokeDisFunc.Invoke();
}

engine::Coroutine OnEnableScriptLeaderboard::InvokeLater() {
    co_await engine::WaitForSecondsRealtime(DelayTime);
    InvokeFunc.Invoke();
}

VANTREL_REGISTER_COMPONENT(OnEnableScriptLeaderboard,
                           [](engine::TypeBuilder<OnEnableScriptLeaderboard>& t) {
                               t.Field("DelayTime", &OnEnableScriptLeaderboard::DelayTime);
                           });

}  // namespace game
