#include "game/data/MissionAction.h"

#include "engine/core/Reflect.h"

namespace game {

const char* MissionTypeName(MissionType type) {
    switch (type) {
        case MissionType::EliminateTargets:
            return "EliminateTargets";
        case MissionType::CollectGems:
            return "CollectGems";
        case MissionType::CompleteLevels:
            return "CompleteLevels";
        case MissionType::LoginConsecutive:
            return "LoginConsecutive";
        case MissionType::CompleteALevelNoDamage:
            return "CompleteALevelNoDamage";
        case MissionType::WatchVideo:
            return "WatchVideo";
    }
    return "EliminateTargets";
}

MissionAction::~MissionAction() = default;
EliminateXTargets::~EliminateXTargets() = default;
CollectXGems::~CollectXGems() = default;
CompleteXLevels::~CompleteXLevels() = default;
CompleteLevelNODamage::~CompleteLevelNODamage() = default;
WatchAVideoToFreeGem::~WatchAVideoToFreeGem() = default;
LoginXConsecutiveDays::~LoginXConsecutiveDays() = default;

namespace {

[[maybe_unused]] const bool kEnumNames = [] {
    engine::RegisterEnumNames(typeid(MissionType),
                              {"EliminateTargets", "CollectGems", "CompleteLevels",
                               "LoginConsecutive", "CompleteALevelNoDamage", "WatchVideo"});
    return true;
}();

using TargetsAndPrize = MissionAction::TargetsAndPrize;

}  // namespace

VANTREL_REGISTER_STRUCT(TargetsAndPrize, [](engine::TypeBuilder<TargetsAndPrize>& t) {
    t.Field("numberTarget", &TargetsAndPrize::numberTarget);
    t.Field("prize", &TargetsAndPrize::prize);
})

VANTREL_REGISTER_COMPONENT(MissionAction, [](engine::TypeBuilder<MissionAction>& t) {
    t.Field("missionType", &MissionAction::missionType);
    t.Field("limitTimeGet", &MissionAction::limitTimeGet);
    t.Field("targetsAndPrizes", &MissionAction::targetsAndPrizes);
    t.Field("index", &MissionAction::index);
    t.Field("numberCondition", &MissionAction::numberCondition);
    t.Field("countTimeGet", &MissionAction::countTimeGet);
    t.Field("countProgress", &MissionAction::countProgress);
    t.Field("isFinish", &MissionAction::isFinish);
})

VANTREL_REGISTER_COMPONENT(EliminateXTargets, [](engine::TypeBuilder<EliminateXTargets>& t) {
    t.Inherit<MissionAction>();
})
VANTREL_REGISTER_COMPONENT(CollectXGems,
                           [](engine::TypeBuilder<CollectXGems>& t) { t.Inherit<MissionAction>(); })
VANTREL_REGISTER_COMPONENT(CompleteXLevels, [](engine::TypeBuilder<CompleteXLevels>& t) {
    t.Inherit<MissionAction>();
})
VANTREL_REGISTER_COMPONENT(CompleteLevelNODamage,
                           [](engine::TypeBuilder<CompleteLevelNODamage>& t) {
                               t.Inherit<MissionAction>();
                           })
VANTREL_REGISTER_COMPONENT(WatchAVideoToFreeGem, [](engine::TypeBuilder<WatchAVideoToFreeGem>& t) {
    t.Inherit<MissionAction>();
})
VANTREL_REGISTER_COMPONENT(LoginXConsecutiveDays,
                           [](engine::TypeBuilder<LoginXConsecutiveDays>& t) {
                               t.Inherit<MissionAction>();
                               t.Field("checkinDay", &LoginXConsecutiveDays::checkinDay);
                               t.Field("checkinYear", &LoginXConsecutiveDays::checkinYear);
                           })

}  // namespace game
