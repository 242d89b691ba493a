/*
 * Counts mission progress, picks the current target and prize, and converts a mission to and from
 * JSON text. CheckProgress adds a step until the target of the current tier is reached, marks the
 * mission finished and has SaveData store it; OnCompleMission then moves on to the next tier and
 * keeps that in Prefs. LoginXConsecutiveDays replaces the counting with one based on the day of
 * the year and adds its check-in date to the JSON.
 */
#include "game/data/MissionAction.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/Reflect.h"
#include "engine/prefs/Prefs.h"
#include "engine/time/Time.h"
#include "game/data/SaveData.h"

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
    // Reached only by a value outside the enumerators, such as a number cast to MissionType; it
    // then shares the first type's name, and so its Prefs key.
    return "EliminateTargets";
}

namespace {

using Json = nlohmann::ordered_json;

// A member as a 32-bit integer; missing or of another type counts as 0.
int IntMember(const Json& json, const char* name) {
    const auto found = json.find(name);
    // A number written with a fraction, such as 3.0, is not an integer to the JSON library and
    // gives 0 too.
    if (found == json.end() || !found->is_number_integer()) {
        return 0;
    }
    // Read as 64 bits first so that the range can be tested before narrowing: 3000000000 is above
    // 2147483647 and gives 0.
    const auto value = found->get<int64_t>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return 0;
    }
    return static_cast<int>(value);
}

bool BoolMember(const Json& json, const char* name) {
    const auto found = json.find(name);
    // Only a JSON true counts; a number 1 or the text "true" gives false.
    return found != json.end() && found->is_boolean() && found->get<bool>();
}

// Parses a payload; an empty text is an empty object. Null when the text is not an object.
std::optional<Json> ParsePayload(std::string_view text) {
    if (text.empty()) {
        return Json::object();
    }
    // The last argument turns exceptions off, so malformed text comes back as a discarded value,
    // tested below.
    Json json = Json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        return std::nullopt;
    }
    return json;
}

// The keys must match those the loading code reads, because a key that isn't found silently loads
// as 0 or false. The ordered JSON type writes them in the order they are set here.
Json BasePayload(const MissionAction& m) {
    Json json = Json::object();
    json["numberCondition_"] = m.numberCondition;
    json["limitTimeGet_"] = m.limitTimeGet;
    json["countTimeGet_"] = m.countTimeGet;
    json["countProgress_"] = m.countProgress;
    json["isFinish_"] = m.isFinish;
    json["index_"] = m.index;
    return json;
}

void LoadBase(MissionAction& m, const Json& json) {
    m.numberCondition = IntMember(json, "numberCondition_");
    m.limitTimeGet = IntMember(json, "limitTimeGet_");
    m.countTimeGet = IntMember(json, "countTimeGet_");
    m.countProgress = IntMember(json, "countProgress_");
    m.isFinish = BoolMember(json, "isFinish_");
}

}  // namespace

MissionAction::~MissionAction() = default;

int MissionAction::CurrentTarget() const {
    // Must come before the clamp: with no tiers the upper bound would be -1, below the lower one,
    // which std::clamp does not allow.
    if (targetsAndPrizes.empty()) {
        return 1;
    }
    // With three tiers, a countTimeGet of 5 uses the last one (index 2) and -1 uses the first.
    const auto tier = static_cast<std::size_t>(
        std::clamp<int>(countTimeGet, 0, static_cast<int>(targetsAndPrizes.size()) - 1));
    return targetsAndPrizes[tier].numberTarget;
}

// Picks the tier just as CurrentTarget does, so target and prize belong together; without tiers
// the prize is 0.
int MissionAction::CurrentPrize() const {
    if (targetsAndPrizes.empty()) {
        return 0;
    }
    const auto tier = static_cast<std::size_t>(
        std::clamp<int>(countTimeGet, 0, static_cast<int>(targetsAndPrizes.size()) - 1));
    return targetsAndPrizes[tier].prize;
}

