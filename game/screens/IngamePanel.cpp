/*
 * Runs the screen of a level in play: it counts down enemies, flashes the collected keys and plays
 * the power cut of fog levels. Awake saves the ropes' rest positions, Start connects buttons, text
 * field and dispatcher events, and InitData resets the screen for a new level. Button and text
 * listeners hold a reference that reads empty once the panel is gone, so a late call does nothing.
 * The level number comes from the game controller, which must already hold the new level when
 * InitData runs.
 */
#include "game/screens/IngamePanel.h"

#include <charconv>

#include "engine/input/Input.h"
#include "engine/tween/Shortcuts.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Shown.h"
#include "game/level/AudioManager.h"
#include "game/level/FollowPlayer.h"
#include "game/level/GameController.h"
#include "game/screens/HomePanel.h"
#include "game/screens/UIManagerSystem.h"

namespace game {

using engine::Ease;
using engine::Ref;
namespace tween = engine::tween;

namespace {

// The whole text as a decimal integer, or nothing.
std::optional<int> ParseLevelNumber(const std::string& text) {
    // Only spaces are trimmed, so " 12 " parses as 12. Empty or all-space text has no first
    // character to find and returns before `begin` and `end` are used as offsets.
    std::size_t begin = text.find_first_not_of(' ');
    std::size_t end = text.find_last_not_of(' ');
    if (begin == std::string::npos) {
        return std::nullopt;
    }
    int value = 0;
    const char* first = text.data() + begin;
    const char* last = text.data() + end + 1;
    auto [ptr, ec] = std::from_chars(first, last, value);
    // A number followed by anything else stops `ptr` short of `last`, so "12a" is refused rather
    // than read as 12. A value too large for an int is refused through `ec`.
    if (ec != std::errc() || ptr != last) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

// The controller counts levels from zero and the screen from one: CurrentLevel() of 6 reads as
// level 7. Without a controller the result is 1.
int IngamePanel::LevelNumber() {
    auto* controller = GameController::Instance();
    return (controller != nullptr ? controller->CurrentLevel() : 0) + 1;
}

void IngamePanel::Awake() {
    // ElectricOff moves the ropes away from these positions and puts them back at its next start.
    // They have to be taken before the first animation, or the ropes would start from an already
    // shifted place.
    if (ropeBlue) {
        posRopeBlue = ropeBlue->localPosition();
    }
    if (ropeRed) {
        posRopeRed = ropeRed->localPosition();
    }
}

void IngamePanel::Start() {
    SetShown(groupKey, false);
    auto bind = [this](const Ref<RippleButton>& button, void (IngamePanel::*handler)()) {
        if (button) {
            button->onClick.AddListener([ref = Ref<IngamePanel>(this), handler] {
                if (IngamePanel* panel = ref.Get()) {
                    (panel->*handler)();
                }
            });
        }
    };
    bind(homeButton, &IngamePanel::OnGoHome);
    bind(fixLightButton, &IngamePanel::OnFixLight);
    if (input) {
        input->onEndEdit.AddListener([ref = Ref<IngamePanel>(this)](const std::string&) {
            if (ref) {
                ref->LoadHack();
            }
        });
    }
    auto* d = EventDispatcher::Instance();
    d->AddListener<EventKey::OnHitEnemy>(this, &IngamePanel::OnHitEnemy);
    d->AddListener<EventKey::OnCollectKey>(this, &IngamePanel::OnCollectKey);
    // OnDestroy removes the listeners only if this is set, so a panel destroyed before its Start
    // ran does not touch the dispatcher.
    subscribed = true;
}

void IngamePanel::OnDestroy() {
    if (subscribed) {
        auto* d = EventDispatcher::Instance();
        d->RemoveListener<EventKey::OnHitEnemy>(this, &IngamePanel::OnHitEnemy);
        d->RemoveListener<EventKey::OnCollectKey>(this, &IngamePanel::OnCollectKey);
    }
}

void IngamePanel::WriteLevel() {
    if (levelTxt) {
        levelTxt->SetText("level " + std::to_string(LevelNumber()));
    }
}

void IngamePanel::InitData(int enemyCondition, bool isLevelFOG) {
    SetShown(fixLightButton, false);
    SetShown(groupElectric, false);
    enemyCount = enemyCondition;
    if (countEnemy) {
        countEnemy->SetText(std::to_string(enemyCount));
    }
    WriteLevel();
    // On level 1 the enemy counter stays hidden until the first hit, when OnHitEnemy blinks it
    // into view.
    if (LevelNumber() == 1) {
        SetShown(groupTarget, false);
    }
    // A power cut left over from the previous level could still bring up the light button in this
    // one. Killing tweenShow stops whichever stage is running, the sequence or the delayed call
    // that replaces it. The scale is reset because a killed pulse leaves the button at any size
    // between 1 and 1.15.
    tweenButtonLight.Kill();
    tweenShow.Kill();
    if (fixLightButton) {
        fixLightButton->transform().SetLocalScale({1, 1, 1});
    }
    if (isLevelFOG) {
        ElectricOff();
    }
}

void IngamePanel::OnHitEnemy() {
    --enemyCount;
    if (countEnemy) {
        countEnemy->SetText(std::to_string(enemyCount));
    }
    WriteLevel();
    // The blink runs once in the life of the panel: doneTut is not cleared by InitData, so
    // replaying level 1 does not repeat it.
    if (LevelNumber() != 1 || doneTut || !groupTarget) {
        return;
    }
    SetShown(groupTarget, true);
    doneTut = true;
    // The counter blinks into view: hidden at 0.5, 0.8 and 1.1 s, shown at 0.65, 0.95, 1.25 s.
    engine::GameObject& target = *groupTarget;
    auto blink = tween::Sequence().SetTarget(tween::TargetOf(target)).SetIgnoreTimeScale();
    const float times[] = {0.5f, 0.65f, 0.8f, 0.95f, 1.1f, 1.25f};
    for (int i = 0; i < 6; ++i) {
        const bool shown = i % 2 == 1;
        blink.InsertCallback(
            times[i], [ref = Ref<engine::GameObject>(&target), shown] { SetShown(ref, shown); });
    }
}

void IngamePanel::OnCollectKey(EventKey::OnCollectKey data) {
    // The first totalKeys icons are shown and the rest hidden: with three icons and totalKeys 2,
    // icons 0 and 1 appear. The row is then visible for 0.75 s.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SetShown(keys[i], static_cast<int>(i) < data.totalKeys);
    }
    SetShown(groupKey, true);
    if (groupKey) {
        tween::DelayedCall(0.75f, [ref = groupKey] { SetShown(ref, false); });
    }
}

// Plays the power cut on unscaled time. The group fades in from 0.5 to 0.8 s, its background
// bounces up to full size until 1.4 s, the ropes spring 50 units apart from 2.0 to 2.2 s, and the
// group is hidden at 2.8 s. The light button follows 5 s later.
void IngamePanel::ElectricOff() {
    if (!groupElectric || !bgElectric || !ropeBlue || !ropeRed) {
        return;
    }
    // The previous run left the ropes apart, the group opaque and the background at full size, so
    // each is put back to its starting state first.
    ropeBlue->SetLocalPosition(posRopeBlue);
    ropeRed->SetLocalPosition(posRopeRed);
    groupElectric->SetAlpha(0);
    bgElectric->SetLocalScale({0, 0, 0});

    engine::CanvasGroup* group = groupElectric.Get();
    auto sequence = tween::Sequence().SetTarget(tween::TargetOf(*this)).SetIgnoreTimeScale();
    sequence.InsertCallback(0.5f, [ref = groupElectric] { SetShown(ref, true); });
    sequence.Insert(0.5f, tween::Value(
                              *group, [group] { return group->alpha; },
                              [group](float a) { group->SetAlpha(a); }, 1, 0.3f));
    sequence.Insert(0.8f, tween::Scale(*bgElectric, 1, 0.6f).SetEase(Ease::OutBounce));
    sequence.Insert(2.0f,
                    tween::LocalMoveX(*ropeBlue, posRopeBlue.x - 50, 0.2f).SetEase(Ease::InBack));
    sequence.Insert(2.0f,
                    tween::LocalMoveX(*ropeRed, posRopeRed.x + 50, 0.2f).SetEase(Ease::InBack));
    sequence.InsertCallback(2.8f, [ref = Ref<IngamePanel>(this)] {
        IngamePanel* panel = ref.Get();
        if (panel == nullptr) {
            return;
        }
        if (panel->groupElectric) {
            panel->groupElectric->gameObject().SetActive(false);
        }
        if (!panel->fixLightButton) {
            return;
        }
        // By now the sequence has done its work, so its handle is reused for the wait. InitData
        // can then cancel the button's appearance with the same Kill.
        panel->tweenShow = tween::DelayedCall(5.0f, [ref] {
            if (ref && ref->fixLightButton) {
                ref->fixLightButton->gameObject().SetActive(true);
            }
        });
        // The pulse already runs during the 5 s in which the button is hidden, so the button
        // appears mid-pulse.
        panel->tweenButtonLight = tween::Scale(panel->fixLightButton->transform(), 1.15f, 0.4f)
                                      .SetEase(Ease::Linear)
                                      .SetLoops(-1, engine::LoopType::Yoyo)
                                      .SetIgnoreTimeScale();
    });
    tweenShow = sequence;
}

void IngamePanel::OnFixLight() {
    if (auto* audio = AudioManager::Instance()) {
        audio->ButtonClickSound();
    }
    // Hiding the button does not stop its endless pulse, so the tween is killed as well. The scale
    // it stops at stays until InitData resets it. The fog itself is lifted by whoever listens for
    // DeActiveFog.
    SetShown(fixLightButton, false);
    tweenButtonLight.Kill();
    EventDispatcher::Instance()->Dispatch(EventKey::DeActiveFog());
}

void IngamePanel::OnGoHome() {
    Hide({});
    if (auto* manager = UIManagerSystem::Instance()) {
        manager->Show<HomePanel>({}, UIManagerSystem::ShowType::KeepCurrent);
    }
    if (auto* controller = GameController::Instance()) {
        controller->Clear();
    }
    if (auto* follow = gameObject().world()->FindObjectOfType<FollowPlayer>()) {
        follow->OnEndGame();
    }
}

void IngamePanel::Update() {
    if (engine::Input::GetKeyDown(engine::Key::Space)) {
        SetShown(hack, true);
    }
}

void IngamePanel::LoadHack() {
    if (!input) {
        return;
    }
    const std::optional<int> n = ParseLevelNumber(input->text);
    if (!n) {
        return;
    }
    if (auto* controller = GameController::Instance()) {
        controller->Clear();
        // The typed number is the one shown on screen, counted from one, so "7" spawns level index
        // 6. The running level is cleared first.
        controller->SpawnLevel(*n - 1);
    }
}

}  // namespace game
