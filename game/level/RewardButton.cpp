/*
 * Puts the bonus amount on the button's label and pays it into the running scene's ScoreManager. A
 * tap raises a static flag; paying is a separate call, which lowers the flag even when the scene
 * has no counter.
 */
#include "game/level/RewardButton.h"

#include <string>

#include "engine/ui/Ui.h"
#include "game/level/ScoreManager.h"

namespace game {

void RewardButton::Awake() {
    instance = this;
}

void RewardButton::Start() {
    if (engine::Transform* label = transform().Find("RewardButton/RewardCountText")) {
        if (auto* text = label->gameObject().GetComponent<engine::Text>()) {
            text->SetText("+" + std::to_string(StaticVariables::plusRewardCount));
        }
    }
}

void RewardButton::ShowRewardVideo() {
    canAddReward = true;
}

void RewardButton::AddReward() {
    if (ScoreManager* score = ScoreManager::Instance()) {
        score->IncrementToken(StaticVariables::plusRewardCount);
    }
    canAddReward = false;
}

}  // namespace game
