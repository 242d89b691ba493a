/*
 * Draws, replaces, saves and restores the missions held in the three slots. The slots refer to the
 * pools' own objects, so progress lives in those objects and not in this class. Saving is split in
 * two: ToJson names each slot's asset, and SaveCurrentMission writes each object's payload.
 * Loading follows the same order, FromJson first and LoadCurrentMission second, because the second
 * step keeps the existing slots when it finds no usable payload record. GetNewMission and
 * InsertMissionToList change the slots in memory and leave writing those two records to the
 * caller.
 */
#include "game/data/MissionSoftData.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/time/Time.h"
#include "game/data/ResourcesData.h"

namespace game {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kCurrentMissionsKey = "CM";

// A position outside the pool gives null, so in an empty pool even position 0 does. Callers test
// the result before using it.
MissionAction* Entry(const std::vector<engine::Ref<MissionAction>>& pool, int position) {
    if (position < 0 || static_cast<std::size_t>(position) >= pool.size()) {
        return nullptr;
    }
    return pool[static_cast<std::size_t>(position)].Get();
}

// The first entry of the pool a slot draws from (the second pool for slot 1).
MissionAction* DefaultFor(const MissionData& pools, int slot) {
    return Entry(slot == 1 ? pools.MissionType2() : pools.MissionActions(), 0);
}

// The resource path of the mission asset an object is the root of.
std::string AssetPathOf(const MissionAction* mission) {
    if (mission == nullptr) {
        return {};
    }
    // An object without a known resource path gets the same empty text as a null mission.
    return engine::Resources::PathOf(&mission->gameObject()).value_or(std::string());
}

// A payload the game wrote: an object whose known members have their own JSON types (integers,
// and true or false for "isFinish_"). Missing members are fine: they count as 0 or false.
bool PayloadIsValid(const Json& record) {
    if (!record.is_object()) {
        return false;
    }
    for (const char* name : {"numberCondition_", "limitTimeGet_", "countTimeGet_", "countProgress_",
                             "index_", "checkinDay_", "checkinYear_"}) {
        // The test is on the JSON type, not the value: 3 passes, while 3.0 parses as floating
        // point and makes the payload invalid.
        const auto member = record.find(name);
        if (member != record.end() && !member->is_number_integer()) {
            return false;
        }
    }
    const auto finished = record.find("isFinish_");
    return finished == record.end() || finished->is_boolean();
}

}  // namespace

MissionSoftData::MissionSoftData(const MissionData& pools, engine::Random& random) {
    const auto& pool = pools.MissionActions();
    const int last = static_cast<int>(pool.size()) - 1;
    // For an empty pool last is -1; raising it to 0 keeps the range in order, and Entry then
    // answers null for the draw.
    MissionAction* first = Entry(pool, random.RangeInt(0, std::max(last, 0)));
    MissionAction* third = Entry(pool, random.RangeInt(0, std::max(last, 0)));
    // A pool of one kind could never give a different third mission; stop after the pool's
    // size in draws rather than spin.
    for (int tries = 0; first != nullptr && third != nullptr &&
                        third->missionType == first->missionType && tries < 64 * (last + 1);
         ++tries) {
        // A pool of 5 entries allows 64 * 5 = 320 redraws. When they run out, the last draw stands
        // although its kind equals the first slot's.
        third = Entry(pool, random.RangeInt(0, last));
    }
    MissionAction* second = Entry(pools.MissionType2(), 0);
    if (second != nullptr) {
        const engine::CalendarDate today = engine::Time::Today();
        second->OnGetMission(today.dayOfYear - 1, today.year, 0);
    }
    missionActions = {engine::Ref<MissionAction>(first), engine::Ref<MissionAction>(second),
                      engine::Ref<MissionAction>(third)};
}

engine::Random& MissionSoftData::Draws() {
    // One generator serves the whole process. It is returned by reference so that a load can
    // reseed it by assignment and later draws continue that sequence.
    static engine::Random draws;
    return draws;
}

void MissionSoftData::GetNewMission(int indexSlotMission) {
    ResourcesData* resources = ResourcesData::Instance();
    const MissionData* pools = resources != nullptr ? resources->MissionData() : nullptr;
    // Without the loaded pools the slot keeps its present mission.
    if (pools != nullptr) {
        GetNewMission(indexSlotMission, *pools, Draws());
    }
}

