/*
 * Holds the level checker to two promises: the maps in the source tree must pass it, and a small
 * room written as JSON must draw the complaint that each prepared fault deserves. The tests share
 * the static state of engine::Resources, so each one unloads and sets the root folder before it
 * reads a map. The room tests write into a scratch folder, bake a navigation mesh there, and then
 * check the map against it. Their fixture points the root back at the source tree's assets when it
 * goes away.
 */
#include "tools/levelcheck/LevelCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/core/Resources.h"
#include "tests/support/ScratchDir.h"

namespace {

// Pads the number to three digits, so 7 gives "Levels/Level_007". The path is relative to the
// Resources root and has no file extension.
std::string MapPath(int number) {
    char text[32];
    std::snprintf(text, sizeof text, "Levels/Level_%03d", number);
    return text;
}

// Looks for the words as a case-sensitive part of any one problem, so rewording a message in the
// checker can fail these tests. An empty problem list gives false.
bool Mentions(const levelcheck::Report& r, const std::string& words) {
    return std::any_of(r.problems.begin(), r.problems.end(),
                       [&](const std::string& p) { return p.find(words) != std::string::npos; });
}

// ------------------------------------------------------------------ the shipped maps

class ShippedLevel : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        engine::Resources::UnloadAll();
        engine::Resources::SetRoot(std::filesystem::path(VANTREL_SOURCE_DIR) / "assets" /
                                   "Resources");
    }
};

TEST_P(ShippedLevel, PassesEveryCheck) {
    const levelcheck::Report r = levelcheck::CheckLevel(MapPath(GetParam()));
    // Each problem becomes a failure of its own, so one run lists everything wrong with the map.
    for (const std::string& p : r.problems) {
        ADD_FAILURE() << r.level << ": " << p;
    }
    // An empty problem list adds no failures above, so this also demands that the report carries a
    // usable win condition.
    EXPECT_GE(r.enemyCondition, 1);
}

// Range leaves out its end value, so this covers levels 1 to 50.
INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevel, ::testing::Range(1, 51));

TEST(ShippedLevels, TeachFirstThenMixFogKeysAndBonusMaps) {
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(std::filesystem::path(VANTREL_SOURCE_DIR) / "assets" / "Resources");
    int fog = 0, withKeys = 0;
    for (int n = 1; n <= 50; ++n) {
        const levelcheck::Report r = levelcheck::CheckLevel(MapPath(n));
        // Compares both ways: levels 1 to 3 must be tutorials, and from level 4 on none may be.
        EXPECT_EQ(r.tutorial, n <= 3) << r.level;
        fog += r.fog ? 1 : 0;
        // Counts maps that hold keys, not the keys themselves: a map with two keys still adds one.
        withKeys += r.keys > 0 ? 1 : 0;
    }
    EXPECT_GE(fog, 5);
    // Three keys open the prize box: it should open every few levels.
    EXPECT_GE(withKeys, 25);
}

// ------------------------------------------------------------------ faults the check finds

