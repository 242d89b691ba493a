/*
 * Loads the saved missions, listens for game events and passes each one as a progress step to the
 * slots whose mission type matches. Awake loads the data, and Start then subscribes and copies the
 * slots into slotMission, which the handlers walk. The slots hold references, so a step acts on
 * the mission itself and not on a private copy.
 */
#include "game/missions/MissionController.h"

#include "engine/core/Core.h"
#include "game/core/EventDispatcher.h"
#include "game/data/ResourcesData.h"
#include "game/data/SaveData.h"

namespace game {

MissionController::~MissionController() = default;

MissionController* MissionController::Existing() {
    engine::World* world = engine::World::Current();
    if (world == nullptr) {
        return nullptr;
    }
    // Instance() creates only when nothing is found; ask it only once there is one to find.
    if (detail::MonoSlot* slot = detail::MonoSlotOf(typeid(MissionController))) {
        // A slot that is being destroyed answers with what it still holds, possibly nullptr. The
        // search below is then skipped, so Instance() is not reached during teardown.
        if (slot->instance || slot->destroying) {
            return static_cast<MissionController*>(slot->instance.Get());
        }
    }
    return world->FindObjectOfType<MissionController>() != nullptr ? Instance() : nullptr;
}

void MissionController::Awake() {
    SaveData::LoadPlayerData();
    SaveData::LoadMissionData();
    // Comes after the loads, so the skin index is read from the saved record.
    SaveData::ApplySkinEffect(SaveData::GetCurrentSkin());
}

void MissionController::Start() {
    EventDispatcher::Instance()->AddListener<EventKey::OnHitEnemy>(
        this, &MissionController::CheckProgressEliminate);
    EventDispatcher::Instance()->AddListener<EventKey::EndGame>(
        this, &MissionController::CheckProgressCompleteLevel);
    ResourcesData* resources = ResourcesData::Instance();
    missionData =
        engine::Ref<MissionData>(resources != nullptr ? resources->MissionData() : nullptr);
    GetMissionSlot();
}

void MissionController::GetMissionSlot() {
    slotMission.clear();
    if (const game::MissionSoftData* slots = SaveData::MissionSoftData()) {
        slotMission = slots->MissionActions();
    }
    // Fewer than two slots, or an empty slot 1, is accepted here, so both tests must stand before
    // the type is read.
    if (slotMission.size() > 1 && slotMission[1] &&
        slotMission[1]->missionType == MissionType::LoginConsecutive) {
        slotMission[1]->CheckProgress();
    }
}

void MissionController::StepEvery(MissionType type) {
    // A copy: a step saves the missions, and a slot list refreshed meanwhile stays consistent.
    const std::vector<engine::Ref<MissionAction>> slots = slotMission;
    for (const auto& mission : slots) {
        if (mission && mission->missionType == type) {
            mission->CheckProgress();
        }
    }
}

void MissionController::CheckPregressCollectGems() {
    StepEvery(MissionType::CollectGems);
}

void MissionController::CheckProgressEliminate() {
    StepEvery(MissionType::EliminateTargets);
}

void MissionController::CheckProgressCompleteLevel(const EventKey::EndGame& endGame) {
    if (!endGame.isWin) {
        return;
    }
    // Copied for the same reason as in StepEvery: a step may lead to slotMission being refreshed
    // during the loop.
    const std::vector<engine::Ref<MissionAction>> slots = slotMission;
    for (const auto& mission : slots) {
        if (!mission) {
            continue;
        }
        if (mission->missionType == MissionType::CompleteLevels) {
            mission->CheckProgress();
        }
        // An undamaged win steps both CompleteLevels and CompleteALevelNoDamage slots; a win with
        // damage steps the first kind alone.
        if (mission->missionType == MissionType::CompleteALevelNoDamage && !endGame.takenDamage) {
            mission->CheckProgress();
        }
    }
}

void MissionController::OnApplicationPause(bool paused) {
    if (paused) {
        SaveData::SaveMissionData();
    }
}

void MissionController::OnApplicationQuit() {
    // Saving must come before the loop, so that the missions are stored before ResetData touches
    // the pool.
    SaveData::SaveMissionData();
    if (missionData) {
        for (const auto& mission : missionData->MissionActions()) {
            if (mission) {
                mission->ResetData();
            }
        }
    }
}

}  // namespace game
