/*
 * Tests trigger events, forces, sleeping and handles on a bare PhysicsWorld, without game objects.
 * Helpers add a body with one collider; a case then changes the world, calls Step and reads the
 * result. TriggerEvents holds the events of the latest step alone, so a case that counts over a
 * run has to collect them after each step. The expected numbers follow from the fixed step length.
 * The last test is built only when asserts are enabled, as it expects them to stop the program.
 */
#include "engine/core/Assert.h"
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine::physics {
namespace {

// Seconds per step, so 50 steps make one second. The step counts and distances expected below
// depend on this value.
constexpr float kStep = 0.02f;

// Trigger events by phase, for one step or summed over many.
struct Counts {
    int enter = 0, stay = 0, exit = 0;
};

// Adds the latest step's events that involve the collider to the counts passed in. Called without
// counts it gives that step alone; passing the previous result back in gives a running total.
Counts CountFor(const PhysicsWorld& world, ColliderId id, Counts counts = {}) {
    for (const TriggerEvent& e : world.TriggerEvents()) {
        // A collider may be on either side of a pair, so both are compared.
        if (e.a != id && e.b != id) {
            continue;
        }
        switch (e.phase) {
            case TriggerPhase::Enter:
                ++counts.enter;
                break;
            case TriggerPhase::Stay:
                ++counts.stay;
                break;
            case TriggerPhase::Exit:
                ++counts.exit;
                break;
        }
    }
    return counts;
}

// Creates a body with one box collider and returns the collider. The size is the full extent. The
// body's handle is written to bodyOut, which may be null when the caller does not need it.
ColliderId AddBox(PhysicsWorld& world, BodyType type, glm::vec3 position, glm::vec3 size,
                  bool trigger, int layer = 0, BodyId* bodyOut = nullptr) {
    BodyDef body;
    body.type = type;
    body.position = position;
    const BodyId id = world.CreateBody(body);
    if (bodyOut != nullptr) {
        *bodyOut = id;
    }
    ColliderDef collider;
    collider.size = size;
    collider.isTrigger = trigger;
    collider.layer = layer;
    return world.CreateCollider(id, collider);
}

// The same for a sphere; bodyOut may be null here too.
ColliderId AddSphere(PhysicsWorld& world, BodyType type, glm::vec3 position, float radius,
                     bool trigger, BodyId* bodyOut = nullptr) {
    BodyDef body;
    body.type = type;
    body.position = position;
    const BodyId id = world.CreateBody(body);
    if (bodyOut != nullptr) {
        *bodyOut = id;
    }
    ColliderDef collider;
    collider.shape = ShapeType::Sphere;
    collider.radius = radius;
    collider.isTrigger = trigger;
    return world.CreateCollider(id, collider);
}

TEST(PhysicsWorldTest, MoverCrossingATriggerBoxEntersOnceStaysEveryStepAndExitsOnce) {
    // The box spans x 4..6 and the mover is a 0.5 m sphere: they overlap for x in (3.5, 6.5).
    // The mover steps 0.1 m per fixed step from x = 0.05, so 30 of its positions overlap.
    struct Case {
        const char* how;
        BodyType type;
    };
    for (const Case c : {Case{"placed each step", BodyType::Kinematic},
                         Case{"driven by velocity", BodyType::Dynamic}}) {
        PhysicsWorld world;
        const ColliderId box = AddBox(world, BodyType::Static, {5, 0, 0}, {2, 2, 2}, true);
        BodyId mover;
        const ColliderId sphere = AddSphere(world, c.type, {0.05f, 0, 0}, 0.5f, false, &mover);
        if (c.type == BodyType::Dynamic) {
            // The step moves a dynamic body before it looks for overlaps, so the body starts one
            // stride back. After step 0 it is at 0.05, the same place as the kinematic mover, and
            // both cases share the expected counts.
            world.SetPose(mover, {-0.05f, 0, 0}, 0);
            // 0.1 m in 0.02 s is 5 m/s.
            world.SetVelocity(mover, {0.1f / kStep, 0, 0});
        }
        Counts counts;
        int firstEnterStep = -1;
        for (int step = 0; step < 100; ++step) {
            if (c.type == BodyType::Kinematic) {
                // The pose is set before the step so that this step's overlap test already uses
                // it.
                world.SetPose(mover, {0.05f + 0.1f * step, 0, 0}, 0);
            }
            world.Step(kStep);
            // Keeping the earlier total lets the loop tell what this step alone added.
            const Counts before = counts;
            counts = CountFor(world, box, counts);
            if (counts.enter > before.enter && firstEnterStep < 0) {
                firstEnterStep = step;
            }
            // The sphere is counted for this step only, so its events are compared with the growth
            // of the box's total.
            EXPECT_EQ(CountFor(world, sphere).enter + CountFor(world, sphere).stay +
                          CountFor(world, sphere).exit,
                      (counts.enter - before.enter) + (counts.stay - before.stay) +
                          (counts.exit - before.exit))
                << "both colliders of a pair see the same event";
        }
        EXPECT_EQ(counts.enter, 1) << c.how;
        // The pair overlaps from step 35 (x = 3.55) to step 64 (x = 6.45). The first of these 30
        // steps gives the enter and the other 29 a stay; the exit follows at step 65.
        EXPECT_EQ(counts.stay, 29) << c.how;
        EXPECT_EQ(counts.exit, 1) << c.how;
        EXPECT_EQ(firstEnterStep, 35) << c.how << ": enters at x = 3.55";
    }
}

// A pair reports if at least one side is a trigger and at least one side is not static. The last
// two rows each break one half of that rule.
TEST(PhysicsWorldTest, PairsReportWhenATriggerIsInvolvedAndOneSideCanMove) {
    struct Case {
        const char* what;
        BodyType typeA;
        bool triggerA;
        BodyType typeB;
        bool triggerB;
        bool reports;
    };
    const Case cases[] = {
        {"trigger and trigger, one moving", BodyType::Kinematic, true, BodyType::Static, true,
         true},
        {"trigger and trigger, both moving", BodyType::Kinematic, true, BodyType::Dynamic, true,
         true},
        {"moving solid in a static trigger", BodyType::Dynamic, false, BodyType::Static, true,
         true},
        {"moving trigger over static scenery", BodyType::Kinematic, true, BodyType::Static, false,
         true},
        {"two static triggers", BodyType::Static, true, BodyType::Static, true, false},
        {"two solids", BodyType::Kinematic, false, BodyType::Static, false, false},
    };
    for (const Case& c : cases) {
        PhysicsWorld world;
        const ColliderId a = AddBox(world, c.typeA, {0, 0, 0}, {1, 1, 1}, c.triggerA);
        // The boxes overlap by 0.5 in x and 0.8 in z, so a pair that stays silent does so because
        // of its types, not its distance.
        AddBox(world, c.typeB, {0.5f, 0, 0.2f}, {1, 1, 1}, c.triggerB);
        world.Step(kStep);
        world.Step(kStep);
        const Counts counts = CountFor(world, a);
        // Only the second step's events are counted, so a reporting pair gives exactly one event,
        // whichever of the two phases it is in.
        EXPECT_EQ(counts.enter + counts.stay, c.reports ? 1 : 0) << c.what;
    }
}

TEST(PhysicsWorldTest, DisablingOrDestroyingEndsAPairWithOneExit) {
    struct Case {
        const char* what;
        bool destroy;
    };
    for (const Case c : {Case{"disabled", false}, Case{"destroyed", true}}) {
        PhysicsWorld world;
        const ColliderId zone = AddBox(world, BodyType::Static, {0, 0, 0}, {4, 2, 4}, true);
        BodyId moverBody;
        const ColliderId mover =
            AddSphere(world, BodyType::Kinematic, {0, 0, 0}, 0.5f, false, &moverBody);
        world.Step(kStep);
        ASSERT_EQ(CountFor(world, zone).enter, 1);
        if (c.destroy) {
            world.DestroyBody(moverBody);
            // Destroying a body takes its colliders with it.
            EXPECT_FALSE(world.IsValid(mover));
        } else {
            world.SetEnabled(mover, false);
        }
        // The exit is read from the next step's events. By then a destroyed mover's handle is no
        // longer valid, yet the event still carries it, so the receiver can tell who left.
        world.Step(kStep);
        ASSERT_EQ(world.TriggerEvents().size(), 1u) << c.what;
        // The event is checked before the next Step, which replaces the list.
        const TriggerEvent& e = world.TriggerEvents()[0];
        EXPECT_EQ(e.phase, TriggerPhase::Exit);
        EXPECT_TRUE(e.a == mover || e.b == mover) << "the exit names the departed collider";
        world.Step(kStep);
        EXPECT_TRUE(world.TriggerEvents().empty()) << c.what << ": exit only once";
        if (!c.destroy) {
            world.SetEnabled(mover, true);
            world.Step(kStep);
            EXPECT_EQ(CountFor(world, zone).enter, 1) << "enabled again: a new enter";
        }
    }
}

// The two boxes share one place all the time, so any change in the events comes from the layer
// matrix alone.
TEST(PhysicsWorldTest, LayerMatrixDecidesWhichLayersMeet) {
    PhysicsWorld world;
    const ColliderId zone = AddBox(world, BodyType::Static, {0, 0, 0}, {4, 2, 4}, true, 9);
    AddBox(world, BodyType::Kinematic, {0, 0, 0}, {1, 1, 1}, false, 8);
    world.SetLayerCollision(8, 9, false);
    EXPECT_FALSE(world.LayersCollide(9, 8)) << "the matrix is symmetric";
    world.Step(kStep);
    EXPECT_EQ(CountFor(world, zone).enter, 0);
    world.SetLayerCollision(8, 9, true);
    world.Step(kStep);
    EXPECT_EQ(CountFor(world, zone).enter, 1);
    // The layers are given in the other order than before, which must switch off the same pair.
    world.SetLayerCollision(9, 8, false);
    world.Step(kStep);
    EXPECT_EQ(CountFor(world, zone).exit, 1) << "turning a pair off ends live contacts";
}

TEST(PhysicsWorldTest, ForceModesAndDragChangeVelocityAsComputedByHand) {
    // mass 2, step 0.02, drag 0.5: drag factor (1 - 0.5 * 0.02) = 0.99, applied after forces.
    struct Case {
        ForceMode mode;
        float expectedVx;
    };
    // With these values the speeds are 0.099 for Force, 0.198 for Acceleration, 4.95 for Impulse
    // and 9.9 for VelocityChange. Force and Impulse are divided by the mass; Force and
    // Acceleration are also scaled by the step.
    const float m = 2.0f, h = kStep, f = 10.0f, k = 1.0f - 0.5f * h;
    const Case cases[] = {
        {ForceMode::Force, (f / m * h) * k},
        {ForceMode::Acceleration, (f * h) * k},
        {ForceMode::Impulse, (f / m) * k},
        {ForceMode::VelocityChange, f * k},
    };
    for (const Case& c : cases) {
        PhysicsWorld world;
        BodyDef def;
        def.type = BodyType::Dynamic;
        def.mass = m;
        def.drag = 0.5f;
        const BodyId body = world.CreateBody(def);
        world.CreateCollider(body, ColliderDef{});
        world.AddForce(body, {f, 0, 0}, c.mode);
        EXPECT_EQ(world.Velocity(body).x, 0.0f) << "forces wait for the step";
        world.Step(h);
        EXPECT_NEAR(world.Velocity(body).x, c.expectedVx, 1e-5f) << static_cast<int>(c.mode);
        EXPECT_NEAR(world.Position(body).x, c.expectedVx * h, 1e-5f)
            << "moved by the new velocity over the step";
        // With nothing more applied, drag alone scales the velocity each step.
        world.Step(h);
        // A force is used up by the step that applies it. If it stayed, the second step would add
        // to the speed again instead of only scaling it by 0.99.
        EXPECT_NEAR(world.Velocity(body).x, c.expectedVx * k, 1e-5f);
    }
}

TEST(PhysicsWorldTest, DragNeverReversesMotion) {
    PhysicsWorld world;
    BodyDef def;
    def.type = BodyType::Dynamic;
    def.drag = 100.0f;  // drag * h = 2: the factor is clamped to 0
    const BodyId body = world.CreateBody(def);
    world.CreateCollider(body, ColliderDef{});
    // Unclamped, the factor would be 1 - 2 = -1 and the body would fly back at -3.
    world.SetVelocity(body, {3, 0, 0});
    world.Step(kStep);
    EXPECT_EQ(world.Velocity(body).x, 0.0f);
}

TEST(PhysicsWorldTest, ConstraintsFreezeAxesAndRotation) {
    PhysicsWorld world;
    BodyDef def;
    def.type = BodyType::Dynamic;
    // Constraints are bit flags. Freezing X leaves Z free, which lets the test see that only the
    // named axis is held.
    def.constraints = kFreezePositionX | kFreezeRotationY;
    const BodyId body = world.CreateBody(def);
    world.CreateCollider(body, ColliderDef{});
    world.AddForce(body, {5, 0, 5}, ForceMode::VelocityChange);
    world.AddTorque(body, 90, ForceMode::VelocityChange);
    for (int i = 0; i < 10; ++i) {
        world.Step(kStep);
    }
    EXPECT_EQ(world.Position(body).x, 0.0f);
    // The free axis moves at 5 m/s for ten steps of 0.02 s, which is 1 m.
    EXPECT_NEAR(world.Position(body).z, 5.0f * 10 * kStep, 1e-4f);
    EXPECT_EQ(world.Yaw(body), 0.0f);
}

TEST(PhysicsWorldTest, TurnRateFollowsTorqueAndYawTurnsClockwise) {
    PhysicsWorld world;
    BodyDef def;
    def.type = BodyType::Dynamic;
    // Without angular drag the turn rate stays at its first value: 50 steps of 1.8 degrees add up
    // to 90.
    def.angularDrag = 0.0f;
    const BodyId body = world.CreateBody(def);
    world.CreateCollider(body, ColliderDef{});
    world.AddTorque(body, 90.0f, ForceMode::VelocityChange);  // 90 deg/s
    for (int i = 0; i < 50; ++i) {
        world.Step(kStep);
    }
    EXPECT_NEAR(world.AngularVelocity(body), 90.0f, 1e-3f);
    EXPECT_NEAR(world.Yaw(body), 90.0f, 0.05f) << "one second at 90 deg/s";
}

TEST(PhysicsWorldTest, SlowBodiesFallAsleepAndForcesWakeThem) {
    PhysicsWorld world;
    BodyDef def;
    def.type = BodyType::Dynamic;
    const BodyId body = world.CreateBody(def);
    world.CreateCollider(body, ColliderDef{});
    world.SetVelocity(body, {0.05f, 0, 0});  // energy 0.00125 per kg, under 0.005
    int steps = 0;
    // The step limit keeps the loop from running forever if the body never falls asleep.
    while (!world.IsSleeping(body) && steps < 100) {
        world.Step(kStep);
        ++steps;
    }
    EXPECT_EQ(steps, 20) << "asleep after 0.4 s of low energy";
    const glm::vec3 held = world.Position(body);
    world.Step(kStep);
    EXPECT_EQ(world.Position(body), held) << "a sleeping body does not move";
    // Adding a force wakes the body at once, before any step; the step after it then moves the
    // body.
    world.AddForce(body, {1, 0, 0}, ForceMode::VelocityChange);
    EXPECT_FALSE(world.IsSleeping(body));
    world.Step(kStep);
    EXPECT_GT(world.Position(body).x, held.x);

    // A fast body never sleeps.
    const BodyId fast = world.CreateBody(def);
    world.CreateCollider(fast, ColliderDef{});
    // Its energy is 0.5 per kg, a hundred times the sleep limit, and 50 steps are well beyond the
    // 20 a slow body needs.
    world.SetVelocity(fast, {1.0f, 0, 0});
    for (int i = 0; i < 50; ++i) {
        world.Step(kStep);
    }
    EXPECT_FALSE(world.IsSleeping(fast));
}

// The sphere does not move at all, so outside a trigger it would be asleep after 20 steps. Over 50
// steps it has to give one enter and then 49 stays, which a sleeping body could miss.
TEST(PhysicsWorldTest, BodiesInsideATriggerStayAwakeAndKeepReportingStay) {
    PhysicsWorld world;
    const ColliderId zone = AddBox(world, BodyType::Static, {0, 0, 0}, {4, 2, 4}, true);
    BodyId body;
    AddSphere(world, BodyType::Dynamic, {0, 0, 0}, 0.5f, false, &body);
    Counts counts;
    for (int i = 0; i < 50; ++i) {
        world.Step(kStep);
        counts = CountFor(world, zone, counts);
    }
    EXPECT_FALSE(world.IsSleeping(body));
    EXPECT_EQ(counts.enter, 1);
    EXPECT_EQ(counts.stay, 49);
}

// Unstopped, the sphere would travel 5 m in this second and end at x = 2, beyond the wall.
TEST(PhysicsWorldTest, SolidMoverIsPushedOutOfStaticScenery) {
    PhysicsWorld world;
    AddBox(world, BodyType::Static, {0, 0, 0}, {2, 2, 2}, false);
    BodyId body;
    AddSphere(world, BodyType::Dynamic, {-3, 0, 0}, 0.5f, false, &body);
    world.SetVelocity(body, {5, 0, 0});
    for (int i = 0; i < 50; ++i) {
        world.Step(kStep);
    }
    // The wall's face is at x = -1 and the radius is 0.5, so touching means -1.5. The limit leaves
    // 0.05 for a slight overlap.
    EXPECT_LT(world.Position(body).x, -1.45f) << "stopped at the wall's face";
}

TEST(PhysicsWorldTest, BadDefinitionsAreLoggedByNameAndLeftOut) {
    struct Case {
        const char* what;
        ColliderDef def;
        const char* fragment;
    };
    // The definitions are named because the error is expected to quote the name, which is how a
    // bad object is found in the log.
    ColliderDef flatBox;
    flatBox.size = {1, 0, 1};
    flatBox.name = "Crate";
    ColliderDef negativeSphere;
    negativeSphere.shape = ShapeType::Sphere;
    negativeSphere.radius = -1;
    negativeSphere.name = "Gem";
    ColliderDef badLayer;
    badLayer.layer = 40;
    badLayer.name = "Door";
    const Case cases[] = {
        {"zero box height", flatBox, "'Crate'"},
        {"negative radius", negativeSphere, "'Gem'"},
        {"layer out of range", badLayer, "layer 40"},
    };
    for (const Case& c : cases) {
        PhysicsWorld world;
        const BodyId body = world.CreateBody(BodyDef{});
        // Each case captures its own log, so an error from an earlier case cannot satisfy the
        // check.
        LogCapture log;
        // A refused collider gives back an empty handle, which reads as false.
        EXPECT_FALSE(world.CreateCollider(body, c.def)) << c.what;
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.fragment)) << c.what;
        world.Step(kStep);  // nothing crashes without it
        EXPECT_EQ(world.ColliderCount(), 0);
    }
    PhysicsWorld world;
    LogCapture log;
    BodyDef weightless;
    weightless.type = BodyType::Dynamic;
    weightless.mass = 0.0f;
    weightless.name = "Ghost";
    const BodyId ghost = world.CreateBody(weightless);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "'Ghost'"));
    // Unlike a bad collider, the body is still created, with a positive mass in place of the zero.
    // Forces and impulses are divided by the mass, so it must not stay zero.
    EXPECT_GT(world.Mass(ghost), 0.0f);
}

