#pragma once
// The authored mission objects of the daily-mission pools: a kind, a table of tiers (target and
// gem prize each) and the run-time progress each object carries while the game runs, with the
// payload that saves that progress. Which game events take the steps belongs to the mission
// subsystem.

#include <string>
#include <string_view>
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

    // The current tier's target and prize. A tier beyond the table (a changed asset under an old
    // save) reads as the last tier; an empty table as a target of 1 and no prize.
    int CurrentTarget() const;
    int CurrentPrize() const;

    // One progress step: nothing once the current target is reached; otherwise countProgress
    // grows by 1, isFinish is set when it reaches the target, and the missions are saved.
    virtual void CheckProgress();
    // Clears the run-time progress: numberCondition, countTimeGet and countProgress become 0 and
    // isFinish false.
    virtual void ResetData();
    // Called when the mission is put into a slot, with a day of the year and a year.
    virtual void OnGetMission(int day, int year, int progressInit);
    // The claim's tier rule: the next tier, back to 0 after limitTimeGet tiers, stored under the
    // kind's name ("CollectGems") for the next mission of the kind.
    virtual void OnCompleMission();
    // The saved payload: compact JSON {"numberCondition_":0,"limitTimeGet_":3,"countTimeGet_":1,
    // "countProgress_":4,"isFinish_":false,"index_":2}.
    virtual std::string SaveToJson() const;
    // Restores numberCondition, limitTimeGet, countTimeGet, countProgress and isFinish from a
    // payload (not index). An empty text, or a member that is missing or of another type, counts
    // as 0 or false; returns false (and restores as from an empty text) when the text is not a
    // JSON object.
    virtual bool LoadFromJson(std::string_view json);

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

    int CheckinDay() const { return checkinDay; }
    int CheckinYear() const { return checkinYear; }

    static constexpr const char* kCheckinDayKey = "checkinDay";

    // Counts today (the local day of the year) once when it is later in the year than
    // checkinDay; any day moves checkinDay to today and stores it under "checkinDay". A day
    // earlier in the year (a new year) counts nothing.
    void CheckProgress() override;
    // Also clears checkinDay and checkinYear.
    void ResetData() override;
    // Resets, then starts counting from `day` of `year`.
    void OnGetMission(int day, int year, int progressInit) override;
    // The base payload followed by "checkinDay_" and "checkinYear_".
    std::string SaveToJson() const override;
    // The base members plus checkinDay, checkinYear and index.
    bool LoadFromJson(std::string_view json) override;

    int checkinDay = 0;   // day of the year of the last counted check-in
    int checkinYear = 0;  // year given when the mission was drawn
};

}  // namespace game
