#pragma once
// The authored mission objects of the daily-mission pools: a kind, a table of tiers (target and
// gem prize each) and the run-time progress each object carries while the game runs. The
// progress rules and the saved payload belong to the mission subsystem; this is the shape the
// mission assets load into.

#include <vector>

#include "engine/core/Component.h"

namespace game {

enum class MissionType : int {
    EliminateTargets = 0,
    CollectGems = 1,
    CompleteLevels = 2,
    LoginConsecutive = 3,
    CompleteALevelNoDamage = 4,
    WatchVideo = 5,
};

// The kind's name as written in the preferences key of its tier ("CollectGems").
const char* MissionTypeName(MissionType type);

class MissionAction : public engine::Component {
  public:
    struct TargetsAndPrize {
        int numberTarget = 1;  // progress needed
        int prize = 0;         // gems paid on claim
    };

    ~MissionAction() override;

    // Authored.
    MissionType missionType = MissionType::EliminateTargets;
    int limitTimeGet = 1;  // tiers used before wrapping back to tier 0
    std::vector<TargetsAndPrize> targetsAndPrizes;
    int index = 0;  // position in the pool the mission is drawn from
    // Run-time.
    int numberCondition = 0;
    int countTimeGet = 0;  // current tier
    int countProgress = 0;
    bool isFinish = false;
};

class EliminateXTargets : public MissionAction {
  public:
    ~EliminateXTargets() override;
};
class CollectXGems : public MissionAction {
  public:
    ~CollectXGems() override;
};
class CompleteXLevels : public MissionAction {
  public:
    ~CompleteXLevels() override;
};
class CompleteLevelNODamage : public MissionAction {
  public:
    ~CompleteLevelNODamage() override;
};
class WatchAVideoToFreeGem : public MissionAction {
  public:
    ~WatchAVideoToFreeGem() override;
};
class LoginXConsecutiveDays : public MissionAction {
  public:
    ~LoginXConsecutiveDays() override;
    int checkinDay = 0;   // day of the year of the last counted check-in
    int checkinYear = 0;  // year given when the mission was drawn
};

}  // namespace game
