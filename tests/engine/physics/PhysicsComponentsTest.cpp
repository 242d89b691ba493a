/*
 * Tests colliders, rigid bodies and physics queries through game objects, stepping the world by a
 * fixed time. Trigger hooks count into one static table keyed by object name, so the counts can
 * still be read after an object is destroyed. The fixture clears that table and offers two
 * helpers, a trigger zone and a sphere that meets it. The trigger cases place these, step, change
 * something and then read the tallies of both sides.
 */
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace engine {
namespace {

constexpr double kStep = 0.02;  // one frame = exactly one fixed step

// Hook counts for one object name and the name of the object met last. Objects with the same name
// share a tally.
struct Tally {
    int enter = 0, stay = 0, exit = 0;
    std::string lastOther;
};

// Counts trigger hooks per object name, in a table that outlives the objects.
std::map<std::string, Tally>& Tallies() {
    // Looking up a name that has received no hook creates a tally of zeros, so a test can read any
    // name without checking for it first.
    static std::map<std::string, Tally> tallies;
    return tallies;
}

// Counts the trigger hooks its object receives and can run a test's own callback on enter and
// exit.
class TriggerLog : public Component {
  public:
    std::function<void(Collider&)> onEnter;
    std::function<void(Collider&)> onExit;
    void OnTriggerEnter(Collider& other) override {
        Tally& t = Tallies()[gameObject().name()];
        ++t.enter;
        t.lastOther = other.gameObject().name();
        // The callback runs last because it may destroy an object; the count and the other's name
        // are already stored by then.
        if (onEnter) {
            onEnter(other);
        }
    }
    void OnTriggerStay(Collider& other) override {
        ++Tallies()[gameObject().name()].stay;
        Tallies()[gameObject().name()].lastOther = other.gameObject().name();
    }
    void OnTriggerExit(Collider& other) override {
        ++Tallies()[gameObject().name()].exit;
        Tallies()[gameObject().name()].lastOther = other.gameObject().name();
        // As on enter, the tally is complete before the callback may destroy anything.
        if (onExit) {
            onExit(other);
        }
    }
};

class PhysicsComponentsTest : public testing::WorldFixture {
  protected:
    // The table is static and outlives each fixture, so counts from an earlier test have to be
    // dropped here.
    PhysicsComponentsTest() { Tallies().clear(); }

    // A trigger box without a rigid body. The size is the full extent, so at the default place it
    // spans x 4 to 6.
    GameObject* Zone(Vec3 at = {5, 0, 0}) {
        GameObject* zone = world().CreateObject("Zone");
        zone->transform().SetPosition(at);
        auto* box = zone->AddComponent<BoxCollider>();
        box->size = {2, 2, 2};
        box->SetIsTrigger(true);
        zone->AddComponent<TriggerLog>();
        return zone;
    }

    // A sphere of radius 0.5 that carries its own tally. Its body is kinematic, so the tests move
    // it through its transform; without a body it is a plain static collider.
    GameObject* Mover(Vec3 at, bool withBody = true, bool trigger = false) {
        GameObject* mover = world().CreateObject("Mover");
        mover->transform().SetPosition(at);
        auto* sphere = mover->AddComponent<SphereCollider>();
        sphere->radius = 0.5f;
        sphere->SetIsTrigger(trigger);
        if (withBody) {
            mover->AddComponent<Rigidbody>()->isKinematic = true;
        }
        mover->AddComponent<TriggerLog>();
        return mover;
    }
};

// The box spans x 4 to 6 and the sphere adds 0.5 on each side, so they overlap between 3.5 and
// 6.5. That holds from k = 35 (x = 3.55) to k = 64 (x = 6.45), 30 steps: the first is the enter,
// the other 29 are stays, and k = 65 brings the exit.
TEST_F(PhysicsComponentsTest, MoverCrossingABoxEntersStaysEachStepAndExitsOnBothObjects) {
    Zone();
    GameObject* mover = Mover({0.05f, 0, 0});
    for (int k = 0; k < 100; ++k) {
        mover->transform().SetPosition({0.05f + 0.1f * k, 0, 0});
        Step(1, kStep);
    }
    for (const char* name : {"Zone", "Mover"}) {
        const Tally& t = Tallies()[name];
        EXPECT_EQ(t.enter, 1) << name;
        EXPECT_EQ(t.stay, 29) << name << ": one stay per fixed step while overlapping";
        EXPECT_EQ(t.exit, 1) << name;
    }
    EXPECT_EQ(Tallies()["Zone"].lastOther, "Mover");
    EXPECT_EQ(Tallies()["Mover"].lastOther, "Zone");
}

// The mover is a trigger too, and its kinematic body is enough to count as able to move.
TEST_F(PhysicsComponentsTest, TwoTriggersReportToEachOtherWhenOneCanMove) {
    Zone();
    Mover({5, 0, 0}, true, true);
    Step(1, kStep);
    EXPECT_EQ(Tallies()["Zone"].enter, 1);
    EXPECT_EQ(Tallies()["Mover"].enter, 1);
}

// Neither object has a rigid body here. The crate starts outside the zone, and moving its
// transform into the zone is enough for the next step to report the pair.
TEST_F(PhysicsComponentsTest, StaticColliderMovedByTheGameStartsToReport) {
    Zone();
    GameObject* crate = Mover({0, 0, 0}, false);  // no rigid body: scenery until it moves
    Step(2, kStep);
    crate->transform().SetPosition({5, 0, 0});
    Step(1, kStep);
    EXPECT_EQ(Tallies()["Zone"].enter, 1);
}

TEST_F(PhysicsComponentsTest, DisabledComponentsStillReceiveTriggerHooks) {
    GameObject* zone = Zone();
    // This disables the component that holds the hooks, not the collider, so the overlap itself is
    // unaffected.
    zone->GetComponent<TriggerLog>()->SetEnabled(false);
    Mover({5, 0, 0});
    Step(1, kStep);
    EXPECT_EQ(Tallies()["Zone"].enter, 1);
}

TEST_F(PhysicsComponentsTest, DestroyInsideTheCallbackSendsNoExitToTheDestroyedObject) {
    struct Case {
        const char* how;
        bool immediate;
    };
    for (const Case c : {Case{"Destroy", false}, Case{"DestroyImmediate", true}}) {
        // Both rounds run in one test, so the fixture's clearing does not separate them.
        Tallies().clear();
        GameObject* zone = Zone();
        zone->GetComponent<TriggerLog>()->onEnter = [&, c](Collider& other) {
            if (c.immediate) {
                world().DestroyImmediate(&other.gameObject());
            } else {
                world().Destroy(&other.gameObject());
            }
        };
        // The Ref turns false once its object is destroyed, so it can be tested afterwards where a
        // plain pointer would dangle.
        Ref<GameObject> mover(Mover({5, 0, 0}));
        Step(3, kStep);
        EXPECT_FALSE(mover) << c.how;
        EXPECT_EQ(Tallies()["Zone"].enter, 1) << c.how;
        EXPECT_EQ(Tallies()["Zone"].exit, 1) << c.how << ": the survivor hears the exit";
        EXPECT_EQ(Tallies()["Mover"].exit, 0) << c.how << ": the destroyed object does not";
        // At most one, because the zone's callback may destroy the mover before the mover's own
        // enter is sent.
        EXPECT_LE(Tallies()["Mover"].enter, 1) << c.how;
        // Without this the next round would have two zones named Zone adding to the same tally.
        world().DestroyImmediate(zone);
    }
}

TEST_F(PhysicsComponentsTest, DeactivatingAnObjectEndsItsPairsWithoutTellingIt) {
    Zone();
    GameObject* mover = Mover({5, 0, 0});
    Step(2, kStep);
    // No step runs between this call and the checks below, so the exit has to be sent from within
    // SetActive.
    mover->SetActive(false);
    EXPECT_EQ(Tallies()["Zone"].exit, 1) << "exit at once, when the collider goes";
    EXPECT_EQ(Tallies()["Mover"].exit, 0) << "inactive objects get nothing";
    Step(2, kStep);
    EXPECT_EQ(Tallies()["Zone"].exit, 1) << "and only once";
    mover->SetActive(true);
    Step(1, kStep);
    EXPECT_EQ(Tallies()["Zone"].enter, 2) << "back again: a new enter";
    EXPECT_EQ(Tallies()["Mover"].enter, 2);
}

// The exit is sent while SetEnabled is still at work on the collider, and the callback destroys
// that collider's object in the middle of it. Physics must cope with the object vanishing during
// its own call.
TEST_F(PhysicsComponentsTest, DestroyingTheLeavingObjectInsideItsExitLeavesNoBodyBehind) {
    GameObject* zone = Zone();
    zone->GetComponent<TriggerLog>()->onExit = [&](Collider& other) {
        world().DestroyImmediate(&other.gameObject());
    };
    GameObject* mover = Mover({5, 0, 0});
    Step(1, kStep);
    // Its collider leaves, and the zone destroys it at once on the exit.
    mover->GetComponent<SphereCollider>()->SetEnabled(false);
    EXPECT_EQ(Tallies()["Zone"].exit, 1);
    // Stepping on would bring out a leftover body or a second exit. The zone has no Rigidbody, yet
    // its collider still counts as one body.
    Step(2, kStep);
    EXPECT_EQ(world().GetSystem<PhysicsSystem>().world().BodyCount(), 1)
        << "only the zone's body is left";
}

// Unlike deactivating the whole object, disabling just the collider leaves the mover able to hear
// its own exit.
TEST_F(PhysicsComponentsTest, DisablingACollidingComponentTellsBothSides) {
    Zone();
    GameObject* mover = Mover({5, 0, 0});
    Step(1, kStep);
    mover->GetComponent<SphereCollider>()->SetEnabled(false);
    EXPECT_EQ(Tallies()["Zone"].exit, 1);
    EXPECT_EQ(Tallies()["Mover"].exit, 1) << "its object is still active";
}

TEST_F(PhysicsComponentsTest, DynamicBodiesMoveTheirTransformAndFollowTeleports) {
    GameObject* ball = world().CreateObject("Ball");
    ball->AddComponent<SphereCollider>();
    auto* rb = ball->AddComponent<Rigidbody>();
    // Without drag the speed stays at 1, so ten steps of 0.02 cover exactly 0.2.
    rb->drag = 0.0f;
    Step(1, kStep);
    rb->AddForce({1, 0, 0}, ForceMode::VelocityChange);
    Step(10, kStep);
    EXPECT_NEAR(ball->transform().position().x, 10 * kStep, 1e-4);
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-5f);

    // Setting the transform of a dynamic body moves the body too and keeps its velocity: one step
    // later it is at -3 + 0.02 = -2.98.
    ball->transform().SetPosition({-3, 0, 2});
    Step(1, kStep);
    EXPECT_NEAR(ball->transform().position().x, -3 + kStep, 1e-4) << "carries on from there";
    EXPECT_NEAR(ball->transform().position().z, 2, 1e-4);

    rb->isKinematic = true;
    // One step passes after the switch before the position is noted, so the comparison covers
    // kinematic steps alone.
    Step(1, kStep);
    const Vec3 held = ball->transform().position();
    rb->AddForce({5, 0, 0}, ForceMode::VelocityChange);
    Step(5, kStep);
    EXPECT_EQ(ball->transform().position(), held) << "kinematic bodies ignore forces";
}

TEST_F(PhysicsComponentsTest, CameraRayFromAbovePicksTheGuardOverTheGround) {
    GameObject* ground = world().CreateObject("Ground");
    // The slab is 0.1 thick and centred at -0.05, so its top lies at y = 0.
    ground->transform().SetPosition({0, -0.05f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({40, 0.1f, 40});
    GameObject* guard = world().CreateObject("Guard");
    guard->SetLayer(8);
    guard->transform().SetPosition({3, 0, 3});
    auto* capsule = guard->AddComponent<CapsuleCollider>();
    capsule->radius = 0.4f;
    capsule->SetCenter({0, 1, 0});
    Step(1, kStep);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({3, 30, 3}, {0, -1, 0}, hit));
    EXPECT_EQ(&hit.collider->gameObject(), guard);
    // The capsule's centre is 1 above the guard's feet and its default height reaches 1 further,
    // which puts the top at 2.
    EXPECT_NEAR(hit.point.y, 2.0f, 1e-4f);
    ASSERT_TRUE(Physics::Raycast({6, 30, 3}, {0, -1, 0}, hit));
    EXPECT_EQ(&hit.collider->gameObject(), ground);
    EXPECT_FALSE(Physics::Raycast({6, 30, 3}, {0, -1, 0}, hit, 100.0f, physics::LayerBit(8)))
        << "the guard's layer alone: nothing beside it";

    // A ground-plane ray at chest height finds the guard's side.
    ASSERT_TRUE(Physics::Raycast({0, 1, 3}, {1, 0, 0}, hit));
    EXPECT_EQ(&hit.collider->gameObject(), guard);
    // The guard stands at x = 3 with radius 0.4, so its side is at 2.6.
    EXPECT_NEAR(hit.distance, 2.6f, 1e-4f);

    // Layers follow the object, also when it changes at run time.
    guard->SetLayer(physics::kIgnoreRaycastLayer);
    Step(1, kStep);
    EXPECT_FALSE(Physics::Raycast({0, 1, 3}, {1, 0, 0}, hit)) << "Ignore Raycast is skipped";
    // The sphere reaches down to y = -0.2, below the ground's top at 0. The guard is found
    // although its layer is Ignore Raycast: the default filter of this overlap does not skip that
    // layer as the ray does.
    const std::vector<Collider*> near = Physics::OverlapSphere({3, 0.3f, 3}, 0.5f);
    EXPECT_EQ(near.size(), 2u) << "the guard and the ground under the sphere";
}

TEST_F(PhysicsComponentsTest, BadColliderSizeLogsTheObjectAndNothingBreaks) {
    GameObject* level = world().CreateObject("Level");
    // The crate is a child of Level so that the log check can expect the full path, not just the
    // object's own name.
    GameObject* crate = world().CreateObject("Crate", &level->transform());
    // The capture has to exist before the bad sizes are set, or an error logged at once would be
    // missed.
    LogCapture log;
    crate->AddComponent<BoxCollider>()->SetSize({1, 0, 1});
    auto* zero = world().CreateObject("Pebble")->AddComponent<SphereCollider>();
    zero->SetRadius(0.0f);
    Step(3, kStep);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Level/Crate"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Pebble"));
    RaycastHit hit;
    // Both objects sit at the origin on this ray's path, so a collider made from a bad size could
    // show up as a hit.
    EXPECT_FALSE(Physics::Raycast({-5, 0, 0}, {1, 0, 0}, hit));
}

}  // namespace
}  // namespace engine