// A small room: ground 10 x 14, walls on its edges, a pillar, the character and two guards.
std::string Room(const std::string& levelData, const std::string& guard2 = "[1, 0, 3]",
                 const std::string& extra = "") {
    // The pieces are pasted in as raw JSON. levelData may hold several components separated by
    // commas, while extra follows the closing brace of Guards and so must begin with a comma. The
    // ground's collider spans y from -0.2 to 0, which puts the floor's surface at height 0.
    return R"({ "name": "Room", "components": [ )" + levelData + R"( ],
      "children": [
        { "name": "Ground", "tag": "Ground", "transform": { "scale": [10, 1, 14] },
          "components": [ { "type": "BoxCollider", "center": [0, -0.1, 0], "size": [1, 0.2, 1] } ] },
        { "name": "Walls", "children": [
          { "name": "North", "tag": "Obstacle",
            "transform": { "position": [0, 1, 6.5], "scale": [10, 2, 1] },
            "components": [ { "type": "BoxCollider" } ] },
          { "name": "Pillar", "tag": "Obstacle",
            "transform": { "position": [-2, 1, 0], "scale": [1, 2, 1] },
            "components": [ { "type": "BoxCollider" } ] } ] },
        { "name": "Player", "tag": "Player", "transform": { "position": [0, 0, -5] } },
        { "name": "Guards", "children": [
          { "name": "A", "tag": "Enemy", "transform": { "position": [2, 0, 2] } },
          { "name": "B", "tag": "EnemyShield", "transform": { "position": )" +
           guard2 + R"( } } ] } )" + extra + R"(
      ] })";
}

// Two eliminations is the most the room's two guards allow; the fault cases go above and below it.
const std::string kPlainData = R"({ "type": "LevelData", "enemyCondition": 2 })";

class LevelCheckFaults : public ::testing::Test {
  protected:
    LevelCheckFaults() {
        engine::Resources::UnloadAll();
        engine::Resources::SetRoot(scratch.Path());
    }
    // This body runs before the members are destroyed, so the root has left the scratch folder by
    // the time scratch goes.
    ~LevelCheckFaults() override {
        engine::Resources::UnloadAll();
        engine::Resources::SetRoot(std::filesystem::path(VANTREL_SOURCE_DIR) / "assets" /
                                   "Resources");
    }
    // Writes the map, bakes it, then (optionally) replaces the map without baking again.
    levelcheck::Report Check(const std::string& json, const std::string& afterBake = "") {
        scratch.Write("Levels/Room.json", json);
        // A test may call Check many times with the same path, so the room loaded by the previous
        // call has to be dropped first.
        engine::Resources::UnloadAll();
        std::string error;
        // An ASSERT cannot be used here because it returns without a value, and this method
        // returns a report.
        EXPECT_TRUE(levelcheck::BakeLevel("Levels/Room", &error)) << error;
        if (!afterBake.empty()) {
            scratch.Write("Levels/Room.json", afterBake);
        }
        // Makes the check load from disk what was written last, not what baking left in memory.
        engine::Resources::UnloadAll();
        return levelcheck::CheckLevel("Levels/Room");
    }
    testing_support::ScratchDir scratch;
};

TEST_F(LevelCheckFaults, AHealthyRoomPasses) {
    const levelcheck::Report r = Check(Room(kPlainData));
    EXPECT_TRUE(r.Ok()) << (r.problems.empty() ? "" : r.problems[0]);
    EXPECT_EQ(r.guards, 2);
}

TEST_F(LevelCheckFaults, EachFaultIsNamed) {
    struct Case {
        const char* what;
        std::string map;
        std::string afterBake;
        const char* expected;
    };
    // Taken as unit boxes under these scales, the four walls overlap at the corners and leave a
    // closed space with x from 2.5 to 4.5 and z from -4.7 to -1.3. A guard at [3.5, 0, -3] stands
    // on good ground in its middle, so only the way to it is blocked.
    const std::string enclosed = R"(, { "name": "Cage", "children": [
        { "name": "W1", "tag": "Obstacle", "transform": { "position": [3.5, 1, -1], "scale": [3, 2, 0.6] }, "components": [ { "type": "BoxCollider" } ] },
        { "name": "W2", "tag": "Obstacle", "transform": { "position": [3.5, 1, -5], "scale": [3, 2, 0.6] }, "components": [ { "type": "BoxCollider" } ] },
        { "name": "W3", "tag": "Obstacle", "transform": { "position": [2.2, 1, -3], "scale": [0.6, 2, 4.6] }, "components": [ { "type": "BoxCollider" } ] },
        { "name": "W4", "tag": "Obstacle", "transform": { "position": [4.8, 1, -3], "scale": [0.6, 2, 4.6] }, "components": [ { "type": "BoxCollider" } ] } ] })";
    // A guard with eyes two metres from the character's start.
    const std::string watcher = R"(, { "name": "Watcher", "tag": "Enemy",
        "transform": { "position": [0, 0, -3] },
        "children": [ { "name": "Eye", "components": [
          { "type": "FieldOfView", "viewRadius": 5, "viewAngle": 70 } ] } ] })";
    const std::string longText = R"(, { "name": "Sign", "components": [
        { "type": "TextMesh", "text": "Hold your finger on the ground to walk there",
          "characterSize": 0.45 } ] })";
    // An empty afterBake means the baked map itself is checked. The last two cases bake a plain
    // room and then swap the map, so the fault appears only after baking. In the moved map guard B
    // stays at [1, 0, 3], outside the cage.
    const Case cases[] = {
        {"a guard watching the start", Room(kPlainData, "[1, 0, 3]", watcher), "",
         "watches the character's start"},
        {"a text wider than the screen", Room(kPlainData, "[1, 0, 3]", longText), "",
         "runs off the screen"},
        {"no win condition", Room(R"({ "type": "LevelData", "enemyCondition": 0 })"), "",
         "must be positive"},
        {"more eliminations than guards", Room(R"({ "type": "LevelData", "enemyCondition": 3 })"),
         "", "is more than the 2 guards"},
        {"tutorial without overlays",
         Room(R"({ "type": "LevelData", "enemyCondition": 1, "isLevelTut": true })"), "",
         "needs at least one overlay"},
        {"guard inside the pillar", Room(kPlainData, "[-2, 0, 0]"), "", "overlaps the wall"},
        {"guard off the ground", Room(kPlainData, "[30, 0, 0]"), "",
         "is not on the navigation mesh"},
        {"guard shut in a cage", Room(kPlainData, "[3.5, 0, -3]", enclosed), "",
         "cannot be reached"},
        {"map moved after baking", Room(kPlainData), Room(kPlainData, "[1, 0, 3]", enclosed),
         "out of date"},
        {"unknown component", Room(kPlainData),
         Room(R"({ "type": "LevelData", "enemyCondition": 2 }, { "type": "NoSuchThing" })"),
         "does not load"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const levelcheck::Report r = Check(c.map, c.afterBake);
        // Other problems may be reported as well; only the expected one has to be among them.
        EXPECT_TRUE(Mentions(r, c.expected))
            << (r.problems.empty() ? std::string("no problem found") : r.problems[0]);
    }
}

TEST_F(LevelCheckFaults, AMissingBakedMeshIsReported) {
    // Writes the map directly because Check would bake it.
    scratch.Write("Levels/Room.json", Room(kPlainData));
    const levelcheck::Report r = levelcheck::CheckLevel("Levels/Room");
    EXPECT_TRUE(Mentions(r, "no baked navigation mesh"));
}

}  // namespace
