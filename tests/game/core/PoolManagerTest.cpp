/*
 * Checks the object pool through its full cycle: RegisterPool queues inactive copies of a
 * template, Spawn hands one out, and Recycle puts it back. The fixture loads two templates from
 * text before each test, a plain bullet and an effect whose component counts the pool's callbacks.
 * The tests then compare the queue length, the tracked copies and the objects present in the
 * world. Some destroy copies without telling the pool or load another scene, since the pool must
 * cope with copies that are gone.
 */
#include "game/core/PoolManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "tests/support/WorldFixture.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Quat;
using engine::Ref;
using engine::Vec3;

// Counts what the pool tells it.
class CountingPoolable : public Poolable {
  public:
    int spawns = 0;
    int recycles = 0;
    // Kept at the moment of the callback, because the copy is already inactive by the time a test
    // can look.
    bool activeAtRecycle = false;
    void OnSpawnCallback() override { ++spawns; }
    void OnRecycleCallback() override {
        ++recycles;
        activeAtRecycle = gameObject().activeSelf();
    }
};

const Quat kNoRotation(1, 0, 0, 0);

class PoolManagerTest : public engine::testing::WorldFixture {
  protected:
    PoolManagerTest() {
        // Static, so the type is registered once per process although the fixture is built for
        // each test. It must come before the effect is loaded, whose text names the type.
        static const bool registered =
            engine::RegisterComponent<CountingPoolable>("CountingPoolable", nullptr);
        (void)registered;
        bullet = engine::Resources::LoadFromText(R"({ "name": "Bullet" })", "Bullet");
        effect = engine::Resources::LoadFromText(
            R"({ "name": "Slash", "components": [ { "type": "CountingPoolable" } ] })", "Slash");
    }
    ~PoolManagerTest() override { engine::Resources::UnloadAll(); }

    PoolManager& pool() { return *PoolManager::Instance(); }
    GameObject* SpawnBullet(bool createPoolIfNeed = true) {
        return pool().Spawn(bullet, nullptr, Vec3(0), Vec3(1), kNoRotation, createPoolIfNeed);
    }
    // Matches by prefix and skips empty slots. Templates are not among the world's objects: with
    // 120 queued bullets the count is 120, not 121.
    int CountCopies(const std::string& name) {
        int count = 0;
        for (const auto& go : world().objects()) {
            count += go && go->name().starts_with(name) ? 1 : 0;
        }
        return count;
    }

    GameObject* bullet = nullptr;
    GameObject* effect = nullptr;
};

TEST_F(PoolManagerTest, RegisteringAgainOnlyTopsTheQueueUp) {
    struct Case {
        int size;
        int expected;
    };
    // The sizes run in sequence on the same pool, each a target and not an amount to add: 100
    // creates 100, 50 changes nothing, 120 adds 20 and 0 again leaves 120.
    const Case cases[] = {{100, 100}, {50, 100}, {120, 120}, {0, 120}};
    for (const Case& c : cases) {
        pool().RegisterPool(bullet, c.size);
        EXPECT_EQ(pool().PooledCount(bullet), c.expected) << "after RegisterPool(" << c.size << ")";
    }
    EXPECT_EQ(CountCopies("Bullet"), 120);
    for (const auto& go : world().objects()) {
        if (go && go->name().starts_with("Bullet")) {
            ASSERT_FALSE(go->activeSelf()) << "queued copies wait inactive";
            ASSERT_EQ(go->transform().parent(), &pool().transform());
        }
    }
}

TEST_F(PoolManagerTest, ARecycledCopyIsTheNextOneHandedOut) {
    // Size 0 creates no copies but gives the template an entry, which is why the copy spawned with
    // the flag off is still tracked.
    pool().RegisterPool(bullet, 0);
    GameObject* first = SpawnBullet(false);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(pool().HasSpawned(first)) << "a registered template's copies are tracked";
    pool().Recycle(first);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_EQ(pool().PooledCount(bullet), 1);
    EXPECT_EQ(SpawnBullet(false), first);
    EXPECT_EQ(CountCopies("Bullet"), 1) << "nothing new was created";
}

TEST_F(PoolManagerTest, CopiesComeBackOutInTheOrderTheyWereRecycled) {
    GameObject* a = SpawnBullet();
    GameObject* b = SpawnBullet();
    pool().Recycle(a);
    pool().Recycle(b);
    // The queue is first in, first out: a went back first and comes out first, where a stack would
    // yield b.
    EXPECT_EQ(SpawnBullet(), a);
    EXPECT_EQ(SpawnBullet(), b);
}

