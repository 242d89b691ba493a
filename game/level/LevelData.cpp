/*
 * Steps a tutorial level through its overlays: overlay 0 appears after a short delay, then each
 * tutorial event hides the one at currentMask and shows its successor.
 */
#include "game/level/LevelData.h"

#include "game/core/EventDispatcher.h"

namespace game {

namespace {
constexpr float kFirstMaskDelay = 0.75f;  // [s] real time after the level's first frame
}

void LevelData::Start() {
    // The handler's name is historic: it advances the tutorial on every tutorial step.
    EventDispatcher::Instance()->AddListener<EventKey::OnNextStepTut>(this, &LevelData::OnHitEnemy);
    if (isLevelTut) {
        // Hidden first, as the map may have this overlay switched on.
        ShowMask(0, false);
        StartCoroutine(ShowFirstMaskLater());
    }
}

void LevelData::OnDestroy() {
    EventDispatcher::Instance()->RemoveListener<EventKey::OnNextStepTut>(this,
                                                                         &LevelData::OnHitEnemy);
}

void LevelData::OnHitEnemy() {
    if (!isLevelTut) {
        return;
    }
    // With two overlays, the first event swaps 0 for 1 and the second hides 1, leaving currentMask
    // at 2; further events show nothing, since ShowMask ignores an index past the end.
    ShowMask(currentMask, false);
    ++currentMask;
    if (currentMask < static_cast<int>(maskTuts.size())) {
        ShowMask(currentMask, true);
    }
}

void LevelData::ShowMask(int index, bool visible) {
    if (index < 0 || index >= static_cast<int>(maskTuts.size())) {
        return;
    }
    if (engine::GameObject* mask = maskTuts[static_cast<std::size_t>(index)].Get()) {
        mask->SetActive(visible);
    }
}

engine::Coroutine LevelData::ShowFirstMaskLater() {
    co_await engine::WaitForSecondsRealtime(kFirstMaskDelay);
    ShowMask(0, true);
}

}  // namespace game