void MissionAction::CheckProgress() {
    const int target = CurrentTarget();
    // A mission at its target neither counts nor saves again. With a target of 3, the call that
    // goes from 2 to 3 sets isFinish and saves; the next one returns here.
    if (countProgress >= target) {
        return;
    }
    ++countProgress;
    if (countProgress == target) {
        isFinish = true;
    }
    SaveData::SaveMissionData();
}

void MissionAction::OnCompleMission() {
    // With a limitTimeGet of 3 the tier runs 0, 1, 2 and back to 0; with a limit of 1 or less it
    // stays 0. countProgress and isFinish are left for the caller to reset.
    countTimeGet = countTimeGet + 1 < limitTimeGet ? countTimeGet + 1 : 0;
    engine::Prefs::SetInt(MissionTypeName(missionType), countTimeGet);
}

// Clears the object only: the tier that OnCompleMission put in Prefs is untouched, and nothing is
// saved.
void MissionAction::ResetData() {
    numberCondition = 0;
    countTimeGet = 0;
    countProgress = 0;
    isFinish = false;
}

void MissionAction::OnGetMission(int /*day*/, int /*year*/, int /*progressInit*/) {}

std::string MissionAction::SaveToJson() const {
    return BasePayload(*this).dump();
}

bool MissionAction::LoadFromJson(std::string_view json) {
    const auto parsed = ParsePayload(json);
    // Text that is not a JSON object still overwrites the loaded fields with 0 and false; only the
    // false result tells this from an empty text, which loads the same values and returns true.
    LoadBase(*this, parsed ? *parsed : Json::object());
    return parsed.has_value();
}

void LoginXConsecutiveDays::CheckProgress() {
    const int target = CurrentTarget();
    if (countProgress >= target) {
        return;
    }
    const int today = engine::Time::Today().dayOfYear;
    // Several calls on one day count once: with checkinDay 40 and today 41 the first call counts
    // and stores 41, and the next finds a difference of 0.
    if (today - checkinDay > 0) {
        ++countProgress;
    }
    checkinDay = today;
    engine::Prefs::SetInt(kCheckinDayKey, today);
    // Progress was below the target on entry, so the two can be equal only if this call has just
    // counted a day.
    if (countProgress == target) {
        isFinish = true;
    }
    SaveData::SaveMissionData();
}

void LoginXConsecutiveDays::ResetData() {
    MissionAction::ResetData();
    checkinDay = 0;
    checkinYear = 0;
}

void LoginXConsecutiveDays::OnGetMission(int day, int year, int /*progressInit*/) {
    // Has to come first, because ResetData zeroes the check-in date set below. With today passed
    // as the day, a check on the same day does not count yet.
    ResetData();
    checkinDay = day;
    checkinYear = year;
}

std::string LoginXConsecutiveDays::SaveToJson() const {
    Json json = BasePayload(*this);
    json["checkinDay_"] = checkinDay;
    json["checkinYear_"] = checkinYear;
    return json.dump();
}

bool LoginXConsecutiveDays::LoadFromJson(std::string_view json) {
    const auto parsed = ParsePayload(json);
    // Both branches give a temporary copy, which this const reference keeps alive to the end of
    // the function.
    const Json& record = parsed ? *parsed : Json::object();
    LoadBase(*this, record);
    checkinDay = IntMember(record, "checkinDay_");
    checkinYear = IntMember(record, "checkinYear_");
    index = IntMember(record, "index_");
    return parsed.has_value();
}
EliminateXTargets::~EliminateXTargets() = default;
CollectXGems::~CollectXGems() = default;
CompleteXLevels::~CompleteXLevels() = default;
CompleteLevelNODamage::~CompleteLevelNODamage() = default;
WatchAVideoToFreeGem::~WatchAVideoToFreeGem() = default;
LoginXConsecutiveDays::~LoginXConsecutiveDays() = default;

}  // namespace game
