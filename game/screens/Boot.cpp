/*
 * Moves the game from its boot scene to the next one and loads scenes by number. The loading bar
 * runs two independent routines, one waiting to load the scene and one filling the bar by time, so
 * the bar does not measure loading progress. `Update` derives the label from the bar's own fill.
 */
#include "game/screens/Boot.h"

#include <algorithm>
#include <cmath>

#include "engine/time/Time.h"

namespace game {

void SplashHandler::Start() {
    StartCoroutine(LoadLater());
}

engine::Coroutine SplashHandler::LoadLater() {
    co_await engine::WaitForSecondsRealtime(kWaitSeconds);
    gameObject().world()->LoadScene("GameScene");
}

std::string Loadingsplash::PercentLabel(float fill) {
    // Halves round to the even neighbour.
    const long percent = std::lrint(std::clamp(fill, 0.0f, 1.0f) * 100.0f);
    return (percent == 0 ? std::string() : std::to_string(percent)) + "%";
}

void Loadingsplash::Start() {
    StartCoroutine(LoadScene());
    // Set before `Fill` starts, which uses it each frame. A duration of 2 s gives 0.5 per second;
    // zero or less falls back to 1.
    fillSpeed = fillDuration > 0 ? 1.0f / fillDuration : 1.0f;
    if (bar) {
        bar->SetFillAmount(0);
    }
    StartCoroutine(Fill());
}

engine::Coroutine Loadingsplash::LoadScene() {
    co_await engine::WaitForSecondsRealtime(static_cast<float>(loadDelay));
    gameObject().world()->LoadScene(sceneName);
}

engine::Coroutine Loadingsplash::Fill() {
    while (fillAmount < 1) {
        fillAmount += fillSpeed * engine::Time::deltaTime();
        if (bar) {
            bar->SetFillAmount(std::clamp(fillAmount, 0.0f, 1.0f));
        }
        co_await engine::NextFrame();
    }
    if (bar) {
        bar->SetFillAmount(1);
    }
}

void Loadingsplash::Update() {
    if (barText && bar) {
        barText->SetText(PercentLabel(bar->fillAmount));
    }
}

void MenuManager::Load(int levelNo) {
    gameObject().world()->LoadScene(levelNo);
}

void HomeBtn::Load(int levelNo) {
    gameObject().world()->LoadScene(levelNo);
}

}  // namespace game
