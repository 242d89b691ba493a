/*
 * Runs coroutines on a component in a small world and checks when they start, wait, resume and
 * end. Each test gets an Owner from MakeOwner, starts routines on it, then moves time on with Step
 * or StepSeconds. The routines report through raw pointers to locals of the test body, so those
 * locals must live for as long as the world is stepped. Counts depend on the order of calls: a
 * frame stepped after StartCoroutine is a frame the routine can see.
 */
#include "engine/coroutine/Coroutine.h"

#include <gtest/gtest.h>

#include "tests/support/WorldFixture.h"

namespace engine::testing {
namespace {

struct Owner : Component {
    std::vector<std::string> log;
    int fixedSeen = 0;
    void FixedUpdate() override { ++fixedSeen; }
};

// Waits before it counts, so starting it adds nothing and n frames give n ticks. It never finishes
// by itself; only a stop from outside ends it.
Coroutine Ticker(Owner* /*owner*/, int* ticks) {
    for (;;) {
        co_await NextFrame();
        ++*ticks;
    }
}

Coroutine Child(std::vector<std::string>* log) {
    log->push_back("child begins");
    co_await WaitForSeconds(0.5f);
    log->push_back("child ends");
}

// Awaits a whole routine, not a timed wait: Child runs at once up to its own wait, and Parent goes
// on only after Child has finished.
Coroutine Parent(std::vector<std::string>* log) {
    log->push_back("parent begins");
    co_await Child(log);
    log->push_back("parent resumes");
}

class CoroutineTest : public WorldFixture {
  protected:
    // Lets one frame pass before handing the owner back, so that frame is never part of what a
    // test counts.
    Owner* MakeOwner() {
        auto* o = world().CreateObject("Owner")->AddComponent<Owner>();
        Step();
        return o;
    }
};

TEST_F(CoroutineTest, RunsAtOnceToItsFirstWaitThenOncePerFrame) {
    Owner* o = MakeOwner();
    int ticks = 0;
    o->StartCoroutine(Ticker(o, &ticks));
    EXPECT_EQ(ticks, 0);
    Step(5);
    EXPECT_EQ(ticks, 5);
}

TEST_F(CoroutineTest, DeactivationStopsForGoodAndReactivationDoesNotRestart) {
    Owner* o = MakeOwner();
    int ticks = 0;
    o->StartCoroutine(Ticker(o, &ticks));
    Step(2);
    // Two ticks are on the counter here. A routine that was only paused would reach 5 after the
    // last three frames; staying at 2 with none running shows it was dropped.
    o->gameObject().SetActive(false);
    Step(3);
    o->gameObject().SetActive(true);
    Step(3);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(world().coroutines().RunningCount(), 0);
}

TEST_F(CoroutineTest, DisablingOnlyTheComponentKeepsItsRoutinesRunning) {
    Owner* o = MakeOwner();
    int ticks = 0;
    o->StartCoroutine(Ticker(o, &ticks));
    o->SetEnabled(false);
    Step(3);
    EXPECT_EQ(ticks, 3);
}

TEST_F(CoroutineTest, DestroyAndStopAllEndRoutinesWithoutResuming) {
    Owner* a = MakeOwner();
    // Both owners are made before either routine starts, because MakeOwner steps the world and
    // would add a tick.
    Owner* b = MakeOwner();
    int ticksA = 0;
    int ticksB = 0;
    a->StartCoroutine(Ticker(a, &ticksA));
    const RoutineId id = b->StartCoroutine(Ticker(b, &ticksB));
    EXPECT_TRUE(world().coroutines().IsRunning(id));
    // Destroy lets the current frame finish, so a's routine still ticks in the first of the three
    // steps. StopAllCoroutines works at once, so b's never ticks.
    world().Destroy(&a->gameObject());
    b->StopAllCoroutines();
    Step(3);
    EXPECT_EQ(ticksA, 1) << "a destroyed object runs to the end of its last frame only";
    EXPECT_EQ(ticksB, 0);
    EXPECT_FALSE(world().coroutines().IsRunning(id));
}

TEST_F(CoroutineTest, AwaitingAnotherRoutineResumesWhenItFinishes) {
    Owner* o = MakeOwner();
    std::vector<std::string> log;
    o->StartCoroutine(Parent(&log));
    EXPECT_EQ(log, (std::vector<std::string>{"parent begins", "child begins"}));
    // 0.4 s is short of the child's 0.5 s; the next 0.2 s makes 0.6 s and passes it.
    StepSeconds(0.4);
    EXPECT_EQ(log.size(), 2u);
    StepSeconds(0.2);
    EXPECT_EQ(log, (std::vector<std::string>{"parent begins", "child begins", "child ends",
                                             "parent resumes"}));
}

TEST_F(CoroutineTest, ScaledWaitsFreezeAtTimeScaleZeroWhileRealtimeWaitsGoOn) {
    Owner* o = MakeOwner();
    bool scaledDone = false;
    bool realDone = false;
    // The pointer is a parameter, not a capture: a coroutine keeps its parameters in its own
    // frame, while captures stay in the lambda object.
    auto scaled = [](bool* done) -> Coroutine {
        co_await WaitForSeconds(1.0f);
        *done = true;
    };
    auto real = [](bool* done) -> Coroutine {
        co_await WaitForSecondsRealtime(1.0f);
        *done = true;
    };
    o->StartCoroutine(scaled(&scaledDone));
    o->StartCoroutine(real(&realDone));
    Time::SetTimeScale(0.0f);
    StepSeconds(2.0);
    EXPECT_TRUE(realDone);
    EXPECT_FALSE(scaledDone);
    // The scaled wait gained nothing during the two frozen seconds, so it still needs its full
    // second, which 1.1 s covers.
    Time::SetTimeScale(1.0f);
    StepSeconds(1.1);
    EXPECT_TRUE(scaledDone);
}

TEST_F(CoroutineTest, ZeroSecondWaitNeverResumesInTheSameFrame) {
    Owner* o = MakeOwner();
    int stage = 0;
    auto routine = [](int* s) -> Coroutine {
        *s = 1;
        co_await WaitForSeconds(0.0f);
        *s = 2;
    };
    o->StartCoroutine(routine(&stage));
    EXPECT_EQ(stage, 1);
    Step();
    EXPECT_EQ(stage, 2);
}

TEST_F(CoroutineTest, FixedStepAndEndOfFrameAndPredicateWaits) {
    Owner* o = MakeOwner();
    std::vector<std::string> log;
    bool gate = false;
    auto fixed = [](Owner* owner, std::vector<std::string>* l) -> Coroutine {
        // Runs during StartCoroutine, so the count is taken before the awaited step. Finding
        // exactly one more proves that the owner's FixedUpdate came first and ran once.
        const int before = owner->fixedSeen;
        co_await NextFixedStep();
        l->push_back(owner->fixedSeen == before + 1 ? "after one fixed step" : "wrong step");
    };
    auto endOfFrame = [](std::vector<std::string>* l) -> Coroutine {
        co_await EndOfFrame();
        l->push_back("end of frame");
    };
    auto until = [](bool* g, std::vector<std::string>* l) -> Coroutine {
        // Captures the pointer by value, so each check reads the current state of the test's gate.
        co_await WaitUntil([g] { return *g; });
        l->push_back("gate open");
    };
    o->StartCoroutine(fixed(o, &log));
    o->StartCoroutine(endOfFrame(&log));
    o->StartCoroutine(until(&gate, &log));
    Step(1, 0.02);
    EXPECT_EQ(log, (std::vector<std::string>{"after one fixed step", "end of frame"}));
    Step(2);
    EXPECT_EQ(log.size(), 2u);
    gate = true;
    Step();
    EXPECT_EQ(log.back(), "gate open");
}

TEST_F(CoroutineTest, ARoutineThatStopsItsOwnerRoutinesEndsCleanly) {
    Owner* o = MakeOwner();
    int after = 0;
    auto selfStop = [](Owner* owner, int* a) -> Coroutine {
        co_await NextFrame();
        // The call comes from inside a routine it stops. The body carries on to its next wait and
        // is not resumed from there.
        owner->StopAllCoroutines();
        co_await NextFrame();
        ++*a;
    };
    o->StartCoroutine(selfStop(o, &after));
    Step(3);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(world().coroutines().RunningCount(), 0);
}

}  // namespace
}  // namespace engine::testing
