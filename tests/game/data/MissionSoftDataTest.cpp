/*
 * Covers the three mission slots: how they are first drawn from the pools, saved, restored and
 * refilled. Two preference keys work together: "MD" names the mission asset of each slot, and "CM"
 * holds a list of progress payloads, one for each slot. Text in "MD" that cannot be used leads to
 * a new draw, while damage in "CM" still leaves a mission in each slot. The slots point at the
 * pools' own mission objects, which keep progress in memory, so a simulated restart has to unload
 * the assets as well.
 */
#include "game/data/MissionSoftData.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "tests/game/data/DataFixture.h"

namespace game {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::Prefs;
using Json = nlohmann::json;

class MissionSoftDataTest : public DataFixture {
  protected:
    MissionSoftDataTest() {
        // Fresh mission objects: they carry their progress in memory.
        engine::Resources::UnloadAll();
        // Fixes the shared random generator, so that draws made during a load repeat from run to
        // run.
        engine::Random::Shared().Seed(7);
    }
    // Call this again after Restart(), which unloads the assets, instead of keeping the earlier
    // reference.
    const MissionData& Pools() {
        const MissionData* pools = ResourcesData::Instance()->MissionData();
        EXPECT_NE(pools, nullptr);
        return *pools;
    }
    // What a new launch does: run-only state and the loaded assets are gone.
    void Restart() {
        // Both resets come before the load. If the old mission objects stayed, their progress in
        // memory could pass for progress read from the save.
        SaveData::ResetRunState();
        engine::Resources::UnloadAll();
        SaveData::LoadMissionData();
    }
    // Names each slot by asset path, because a restart loads new objects and pointers from before
    // it cannot be compared. "-" stands for an empty slot and "?" for an object without a known
    // path.
    static std::vector<std::string> SlotPaths() {
        std::vector<std::string> paths;
        for (const auto& m : SaveData::MissionSoftData()->MissionActions()) {
            paths.push_back(m ? engine::Resources::PathOf(&m->gameObject()).value_or("?") : "-");
        }
        return paths;
    }
};

TEST_F(MissionSoftDataTest, TheFirstDrawGivesTheVideoMissionAndTwoDifferentKinds) {
    // With one seed the two kinds could differ by luck, so the rule is tried over 40 draws.
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        engine::Random random(seed);
        const MissionSoftData slots(Pools(), random);
        ASSERT_EQ(slots.MissionActions().size(), 3u);
        for (const auto& m : slots.MissionActions()) {
            ASSERT_TRUE(m) << "seed " << seed;
        }
        EXPECT_EQ(slots.MissionActions()[1]->missionType, MissionType::WatchVideo);
        EXPECT_NE(slots.MissionActions()[0]->missionType, slots.MissionActions()[2]->missionType)
            << "seed " << seed;
    }
}

TEST_F(MissionSoftDataTest, AFirstLoadDrawsMissionsWithoutWritingAnything) {
    SaveData::LoadMissionData();
    ASSERT_NE(SaveData::MissionSoftData(), nullptr);
    EXPECT_EQ(SaveData::MissionSoftData()->MissionActions().size(), 3u);
    // A draw alone leaves no record: both keys appear only when the game saves.
    EXPECT_FALSE(Prefs::HasKey("MD"));
    EXPECT_FALSE(Prefs::HasKey("CM"));
}

