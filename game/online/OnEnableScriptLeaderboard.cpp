/*
 * OnEnable starts a coroutine, so InvokeFunc fires after the wait, while OnDisable fires
 * InvokeDisFunc within the call itself.
 */
#include "game/online/OnEnableScriptLeaderboard.h"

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

}  // namespace game
