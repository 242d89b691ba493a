// Which map each level number loads, and the bullet pool that lives with the level controller.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Resources.h"
#include "game/core/PoolManager.h"
#include "game/data/SaveData.h"
#include "game/level/GameController.h"
#include "game/level/LevelData.h"
#include "tests/game/level/LevelFixture.h"
#include "tests/game/level/LevelPlayFixture.h"

namespace game::testing {
namespace {

// Fifty small maps; map N wins after N eliminations, so the condition names the map loaded.
class GameControllerMapsTest : public LevelFixture {
  protected:
    GameControllerMapsTest() {
        for (int n = 1; n <= 50; ++n) {
            WriteResource("Levels/" + GameController::LevelFileName(n),
                          R"({ "name": "Map", "components": [ { "type": "LevelData",
                               "enemyCondition": )" +
                              std::to_string(n) + R"( } ], "children": [ { "name": "Ground",
                               "tag": "Ground", "transform": { "scale": [4, 1, 4] },
                               "components": [ { "type": "BoxCollider",
                                                 "size": [1, 0.1, 1] } ] } ] })");
        }
    }
    // The map number that SpawnLevel(level) loaded.
    int MapLoadedFor(int level) {
        controller().Clear();
        controller().SpawnLevel(level);
        EXPECT_NE(controller().Level(), nullptr) << "level " << level;
        EXPECT_EQ(controller().CurrentLevel(), level);
        return controller().Level() != nullptr ? controller().EnemyCondition() : -1;
    }
};

TEST_F(GameControllerMapsTest, TheAuthoredLevelsPlayTheirMapsInOrder) {
    for (const int level : {0, 1, 6, 10, 30, 49}) {
        EXPECT_EQ(MapLoadedFor(level), level + 1);
    }
}

TEST_F(GameControllerMapsTest, BonusLevelsBeyondFiftyCycleThroughMapsElevenTwentyOneAndThirtyOne) {
    ASSERT_EQ(SaveData::levelBonus, 10) << "a fresh launch";
    struct Case {
        int level;
        int map;
    };
    for (const Case c : {Case{60, 11}, Case{70, 21}, Case{80, 31}, Case{90, 11}, Case{60, 21}}) {
        EXPECT_EQ(MapLoadedFor(c.level), c.map) << "level " << c.level;
    }
}

TEST_F(GameControllerMapsTest, OtherLevelsFromFiftyOnPlayARandomMapFromTwoToFifty) {
    std::set<int> seenAtFifty;
    int redrawn = 0;
    for (std::uint64_t seed = 1; seed <= 120; ++seed) {
        engine::Random::Shared().Seed(seed);
        const int atFifty = MapLoadedFor(50);
        ASSERT_GE(atFifty, 2);
        ASSERT_LE(atFifty, 50);
        seenAtFifty.insert(atFifty);

        // The draws SpawnLevel will make, from the same seed.
        engine::Random::Shared().Seed(seed);
        engine::Random probe(seed);
        const int first = probe.RangeInt(1, 49);
        const int second = probe.RangeInt(1, 49);
        const int level = 51 + static_cast<int>(seed % 9);  // 51 to 59: no bonus level
        const int map = MapLoadedFor(level);
        if (first % 10 == 0) {
            ++redrawn;
            EXPECT_EQ(map, second + 1) << "seed " << seed << ": the second draw is played";
        } else {
            EXPECT_EQ(map, first + 1) << "seed " << seed;
        }
    }
    EXPECT_GT(redrawn, 0);
    EXPECT_TRUE(seenAtFifty.count(11) + seenAtFifty.count(21) + seenAtFifty.count(31) > 0)
        << "level 50 may play a bonus map";
    EXPECT_EQ(SaveData::levelBonus, 10) << "no bonus level was played";
}

// The shipped bullet and test maps, as the game scene sets them up.
class BulletPoolTest : public LevelPlayFixture {
  protected:
    BulletPoolTest() {
        bullet = engine::Resources::Load("Prefabs/Level/Bullet");
        controller().bullet = bullet;
        // The game scene sets the bullet before the controller's first frame; the fixture's
        // controller already had it, so its first-frame step runs again with the bullet set.
        controller().Start();
    }
    engine::GameObject* bullet = nullptr;
};

TEST_F(BulletPoolTest, AHundredBulletsWaitInThePoolAndTheNextLevelTakesBackThoseInFlight) {
    ASSERT_NE(bullet, nullptr);
    PoolManager* pool = PoolManager::Instance();
    EXPECT_EQ(pool->PooledCount(bullet), 100) << "created in advance";
    EXPECT_EQ(pool->SpawnedCount(), 0);
    Play(1);
    for (int i = 0; i < 3; ++i) {
        PoolExtensions::Spawn(bullet, engine::Vec3(-3 + i, 0.5f, 0), engine::Quat(1, 0, 0, 0),
                              true);
    }
    Step();
    EXPECT_EQ(pool->PooledCount(bullet), 97) << "three taken from the hundred";
    controller().NextLevel();
    EXPECT_EQ(controller().CurrentLevel(), 1);
    EXPECT_NE(controller().Level(), nullptr);
    EXPECT_EQ(pool->PooledCount(bullet), 100) << "every bullet in flight is back";
    EXPECT_EQ(pool->SpawnedCount(), 0);
}

}  // namespace
}  // namespace game::testing
