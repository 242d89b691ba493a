/*
 * Fills a mission row and turns its button into either a claim or a request for a rewarded advert.
 * A tap on a finished mission and a paid advert both go through ClaimShown, which checks that the
 * row still matches its slot, lets ClaimSlot change the saved data, then has the home panel play
 * the coins and refill the rows. ClaimSlot needs no row, so a reward left from an earlier run can
 * be paid through it alone. The static `instance` tells the reward receiver which row asked for
 * the advert.
 */
#include "game/screens/ItemMissionUI.h"

#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/tween/Shortcuts.h"
#include "game/core/Shown.h"
#include "game/data/SaveData.h"
#include "game/level/AudioManager.h"
#include "game/missions/MissionController.h"
#include "game/online/HomeScreen.h"
#include "game/online/RewardLedger.h"
#include "game/screens/HomePanel.h"

namespace game {

namespace {

void ClickSound() {
    if (auto* audio = AudioManager::Instance()) {
        audio->ButtonClickSound();
    }
}

}  // namespace

std::string ItemMissionUI::Description(const MissionAction& mission) {
    const std::string t = std::to_string(mission.CurrentTarget());
    switch (mission.missionType) {
        case MissionType::EliminateTargets:
            return "Eliminate " + t + " targets";
        case MissionType::CollectGems:
            return "Collect " + t + " gems";
        case MissionType::CompleteLevels:
            return "Complete " + t + " levels";
        case MissionType::LoginConsecutive:
            return "Login " + t + " consecutive days";
        case MissionType::CompleteALevelNoDamage:
            return "Complete a level with no damage taken";
        case MissionType::WatchVideo:
            return "Watch a video for free gems";
    }
    return {};
}

std::string ItemMissionUI::ProgressText(const MissionAction& mission) {
    // These two kinds are described without a target number, so a count such as "0/1" is left out
    // for them.
    switch (mission.missionType) {
        case MissionType::CompleteALevelNoDamage:
        case MissionType::WatchVideo:
            return {};
        default:
            return std::to_string(mission.countProgress) + "/" +
                   std::to_string(mission.CurrentTarget());
    }
}

void ItemMissionUI::Awake() {
    // Only the first row to wake takes the place; WatchVideo later overwrites it with the tapped
    // row.
    if (!instance) {
        instance = engine::Ref<ItemMissionUI>(this);
    }
}

void ItemMissionUI::OnDisable() {
    // The pulse belongs to the shown row; the next fill starts it again.
    tweenClaim.Kill();
    if (buttonClaim) {
        buttonClaim->transform().SetLocalScale({1, 1, 1});
    }
}

void ItemMissionUI::InitMission(int indexInit, MissionAction* missionInit) {
    SetShown(iconTarget, true);
    SetShown(iconAds, false);
    mission = engine::Ref<MissionAction>(missionInit);
    index = indexInit;
    // Rows are refilled while shown, so a pulse may still be running. Pulse overwrites the handle,
    // and an endless tween whose handle is lost could no longer be stopped. Resetting the scale
    // makes the new pulse start from 1.
    tweenClaim.Kill();
    if (buttonClaim) {
        buttonClaim->transform().SetLocalScale({1, 1, 1});
    }
    // With no mission the texts keep their old content, but `mission` is already empty, so
    // ClaimShown refuses to pay for this row.
    if (missionInit == nullptr) {
        return;
    }
    if (gemPrize) {
        gemPrize->SetText(std::to_string(missionInit->CurrentPrize()));
    }
    if (des) {
        des->SetText(Description(*missionInit));
    }
    if (progress) {
        progress->SetText(ProgressText(*missionInit));
    }
    // Finished is tested before the mission type, so a completed watch-a-video mission offers a
    // plain claim, not another advert. A mission that is neither finished nor a video leaves the
    // button's listeners and picture as they are.
    if (missionInit->isFinish) {
        Pulse();
        BindButton(&ItemMissionUI::Claim);
        SetButtonSprite(spriteClaim);
    } else if (missionInit->missionType == MissionType::WatchVideo) {
        Pulse();
        SetShown(iconTarget, false);
        SetShown(iconAds, true);
        BindButton(&ItemMissionUI::WatchVideo);
        SetButtonSprite(spriteClaim);
    }
}

void ItemMissionUI::Pulse() {
    if (!buttonClaim) {
        return;
    }
    // Grows to 1.1 in 0.4 s and shrinks back in another 0.4 s, without end, until InitMission or
    // OnDisable kills it.
    tweenClaim = engine::tween::Scale(buttonClaim->transform(), 1.1f, 0.4f)
                     .SetEase(engine::Ease::Linear)
                     .SetLoops(-1, engine::LoopType::Yoyo);
}

void ItemMissionUI::BindButton(void (ItemMissionUI::*handler)()) {
    if (!buttonClaim) {
        return;
    }
    // Every refill binds again. Without the removal, one tap would run the handler once for each
    // past refill, or run both Claim and WatchVideo.
    buttonClaim->onClick.RemoveAllListeners();
    buttonClaim->onClick.AddListener([ref = engine::Ref<ItemMissionUI>(this), handler] {
        if (ItemMissionUI* row = ref.Get()) {
            (row->*handler)();
        }
    });
}

void ItemMissionUI::SetButtonSprite(const std::string& sprite) {
    if (!buttonClaim) {
        return;
    }
    if (auto* image = buttonClaim->gameObject().GetComponent<engine::Image>()) {
        image->SetSprite(sprite);
    }
}

bool ItemMissionUI::ClaimSlot(int slot) {
    game::MissionSoftData* slots = SaveData::MissionSoftData();
    // Negative slots are rejected before the cast to an unsigned index. Nothing has been changed
    // yet when false is returned.
    if (slots == nullptr || slot < 0 ||
        static_cast<std::size_t>(slot) >= slots->MissionActions().size()) {
        return false;
    }
    MissionAction* claimed = slots->MissionActions()[static_cast<std::size_t>(slot)].Get();
    if (claimed == nullptr) {
        return false;
    }
    {
        // The prize, the mission's completion, the slot's next mission and the slots' record
        // reach the saved file in one commit: a restart after a kill in between must not bring
        // back the claimed mission, finished, to be paid a second time.
        engine::PrefsBatch together;
        // The prize is read before the mission is completed, because completing it moves the kind
        // to its next tier and the payment belongs to the tier just finished. SaveMissionData
        // comes last so that it records the slot's new mission, and it must stay inside this block
        // to share the commit.
        SaveData::SetGem(SaveData::Gem() + claimed->CurrentPrize());
        claimed->OnCompleMission();
        claimed->ResetData();
        slots->GetNewMission(slot);
        SaveData::SaveMissionData();
    }
    if (MissionController* controller = MissionController::Existing()) {
        controller->GetMissionSlot();
    }
    return true;
}

void ItemMissionUI::Claim() {
    ClaimShown();
}

bool ItemMissionUI::ClaimShown() {
    // The row shows its slot's mission; a row whose mission is not the slot's any more has
    // nothing of its own to claim.
    const game::MissionSoftData* slots = SaveData::MissionSoftData();
    // Comparing the mission objects, not just the index, catches a slot that was given another
    // mission after this row was filled. Such a row pays nothing until InitQuest fills it again.
    if (!mission || slots == nullptr || index < 0 ||
        static_cast<std::size_t>(index) >= slots->MissionActions().size() ||
        slots->MissionActions()[static_cast<std::size_t>(index)].Get() != mission.Get()) {
        return false;
    }
    ClickSound();
    if (!ClaimSlot(index)) {
        return false;
    }
    // InitMission does not unbind the button for an open mission, so the old handler and picture
    // are taken off here, before the refill. If the new mission can be used at once, InitMission
    // binds and unlocks the button again.
    if (buttonClaim) {
        buttonClaim->onClick.RemoveAllListeners();
    }
    SetButtonSprite(spriteLock);
    if (HomePanel* home = gameObject().GetComponentInParent<HomePanel>()) {
        home->ShowEffectCoin(index);
        home->InitQuest();
    }
    return true;
}

void ItemMissionUI::RegisterRewardReceiver() {
    RewardReceiver receiver;
    // The lambdas look up `instance` when the reward arrives, not at registration, so the row
    // tapped last is paid. A false result tells the ledger that nothing was paid.
    receiver.pay = [] {
        ItemMissionUI* row = instance.Get();
        // The row that asked is gone (or has nothing to claim): the code stays.
        return row != nullptr && row->ClaimShown();
    };
    // The slot of the row that asked, kept with the reward for a later run.
    receiver.value = [] {
        ItemMissionUI* row = instance.Get();
        return row != nullptr ? row->index : 1;
    };
    // Works from the stored slot number alone, with no row, sound or coin effect. An empty or
    // invalid slot is only logged.
    receiver.recover = [](int slot) {
        if (!ClaimSlot(slot)) {
            engine::log::Warning("missions: the advert's claim of slot " + std::to_string(slot) +
                                 " found no mission to pay");
        }
    };
    RewardLedger::SetReceiver(kRewardMissionClaim, std::move(receiver));
}

void ItemMissionUI::WatchVideo() {
    // Set before the advert is requested, so that the reward finds this row and not the one that
    // asked earlier.
    instance = engine::Ref<ItemMissionUI>(this);
    if (HomeScreen* ads = HomeScreen::instance()) {
        ads->ShowRewardedAd();
        RewardLedger::SetPendingCode(kRewardMissionClaim);
    }
    ClickSound();
    // The step is counted before the refill, so the rows already show the mission's new state.
    if (MissionAction* shown = mission.Get()) {
        shown->CheckProgress();
    }
    if (HomePanel* home = gameObject().GetComponentInParent<HomePanel>()) {
        home->InitQuest();
    }
}

}  // namespace game
