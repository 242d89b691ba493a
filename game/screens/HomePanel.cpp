/*
 * Drives the home screen: it fills in level, gems and missions, and sends button clicks to the
 * game, the shop or the settings. `Start` binds the buttons and fills the mission rows after a
 * short wait, while `OnEnable` refreshes what may have changed since the last showing. The values
 * shown come from `SaveData`, so a handler writes there first and then redraws from it. `started`
 * and `initDone` tell `OnEnable` how far the first filling got.
 */
#include "game/screens/HomePanel.h"

#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/tween/Shortcuts.h"
#include "engine/ui/Ui.h"
#include "game/core/Shown.h"
#include "game/data/SaveData.h"
#include "game/level/AudioManager.h"
#include "game/level/GameController.h"
#include "game/screens/UIManagerSystem.h"

namespace game {

using engine::Ease;
using engine::LoopType;
using engine::Ref;
namespace tween = engine::tween;

namespace {

constexpr int kUnlockPricePerStep = 5000;  // gems per random unlock already made + 1

void ClickSound() {
    if (auto* audio = AudioManager::Instance()) {
        audio->ButtonClickSound();
    }
}

// The click handler holds a testable reference instead of the bare pointer, so a click after the
// screen is gone does nothing. A button that is not set is skipped.
void Bind(const Ref<RippleButton>& button, HomePanel* home, void (HomePanel::*handler)()) {
    if (!button) {
        return;
    }
    button->onClick.AddListener([ref = Ref<HomePanel>(home), handler] {
        if (HomePanel* h = ref.Get()) {
            (h->*handler)();
        }
    });
}

// Where `rect`'s pivot sits in its parent's space by its anchors alone (its local position is an
// offset on top of that), from the parent's last layout.
engine::Vec2 AnchoredPivot(const engine::RectTransform& rect) {
    const engine::Transform* parent = rect.transform().parent();
    const engine::RectTransform* parentRect =
        parent != nullptr ? parent->gameObject().GetComponent<engine::RectTransform>() : nullptr;
    // Without a parent rectangle both corners are zero, the anchors have no effect and the result
    // is `anchoredPosition` alone.
    const engine::Vec2 lo = parentRect != nullptr ? parentRect->localMin() : engine::Vec2(0);
    const engine::Vec2 hi = parentRect != nullptr ? parentRect->localMax() : engine::Vec2(0);
    // The two anchors span a box inside the parent, and the pivot picks a point in it. With a
    // parent from (-100, -50) to (100, 50), both anchors at (1, 1) and an `anchoredPosition` of
    // (-20, -10), the result is (80, 40).
    const engine::Vec2 a0 = lo + (hi - lo) * rect.anchorMin;
    const engine::Vec2 a1 = lo + (hi - lo) * rect.anchorMax;
    return a0 + (a1 - a0) * rect.pivot + rect.anchoredPosition;
}

// The local offset that puts `coin` where `marker` is drawn; both share one parent.
engine::Vec3 OffsetOnto(const engine::Transform& coin, const engine::Transform& marker) {
    const auto* coinRect = coin.gameObject().GetComponent<engine::RectTransform>();
    const auto* markerRect = marker.gameObject().GetComponent<engine::RectTransform>();
    if (coinRect == nullptr || markerRect == nullptr) {
        return marker.localPosition();  // plain objects: local positions are positions
    }
    // The marker's drawn place is its anchored pivot plus its local offset; taking off the coin's
    // anchored pivot leaves the offset the coin needs. The coin's present local position is left
    // out because the caller overwrites it.
    const engine::Vec2 at = AnchoredPivot(*markerRect) +
                            engine::Vec2(marker.localPosition().x, marker.localPosition().y) -
                            AnchoredPivot(*coinRect);
    return {at.x, at.y, 0};
}

}  // namespace

std::string HomePanel::LevelLabel(int levelUnlocked) {
    // The stored level counts from 0 and the label from 1: 0 gives "Level 1" and 9 gives "Bonus
    // Level 10".
    const int n = levelUnlocked + 1;
    return (n % 10 == 0 ? "Bonus Level " : "Level ") + std::to_string(n);
}

std::string HomePanel::GemProgressLabel(int gems, int price) {
    return std::to_string(gems) + "/" + std::to_string(price);
}

void HomePanel::Start() {
    Bind(buttonPlay, this, &HomePanel::OnPlayGame);
    Bind(buttonShop, this, &HomePanel::OnShop);
    Bind(buttonSetting, this, &HomePanel::OnClickSetting);
    // The on and off buttons share one handler, which flips the saved value and then shows the
    // button that matches it.
    Bind(btnVibrateOn, this, &HomePanel::OnClickVibrate);
    Bind(btnVibrateOff, this, &HomePanel::OnClickVibrate);
    Bind(btnSoundOn, this, &HomePanel::OnClickSound);
    Bind(btnSoundOff, this, &HomePanel::OnClickSound);
    // Tells a later `OnEnable` that the delayed filling has been started once, so that it can
    // start it again if it was lost.
    started = true;
    StartCoroutine(InitQuestLater());
}

engine::Coroutine HomePanel::InitQuestLater() {
    co_await engine::WaitForSecondsRealtime(0.1f);
    InitQuest();
}

void HomePanel::OnEnable() {
    // A pulse stopped halfway leaves the button enlarged, and the new one should grow from normal
    // size.
    if (buttonPlay) {
        buttonPlay->transform().SetLocalScale({1, 1, 1});
    }
    if (levelTxt) {
        levelTxt->SetText(LevelLabel(SaveData::LevelUnlocked()));
    }
    RefreshGems();
    // When neither flag is set, `Start` is still to come and will fill the rows itself.
    if (initDone) {
        InitQuest();
    } else if (started) {
        // Hidden within its first 0.1 s (play tapped at once), the screen lost the routine
        // that fills the mission rows; fill them now that it is back.
        StartCoroutine(InitQuestLater());
    }
    if (buttonPlay) {
        // The pulse repeats without end, so the old one is killed before a new one takes its
        // place.
        tweenButtonStart.Kill();
        tweenButtonStart = tween::Scale(buttonPlay->transform(), 1.2f, 0.4f)
                               .SetEase(Ease::Linear)
                               .SetLoops(-1, LoopType::Yoyo);
    }
}

void HomePanel::OnDisable() {
    // Coins still in flight are hidden, so they do not hang on the screen when it is shown again.
    for (const auto& coin : effectCoin) {
        SetShown(coin, false);
    }
    tweenButtonStart.Kill();
}

void HomePanel::RefreshGems() {
    const int gems = SaveData::Gem();
    // The price grows by 5000 with the unlock count: a count of 2 gives 10000, and 2500 gems then
    // read "2500/10000" with the slider at 0.25.
    const int price = SaveData::CountUnlockRegular() * kUnlockPricePerStep;
    if (valueSlider) {
        valueSlider->SetText(GemProgressLabel(gems, price));
    }
    if (engine::Slider* slider = sliderGem.Get()) {
        // A price of 0 would divide by zero, so the slider counts as full.
        const float ratio = price > 0 ? static_cast<float>(gems) / static_cast<float>(price) : 1.0f;
        tween::Value(
            *slider, [slider] { return slider->value; }, [slider](float v) { slider->SetValue(v); },
            ratio, 0.2f)
            .SetEase(Ease::Linear);
    }
}

void HomePanel::InitQuest() {
    if (const game::MissionSoftData* slots = SaveData::MissionSoftData()) {
        const auto& missions = slots->MissionActions();
        // Row i shows mission i. The loop ends with the shorter list, so spare rows or missions
        // are left alone.
        for (std::size_t i = 0; i < itemMissionUIs.size() && i < missions.size(); ++i) {
            if (ItemMissionUI* row = itemMissionUIs[i].Get()) {
                row->InitMission(static_cast<int>(i), missions[i].Get());
            }
        }
    }
    // Set even when there is no mission data; the next `OnEnable` then tries again directly,
    // without the wait.
    initDone = true;
}

void HomePanel::ShowEffectCoin(int index) {
    // Queued before the checks below, so the gem display is refreshed even when no coins can fly.
    tween::DelayedCall(0.2f, [ref = Ref<HomePanel>(this)] {
        if (ref) {
            ref->RefreshGems();
        }
    });
    if (index < 0 || index >= static_cast<int>(gemMission.size()) || !gemMission[index] ||
        !gemTarget) {
        return;
    }
    auto& random = engine::Random::Shared();
    // The markers are placed by their anchors: the coins fly from the row's marker to the gem
    // counter's as drawn, whatever anchors the coins themselves have.
    gameObject().world()->GetSystem<engine::UiSystem>().Layout();
    for (const auto& coinRef : effectCoin) {
        engine::GameObject* coin = coinRef.Get();
        if (coin == nullptr) {
            continue;
        }
        // Worked out per coin, since the offset depends on that coin's own anchors.
        const engine::Vec3 start = OffsetOnto(coin->transform(), *gemMission[index]);
        const engine::Vec3 end = OffsetOnto(coin->transform(), *gemTarget);
        coin->SetActive(true);
        coin->transform().SetLocalPosition(
            start + engine::Vec3(random.Range(-50.0f, 50.0f), random.Range(-50.0f, 50.0f), 0));
        // With up to 1 s of delay and 0.5 s of flight, the last coin lands within 1.5 s. Delay and
        // flight ignore the time scale.
        tween::LocalMove(coin->transform(), end, 0.5f)
            .SetEase(Ease::InExpo)
            .SetDelay(random.Range(0.0f, 1.0f))
            .SetIgnoreTimeScale()
            .OnComplete([ref = Ref<engine::GameObject>(coin)] {
                if (ref) {
                    ref->SetActive(false);
                    ref->transform().SetLocalPosition({0, 0, 0});
                }
            });
    }
}

void HomePanel::OnPlayGame() {
    ClickSound();
    Hide({});
    if (auto* controller = GameController::Instance()) {
        // Passes the stored number counted from 0, the same one `LevelLabel` shows with 1 added.
        controller->SpawnLevel(SaveData::LevelUnlocked());
    }
}

void HomePanel::OnShop() {
    ClickSound();
    Hide({});
    if (auto* manager = UIManagerSystem::Instance()) {
        manager->ShowByName("ShopPanel", UIManagerSystem::ShowType::KeepCurrent);
    }
}

void HomePanel::OnClickSetting() {
    ClickSound();
    // Flipped before the group is checked, so the state changes even when there is nothing to
    // animate.
    isOpenSetting = !isOpenSetting;
    if (!groupSetting) {
        return;
    }
    engine::Transform& group = groupSetting->transform();
    if (isOpenSetting) {
        // Five flashes between the closed and the open width, settling open.
        tween::ScaleX(group, 1, 0.15f).SetEase(Ease::Flash, 5);
    } else {
        tween::ScaleX(group, 0, 0.15f).SetEase(Ease::InBack);
    }
}

void HomePanel::OnClickSound() {
    // The click is asked for while the old sound setting still holds.
    ClickSound();
    SaveData::SetSound(!SaveData::Sound());
    // Reads the setting back after the write, so the buttons follow what is stored.
    SetShown(btnSoundOn, SaveData::Sound());
    SetShown(btnSoundOff, !SaveData::Sound());
    if (auto* audio = AudioManager::Instance()) {
        if (SaveData::Sound()) {
            audio->PlayBackgroundMusic();
        } else {
            audio->StopBackgroundMusic();
        }
    }
}

void HomePanel::OnClickVibrate() {
    ClickSound();
    SaveData::SetVibrate(!SaveData::Vibrate());
    SetShown(btnVibrateOn, SaveData::Vibrate());
    SetShown(btnVibrateOff, !SaveData::Vibrate());
    // Switching vibration on gives one buzz as a sample; switching it off stays still.
    if (SaveData::Vibrate()) {
        engine::Platform::Vibrate();
    }
}

void HomePanel::Update() {
    // Developer shortcuts. Letters typed into a text field (the player's name, a friend's
    // code) belong to the field, never to a shortcut.
    engine::World* world = gameObject().world();
    if (world != nullptr && world->GetSystem<engine::UiSystem>().focusedField() != nullptr) {
        return;
    }
    const std::string& typed = engine::Input::TextEntered();
    if (typed.find_first_of("sS") != std::string::npos) {
        for (int id = 1; id <= 14; ++id) {
            SaveData::BuySkin(id);
        }
    }
    if (typed.find_first_of("cC") != std::string::npos) {
        // Fourteen rounds of 5000 add 70000 gems for a frame whose text holds the letter, however
        // often it occurs there.
        for (int i = 0; i < 14; ++i) {
            SaveData::SetGem(SaveData::Gem() + 5000);
        }
    }
}

}  // namespace game
