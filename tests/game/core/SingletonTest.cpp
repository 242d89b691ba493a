/*
 * Exercises the singleton bases through small managers declared here and through PoolManager, each
 * in a world of its own. The cases differ in how a component becomes the registered one: by its
 * own creation step, by a first Instance() that finds it in the scene, or by an Instance() that
 * creates it. They then follow the registration to its end, through a scene load, a destroy, a
 * quit or the end of the world. Registration belongs to the class and not to a call, so the order
 * of Instance(), AddComponent and Step() inside a case matters.
 */
#include "game/core/Singleton.h"

#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "game/core/PoolManager.h"
#include "tests/support/WorldFixture.h"

namespace game {
namespace {

// A manager that lives across scenes, like the pool or the sound manager.
class AliveManager : public SingletonFreeAlive<AliveManager> {
  public:
    // Tells a registered component (1) from a rejected duplicate (0).
    int awakeCalls = 0;

  protected:
    void OnAwake() override { ++awakeCalls; }
};

// A free singleton without keep-alive: it dies with its scene.
class SceneManager : public SingletonFree<SceneManager> {};

// Replaces the base creation step: not registered when created, only by the first Instance().
class OwnAwakeManager : public SingletonFreeAlive<OwnAwakeManager> {
  public:
    void Awake() override {}
};

// Has a null Instance() as a normal answer: this base searches the scene but never adds to it.
class FindOnly : public SingletonX<FindOnly> {};

class SingletonTest : public engine::testing::WorldFixture {
  protected:
    // Counts instead of using Find, so that a test can tell one object of a name from two.
    int CountNamed(const std::string& name) {
        int count = 0;
        for (const auto& go : world().objects()) {
            // Groups as (go && name matches) ? 1 : 0, so an empty entry in the list adds nothing
            // and its name is never read.
            count += go && go->name() == name ? 1 : 0;
        }
        return count;
    }
};

TEST_F(SingletonTest, InstanceWithNoneInTheSceneCreatesOneOnAnObjectNamedAfterTheClass) {
    PoolManager* pool = PoolManager::Instance();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->gameObject().name(), "PoolManager");
    EXPECT_TRUE(pool->Initialized());
    EXPECT_EQ(PoolManager::Instance(), pool) << "a second access returns the same manager";
    EXPECT_EQ(CountNamed("PoolManager"), 1);
}

TEST_F(SingletonTest, InstanceFindsTheComponentAlreadyInTheScene) {
    // The object has a name other than the class's, so a count of 0 for "AliveManager" below
    // proves that Instance() made no object.
    auto* placed = world().CreateObject("Managers")->AddComponent<AliveManager>();
    EXPECT_EQ(AliveManager::Instance(), placed);
    EXPECT_EQ(placed->awakeCalls, 1);
    EXPECT_EQ(CountNamed("AliveManager"), 0) << "nothing new was created";
}

TEST_F(SingletonTest, ASecondManagerInALoadedSceneIsDestroyedAndTheFirstStaysRegistered) {
    engine::LogCapture capture;
    // This setting is static and outlasts the test, so it is switched off again after the step.
    Logs::Settings::CoreLogEnable = true;
    PoolManager* first = PoolManager::Instance();
    // A raw pointer cannot tell whether its object still exists; the Ref turns false once it is
    // gone.
    const engine::Ref<PoolManager> firstRef(first);
    world().AddScene("Level", [](engine::World& w) {
        // Created while the first manager is already registered, which makes this one the
        // duplicate.
        w.CreateObject("LevelPool")->AddComponent<PoolManager>();
        w.CreateObject("Floor");
    });
    ASSERT_TRUE(world().LoadSceneNow("Level"));
    Step();
    Logs::Settings::CoreLogEnable = false;

    ASSERT_TRUE(firstRef) << "the keep-alive manager survives the scene load";
    EXPECT_EQ(PoolManager::Instance(), first);
    EXPECT_EQ(world().Find("LevelPool"), nullptr) << "the duplicate's object is gone";
    EXPECT_NE(world().Find("Floor"), nullptr) << "the rest of the scene loads";
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Info,
                                 "[SingletonMono][PoolManager] Initialized multiple times"));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Info,
                                 "[SingletonMono][PoolManager] Initialized. KeepAlive=True"));
}