// A handle holds a slot index and a generation. Once its body or collider is gone, calls that
// change something do nothing, and reading the position gives zero.
TEST(PhysicsWorldTest, StaleHandlesAreHarmless) {
    PhysicsWorld world;
    BodyId body;
    const ColliderId collider = AddSphere(world, BodyType::Dynamic, {0, 0, 0}, 0.5f, false, &body);
    world.DestroyBody(body);
    EXPECT_FALSE(world.IsValid(body));
    // The collider was never destroyed by itself; it went with its body.
    EXPECT_FALSE(world.IsValid(collider));
    world.AddForce(body, {1, 0, 0});
    world.SetPose(body, {1, 0, 1}, 0);
    world.SetEnabled(collider, false);
    world.DestroyCollider(collider);
    EXPECT_EQ(world.Position(body), glm::vec3(0.0f));
    // The slot is reused with a new generation: the old handle still fails.
    BodyId again;
    AddSphere(world, BodyType::Dynamic, {0, 0, 0}, 0.5f, false, &again);
    // Old and new handle share the index, so only the generation tells them apart.
    EXPECT_EQ(again.index, body.index);
    EXPECT_FALSE(world.IsValid(body));
    EXPECT_TRUE(world.IsValid(again));
}

#if VANTREL_ASSERTS_ENABLED
// Using a handle in a world that did not create it stops the program, unlike a stale handle, which
// is ignored.
TEST(PhysicsWorldTest, AHandleOfAnotherWorldStops) {
    // This style runs each death check in a freshly started copy of the test program instead of
    // only forking, which is more reliable when threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    PhysicsWorld here;
    PhysicsWorld there;
    BodyId nearBody;
    AddSphere(here, BodyType::Dynamic, {0, 0, 0}, 0.5f, false, &nearBody);
    BodyId farBody;
    const ColliderId farCollider =
        AddSphere(there, BodyType::Dynamic, {0, 0, 0}, 0.5f, false, &farBody);
    // With equal indices the slot exists in both worlds, so the first two stops cannot come from
    // the range check.
    ASSERT_EQ(farBody.index, nearBody.index) << "the same slot in both worlds";
    EXPECT_DEATH((void)here.Position(farBody), "a handle of another table");
    EXPECT_DEATH(here.SetEnabled(farCollider, false), "a handle of another table");
    // This handle is made by hand with an index no body has reached, so the range check has to
    // stop it.
    EXPECT_DEATH((void)here.IsValid(BodyId{nearBody.index + 5, nearBody.generation}),
                 "a handle past the end of its table");
}
#endif

}  // namespace
}  // namespace engine::physics
