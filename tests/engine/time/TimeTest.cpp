#include "engine/time/Time.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

constexpr double kPeriod = 1.0 / 60.0;

// A frame loop on a virtual clock: every frame works `work` seconds, then waits for the pacer,
// whose sleeps move the clock.
struct PacedLoop {
    VirtualClock clock;
    std::vector<double> starts;  // [s] when each frame began
    FramePacer pacer{clock, kPeriod, [this](double s) { clock.Advance(s); }};

    void Run(int frames, const std::vector<double>& work) {
        for (int i = 0; i < frames; ++i) {
            starts.push_back(clock.Now());
            clock.Advance(work[static_cast<std::size_t>(i) % work.size()]);
            pacer.WaitForNextFrame();
        }
    }
};

TEST(FramePacerTest, FramesBeginOnePeriodApartWhateverTheirWorkWithinIt) {
    for (const double work : {0.0, 0.001, 0.0113, 0.0166}) {
        PacedLoop loop;
        loop.Run(121, {work});
        for (std::size_t i = 1; i < loop.starts.size(); ++i) {
            ASSERT_NEAR(loop.starts[i] - loop.starts[i - 1], kPeriod, 1e-9)
                << "frame " << i << " with " << work << " s of work";
        }
        EXPECT_NEAR(loop.starts.back() - loop.starts.front(), 2.0, 1e-9)
            << "120 periods of 1/60 s are two seconds, without drift";
    }
}

TEST(FramePacerTest, AFrameOverItsPeriodIsFollowedAtOnceAndThenPacedAgainWithoutABurst) {
    PacedLoop loop;
    // Every fifth frame takes 50 ms (three periods), the others 5 ms.
    loop.Run(20, {0.005, 0.005, 0.005, 0.005, 0.05});
    for (std::size_t i = 1; i < loop.starts.size(); ++i) {
        const double gap = loop.starts[i] - loop.starts[i - 1];
        if (i % 5 == 0) {
            EXPECT_NEAR(gap, 0.05, 1e-9) << "the frame after a long one begins at once";
        } else {
            EXPECT_NEAR(gap, kPeriod, 1e-9) << "frame " << i << ": no short frames to catch up";
        }
    }
}

TEST(FramePacerTest, ASleepThatOversleepsDoesNotPushTheFollowingFramesBack) {
    // Sleeps wake 2 ms late, as a coarse timer does: the next deadline still counts from the
    // previous one, so the frames average one period.
    VirtualClock clock;
    std::vector<double> starts;
    FramePacer pacer(clock, kPeriod, [&](double s) { clock.Advance(s + 0.002); });
    for (int i = 0; i < 61; ++i) {
        starts.push_back(clock.Now());
        clock.Advance(0.004);
        pacer.WaitForNextFrame();
    }
    EXPECT_NEAR(starts.back() - starts.front(), 1.0, 0.0025)
        << "60 frames span one second, give or take one late wake";
}

}  // namespace
}  // namespace engine
