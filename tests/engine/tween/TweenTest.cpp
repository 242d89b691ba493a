/*
 * Drives a TweenManager by hand, frame by frame, and checks the values it writes and the callbacks
 * it runs. Update takes the scaled and the real length of a frame, and each tween advances by one
 * of the two. Most tests animate the fixture's `value` through Value(), then call Update or Run
 * and compare `value` or the order recorded in `calls`. The table tests build a new manager for
 * each case, so no case inherits tweens from the one before.
 */
#include "engine/tween/Tween.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

// A manager plus a float the tweens animate, driven frame by frame on a virtual clock.
class TweenTest : public ::testing::Test {
  protected:
    // Without a SetEase the tween runs on OutQuad, so tests that expect proportional values set
    // Linear themselves.
    Tween Value(float end, float duration) {
        return tweens.To([this] { return value; }, [this](float v) { value = v; }, end, duration);
    }
    // Advances `seconds` in frames of `frame` seconds at the given time scale.
    void Run(float seconds, float frame = 0.25f, float timeScale = 1.0f) {
        // The small margin prevents an extra frame when the summed frames fall just short of
        // `seconds` through rounding. Time that is no multiple of the frame is rounded up:
        // Run(0.6f) plays three frames, 0.75 s.
        for (float t = 0.0f; t < seconds - 1e-6f; t += frame) {
            // Scaled time first, real time second; at time scale 0 the first is 0 while the second
            // goes on.
            tweens.Update(frame * timeScale, frame);
        }
    }

    TweenManager tweens;
    float value = 0.0f;
    std::vector<std::string> calls;
};

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    Value(1.0f, 1.0f);
    Run(0.5f);
    // OutQuad half way: 1 - 0.5 * 0.5 = 0.75.
    EXPECT_FLOAT_EQ(value, 0.75f);
}

TEST_F(TweenTest, StartValueIsReadAtTheFirstUpdateNotAtCreation) {
    Value(10.0f, 1.0f).SetEase(Ease::Linear);
    value = 4.0f;  // changed after creation, before the tween plays
    Run(0.5f);
    // From 4 to 10, half way is 7; a start read at creation would give 5.
    EXPECT_FLOAT_EQ(value, 7.0f);
}

TEST_F(TweenTest, RelativeTweenAddsTheEndValueToTheStart) {
    value = 2.0f;
    Value(3.0f, 1.0f).SetEase(Ease::Linear).SetRelative();
    Run(1.0f);
    // 2 + 3 = 5, where an absolute tween would end at 3.
    EXPECT_FLOAT_EQ(value, 5.0f);
}

TEST_F(TweenTest, ValuesOutsideTheCurveRangeAreWrittenUnclamped) {
    value = 10.0f;
    Value(20.0f, 1.0f).SetEase(Ease::InBack);
    Run(0.25f);
    // InBack at a quarter is 0.0625 * (2.70158 * 0.25 - 1.70158) = -0.0641, so the value drops to
    // about 9.36, below its start.
    EXPECT_NEAR(value, 10.0f + 10.0f * -0.0641366f, 1e-4f);
}