TEST_F(PoolManagerTest, TheRegisterFlagDecidesWhetherAnUnregisteredTemplateIsTracked) {
    GameObject* tracked = SpawnBullet(true);
    EXPECT_TRUE(pool().HasPooled(bullet)) << "registered by the spawn, with an empty queue";
    EXPECT_EQ(pool().PooledCount(bullet), 0);
    EXPECT_TRUE(pool().HasSpawned(tracked));

    GameObject* other = engine::Resources::LoadFromText(R"({ "name": "Spark" })", "Spark");
    GameObject* loose = pool().Spawn(other, nullptr, Vec3(0), Vec3(1), kNoRotation, false);
    ASSERT_NE(loose, nullptr);
    EXPECT_FALSE(pool().HasPooled(other));
    EXPECT_FALSE(pool().HasSpawned(loose));
    // The raw pointer dangles once the object is destroyed, whereas the Ref turns false and can
    // still be tested.
    const Ref<GameObject> looseRef(loose);
    pool().Recycle(loose);
    Step();
    EXPECT_FALSE(looseRef) << "recycling a copy the pool never tracked destroys it";
}

TEST_F(PoolManagerTest, ATemplateWithAPoolableIsTrackedAndToldOfEachSpawnAndRecycle) {
    // The flag is off, yet the template gets registered because it carries a Poolable; the plain
    // Spark in the test before does not.
    GameObject* copy = pool().Spawn(effect, nullptr, Vec3(0), Vec3(1), kNoRotation, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(pool().HasSpawned(copy));
    EXPECT_TRUE(pool().IsRegistered(effect));
    auto* counter = copy->GetComponent<CountingPoolable>();
    EXPECT_EQ(counter->spawns, 1);
    pool().Recycle(copy);
    EXPECT_EQ(counter->recycles, 1);
    EXPECT_TRUE(counter->activeAtRecycle) << "told before it is deactivated";
    // The queued copy is handed out again, so the same counter goes from 1 to 2.
    pool().Spawn(effect, nullptr, Vec3(0), Vec3(1), kNoRotation, false);
    EXPECT_EQ(counter->spawns, 2);
}

TEST_F(PoolManagerTest, ASpawnPlacesTheCopyUnderItsParentAndActivatesIt) {
    GameObject* holder = world().CreateObject("Holder");
    // The shifted, scaled parent tells world from local values. The position is given in world
    // space: x = 3 needs a local x of -3.5, as 10 + 2 * -3.5 = 3, while 3 taken as local would
    // land at 16.
    holder->transform().SetPosition(Vec3(10, 0, 0));
    holder->transform().SetLocalScale(Vec3(2));
    pool().RegisterPool(bullet, 1);
    const Quat turned = engine::math::Euler(Vec3(0, 90, 0));
    GameObject* copy =
        pool().Spawn(bullet, &holder->transform(), Vec3(3, 1, 4), Vec3(0.5f), turned, true);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->activeSelf());
    EXPECT_EQ(copy->transform().parent(), &holder->transform());
    const Vec3 p = copy->transform().position();
    EXPECT_NEAR(p.x, 3, 1e-4);
    EXPECT_NEAR(p.y, 1, 1e-4);
    EXPECT_NEAR(p.z, 4, 1e-4);
    EXPECT_NEAR(copy->transform().localScale().x, 0.5f, 1e-5) << "the scale is the local one";
    EXPECT_LT(engine::math::Angle(copy->transform().rotation(), turned), 0.01f);
}

TEST_F(PoolManagerTest, RecycleAllReturnsEveryActiveCopyOrOnlyThoseOfOneTemplate) {
    GameObject* b1 = SpawnBullet();
    GameObject* b2 = SpawnBullet();
    GameObject* e1 = pool().Spawn(effect, nullptr, Vec3(0), Vec3(1), kNoRotation, true);
    pool().RecycleAll(bullet);
    EXPECT_FALSE(b1->activeSelf());
    EXPECT_FALSE(b2->activeSelf());
    EXPECT_TRUE(e1->activeSelf()) << "another template's copies stay out";
    EXPECT_EQ(pool().SpawnedCount(), 1);
    // Reuses one of the two queued bullets, so the total stays at two and the last RecycleAll has
    // a bullet and the effect to return.
    SpawnBullet();
    pool().RecycleAll();
    EXPECT_EQ(pool().SpawnedCount(), 0);
    EXPECT_EQ(pool().PooledCount(bullet), 2);
    EXPECT_EQ(pool().PooledCount(effect), 1);
}

