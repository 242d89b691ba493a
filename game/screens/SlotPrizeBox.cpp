/*
 * Opens a chest for one saved key, pays out and shows its prize, and pulses chests that are still
 * closed. A tap runs OpenBox, which takes the prize from the panel, changes the saved data inside
 * one batch, marks the chest open and then tells the panel. The two open flags differ in lifetime:
 * ResetData clears openInShowing, so the chest can be opened again in a new showing, while
 * isOpened stays set and keeps the pulse off. Until main is set, a tap does nothing.
 */
#include "game/screens/SlotPrizeBox.h"

#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/tween/Shortcuts.h"
#include "game/core/Shown.h"
#include "game/data/ResourcesData.h"
#include "game/data/SaveData.h"
#include "game/level/AudioManager.h"
#include "game/screens/PrizeBoxPanel.h"

namespace game {

using engine::Ref;
namespace tween = engine::tween;

namespace {

constexpr engine::Color kCleared{1, 1, 1, 0};
constexpr engine::Color kShown{1, 1, 1, 1};

}  // namespace

void SlotPrizeBox::SetMain(PrizeBoxPanel* newMain) {
    main = Ref<PrizeBoxPanel>(newMain);
}

void SlotPrizeBox::Start() {
    if (btn) {
        btn->onClick.AddListener([ref = Ref<SlotPrizeBox>(this)] {
            if (ref) {
                ref->OpenBox();
            }
        });
    }
}

void SlotPrizeBox::OnEnable() {
    if (isOpened || !boxClose) {
        return;
    }
    // Each chest starts its pulse after its own short wait, so they do not beat together.
    const float delay = engine::Random::Shared().Range(0.1f, 0.5f);
    // The conditions are tested again when the wait ends, since up to half a second has passed
    // since OnEnable.
    pulseDelay = tween::DelayedCall(delay, [ref = Ref<SlotPrizeBox>(this)] {
        SlotPrizeBox* slot = ref.Get();
        if (slot == nullptr || slot->isOpened || !slot->boxClose) {
            return;
        }
        // Loops without end, 0.4 s up to 1.15 and 0.4 s back, until StopPulse kills it.
        slot->tweenScale = tween::Scale(slot->boxClose->transform(), 1.15f, 0.4f)
                               .SetEase(engine::Ease::InBounce)
                               .SetLoops(-1, engine::LoopType::Yoyo)
                               .SetIgnoreTimeScale();
    });
}

void SlotPrizeBox::OnDisable() {
    StopPulse();
}

// Kills the wait as well as the loop, because the chest may be disabled before its pulse has
// begun. A killed tween leaves the scale where it was, say 1.08, so the scale is put back to 1.
void SlotPrizeBox::StopPulse() {
    pulseDelay.Kill();
    tweenScale.Kill();
    if (boxClose) {
        boxClose->transform().SetLocalScale({1, 1, 1});
    }
}

void SlotPrizeBox::ResetData() {
    openInShowing = false;
    if (background) {
        background->SetSprite("");
        background->SetColor(kCleared);
    }
    SetShown(boxClose, true);
    SetShown(reward, false);
}

void SlotPrizeBox::SetActiveReward(bool isGem) {
    SetShown(reward, true);
    SetShown(gem, isGem);
    SetShown(rewardBox, !isGem);
}

void SlotPrizeBox::OpenBox() {
    PrizeBoxPanel* panel = main.Get();
    // A chest already open in this showing keeps what it showed: a second tap spends nothing.
    if (panel == nullptr || openInShowing || SaveData::Key() <= 0) {
        return;
    }
    if (auto* audio = AudioManager::Instance()) {
        audio->ButtonClickSound();
    }
    // Taken once and passed to both calls below, so the prize shown is the prize paid.
    const PrizeBoxData box = panel->GetBox();
    {
        // The key and what the chest gives reach the saved file together.
        engine::PrefsBatch together;
        SaveData::SetKey(SaveData::Key() - 1);
        // Both calls are needed: BeOpen saves a skin, GetPrizeBox saves gems. With 3 keys and 50
        // gems, a chest of 20 gems leaves 2 keys and 70 gems.
        BeOpen(box);
        GetPrizeBox(box);
    }
    openInShowing = true;
    isOpened = true;
    StopPulse();
    panel->OnOpenBox();
}

// box.Value is an amount for a gem chest and a skin id otherwise.
void SlotPrizeBox::BeOpen(const PrizeBoxData& box) {
    const bool isGem = box.TypePrize == ClassifyPrizeBox::Gem;
    SetActiveReward(isGem);
    SetShown(boxClose, false);
    if (background) {
        background->SetSprite(open);
        background->SetColor(kShown);
    }
    if (isGem) {
        if (numberGem) {
            numberGem->SetText(std::to_string(box.Value));
        }
        return;
    }
    if (rewardBox) {
        // Null when the id has no icon; the skin is still bought and worn below.
        const std::string* icon = SaveData::GetIconSinById(box.Value);
        rewardBox->SetSprite(icon != nullptr ? *icon : std::string());
    }
    SaveData::BuySkin(box.Value);
    SaveData::SetCurrentSkin(box.Value);
}

void SlotPrizeBox::GetPrizeBox(const PrizeBoxData& box) {
    if (box.TypePrize == ClassifyPrizeBox::Gem) {
        SaveData::SetGem(SaveData::Gem() + box.Value);
        engine::log::Info("[PrizeBox] chest gives " + std::to_string(box.Value) + " gems");
    } else {
        engine::log::Info("[PrizeBox] chest gives skin " + std::to_string(box.Value));
    }
}

}  // namespace game