TEST_F(MissionSoftDataTest, SavedSlotsAndProgressComeBackAfterARestart) {
    SaveData::LoadMissionData();
    auto& slots = SaveData::MissionSoftData()->MissionActions();
    // Slots 0 and 2 get different changes and slot 1 none, so progress restored into the wrong
    // slot would show.
    slots[0]->countProgress = 2;
    slots[0]->countTimeGet = 1;
    slots[2]->isFinish = true;
    slots[2]->countProgress = slots[2]->CurrentTarget();
    // The paths are copied out here because the slots themselves do not outlast the restart.
    const std::vector<std::string> before = SlotPaths();
    SaveData::SaveMissionData();

    const std::string md = Prefs::GetString("MD");
    // rfind with position 0 can match only at the start, so this is a prefix test: 0 means that
    // the text begins this way.
    EXPECT_EQ(md.rfind(R"({"missionActions":[{"asset":"Data/Mission/)", 0), 0u) << md;
    const std::string cm = Prefs::GetString("CM");
    // Each payload is stored as a string inside the list, not as a nested object, hence the
    // escaped quotes.
    EXPECT_EQ(cm.rfind(R"({"missionString_":["{\"numberCondition_\":0,)", 0), 0u) << cm;

    Restart();
    ASSERT_NE(SaveData::MissionSoftData(), nullptr);
    EXPECT_EQ(SlotPaths(), before);
    const auto& back = SaveData::MissionSoftData()->MissionActions();
    EXPECT_EQ(back[0]->countProgress, 2);
    EXPECT_EQ(back[0]->countTimeGet, 1);
    EXPECT_TRUE(back[2]->isFinish);
    EXPECT_EQ(back[1]->countProgress, 0);
}

TEST_F(MissionSoftDataTest, AShortProgressListLeavesTheOtherSlotsOnThePoolsFirstMission) {
    SaveData::LoadMissionData();
    SaveData::SaveMissionData();
    // Only slot 0's payload, naming the general pool's mission at position 2.
    Prefs::SetString(
        "CM", R"({"missionString_":["{\"countProgress_\":1,\"index_\":2,\"limitTimeGet_\":4}"]})");
    Restart();
    const auto& slots = SaveData::MissionSoftData()->MissionActions();
    const auto& pool = Pools().MissionActions();
    // The payload's index_ chooses the mission, so slot 0 takes position 2 of the general pool
    // whatever asset "MD" named.
    EXPECT_EQ(slots[0].Get(), pool[2].Get());
    EXPECT_EQ(slots[0]->countProgress, 1);
    // Slot 1 has no payload and also falls back to the general pool, not to the pool of video and
    // log-in missions.
    EXPECT_EQ(slots[1].Get(), pool[0].Get());
    EXPECT_EQ(slots[2].Get(), pool[0].Get());
}

TEST_F(MissionSoftDataTest, ABrokenSlotListDrawsNewMissionsAndKeepsTheRestOfTheSave) {
    // In order: text cut off, text that is not JSON, a list instead of an object, a member of the
    // wrong type and a missing member.
    const char* broken[] = {
        R"({"missionActions":[{"asset":"Data/Mi)", "garbage \x01",    R"(["a list"])",
        R"({"missionActions":"three"})",           R"({"other":[]})",
    };
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        // Leaves no "CM" behind, so the single warning expected below can only be about "MD".
        Prefs::DeleteAll();
        // An unrelated saved value, which must survive the bad slot list.
        SaveData::SetGem(300);
        Prefs::SetString("MD", text);
        LogCapture capture;
        Restart();
        ASSERT_NE(SaveData::MissionSoftData(), nullptr);
        EXPECT_EQ(SaveData::MissionSoftData()->MissionActions().size(), 3u);
        EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
        EXPECT_TRUE(capture.Contains(LogLevel::Warning, "\"MD\""));
        EXPECT_EQ(Prefs::GetString("MD"), text) << "the bad text stays until the game saves";
        EXPECT_EQ(SaveData::Gem(), 300);
    }
}