void MissionSoftData::GetNewMission(int indexSlotMission, const MissionData& pools,
                                    engine::Random& random) {
    // The size test matters for a default-constructed record, which has no slots; the indexing
    // below relies on three.
    if (indexSlotMission < 0 || indexSlotMission >= kSlotCount ||
        missionActions.size() < static_cast<std::size_t>(kSlotCount)) {
        return;
    }
    const auto slot = static_cast<std::size_t>(indexSlotMission);
    if (indexSlotMission == 1) {
        const MissionAction* current = missionActions[1].Get();
        // An empty slot takes the other branch and so receives the watch-a-video mission.
        if (current != nullptr && current->missionType == MissionType::WatchVideo) {
            MissionAction* login = Entry(pools.MissionType2(), 1);
            if (login == nullptr) {
                return;
            }
            login->ResetData();
            const engine::CalendarDate today = engine::Time::Today();
            // Compares the stored key, not the mission's field, which ResetData has just cleared.
            // On day 40 with 40 stored, counting starts from 40 and today is not counted twice;
            // with another stored value it starts from 39, so today can still count.
            const bool countedToday =
                engine::Prefs::GetInt(LoginXConsecutiveDays::kCheckinDayKey, 0) == today.dayOfYear;
            login->OnGetMission(countedToday ? today.dayOfYear : today.dayOfYear - 1, today.year,
                                0);
            missionActions[1] = engine::Ref<MissionAction>(login);
        } else {
            MissionAction* video = Entry(pools.MissionType2(), 0);
            if (video == nullptr) {
                return;
            }
            video->ResetData();
            missionActions[1] = engine::Ref<MissionAction>(video);
        }
        return;
    }
    const auto& pool = pools.MissionActions();
    if (pool.empty()) {
        return;
    }
    const int last = static_cast<int>(pool.size()) - 1;
    // Slot 0 is compared with slot 2 and slot 2 with slot 0. The slot's own outgoing mission is
    // not excluded, so the mission just claimed can be drawn again.
    const MissionAction* other = missionActions[indexSlotMission == 0 ? 2 : 0].Get();
    MissionAction* drawn = Entry(pool, random.RangeInt(0, last));
    // A pool of a single kind could never differ: give up after many draws rather than spin.
    for (int tries = 0; drawn != nullptr && other != nullptr &&
                        drawn->missionType == other->missionType && tries < 64 * (last + 1);
         ++tries) {
        drawn = Entry(pool, random.RangeInt(0, last));
    }
    if (drawn == nullptr) {
        return;
    }
    // The reset has to come before the tier is set, since it puts countTimeGet back to 0 and would
    // wipe the stored tier. With 2 stored for the kind, the mission starts with no progress on its
    // third tier.
    drawn->ResetData();
    drawn->countTimeGet = engine::Prefs::GetInt(MissionTypeName(drawn->missionType), 0);
    missionActions[slot] = engine::Ref<MissionAction>(drawn);
}

std::string MissionSoftData::ToJson() const {
    Json list = Json::array();
    for (const auto& mission : missionActions) {
        // A null mission still adds an entry, so positions in the list stay equal to slot numbers.
        // The nested braces build an object with one member, because the inner pair starts with a
        // string.
        list.push_back(Json{{"asset", AssetPathOf(mission.Get())}});
    }
    Json json = Json::object();
    json["missionActions"] = std::move(list);
    return json.dump();
}

engine::Result<MissionSoftData> MissionSoftData::FromJson(std::string_view text,
                                                          const MissionData& pools) {
    // The last argument turns parse exceptions off; malformed text comes back as a discarded
    // value, tested next.
    const Json json = Json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        return engine::Failure{"not a JSON object"};
    }
    const auto list = json.find("missionActions");
    if (list == json.end() || !list->is_array()) {
        return engine::Failure{"\"missionActions\" is missing or not a list"};
    }
    MissionSoftData record;
    record.missionActions.reserve(kSlotCount);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        MissionAction* mission = nullptr;
        // A list shorter than three leaves the remaining slots to DefaultFor, and entries past the
        // third are ignored.
        if (static_cast<std::size_t>(slot) < list->size()) {
            const Json& element = (*list)[static_cast<std::size_t>(slot)];
            const auto asset = element.is_object() ? element.find("asset") : element.end();
            if (element.is_object() && asset != element.end() && asset->is_string()) {
                const std::string path = asset->get<std::string>();
                // Only missions of the pools: a path elsewhere is not a slot's mission.
                for (const auto* pool : {&pools.MissionActions(), &pools.MissionType2()}) {
                    for (const auto& candidate : *pool) {
                        if (candidate && AssetPathOf(candidate.Get()) == path) {
                            // The search goes on after a match and covers both pools for each
                            // slot, so among entries with the same path the last one wins.
                            mission = candidate.Get();
                        }
                    }
                }
            }
        }
        record.missionActions.emplace_back(mission != nullptr ? mission : DefaultFor(pools, slot));
    }
    return record;
}

