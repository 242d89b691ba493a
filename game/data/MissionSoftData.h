#pragma once
// The three mission slots, the saved mission state. Each slot refers to an authored mission
// object of the pools, whose run-time fields are the slot's progress. Saved as two records:
// "MD" lists the slots' missions, {"missionActions":[{"asset":"Data/Mission/CollectGems"},...]},
// and "CM" holds each slot's payload, {"missionString_":["{...}","{...}","{...}"]}.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Result.h"
#include "game/data/MissionAction.h"
#include "game/data/MissionData.h"

namespace game {

class MissionSoftData {
  public:
    static constexpr int kSlotCount = 3;

    // No slots (a record about to be read).
    MissionSoftData() = default;
    // The first-start draw: slot 0 uniformly from the general pool, slot 1 the watch-a-video
    // mission (told it was drawn yesterday), slot 2 from the general pool again until its kind
    // differs from slot 0's. The missions keep their authored values (no reset, no stored tier).
    MissionSoftData(const MissionData& pools, engine::Random& random);

    // Replaces the mission of slot `indexSlotMission` after its claim. Slot 1 alternates: the
    // watch-a-video mission is followed by the log-in mission (reset, counting today unless
    // "checkinDay" already holds today), anything else by the watch-a-video mission (reset, tier
    // 0). Slots 0 and 2 draw from the general pool a mission of another kind than the other of
    // the two holds, reset it and give it the tier stored under its kind's name. A slot outside
    // 0 to 2 changes nothing.
    void GetNewMission(int indexSlotMission, const MissionData& pools, engine::Random& random);
    // The same with the loaded pools and the mission draws' generator.
    void GetNewMission(int indexSlotMission);

    // The generator of the mission draws, reseeded from the shared one each time the missions
    // are loaded (a fork: the draws do not shift the numbers the levels draw).
    static engine::Random& Draws();

    std::vector<engine::Ref<MissionAction>>& MissionActions() { return missionActions; }
    const std::vector<engine::Ref<MissionAction>>& MissionActions() const { return missionActions; }

    // "MD": the slots' missions by resource path.
    std::string ToJson() const;
    // Reads "MD"; a slot whose mission does not resolve takes the general pool's entry 0 (the
    // second pool's entry 0 for slot 1). A failure saying why when the text is not such a
    // record.
    static engine::Result<MissionSoftData> FromJson(std::string_view text,
                                                    const MissionData& pools);

    // Writes "CM" with each slot's payload, in slot order.
    void SaveCurrentMission() const;
    // Rebuilds the slots from "CM": an absent or empty record changes nothing; otherwise the
    // slots start as the general pool's entry 0 and payload k puts into slot k the mission its
    // "index_" names (second pool for slot 1, general pool otherwise), which then restores its
    // progress from the payload. A record that is not valid keeps the slots; a payload that is
    // not valid (not an object, a member of the wrong type, an index outside its pool) gives its
    // slot the authored mission it names (the pool's first when the index is outside), reset to
    // its first tier. Either is reported with one warning per load.
    void LoadCurrentMission(const MissionData& pools);
    // Inserts a mission at `indexSlot` (clamped to the list).
    void InsertMissionToList(int indexSlot, MissionAction* mission);

    std::vector<engine::Ref<MissionAction>> missionActions;
};

}  // namespace game