TEST_F(TweenTest, DelayWaitsAndCarriesTheRestOfTheFrameIntoTheTween) {
    Tween tween = Value(1.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
    bool started = false;
    tween.OnStart([&] { started = true; });
    tweens.Update(0.3f, 0.3f);
    EXPECT_FALSE(started);
    value = 0.5f;  // the start value is read only when the delay is over
    // 0.6 s have passed, 0.1 s more than the delay. That rest counts as playing time and moves the
    // value from 0.5 to 0.55.
    tweens.Update(0.3f, 0.3f);
    EXPECT_TRUE(started);
    EXPECT_NEAR(value, 0.5f + 0.5f * 0.1f, 1e-5f) << "0.1 s of the frame should play";
}

TEST_F(TweenTest, DelaySetAfterTheStartDoesNotStopATweenMidWay) {
    Tween tween = Value(1.0f, 1.0f).SetEase(Ease::Linear);
    tweens.Update(0.25f, 0.25f);
    // The tween has already started, so this delay is not waited for; otherwise the value would
    // stay at 0.25.
    tween.SetDelay(5.0f);
    tweens.Update(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(value, 0.5f);
}

TEST_F(TweenTest, LoopsRestartYoyoAndIncrement) {
    struct LoopCase {
        LoopType type;
        // How many times the tween plays in total; negative numbers never finish.
        int loops;
        Ease ease;
        float time;
        float expected;
        // Whether the tween has played its last loop by `time`.
        bool complete;
    };
    // At 1.25 s the second loop is a quarter through: Restart shows 0.25, Yoyo runs backwards and
    // shows 0.75, Incremental adds to the first loop and shows 1.25. Yoyo with InQuad eases the
    // mirrored time, 0.75 * 0.75 = 0.5625; mirroring the eased value instead would give 0.9375.
    const LoopCase cases[] = {
        {LoopType::Restart, 3, Ease::Linear, 1.25f, 0.25f, false},
        {LoopType::Restart, 3, Ease::Linear, 1.0f, 1.0f, false},  // a loop's end shows the end
        {LoopType::Restart, 3, Ease::Linear, 5.0f, 1.0f, true},
        {LoopType::Restart, 0, Ease::Linear, 2.0f, 1.0f, true},  // 0 loops play once
        {LoopType::Yoyo, 3, Ease::Linear, 1.25f, 0.75f, false},
        {LoopType::Yoyo, 3, Ease::Linear, 2.25f, 0.25f, false},
        {LoopType::Yoyo, 3, Ease::Linear, 3.0f, 1.0f, true},
        {LoopType::Yoyo, 2, Ease::Linear, 2.0f, 0.0f, true},
        {LoopType::Yoyo, 2, Ease::InQuad, 1.25f, 0.5625f, false},  // the curve mirrored in time
        {LoopType::Yoyo, -1, Ease::Linear, 100.5f, 0.5f, false},
        {LoopType::Yoyo, -1, Ease::Linear, 101.25f, 0.75f, false},
        {LoopType::Restart, -5, Ease::Linear, 50.25f, 0.25f, false},  // below -1 is endless
        {LoopType::Incremental, 3, Ease::Linear, 1.25f, 1.25f, false},
        {LoopType::Incremental, 3, Ease::Linear, 4.0f, 3.0f, true},
    };
    for (const LoopCase& c : cases) {
        TweenManager manager;
        float x = 0.0f;
        // Auto-kill is off so that a finished tween stays and IsComplete() can still be asked
        // afterwards.
        Tween tween = manager.To([&] { return x; }, [&](float v) { x = v; }, 1.0f, 1.0f)
                          .SetEase(c.ease)
                          .SetLoops(c.loops, c.type)
                          .SetAutoKill(false);
        // Quarter seconds are exact in binary, so even 101.25 s adds up without drift.
        for (float t = 0.0f; t < c.time - 1e-6f; t += 0.25f) {
            manager.Update(0.25f, 0.25f);
        }
        EXPECT_NEAR(x, c.expected, 1e-5f) << "loop type " << static_cast<int>(c.type) << ", "
                                          << c.loops << " loops, at " << c.time << " s";
        EXPECT_EQ(tween.IsComplete(), c.complete) << "at " << c.time << " s";
    }
}

TEST_F(TweenTest, StepCompleteRunsOncePerLoopFinished) {
    int steps = 0;
    int completes = 0;
    Value(1.0f, 1.0f).SetLoops(3).OnStepComplete([&] { ++steps; }).OnComplete([&] { ++completes; });
    // One long frame passes two loop ends, and each must be reported. The third loop is half done,
    // so completion has to wait for the next update.
    tweens.Update(2.5f, 2.5f);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(completes, 0);
    tweens.Update(1.0f, 1.0f);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, CallbacksRunInOrderAndCompleteComesBeforeKill) {
    // The update entry records `value`, which shows that the setter has run before OnUpdate is
    // called.
    Value(1.0f, 0.5f)
        .OnStart([&] { calls.push_back("start"); })
        .OnPlay([&] { calls.push_back("play"); })
        .OnUpdate([&] { calls.push_back("update " + std::to_string(value)); })
        .OnStepComplete([&] { calls.push_back("step"); })
        .OnComplete([&] { calls.push_back("complete"); })
        .OnKill([&] { calls.push_back("kill"); });
    // Twice the duration in one frame, so the tween's whole life, from start to kill, falls into a
    // single pass.
    tweens.Update(1.0f, 1.0f);
    const std::vector<std::string> expected = {"start", "play",     "update 1.000000",
                                               "step",  "complete", "kill"};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenTest, IgnoringTheTimeScaleKeepsRunningAtTimeScaleZero) {
    float scaled = 0.0f;
    Tween unscaled = Value(1.0f, 1.0f).SetEase(Ease::Linear).SetIgnoreTimeScale();
    tweens.To([&] { return scaled; }, [&](float v) { scaled = v; }, 1.0f, 1.0f);
    // The manager gets frames of 0 scaled and 0.25 s real time, 0.5 s real time in all.
    Run(0.5f, 0.25f, 0.0f);
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_FLOAT_EQ(scaled, 0.0f) << "a scaled tween must not move at time scale 0";
    EXPECT_TRUE(unscaled.IsPlaying());
}

TEST_F(TweenTest, DelayedCallsIgnoreTheTimeScaleUnlessAskedTo) {
    int realTime = 0;
    int gameTime = 0;
    tweens.DelayedCall(1.0f, [&] { ++realTime; });
    // The last argument makes this call count scaled time, so it stands still during the first two
    // runs.
    tweens.DelayedCall(
        1.0f, [&] { ++gameTime; }, false);
    Run(0.75f, 0.25f, 0.0f);
    EXPECT_EQ(realTime, 0);
    // The fourth frame brings real time to 1 s, which fires the first call.
    Run(0.25f, 0.25f, 0.0f);
    EXPECT_EQ(realTime, 1);
    EXPECT_EQ(gameTime, 0);
    Run(1.0f, 0.25f, 1.0f);
    EXPECT_EQ(realTime, 1) << "a delayed call runs once";
    EXPECT_EQ(gameTime, 1);
}

TEST_F(TweenTest, FrameWithoutTimeDoesNotAdvance) {
    int updates = 0;
    Value(1.0f, 1.0f).OnUpdate([&] { ++updates; });
    tweens.Update(0.0f, 0.0f);
    // A frame of length 0 must not even call OnUpdate, as the tween has not moved.
    EXPECT_EQ(updates, 0);
    tweens.Update(0.1f, 0.1f);
    EXPECT_EQ(updates, 1);
}

TEST_F(TweenTest, KillWithAndWithoutCompleting) {
    struct KillCase {
        bool complete;
        int loops;
        float expectedValue;
        bool expectComplete;
    };
    // Each case kills at 0.5 s, half way through the first loop. Completing jumps to the final
    // value, also with a second loop still to come, and reports completion once.
    const KillCase cases[] = {
        {false, 1, 0.5f, false},
        {true, 1, 1.0f, true},
        {true, 2, 1.0f, true},
        {true, -1, 0.5f, false},  // endless loops cannot be completed
    };
    for (const KillCase& c : cases) {
        TweenManager manager;
        float x = 0.0f;
        std::vector<std::string> seen;
        Tween tween = manager.To([&] { return x; }, [&](float v) { x = v; }, 1.0f, 1.0f)
                          .SetEase(Ease::Linear)
                          .SetLoops(c.loops)
                          .OnComplete([&] { seen.push_back("complete"); })
                          .OnKill([&] { seen.push_back("kill"); });
        manager.Update(0.5f, 0.5f);
        tween.Kill(c.complete);
        std::vector<std::string> expected;
        if (c.expectComplete) {
            expected.push_back("complete");
        }
        // OnKill runs in each case, and after OnComplete where both do.
        expected.push_back("kill");
        EXPECT_FLOAT_EQ(x, c.expectedValue) << "complete " << c.complete << ", " << c.loops;
        EXPECT_EQ(seen, expected) << "complete " << c.complete << ", " << c.loops << " loops";
        EXPECT_FALSE(tween.IsActive());
        tween.Kill(true);  // a stale handle does nothing
        // A full second more would change `x` if the killed tween were still being updated.
        manager.Update(1.0f, 1.0f);
        EXPECT_FLOAT_EQ(x, c.expectedValue) << "a killed tween must not move";
        EXPECT_EQ(seen, expected);
    }
}

TEST_F(TweenTest, KillDuringTheUpdateTakesEffectAtTheEndOfThePass) {
    float other = 0.0f;
    // Declared empty before the first tween exists, because the callback captures it by reference
    // and needs the handle assigned later.
    Tween second;
    Value(1.0f, 1.0f).OnUpdate([&] {
        calls.push_back("first update");
        // The handle turns inactive at once, yet OnKill waits: "second dead" is recorded before
        // "second kill". The second tween comes later in the pass and must be skipped, so its
        // value stays 0.
        second.Kill();
        calls.push_back(second.IsActive() ? "second alive" : "second dead");
    });
    second = tweens.To([&] { return other; }, [&](float v) { other = v; }, 1.0f, 1.0f)
                 .OnUpdate([&] { calls.push_back("second update"); })
                 .OnKill([&] { calls.push_back("second kill"); });
    tweens.Update(0.5f, 0.5f);
    const std::vector<std::string> expected = {"first update", "second dead", "second kill"};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(other, 0.0f);
}

TEST_F(TweenTest, KillFromItsOwnUpdateSkipsComplete) {
    // Declared on its own line so that the callback can capture it; the handle is assigned before
    // the first update runs the callback.
    Tween tween;
    tween = Value(1.0f, 0.5f)
                .OnUpdate([&] { tween.Kill(); })
                .OnComplete([&] { calls.push_back("complete"); })
                .OnKill([&] { calls.push_back("kill"); });
    // The frame passes the tween's end, so it would complete in this very pass. The kill in
    // OnUpdate comes first, and OnKill alone is left to run.
    tweens.Update(1.0f, 1.0f);
    EXPECT_EQ(calls, std::vector<std::string>{"kill"});
}

TEST_F(TweenTest, KillAllOfATargetLeavesOtherTargetsRunning) {
    int a = 0;
    int b = 0;
    // A target is an address that identifies it and a check that tells whether it is alive. The
    // check is left empty here, as KillAll matches by address.
    Value(1.0f, 1.0f).SetTarget({&a, {}});
    Value(2.0f, 1.0f).SetTarget({&a, {}});
    Tween other = Value(3.0f, 1.0f).SetTarget({&b, {}});
    EXPECT_EQ(tweens.KillAll(&a), 2);
    EXPECT_EQ(tweens.ActiveCount(), 1);
    EXPECT_TRUE(other.IsActive());
    // The tweens of `a` are already gone, so the count of a repeated call is 0.
    EXPECT_EQ(tweens.KillAll(&a), 0);
}

TEST_F(TweenTest, DestroyedTargetStopsQuietly) {
    LogCapture log;
    bool alive = true;
    Tween tween = Value(1.0f, 1.0f)
                      .SetEase(Ease::Linear)
                      .SetTarget({&alive, [&] { return alive; }})
                      .OnComplete([&] { calls.push_back("complete"); })
                      .OnKill([&] { calls.push_back("kill"); })
                      .OnUpdate([&] { calls.push_back("update"); });
    tweens.Update(0.5f, 0.5f);
    alive = false;
    value = -1.0f;  // stands for memory that must not be touched any more
    // The first update after the death: the tween must ask the check before it touches `value`.
    // The following update would also carry it past its end, so a missing OnComplete is no matter
    // of time.
    tweens.Update(0.25f, 0.25f);
    tweens.Update(1.0f, 1.0f);
    EXPECT_EQ(value, -1.0f);
    // Even OnKill stays silent here, unlike after an ordinary kill, since callbacks may reach into
    // the dead target.
    EXPECT_EQ(calls, std::vector<std::string>{"update"}) << "no callback after the target died";
    EXPECT_FALSE(tween.IsActive());
    EXPECT_TRUE(log.Lines().empty()) << "a destroyed target is not worth a log line";
}

TEST_F(TweenTest, TargetDeadBeforeTheStartNeverReadsIt) {
    bool alive = false;
    bool read = false;
    tweens
        .To(
            [&] {
                // Getter and setter set the same flag, so an access of either kind is caught.
                read = true;
                return 0.0f;
            },
            [&](float) { read = true; }, 1.0f, 1.0f)
        .SetTarget({&alive, [&] { return alive; }});
    tweens.Update(0.5f, 0.5f);
    EXPECT_FALSE(read);
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenTest, ThrowingCallbackIsLoggedAndTheTweenCarriesOn) {
    LogCapture log;
    bool completed = false;
    // Throws in each of the four frames; the tween must reach its end and complete all the same.
    Value(1.0f, 1.0f).OnUpdate([] { throw std::runtime_error("boom"); }).OnComplete([&] {
        completed = true;
    });
    Run(1.0f);
    EXPECT_TRUE(completed);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "boom"));
}

