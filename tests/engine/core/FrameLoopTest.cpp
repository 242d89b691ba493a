/*
 * Checks how frame time turns into fixed steps: it is scaled, capped after a stall, collected, and
 * spent in steps of 0.02 s with the rest carried over. A StepCounter counts the callbacks it gets,
 * and the clock's scaled and unscaled readings are compared while paused.
 */
#include <gtest/gtest.h>

#include "tests/support/WorldFixture.h"

namespace engine::testing {
namespace {

struct StepCounter : Component {
    int fixedSteps = 0;
    int updates = 0;
    float fixedDelta = 0;
    void FixedUpdate() override {
        ++fixedSteps;
        fixedDelta = Time::deltaTime();
    }
    void Update() override { ++updates; }
};

class FrameLoopTest : public WorldFixture {};

TEST_F(FrameLoopTest, FixedStepsPerFrameFollowScaledTime) {
    struct Case {
        float timeScale;
        double frame;
        int frames;
        int expectedSteps;
    };
    const Case cases[] = {
        {1.0f, 0.02, 10, 10},  // one step a frame
        {1.0f, 0.05, 2, 5},    // 2 steps, 0.01 carried, then 3
        {2.0f, 0.02, 10, 20},  // twice the scaled time, twice the steps
        {0.0f, 0.02, 10, 0},   // paused: none
        {1.0f, 1.0, 1, 16},    // a 1 s stall is capped at 1/3 s: 16 steps
        {1.0f, 1.0 / 60, 60, 50},
    };
    for (const Case& c : cases) {
        World& w = world();
        auto* counter = w.CreateObject("Counter")->AddComponent<StepCounter>();
        Time::SetTimeScale(c.timeScale);
        // This zero-length frame adds no time but does run Update, which is why the update count
        // below is c.frames + 1.
        Step(1, 0.0);  // Start, and a clean accumulator boundary
        const int before = counter->fixedSteps;
        // In the last case 60 frames of 1/60 s make 1 s, or 50 steps. Even with the 0.0133 s that
        // the capped stall before it can leave over, the total of 1.0133 s does not reach a 51st
        // step.
        Step(c.frames, c.frame);
        EXPECT_EQ(counter->fixedSteps - before, c.expectedSteps)
            << "time scale " << c.timeScale << ", frame " << c.frame << " s x " << c.frames;
        EXPECT_EQ(counter->updates, c.frames + 1) << "Update runs every frame, even when paused";
        if (c.expectedSteps > 0) {
            EXPECT_FLOAT_EQ(counter->fixedDelta, 0.02f) << "deltaTime reads the fixed step";
        }
        // All cases share one world, so the counter is removed and the global time scale reset
        // before the next.
        w.DestroyImmediate(&counter->gameObject());
        Time::SetTimeScale(1.0f);
    }
}

TEST_F(FrameLoopTest, UnscaledTimeRunsWhilePaused) {
    Time::SetTimeScale(0.0f);
    // 30 frames of 0.1 s give 3 s of real time, while scaled time stays at 0.
    Step(30, 0.1);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 0.1, 1e-6);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 3.0, 1e-6);
    EXPECT_NEAR(Time::time(), 0.0, 1e-9);
    Time::SetTimeScale(1.0f);
}

}  // namespace
}  // namespace engine::testing
