/*
 * Runs the end of a level from its outcome to the next screen. InitResult fills the screen through
 * ShowOutcome and, after a win, checks for a gift; the buttons then lead to collecting, doubling,
 * retrying or leaving. The level's gems stay in GameController until AddLevelGems adds them to the
 * saved total, which lets Reward2x double them first and show the result again. Timed steps hold a
 * Ref and do nothing once the panel is gone.
 */
#include "game/screens/ResultPanel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Resources.h"
#include "engine/prefs/Prefs.h"
#include "engine/time/Time.h"
#include "engine/tween/Shortcuts.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Shown.h"
#include "game/data/GiftData.h"
#include "game/data/SaveData.h"
#include "game/level/AudioManager.h"
#include "game/level/GameController.h"
#include "game/online/HomeScreen.h"
#include "game/online/RewardLedger.h"
#include "game/screens/HomePanel.h"
#include "game/screens/PrizeBoxPanel.h"
#include "game/screens/UIManagerSystem.h"

namespace game {

using engine::Ease;
using engine::LoopType;
using engine::Ref;
namespace tween = engine::tween;

namespace {

constexpr float kCollectShowDelay = 2.0f;  // [s] before the collect button appears
constexpr float kCollectDelay = 1.0f;      // [s] from collect to the next screen
constexpr float kNextLevelDelay = 1.5f;    // [s] from collect to the next level (levels 1, 2)
constexpr int kPrizeKeys = 3;

void ClickSound() {
    if (auto* audio = AudioManager::Instance()) {
        audio->ButtonClickSound();
    }
}

// Zero-based. Without a controller it gives 0, so the panel behaves as on the first level.
int CurrentLevel() {
    auto* controller = GameController::Instance();
    return controller != nullptr ? controller->CurrentLevel() : 0;
}

int TempGems() {
    auto* controller = GameController::Instance();
    return controller != nullptr ? controller->TempGemInLevel() : 0;
}

void Bind(const Ref<RippleButton>& button, ResultPanel* panel, void (ResultPanel::*handler)()) {
    if (button) {
        button->onClick.AddListener([ref = Ref<ResultPanel>(panel), handler] {
            if (ResultPanel* p = ref.Get()) {
                (p->*handler)();
            }
        });
    }
}

// The step is a plain function pointer, so the lambdas passed in cannot capture anything and work
// on the panel they are handed, which has just been checked.
engine::TweenCallback Later(ResultPanel* panel, void (*step)(ResultPanel&)) {
    return [ref = Ref<ResultPanel>(panel), step] {
        if (ResultPanel* p = ref.Get()) {
            step(*p);
        }
    };
}

}  // namespace

// The first request needs index 9, the tenth level; later ones need countWinRate to reach 20. (9,
// 0, 5) and (12, 1, 20) are due, (9, 1, 5) and (12, 0, 25) are not.
bool ResultPanel::RateDue(int currentLevel, int countShowRate, int countWinRate) {
    return (currentLevel == 9 && countShowRate == 0) || (countShowRate > 0 && countWinRate >= 20);
}

void ResultPanel::Start() {
    // The first panel keeps the role of reward receiver; another takes over only when this handle
    // is empty.
    if (!first) {
        first = this;
    }
    Bind(buttonCollectX2, this, &ResultPanel::OnCollectX2);
    Bind(buttonRetry, this, &ResultPanel::OnRetry);
    Bind(buttonNoThank, this, &ResultPanel::OnOutTimeRemain);
}

void ResultPanel::OnEnable() {
    SetShown(buttonCollect, false);
    if (showCollectRoutine) {
        StopCoroutine(showCollectRoutine);
    }
    showCollectRoutine = StartCoroutine(ShowCollectLater());
}

engine::Coroutine ResultPanel::ShowCollectLater() {
    co_await engine::WaitForSecondsRealtime(kCollectShowDelay);
    showCollectRoutine = {};
    SetShown(buttonCollect, true);
}

void ResultPanel::OnDisable() {
    // The countdown would otherwise end on a hidden screen and send the player home.
    tweenTimeRemain.Kill();
    tweenButtonX2.Kill();
    tweenButtonRetry.Kill();
    tweenShowNoThank.Kill();
}

void ResultPanel::InitResult(bool isWin) {
    ShowOutcome(isWin);
    if (isWin) {
        CheckGift();
    }
}

void ResultPanel::ShowOutcome(bool isWin) {
    if (buttonCollectX2) {
        // The pulse may have been stopped anywhere between 1 and 1.3; the next one must start from
        // full size.
        buttonCollectX2->transform().SetLocalScale({1, 1, 1});
    }
    isGetx2 = false;
    isCollect = false;
    SetShown(winContent, isWin);
    SetShown(loseContent, !isWin);
    SetShown(buttonNoThank, false);
    const int savedKeys = SaveData::Key();
    for (std::size_t i = 0; i < keyObj.size(); ++i) {
        SetShown(keyObj[i], savedKeys > static_cast<int>(i));
    }
    const int gems = TempGems();
    if (counterRoutine) {
        StopCoroutine(counterRoutine);
    }
    counterRoutine = StartCoroutine(IETextCounter(gemTxt, 0, gems));
    const int level = CurrentLevel();
    if (isWin) {
        tweenButtonX2.Kill();
        if (gemTxt) {
            gemTxt->SetText(std::to_string(gems));
        }
        if (levelTxt) {
            levelTxt->SetText("Level " + std::to_string(level + 1));
        }
        if (buttonCollectX2) {
            tweenButtonX2 = tween::Scale(buttonCollectX2->transform(), 1.3f, 0.4f)
                                .SetEase(Ease::Linear)
                                .SetLoops(-1, LoopType::Yoyo);
        }
        if (buttonCollect) {
            // ShowOutcome runs for each result and again after a doubling, so the old handler goes
            // first: otherwise one tap would run several. Indexes 0 and 1 go straight to the next
            // level.
            buttonCollect->onClick.RemoveAllListeners();
            Bind(buttonCollect, this,
                 level < 2 ? &ResultPanel::OnNextLevel : &ResultPanel::OnCollect);
        }
    } else {
        tweenButtonRetry.Kill();
        if (buttonRetry) {
            tweenButtonRetry = tween::Scale(buttonRetry->transform(), 1.3f, 0.4f)
                                   .SetEase(Ease::Linear)
                                   .SetLoops(-1, LoopType::Yoyo);
        }
        if (level < 3) {
            if (auto* controller = GameController::Instance()) {
                controller->Replay();
            }
            Hide({});
        } else {
            tweenTimeRemain.Kill();
            // The bar empties from 1 to 0 in timeRemainContinue seconds, and reaching 0 counts as
            // declining. Without a slider there is no countdown and the screen waits for a button.
            if (engine::Slider* bar = slider.Get()) {
                bar->SetValue(1);
                tweenTimeRemain =
                    tween::Value(
                        *bar, [bar] { return bar->value; }, [bar](float v) { bar->SetValue(v); }, 0,
                        timeRemainContinue)
                        .SetEase(Ease::Linear)
                        .OnComplete(Later(this, [](ResultPanel& p) { p.OnOutTimeRemain(); }));
            }
            tweenShowNoThank = tween::DelayedCall(
                kCollectShowDelay,
                Later(this, [](ResultPanel& p) { SetShown(p.buttonNoThank, true); }));
        }
    }
    // The doubling is offered on every new win from level 2 on; the first level teaches the
    // controls and has none.
    SetShown(buttonCollectX2, isWin && level > 0);
}

engine::Coroutine ResultPanel::IETextCounter(Ref<engine::Text> text, int current, int target) {
    float t = 0;
    while (t < kCounterSeconds) {
        if (text) {
            // Linear between the two ends and cut to a whole number: from 0 to 45, a quarter
            // second in gives 22.5 and shows 22. With a lower target it counts down.
            const float value = static_cast<float>(current) +
                                static_cast<float>(target - current) * (t / kCounterSeconds);
            text->SetText(std::to_string(static_cast<int>(value)));
        }
        co_await engine::NextFrame();
        t += engine::Time::deltaTime();
    }
    if (text) {
        text->SetText(std::to_string(target));
    }
}

void ResultPanel::AddLevelGems() {
    const int gems = TempGems();
    if (counterRoutine) {
        StopCoroutine(counterRoutine);
    }
    counterRoutine = StartCoroutine(IETextCounter(gemTxt, gems, 0));
    // The batch stays open to the end of the function and so covers both writes, the larger total
    // and the cleared owed amount.
    engine::PrefsBatch collect;
    SaveData::SetGem(SaveData::Gem() + gems);
    SaveData::SetLevelGemsOwed(0);
}

void ResultPanel::OnCollect() {
    // The button can still be tapped during the delay below, and a second tap must not add the
    // gems again.
    if (isCollect) {
        return;
    }
    ClickSound();
    isCollect = true;
    AddLevelGems();
    tween::DelayedCall(
        kCollectDelay, Later(this, [](ResultPanel& p) {
            p.Hide({});
            if (auto* controller = GameController::Instance()) {
                controller->Clear();
            }
            auto* manager = UIManagerSystem::Instance();
            if (SaveData::Key() < kPrizeKeys) {
                if (manager != nullptr) {
                    manager->Show<HomePanel>({}, UIManagerSystem::ShowType::KeepCurrent);
                }
                p.CheckShowRate();
            } else {
                // Keys above one set are dropped: a count of 5 becomes 3. This path skips the
                // rating check, which belongs to the way home.
                SaveData::SetKey(kPrizeKeys);
                if (manager != nullptr) {
                    manager->Show<PrizeBoxPanel>({}, UIManagerSystem::ShowType::KeepCurrent);
                }
            }
        }));
}

// Goes past the home screen, the prize box and the rating check, so saved keys wait for a later
// win.
void ResultPanel::OnNextLevel() {
    if (isCollect) {
        return;
    }
    isCollect = true;
    AddLevelGems();
    tween::DelayedCall(kNextLevelDelay, Later(this, [](ResultPanel& p) {
                           p.Hide({});
                           if (auto* controller = GameController::Instance()) {
                               controller->Clear();
                               controller->SpawnLevel(SaveData::LevelUnlocked());
                           }
                       }));
}

void ResultPanel::CheckShowRate() {
    if (!RateDue(CurrentLevel(), SaveData::CountShowRate(), SaveData::CountWinRate())) {
        return;
    }
    if (auto* manager = UIManagerSystem::Instance()) {
        manager->ShowRatePopup();
    }
}

void ResultPanel::CheckGift() {
    // The gift lists count levels from 1, so index 4 is looked up as 5. A level in both lists
    // gives the skin.
    const int n = CurrentLevel() + 1;
    auto* gifts = engine::Resources::Load<GiftData>("Data/GiftData");
    auto* manager = UIManagerSystem::Instance();
    if (gifts == nullptr || manager == nullptr) {
        return;
    }
    auto listed = [n](const std::vector<int>& levels) {
        return std::find(levels.begin(), levels.end(), n) != levels.end();
    };
    if (listed(gifts->LevelGiftSkin())) {
        manager->ShowGiftPanel(true);
    } else if (listed(gifts->LevelGiftGems())) {
        manager->ShowGiftPanel(false);
    }
}

void ResultPanel::OnCollectX2() {
    if (isGetx2) {
        return;
    }
    ClickSound();
    HomeScreen* ads = HomeScreen::instance();
    if (ads == nullptr) {
        return;
    }
    // isGetx2 is set when the reward is paid, not here, so an advert that ends without a payout
    // leaves the button usable.
    ads->ShowRewardedAd();
    RewardLedger::SetPendingCode(kRewardCode);
}

void ResultPanel::RegisterRewardReceiver() {
    RewardReceiver receiver;
    // The callbacks look the panel up when they run, so none has to exist at registration.
    // Returning false reports that nothing was paid.
    receiver.pay = [] {
        ResultPanel* panel = instance();
        if (panel == nullptr) {
            return false;
        }
        panel->Reward2x();
        return true;
    };
    // The doubling is worth the level's gems once more; a run that ended before the doubling
    // was paid leaves them for the next start to add to the saved total.
    receiver.value = [] { return TempGems(); };
    receiver.recover = [](int gems) { SaveData::SetGem(SaveData::Gem() + std::max(gems, 0)); };
    RewardLedger::SetReceiver(kRewardCode, std::move(receiver));
}

void ResultPanel::Reward2x() {
    if (auto* controller = GameController::Instance()) {
        // 40 gems become 80, and AddLevelGems later adds the doubled number.
        controller->SetTempGemInLevel(controller->TempGemInLevel() * 2);
    }
    // The doubled count only: the level's gift was offered when the result first showed.
    ShowOutcome(true);
    // ShowOutcome has just shown this button, restarted its pulse and cleared isGetx2, so these
    // three steps must come after it.
    SetShown(buttonCollectX2, false);
    tweenButtonX2.Kill();
    isGetx2 = true;
}

void ResultPanel::OnRetry() {
    ClickSound();
    Hide({});
    EventDispatcher::Instance()->Dispatch(EventKey::RetryLevel());
}

// Reached from the end of the countdown and from the no-thanks button; killing the countdown first
// keeps a tap from being followed by a second run.
void ResultPanel::OnOutTimeRemain() {
    tweenTimeRemain.Kill();
    Hide({});
    if (auto* controller = GameController::Instance()) {
        controller->Clear();
    }
    if (auto* manager = UIManagerSystem::Instance()) {
        manager->Show<HomePanel>({}, UIManagerSystem::ShowType::KeepCurrent);
    }
    EventDispatcher::Instance()->Dispatch(EventKey::OnOutTime());
}

}  // namespace game
