#include "game/data/MissionData.h"

#include "engine/core/Reflect.h"

namespace game {

MissionData::~MissionData() = default;

VANTREL_REGISTER_COMPONENT(MissionData, [](engine::TypeBuilder<MissionData>& t) {
    t.Field("missionActions", &MissionData::missionActions);
    t.Field("missionType2", &MissionData::missionType2);
})

}  // namespace game