void MissionSoftData::SaveCurrentMission() const {
    Json strings = Json::array();
    for (const auto& mission : missionActions) {
        // An empty slot writes an empty text to hold its place; loading treats that as a payload
        // with no members.
        strings.push_back(mission ? mission->SaveToJson() : std::string());
    }
    Json json = Json::object();
    json["missionString_"] = std::move(strings);
    engine::Prefs::SetString(kCurrentMissionsKey, json.dump());
}

// The new slots are built in a local list that replaces missionActions at the end, so the early
// returns leave the present slots as they are. The mission objects themselves are changed along
// the way.
void MissionSoftData::LoadCurrentMission(const MissionData& pools) {
    const std::string text = engine::Prefs::GetString(kCurrentMissionsKey, "");
    if (text.empty()) {
        return;
    }
    const Json json = Json::parse(text, nullptr, false);
    // Text that fails to parse is not an object either, so it ends in the same warning as a record
    // of the wrong shape.
    const auto strings = json.is_object() ? json.find("missionString_") : json.end();
    if (!json.is_object() || strings == json.end() || !strings->is_array()) {
        engine::log::Warning(
            "[SaveData] the saved mission progress \"CM\" is not valid; the missions keep the "
            "slots saved under \"MD\" until they are saved again");
        return;
    }
    // The list has three slots from the start. With only two payloads saved, slot 2 stays on this
    // starting entry.
    std::vector<engine::Ref<MissionAction>> slots(
        kSlotCount, engine::Ref<MissionAction>(Entry(pools.MissionActions(), 0)));
    bool damaged = false;
    for (std::size_t k = 0; k < strings->size() && k < slots.size(); ++k) {
        const Json& element = (*strings)[k];
        const std::string payload = element.is_string() ? element.get<std::string>() : "";
        const Json record = Json::parse(payload.empty() ? "{}" : payload, nullptr, false);
        // An element that is not a string was replaced by an empty payload, which passes
        // PayloadIsValid as an empty object; the is_string test is what marks it as damaged.
        bool valid = element.is_string() && PayloadIsValid(record);
        int position = 0;
        if (record.is_object()) {
            const auto index = record.find("index_");
            if (index != record.end() && index->is_number_integer()) {
                const auto value = index->get<int64_t>();
                // The range is checked before narrowing to int, because a value such as 4294967296
                // could otherwise turn into position 0. Values outside 0 to 1048575 become -1, for
                // which Entry returns null.
                position = value >= 0 && value < (1 << 20) ? static_cast<int>(value) : -1;
            }
        }
        MissionAction* mission =
            Entry(k == 1 ? pools.MissionType2() : pools.MissionActions(), position);
        if (mission == nullptr) {
            // An index the pool does not have (the asset changed since the save).
            valid = false;
            mission = DefaultFor(pools, static_cast<int>(k));
        }
        if (mission != nullptr) {
            if (valid) {
                // The result is not needed: PayloadIsValid has already accepted the record, and an
                // empty payload restores as zeros and false.
                mission->LoadFromJson(payload);
            } else {
                // The authored mission from its first tier, rather than a guess at its progress.
                mission->ResetData();
            }
        }
        damaged = damaged || !valid;
        slots[k] = engine::Ref<MissionAction>(mission);
    }
    if (damaged) {
        engine::log::Warning(
            "[SaveData] part of the saved mission progress \"CM\" is not valid; those missions "
            "start over");
    }
    missionActions = std::move(slots);
}

void MissionSoftData::InsertMissionToList(int indexSlot, MissionAction* mission) {
    // With three missions, -1 becomes 0 and 7 becomes 3, which appends. Nothing is replaced: the
    // missions from that position on move up by one and the list grows.
    const int at = std::clamp(indexSlot, 0, static_cast<int>(missionActions.size()));
    missionActions.insert(missionActions.begin() + at, engine::Ref<MissionAction>(mission));
}

}  // namespace game
