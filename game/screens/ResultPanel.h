#pragma once
// The screen at the end of a level. A win counts up the level's gems and offers collect and a
// doubling through a rewarded advert; levels 1 and 2 lead straight into the next level. A
// loss on levels 1 to 3 restarts at once; later it offers a timed continue and a way home.

#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "game/core/Panel.h"
#include "game/screens/RippleButton.h"

namespace game {

class ResultPanel : public Panel {
  public:
    // Seconds the gem counter runs.
    static constexpr float kCounterSeconds = 0.5f;
    // Reward code of the double-gems advert under "RewardedCallBack".
    static constexpr int kRewardCode = 3;  // kRewardDoubleGems

    // The result screen that receives the double-gems reward.
    static ResultPanel* instance() { return first.Get(); }

    engine::Ref<engine::GameObject> winContent;
    engine::Ref<engine::GameObject> loseContent;
    std::vector<engine::Ref<engine::GameObject>> keyObj;
    engine::Ref<RippleButton> buttonCollect;
    engine::Ref<RippleButton> buttonCollectX2;
    engine::Ref<engine::Text> gemTxt;
    engine::Ref<engine::Text> levelTxt;
    engine::Ref<RippleButton> buttonRetry;
    engine::Ref<RippleButton> buttonNoThank;
    float timeRemainContinue = 5;
    engine::Ref<engine::Slider> slider;
    engine::Tween tweenTimeRemain;
    engine::Tween tweenButtonX2;
    engine::Tween tweenButtonRetry;
    bool isGetx2 = false;
    bool isCollect = false;

    void InitResult(bool isWin);
    // The double-gems advert paid out.
    void Reward2x();
    // Makes the result screen the receiver of its reward code (once per run, at start-up).
    static void RegisterRewardReceiver();
    // Whether the rate-us pop-up is due after playing `currentLevel` (zero-based).
    static bool RateDue(int currentLevel, int countShowRate, int countWinRate);

    void OnCollect();
    void OnNextLevel();
    void OnCollectX2();
    void OnRetry();
    void OnOutTimeRemain();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    engine::Coroutine IETextCounter(engine::Ref<engine::Text> text, int current, int target);
    engine::Coroutine ShowCollectLater();
    // Fills the screen for a win or a loss: gem count, level, keys, buttons.
    void ShowOutcome(bool isWin);
    void CheckGift();
    void CheckShowRate();
    void AddLevelGems();
    static inline engine::Ref<ResultPanel> first;
    engine::RoutineId counterRoutine;
    engine::RoutineId showCollectRoutine;
    engine::Tween tweenShowNoThank;
};

}  // namespace game