TEST_F(MissionSoftDataTest, BrokenProgressKeepsTheSavedSlots) {
    SaveData::LoadMissionData();
    SaveData::SaveMissionData();
    const std::vector<std::string> saved = SlotPaths();
    // Here the outer text itself is at fault: cut off, a list, or a member that is not a list.
    const char* broken[] = {"{\"missionString_\":[", "[]", R"({"missionString_":"x"})"};
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        Prefs::SetString("CM", text);
        LogCapture capture;
        Restart();
        EXPECT_EQ(SlotPaths(), saved) << "the slots come from \"MD\"";
        EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
        EXPECT_EQ(Prefs::GetString("CM"), text);
    }
    // One bad payload among good ones: that slot starts over, the others keep their progress.
    SaveData::MissionSoftData()->MissionActions()[0]->countProgress = 1;
    SaveData::SaveMissionData();
    const Json cm = Json::parse(Prefs::GetString("CM"));
    Json damaged = cm;
    // The outer list stays valid JSON and only the text inside slot 2's payload is broken.
    damaged["missionString_"][2] = "{not json";
    Prefs::SetString("CM", damaged.dump());
    LogCapture capture;
    Restart();
    const auto& slots = SaveData::MissionSoftData()->MissionActions();
    EXPECT_EQ(slots[0]->countProgress, 1);
    // A payload that cannot be parsed names no mission, so the slot falls back to the first one of
    // the general pool.
    EXPECT_EQ(slots[2].Get(), Pools().MissionActions()[0].Get());
    EXPECT_EQ(slots[2]->countProgress, 0);
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
}

