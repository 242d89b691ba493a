// Sequences and delayed calls (engine/tween/Tween.cpp, the timeline part).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/tween/Tween.h"

namespace engine {
namespace {

// Each test builds a timeline on its own TweenManager and moves it by hand with Run. The tweens
// made by Move read and write the one member x, so its value shows which part of the timeline is
// playing and where that part began. Callbacks add to calls, which records their order.
class SequenceTest : public ::testing::Test {
  protected:
    // The start value is not fixed here: the getter reads x when the tween begins to play. Linear
    // easing keeps x proportional to time, so the expected values can be worked out directly.
    Tween Move(float end, float duration) {
        return tweens.To([this] { return x; }, [this](float v) { x = v; }, end, duration)
            .SetEase(Ease::Linear);
    }
    // Advances in whole frames, by default quarters of a second, which floats hold exactly. The
    // small margin in the condition keeps rounding of other frame lengths from adding one more
    // update.
    void Run(float seconds, float frame = 0.25f) {
        for (float t = 0.0f; t < seconds - 1e-6f; t += frame) {
            tweens.Update(frame, frame);
        }
    }

    TweenManager tweens;
    float x = 0.0f;
    std::vector<std::string> calls;
};

TEST_F(SequenceTest, AppendedTweensPlayOneAfterAnotherFromWhereThePreviousEnded) {
    Tween seq = tweens.Sequence().Append(Move(1.0f, 1.0f)).Append(Move(3.0f, 1.0f));
    EXPECT_FLOAT_EQ(seq.Duration(), 2.0f);
    Run(0.5f);
    EXPECT_FLOAT_EQ(x, 0.5f);
    Run(1.0f);
    // At 1.5 s the second tween is halfway from 1 to 3. Had it read its start when it was created,
    // with x at 0, the value would be 1.5.
    EXPECT_FLOAT_EQ(x, 2.0f) << "the second tween starts from the first one's end";
    Run(1.0f);
    EXPECT_FLOAT_EQ(x, 3.0f);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(SequenceTest, JoinInsertIntervalAndCallbacksFindTheirPlaces) {
    float y = 0.0f;
    Tween joined =
        tweens.To([&] { return y; }, [&](float v) { y = v; }, 1.0f, 0.5f).SetEase(Ease::Linear);
    // The interval fills 0 to 1 s, the appended tween 1 to 2 s and the joined one 1 to 1.5 s. One
    // callback sits at 0.5 s and the other at 2 s. The inserted tween is placed at 3 s and its
    // delay moves it to 3.5 to 4.5 s.
    Tween seq = tweens.Sequence()
                    .AppendInterval(1.0f)
                    .Append(Move(1.0f, 1.0f))
                    .Join(joined)
                    .AppendCallback([&] { calls.push_back("end " + std::to_string(x)); })
                    .InsertCallback(0.5f, [&] { calls.push_back("half"); })
                    .Insert(3.0f, Move(5.0f, 1.0f).SetDelay(0.5f));
    EXPECT_FLOAT_EQ(seq.Duration(), 4.5f) << "a nested delay moves the tween later";
    Run(0.5f);
    EXPECT_EQ(calls, std::vector<std::string>{"half"});
    Run(1.0f);
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_FLOAT_EQ(y, 1.0f) << "the joined tween starts with the appended one";
    Run(0.5f);
    ASSERT_EQ(calls.size(), 2u);
    // The callback prints x as 1, so the tween before it has written its final value by then.
    EXPECT_EQ(calls[1], "end 1.000000");
    Run(1.5f);
    EXPECT_FLOAT_EQ(x, 1.0f) << "the inserted tween waits for its place";
    Run(0.5f);
    EXPECT_FLOAT_EQ(x, 3.0f);
    Run(0.5f);
    EXPECT_FLOAT_EQ(x, 5.0f);
    EXPECT_EQ(calls.size(), 2u) << "callbacks run once";
}

TEST_F(SequenceTest, CompleteRunsBeforeKillAndNestedTweensDieWithTheirSequence) {
    Tween inner =
        Move(1.0f, 1.0f).OnComplete([&] { calls.push_back("inner complete"); }).OnKill([&] {
            calls.push_back("inner kill");
        });
    tweens.Sequence().Append(inner).OnComplete([&] { calls.push_back("complete"); }).OnKill([&] {
        calls.push_back("kill");
    });
    Run(1.0f);
    // Completion goes from the inside out, but the sequence reports its kill before the tween
    // inside it does.
    const std::vector<std::string> expected = {"inner complete", "complete", "kill", "inner kill"};
    EXPECT_EQ(calls, expected);
    EXPECT_FALSE(inner.IsActive());
}

TEST_F(SequenceTest, RestartLoopsPutNestedTweensBackAtTheirStart) {
    Tween seq = tweens.Sequence()
                    .Append(Move(1.0f, 1.0f))
                    .Append(Move(3.0f, 1.0f))
                    .AppendCallback([&] { calls.push_back("end"); })
                    .SetLoops(2);
    // One pass takes 2 s, so this is 0.25 s into the second pass, where x has gone back from 3 to
    // the first tween's start at 0.
    Run(2.25f);
    EXPECT_FLOAT_EQ(x, 0.25f);
    EXPECT_EQ(calls.size(), 1u);
    Run(1.0f);
    EXPECT_FLOAT_EQ(x, 1.5f) << "the second tween keeps the start value it read in loop one";
    Run(0.75f);
    EXPECT_FLOAT_EQ(x, 3.0f);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, YoyoLoopsPlayTheTimelineBackwards) {
    // The second pass runs from 2 s back to 0: after 2.5 s the timeline stands at 1.5 s and x is
    // 2, and after 3.5 s it stands at 0.5 s and x is 0.5.
    tweens.Sequence().Append(Move(1.0f, 1.0f)).Append(Move(3.0f, 1.0f)).SetLoops(2, LoopType::Yoyo);
    Run(2.5f);
    EXPECT_FLOAT_EQ(x, 2.0f);
    Run(1.0f);
    EXPECT_FLOAT_EQ(x, 0.5f);
    Run(0.5f);
    EXPECT_FLOAT_EQ(x, 0.0f);
}

TEST_F(SequenceTest, SequenceEaseShapesItsWholeTimeline) {
    Tween seq = tweens.Sequence().Append(Move(1.0f, 1.0f));
    EXPECT_EQ(EaseValue(Ease::Linear, 0.5f), 0.5f);
    // The ease bends the sequence's time before the nested tween sees it: halfway becomes 0.5 *
    // 0.5 = 0.25 s, and the linear tween turns that into 0.25.
    seq.SetEase(Ease::InQuad);
    Run(0.5f);
    EXPECT_FLOAT_EQ(x, 0.25f);
}

TEST_F(SequenceTest, DefaultSequenceEaseIsLinear) {
    tweens.Sequence().Append(Move(1.0f, 1.0f));
    Run(0.25f);
    EXPECT_FLOAT_EQ(x, 0.25f);
}

TEST_F(SequenceTest, NestedTweensCannotBeControlledOnTheirOwn) {
    LogCapture log;
    Tween inner = Move(1.0f, 1.0f);
    tweens.Sequence().Append(inner);
    // The call is refused with a warning, and the tween plays on to its end as part of the
    // sequence.
    inner.Kill();
    EXPECT_TRUE(inner.IsActive());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "inside a sequence"));
    Run(1.0f);
    EXPECT_FLOAT_EQ(x, 1.0f);
}

TEST_F(SequenceTest, EndlessNestedTweenBecomesAVeryLongOneWithAWarning) {
    LogCapture log;
    Tween seq = tweens.Sequence().Append(Move(1.0f, 1.0f).SetLoops(-1));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "endless"));
    EXPECT_GT(seq.Duration(), 1e9f);
    // Ten full loops of one second and a quarter: the nested tween still restarts, although the
    // sequence treats it as having a fixed length.
    Run(10.25f);
    EXPECT_FLOAT_EQ(x, 0.25f);
}