TEST_F(PoolManagerTest, UnRegisterPoolLeavesNoCopiesAtAll) {
    pool().RegisterPool(bullet, 5);
    for (int i = 0; i < 3; ++i) {
        SpawnBullet();
    }
    ASSERT_EQ(pool().PooledCount(bullet), 2);
    // Of 5 copies 3 are out and 2 queued, so this must reach the handed-out ones as well as the
    // queue.
    pool().UnRegisterPool(bullet);
    Step();
    EXPECT_EQ(CountCopies("Bullet"), 0) << "3 recycled, then all 5 destroyed";
    EXPECT_EQ(pool().PooledCount(bullet), 0);
    EXPECT_TRUE(pool().HasPooled(bullet)) << "the template keeps its (empty) entry";
    EXPECT_NE(SpawnBullet(false), nullptr) << "and spawns fresh copies afterwards";
}

TEST_F(PoolManagerTest, ACopyDestroyedFromOutsideIsSkipped) {
    pool().RegisterPool(bullet, 2);
    GameObject* first = SpawnBullet();
    GameObject* second = SpawnBullet();
    pool().Recycle(first);
    pool().Recycle(second);
    // The destroyed copy was first in the queue, so Spawn has to pass over its entry to reach
    // second.
    engine::DestroyImmediate(first);
    EXPECT_EQ(SpawnBullet(), second);
    // A handed-out copy destroyed by its scene is dropped when all copies are recycled.
    engine::DestroyImmediate(second);
    pool().RecycleAll();
    EXPECT_EQ(pool().SpawnedCount(), 0);
}

TEST_F(PoolManagerTest, QueuedCopiesSurviveASceneLoadAndCopiesInTheSceneDoNot) {
    world().AddScene("Level", [](engine::World&) {});
    pool().RegisterPool(bullet, 3);
    GameObject* out = SpawnBullet();
    const Ref<GameObject> outRef(out);
    ASSERT_TRUE(world().LoadSceneNow("Level"));
    EXPECT_FALSE(outRef) << "a copy placed in the old scene went with it";
    EXPECT_EQ(pool().PooledCount(bullet), 2);
    // The copy that was handed out died with the scene and must not be queued now: the count stays
    // at 2 instead of rising to 3.
    pool().RecycleAll();
    EXPECT_EQ(pool().PooledCount(bullet), 2);
    EXPECT_NE(SpawnBullet(), nullptr);
}

TEST_F(PoolManagerTest, NullArgumentsLogAndReturnNothing) {
    engine::LogCapture capture;
    // Error lines logged without their own flag are dropped while this is off.
    Logs::Settings::LogEnable = true;
    EXPECT_EQ(pool().Spawn(nullptr, nullptr, Vec3(0), Vec3(1), kNoRotation, true), nullptr);
    EXPECT_EQ(pool().Spawn<CountingPoolable>(nullptr, nullptr, Vec3(0), Vec3(1), kNoRotation),
              nullptr);
    EXPECT_FALSE(pool().IsRegistered(nullptr));
    pool().RegisterPool(nullptr, 3);
    pool().Recycle(nullptr);
    Logs::Settings::LogEnable = false;
    EXPECT_TRUE(
        capture.Contains(engine::LogLevel::Error, "[PoolManager] Cannot spawn a null prefab!"));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error,
                                 "[PoolManager] Cannot spawn a null object. Return value=null"));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error,
                                 "[PoolManager] Cannot check 'IsPoolable' with null game object."));
}

TEST_F(PoolManagerTest, TheComponentFormsReturnTheCopysComponent) {
    auto* templateCounter = effect->GetComponent<CountingPoolable>();
    CountingPoolable* copy = PoolExtensions::Spawn(templateCounter, Vec3(1, 2, 3), true);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, templateCounter);
    EXPECT_EQ(copy->transform().position(), Vec3(1, 2, 3));
    // Recycling through the component returns the whole object, which is queued under the template
    // its owner was copied from.
    pool().Recycle(copy);
    EXPECT_EQ(pool().PooledCount(effect), 1);
}

TEST_F(PoolManagerTest, APoolRegisterFillsItsPoolsWhenCreated) {
    GameObject* pools = engine::Resources::LoadFromText(R"({
        "name": "Pools",
        "components": [ { "type": "PoolRegister", "startupPoolMode": "Awake",
                          "pools": [ { "prefab": { "ref": "Shot" }, "size": 4 } ] } ],
        "children": [ { "name": "Shot", "active": false } ] })",
                                                        "Pools");
    ASSERT_NE(pools, nullptr);
    GameObject* live = engine::Instantiate(*pools);
    auto* reg = live->GetComponent<PoolRegister>();
    // The pool is keyed by the prefab that the live component refers to, so the test reads it from
    // there and not from the loaded template.
    GameObject* shot = reg->pools.at(0).prefab.Get();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(pool().PooledCount(shot), 4);
    reg->UnRegisterPools(false);
    Step();
    EXPECT_EQ(pool().PooledCount(shot), 0);
    EXPECT_FALSE(reg->enabled());
}

}  // namespace
}  // namespace game