TEST_F(MissionSoftDataTest, SlotOneAlternatesBetweenTheVideoAndTheLoginMission) {
    clock().SetDate(2026, 4, 10);  // day 100
    struct Case {
        const char* what;
        int storedCheckinDay;  // 0: none stored
        int startDay;          // the login mission's checkinDay when it arrives
    };
    // Today is day 100. A stored 100 is kept, so the first count comes on day 101; 99 lets day 100
    // itself count. With nothing stored the start is the day before today, 100 - 1 = 99.
    const Case cases[] = {
        {"today already counted: counting starts tomorrow", 100, 100},
        {"today not counted yet: today counts", 99, 99},
        {"nothing stored", 0, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs::DeleteAll();
        if (c.storedCheckinDay != 0) {
            Prefs::SetInt("checkinDay", c.storedCheckinDay);
        }
        engine::Random random(5);
        MissionSoftData slots(Pools(), random);
        ASSERT_EQ(slots.MissionActions()[1]->missionType, MissionType::WatchVideo);
        // Gives the video mission progress, so that its return further down shows whether it was
        // reset.
        slots.MissionActions()[1]->countProgress = 1;
        Prefs::SetInt("LoginConsecutive", 3);  // slot 1 never reads a stored tier
        slots.GetNewMission(1, Pools(), random);
        // The cast gives null for any other kind, so the check after it also proves the kind.
        auto* login = dynamic_cast<LoginXConsecutiveDays*>(slots.MissionActions()[1].Get());
        ASSERT_NE(login, nullptr) << "the video mission is followed by the log-in mission";
        // The slot holds the pool's own object and not a copy, so changes to it stay in the pool
        // until a reset.
        EXPECT_EQ(login, Pools().MissionType2()[1].Get());
        EXPECT_EQ(login->CheckinDay(), c.startDay);
        EXPECT_EQ(login->CheckinYear(), 2026);
        EXPECT_EQ(login->countTimeGet, 0);
        EXPECT_EQ(login->countProgress, 0);
        // Finishes the log-in mission, as it would be when its slot is refilled.
        login->countProgress = 2;
        login->isFinish = true;
        slots.GetNewMission(1, Pools(), random);
        MissionAction* video = slots.MissionActions()[1].Get();
        EXPECT_EQ(video, Pools().MissionType2()[0].Get()) << "and then the video mission again";
        EXPECT_EQ(video->countProgress, 0) << "reset";
        EXPECT_FALSE(video->isFinish);
    }
}

TEST_F(MissionSoftDataTest, ANewMissionOfSlotZeroOrTwoDiffersFromTheOtherAndTakesItsStoredTier) {
    // Stores tier 2 for each kind that these slots can draw, so the expected tier is the same
    // whichever comes up.
    for (const char* kind :
         {"EliminateTargets", "CollectGems", "CompleteLevels", "CompleteALevelNoDamage"}) {
        Prefs::SetInt(kind, 2);
    }
    for (std::uint64_t seed = 1; seed <= 30; ++seed) {
        engine::Random random(seed);
        MissionSoftData slots(Pools(), random);
        for (int slot : {0, 2}) {
            // Slot 2 is compared with the mission that slot 0 has just received, not with the one
            // from the first draw.
            const int other = slot == 0 ? 2 : 0;
            // If the same mission object is drawn again, this progress must be gone.
            slots.MissionActions()[slot]->countProgress = 1;
            slots.GetNewMission(slot, Pools(), random);
            const MissionAction* drawn = slots.MissionActions()[slot].Get();
            ASSERT_NE(drawn, nullptr);
            EXPECT_NE(drawn->missionType, slots.MissionActions()[other]->missionType)
                << "seed " << seed << " slot " << slot;
            EXPECT_EQ(drawn->countTimeGet, 2) << "the tier the last claim of the kind left";
            EXPECT_EQ(drawn->countProgress, 0);
            EXPECT_FALSE(drawn->isFinish);
        }
        EXPECT_EQ(slots.MissionActions()[1]->missionType, MissionType::WatchVideo)
            << "slot 1 is not touched";
    }
    engine::Random random(1);
    MissionSoftData slots(Pools(), random);
    // A copy of the list, since a reference would change along with the slots and prove nothing.
    const auto before = slots.MissionActions();
    slots.GetNewMission(3, Pools(), random);
    slots.GetNewMission(-1, Pools(), random);
    EXPECT_EQ(slots.MissionActions(), before) << "a slot outside 0 to 2 changes nothing";
}

TEST_F(MissionSoftDataTest, ADamagedPayloadGivesTheAuthoredMissionWithOneWarning) {
    SaveData::LoadMissionData();
    SaveData::SaveMissionData();
    // Read before the damaged loads, to show that a payload's limit does not replace the authored
    // one.
    const int authoredLimit = Pools().MissionActions()[0]->limitTimeGet;
    // Each text has one fault. The first four give a member the wrong type; the rest give an index
    // outside the pool, the last being too large for a 32-bit int.
    const char* payloads[] = {
        R"({"countProgress_":"2","index_":1})",
        R"({"countProgress_":1,"isFinish_":1,"index_":1})",
        R"({"countProgress_":1,"limitTimeGet_":2.5,"index_":1})",
        R"({"countProgress_":1,"index_":"1"})",
        R"({"countProgress_":1,"index_":99})",
        R"({"countProgress_":1,"index_":-1})",
        R"({"countProgress_":1,"index_":99999999999})",
    };
    for (const char* payload : payloads) {
        SCOPED_TRACE(payload);
        Json cm = Json::parse(Prefs::GetString("CM"));
        // The same bad payload goes into all three slots, yet the load must give a single warning,
        // not three.
        cm["missionString_"] = Json::array({payload, payload, payload});
        Prefs::SetString("CM", cm.dump());
        LogCapture capture;
        Restart();
        const auto& slots = SaveData::MissionSoftData()->MissionActions();
        ASSERT_EQ(slots.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            ASSERT_TRUE(slots[k]) << "slot " << k;
            // The progress of 1 in most of these texts is itself valid, but one bad member makes
            // the load drop the whole payload.
            EXPECT_EQ(slots[k]->countProgress, 0) << "slot " << k;
            EXPECT_FALSE(slots[k]->isFinish);
        }
        // Slot 1 has to keep one of its own two kinds here, unlike a slot whose payload is absent
        // from the list, which takes the general pool's first mission.
        EXPECT_EQ(slots[1]->missionType == MissionType::WatchVideo ||
                      slots[1]->missionType == MissionType::LoginConsecutive,
                  true);
        EXPECT_EQ(Pools().MissionActions()[0]->limitTimeGet, authoredLimit);
        EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
    }
}

}  // namespace
}  // namespace game
