#pragma once
// The in-level bonus button: it shows "+50" on its child "RewardButton/RewardCountText"; a tap
// arms the bonus (`canAddReward`) and AddReward pays the 50 gems into the older gem counter.

#include <array>

#include "engine/core/Core.h"

namespace game {

struct StaticVariables {
    static constexpr int plusRewardCount = 50;  // gems of the in-level bonus
    // Tokens that unlock the older selector's skins 1 to 4.
    static constexpr std::array<int, 4> requiredTokensToUnlock{0, 25, 60, 120};
};

class RewardButton : public engine::Component {
  public:
    // Set by a tap on the button, cleared when the bonus is paid.
    static inline bool canAddReward = false;
    // The bonus button of the running scene: the last one created.
    static RewardButton* Instance() { return instance.Get(); }

    void ShowRewardVideo();
    // Adds the bonus to the older gem counter (when the scene has one) and disarms it.
    void AddReward();

    void Awake() override;
    void Start() override;

  private:
    static inline engine::Ref<RewardButton> instance;
};

}  // namespace game
