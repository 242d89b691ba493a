#pragma once
// The daily-mission pools, a data asset ("Data/Mission/MissionData"). Each entry refers to an
// authored mission asset; the objects are shared, so their run-time fields are the progress of
// the slot that holds them.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/data/MissionAction.h"

namespace game {

class MissionData : public engine::Component {
  public:
    ~MissionData() override;

    // The pool of the first and third slots: at least two missions of different kinds.
    const std::vector<engine::Ref<MissionAction>>& MissionActions() const { return missionActions; }
    // The second slot's two missions: entry 0 the watch-a-video mission, entry 1 the
    // consecutive-log-in mission.
    const std::vector<engine::Ref<MissionAction>>& MissionType2() const { return missionType2; }

    std::vector<engine::Ref<MissionAction>> missionActions;
    std::vector<engine::Ref<MissionAction>> missionType2;
};

}  // namespace game
