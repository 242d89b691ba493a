#pragma once
// The manager that turns game events into mission progress. It lives as long as the game scene:
// its creation step loads the saved player record and the missions (so every screen sees loaded
// data) and applies the worn skin's effect; its first frame subscribes to the eliminations and
// the level ends for good (it never removes those two subscriptions) and refreshes the slots.
// The missions are saved when the app is paused and when it quits.

#include <vector>

#include "engine/core/Object.h"
#include "game/core/EventKey.h"
#include "game/core/Singleton.h"
#include "game/data/MissionAction.h"
#include "game/data/MissionData.h"

namespace game {

class MissionController : public SingletonFreeAlive<MissionController> {
  public:
    ~MissionController() override;

    // The controller when one exists (registered, or found in the loaded scenes); never creates
    // one. For callers that report progress and have nothing to do without missions.
    static MissionController* Existing();

    // Copies the saved slots into slotMission, then takes the log-in step when slot 1 holds the
    // log-in mission (it counts at most once per calendar day).
    void GetMissionSlot();
    // One step for every slot of kind CollectGems: one gem reached the character.
    void CheckPregressCollectGems();

    // Game-event handlers.
    void CheckProgressEliminate();
    void CheckProgressCompleteLevel(const EventKey::EndGame& endGame);

    // Loads "SD", "MD" and "CM" and copies the worn skin's effect. Replaces the base creation
    // step: the first Instance() registers the controller (found in the scene).
    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;
    // Saves the missions, then resets every mission of the general pool (not the second pool).
    void OnApplicationQuit() override;

    engine::Ref<MissionData> missionData;
    std::vector<engine::Ref<MissionAction>> slotMission;

  private:
    // One step of every slot of `type`, in slot order.
    void StepEvery(MissionType type);
};

}  // namespace game