TEST_F(TweenTest, ThrowingSetterStopsTheTweenWithAWarning) {
    LogCapture log;
    bool completed = false;
    bool killed = false;
    // A throwing setter is treated more strictly than a throwing callback: the tween is dropped
    // and does not count as completed.
    tweens.To([] { return 0.0f; }, [](float) { throw std::runtime_error("gone"); }, 1.0f, 1.0f)
        .OnComplete([&] { completed = true; })
        .OnKill([&] { killed = true; });
    // Runs past the duration, so a tween that had survived the exception would have completed.
    Run(2.0f);
    EXPECT_FALSE(completed);
    EXPECT_TRUE(killed) << "the target still exists, so it hears of the kill";
    EXPECT_EQ(tweens.ActiveCount(), 0);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "gone"));
}

TEST_F(TweenTest, FlashWithoutAnOvershootIsALinearMoveThatEndsOnTheTarget) {
    Value(4.0f, 0.2f).SetEase(Ease::Flash);
    tweens.Update(0.1f, 0.1f);
    EXPECT_NEAR(value, 2.0f, 1e-5f);
    tweens.Update(0.1f, 0.1f);
    EXPECT_NEAR(value, 4.0f, 1e-5f);

    // The first tween has completed and been removed, so nothing else writes `value`; the reset
    // gives the next tween a start of 0.
    value = 0.0f;
    // With a count of 2 the value goes out to 4 by half time and is back at 0 at the end.
    Value(4.0f, 1.0f).SetEase(Ease::Flash, 2.0f);  // an explicit count is kept
    tweens.Update(0.5f, 0.5f);
    EXPECT_NEAR(value, 4.0f, 1e-5f);
    tweens.Update(0.5f, 0.5f);
    EXPECT_NEAR(value, 0.0f, 1e-5f);
}