TEST_F(SingletonTest, ADuplicateMadeDuringPlayIsDestroyedBeforeItsOtherStepsRun) {
    AliveManager* first = AliveManager::Instance();
    auto* other = world().CreateObject("Second");
    // The duplicate is switched off at once but destroyed only in the next step, which is why its
    // counter can still be read here.
    auto* duplicate = other->AddComponent<AliveManager>();
    EXPECT_EQ(duplicate->awakeCalls, 0) << "OnAwake runs only for the registered component";
    EXPECT_FALSE(other->activeSelf());
    EXPECT_EQ(world().FindObjectOfType<AliveManager>(), first);
    Step();
    EXPECT_EQ(world().Find("Second"), nullptr);
    EXPECT_EQ(AliveManager::Instance(), first);
    EXPECT_EQ(first->awakeCalls, 1);
}

TEST_F(SingletonTest, AManagerWithoutKeepAliveDiesWithItsSceneAndIsNotCreatedAgain) {
    world().AddScene("Home", [](engine::World& w) { w.CreateObject("Other"); });
    // Created in the scene that is current now, so loading "Home" ends it. The null afterwards
    // comes from the class having had a manager; a class that never had one would get a new one.
    SceneManager* manager = SceneManager::Instance();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(world().LoadSceneNow("Home"));
    EXPECT_EQ(SceneManager::Instance(), nullptr) << "gone managers are not brought back";
    EXPECT_EQ(CountNamed("SceneManager"), 0);
}

TEST_F(SingletonTest, AfterQuittingBegunInstanceReturnsNullInsteadOfCreating) {
    // The manager has to exist before the quit, because Instance() creates nothing afterwards.
    AliveManager* manager = AliveManager::Instance();
    world().SendApplicationQuit();
    EXPECT_EQ(AliveManager::Instance(), manager) << "still registered while it exists";
    engine::Destroy(&manager->gameObject());
    Step();
    EXPECT_EQ(AliveManager::Instance(), nullptr);
    EXPECT_EQ(CountNamed("AliveManager"), 0);
}

TEST_F(SingletonTest, DestroyingTheRegisteredManagerMakesInstanceNullForGood) {
    PoolManager* pool = PoolManager::Instance();
    pool->Dispose();
    Step();
    EXPECT_EQ(PoolManager::Instance(), nullptr);
    // A manager placed later registers itself again (its creation step finds the slot empty).
    auto* placed = world().CreateObject("Late")->AddComponent<PoolManager>();
    EXPECT_EQ(PoolManager::Instance(), placed);
}

TEST_F(SingletonTest, AClassWithItsOwnCreationStepIsRegisteredByTheFirstInstance) {
    world().AddScene("Game", [](engine::World& w) { w.CreateObject("Missions"); });
    ASSERT_TRUE(world().LoadSceneNow("Game"));
    // Placed by hand after the load, so the first Instance() has a component to find and register.
    auto* placed = world().Find("Missions")->AddComponent<OwnAwakeManager>();
    EXPECT_FALSE(placed->Initialized()) << "its own Awake replaced the registration";
    EXPECT_EQ(OwnAwakeManager::Instance(), placed) << "found in the scene";
    EXPECT_TRUE(placed->Initialized());
    // The class derives from the keep-alive base, but registration through Instance() does not add
    // the keep-alive mark, so this load takes the object away.
    world().AddScene("Next", [](engine::World&) {});
    ASSERT_TRUE(world().LoadSceneNow("Next"));
    EXPECT_EQ(world().Find("Missions"), nullptr) << "never marked to survive scene loads";
}

TEST_F(SingletonTest, FindOnlyInstanceNeverCreates) {
    EXPECT_EQ(FindOnly::Instance(), nullptr);
    EXPECT_EQ(CountNamed("FindOnly"), 0);
    // An earlier null is not final: the same class finds a component that is placed later.
    auto* placed = world().CreateObject("Holder")->AddComponent<FindOnly>();
    EXPECT_EQ(FindOnly::Instance(), placed);
}

// Each world is one run of the game: a manager destroyed with the previous world does not leave
// its class unusable in the next one.
TEST(SingletonWorldTest, ANewWorldStartsWithEveryClassUnregistered) {
    // The second pass is the real check: the first world and its manager are destroyed at the end
    // of the first pass, and the class must then be able to create again.
    for (int run = 0; run < 2; ++run) {
        engine::World world(std::make_unique<engine::VirtualClock>());
        AliveManager* manager = AliveManager::Instance();
        ASSERT_NE(manager, nullptr) << "run " << run;
        EXPECT_EQ(manager->gameObject().world(), &world);
    }
    EXPECT_EQ(AliveManager::Instance(), nullptr) << "no world, no manager";
}

}  // namespace
}  // namespace game