TEST_F(SequenceTest, StartedSequenceRefusesNewItems) {
    LogCapture log;
    Tween seq = tweens.Sequence().Append(Move(1.0f, 1.0f));
    Run(0.25f);
    seq.Append(Move(2.0f, 1.0f));
    // The refused tween would have made it 2 s.
    EXPECT_FLOAT_EQ(seq.Duration(), 1.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "started"));
}

TEST_F(SequenceTest, KillWithCompleteRunsTheRestOfTheTimeline) {
    Tween seq = tweens.Sequence()
                    .Append(Move(1.0f, 1.0f))
                    .AppendCallback([&] { calls.push_back("callback"); })
                    .Append(Move(3.0f, 1.0f))
                    .OnComplete([&] { calls.push_back("complete"); });
    Run(0.5f);
    // Killing with completion first plays what is left: x reaches the last tween's end, the
    // callback at 1 s still runs, and completion is reported after it.
    seq.Kill(true);
    EXPECT_FLOAT_EQ(x, 3.0f);
    const std::vector<std::string> expected = {"callback", "complete"};
    EXPECT_EQ(calls, expected);
}

TEST_F(SequenceTest, NestedSequencePlaysInsideItsParent) {
    // Inside the parent, the inner sequence begins at 1 s and its interval lasts until 1.5 s. Its
    // tween then goes from the -1 left by the parent's first tween to 1, passing 0 at 2 s.
    Tween inner = tweens.Sequence().AppendInterval(0.5f).Append(Move(1.0f, 1.0f));
    tweens.Sequence().Append(Move(-1.0f, 1.0f)).Append(inner);
    Run(1.5f);
    EXPECT_FLOAT_EQ(x, -1.0f);
    Run(0.5f);
    EXPECT_FLOAT_EQ(x, 0.0f);
    Run(0.5f);
    EXPECT_FLOAT_EQ(x, 1.0f);
}

TEST_F(SequenceTest, DelayedCallOfZeroRunsAtTheNextUpdate) {
    int calls = 0;
    tweens.DelayedCall(0.0f, [&] { ++calls; });
    // Even without a delay, the call does not run while it is being scheduled.
    EXPECT_EQ(calls, 0);
    tweens.Update(0.016f, 0.016f);
    EXPECT_EQ(calls, 1);
}

TEST_F(SequenceTest, KilledDelayedCallNeverRuns) {
    int calls = 0;
    Tween call = tweens.DelayedCall(1.0f, [&] { ++calls; });
    Run(0.5f);
    call.Kill();
    // Takes the time to 1.5 s, well past the moment the call was due.
    Run(1.0f);
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace engine