TEST_F(TweenTest, PauseHoldsAndPlayResumesWithOnPlay) {
    int plays = 0;
    Tween tween = Value(1.0f, 1.0f).SetEase(Ease::Linear).OnPlay([&] { ++plays; });
    tweens.Update(0.25f, 0.25f);
    tween.Pause();
    // A paused frame: its 0.25 s are not made up for later, so after the third frame the value is
    // 0.5, not 0.75.
    tweens.Update(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(value, 0.25f);
    EXPECT_FALSE(tween.IsPlaying());
    tween.Play();
    tweens.Update(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(value, 0.5f);
    // Once for the first start and once for the resume.
    EXPECT_EQ(plays, 2);
}

TEST_F(TweenTest, TweensCreatedByACallbackStartWithTheNextPass) {
    float other = 0.0f;
    Value(1.0f, 0.5f).OnComplete([&] {
        tweens.To([&] { return other; }, [&](float v) { other = v; }, 1.0f, 1.0f)
            .SetEase(Ease::Linear);
    });
    // The first tween finishes with half a second of the frame left over. The tween created in
    // OnComplete gets none of it and begins with the next update.
    tweens.Update(1.0f, 1.0f);
    EXPECT_EQ(other, 0.0f);
    tweens.Update(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(other, 0.5f);
}

TEST_F(TweenTest, WithoutAutoKillAFinishedTweenStaysUntilKilled) {
    bool killed = false;
    Tween tween = Value(1.0f, 0.5f).SetAutoKill(false).OnKill([&] { killed = true; });
    tweens.Update(1.0f, 1.0f);
    EXPECT_TRUE(tween.IsActive());
    EXPECT_TRUE(tween.IsComplete());
    EXPECT_FALSE(killed);
    // Outside an update there is no pass to wait for, so OnKill has run by the time Kill()
    // returns.
    tween.Kill();
    EXPECT_TRUE(killed);
}

TEST_F(TweenTest, StaleHandleDoesNotReachATweenInTheReusedSlot) {
    Tween old = Value(1.0f, 1.0f);
    old.Kill();
    Tween fresh = Value(2.0f, 1.0f).SetEase(Ease::Linear);
    // Both calls through the old handle must do nothing. If SetEase reached the new tween, InBack
    // would put the value at about -0.18 half way instead of 1.
    old.Kill();
    old.SetEase(Ease::InBack);
    EXPECT_TRUE(fresh.IsActive());
    tweens.Update(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(value, 1.0f);
    // A default-constructed handle belongs to no manager and can still be asked.
    EXPECT_FALSE(Tween{}.IsActive());
}

TEST_F(TweenTest, AxisTweenKeepsConcurrentChangesToTheOtherAxes) {
    glm::vec3 p{1.0f, 2.0f, 3.0f};
    // The 1 selects y, which runs from 2 to 4. Each write has to start from the current vector, or
    // the changes to x and z made between the updates would be lost.
    tweens.ToAxis([&] { return p; }, [&](glm::vec3 v) { p = v; }, 1, 4.0f, 1.0f)
        .SetEase(Ease::Linear);
    tweens.Update(0.5f, 0.5f);
    p.x = 10.0f;
    p.z = -3.0f;
    tweens.Update(0.5f, 0.5f);
    EXPECT_EQ(p, glm::vec3(10.0f, 4.0f, -3.0f));
}

TEST_F(TweenTest, VectorAndColourTweensInterpolateEveryComponent) {
    glm::vec3 v{0.0f};
    glm::vec4 c{1.0f, 1.0f, 1.0f, 0.0f};
    tweens.To([&] { return v; }, [&](glm::vec3 x) { v = x; }, glm::vec3(2, 4, -2), 1.0f)
        .SetEase(Ease::Linear);
    tweens.To([&] { return c; }, [&](glm::vec4 x) { c = x; }, glm::vec4(0, 1, 1, 1), 1.0f)
        .SetEase(Ease::Linear);
    tweens.Update(0.5f, 0.5f);
    // Halves of these numbers are exact in binary, so plain equality is enough.
    EXPECT_EQ(v, glm::vec3(1, 2, -1));
    EXPECT_EQ(c, glm::vec4(0.5f, 1.0f, 1.0f, 0.5f));
}

#if VANTREL_ASSERTS_ENABLED
TEST_F(TweenTest, ATweenOfAnotherManagerCannotJoinASequence) {
    // The threadsafe style runs the binary again for each death test, instead of carrying on in a
    // forked copy of this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TweenManager other;
    float elsewhere = 0.0f;
    Tween foreign = other.To([&elsewhere] { return elsewhere; },
                             [&elsewhere](float v) { elsewhere = v; }, 1.0f, 1.0f);
    Tween sequence = tweens.Sequence();
    // EXPECT_DEATH runs the statement in a child process, so `sequence` and `foreign` stay
    // untouched here and can serve the next checks.
    EXPECT_DEATH(sequence.Append(foreign), "a tween of another manager cannot join this sequence");
    EXPECT_DEATH(sequence.Join(foreign), "a tween of another manager cannot join this sequence");
    EXPECT_DEATH(sequence.Insert(0.5f, foreign),
                 "a tween of another manager cannot join this sequence");
    sequence.Append(Tween());  // the empty handle is refused with a warning, not a stop
    EXPECT_TRUE(foreign.IsActive());
}
#endif

}  // namespace
}  // namespace engine
