/*
 * Tests frame pacing and calendar dates without waiting for real time. The pacer gets a sleep
 * function that advances a VirtualClock, so work and sleep both become exact additions to one
 * clock, and the gaps between frame starts can be compared closely. The calendar tests convert
 * dates to day numbers and back, then let the same kind of clock cross midnight, directly and
 * through a World.
 */
#include "engine/time/Time.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/World.h"

namespace engine {
namespace {

constexpr double kPeriod = 1.0 / 60.0;

// A frame loop on a virtual clock: every frame works `work` seconds, then waits for the pacer,
// whose sleeps move the clock.
struct PacedLoop {
    VirtualClock clock;
    std::vector<double> starts;  // [s] when each frame began
    // The clock is declared first because the pacer is built from it. The sleep function captures
    // this object's address, so a PacedLoop must stay where it was created.
    FramePacer pacer{clock, kPeriod, [this](double s) { clock.Advance(s); }};

    // The list of work times is repeated as often as needed: with five entries, frame 7 uses entry
    // 2.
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
        // 121 starts enclose 120 gaps, and 120/60 is the two seconds expected below. The longest
        // work, 16.6 ms, still fits into a period of 16.67 ms.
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
        // Frame 4 starts at 66.7 ms and works until 116.7 ms, so frame 5 starts right then. Frame
        // 6 follows a full period later at 133.3 ms: missed deadlines are dropped, not made up
        // for.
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
    // The first wake is at 18.7 ms, the next at 35.3 ms: each is 2 ms behind its deadline, and the
    // lateness does not add up. Counting from the late wake instead would stretch 60 frames to
    // about 1.12 s.
    FramePacer pacer(clock, kPeriod, [&](double s) { clock.Advance(s + 0.002); });
    for (int i = 0; i < 61; ++i) {
        starts.push_back(clock.Now());
        clock.Advance(0.004);
        pacer.WaitForNextFrame();
    }
    EXPECT_NEAR(starts.back() - starts.front(), 1.0, 0.0025)
        << "60 frames span one second, give or take one late wake";
}

TEST(CalendarTest, DatesRoundTripWithTheirDayOfTheYear) {
    struct Case {
        int year, month, day, dayOfYear;
    };
    // The years cover the leap rules: 2024 and 2000 have a 29 February, 1900 and 2100 do not, so 1
    // March is day 61 in 2000 but day 60 in 1900. The last entry lies before 1970 and has a
    // negative day number.
    const Case cases[] = {
        {1970, 1, 1, 1},     {2026, 1, 1, 1},     {2026, 4, 10, 100}, {2026, 12, 31, 365},
        {2024, 2, 29, 60},   {2024, 12, 31, 366}, {2000, 3, 1, 61},   {1900, 3, 1, 60},
        {2100, 12, 31, 365}, {1969, 12, 31, 365},
    };
    for (const Case& c : cases) {
        const std::int64_t days = DaysFromDate(c.year, c.month, c.day);
        const CalendarDate date = DateFromDays(days);
        EXPECT_EQ(date, (CalendarDate{c.year, c.month, c.day, c.dayOfYear}))
            << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(DaysFromDate(date.year, date.month, date.day), days);
    }
    // Fixes the zero point. A round trip alone would also succeed if both conversions were off by
    // the same number of days.
    EXPECT_EQ(DaysFromDate(1970, 1, 1), 0);
    EXPECT_EQ(DaysFromDate(2026, 1, 1) - DaysFromDate(2025, 12, 31), 1);
}

TEST(CalendarTest, VirtualClockTurnsTheDateOverAtMidnight) {
    VirtualClock clock;
    // The last argument is the time of day in seconds, here 23:59:00, which leaves 60 seconds
    // until midnight.
    clock.SetDate(2026, 12, 31, 23 * 3600.0 + 59 * 60.0);
    EXPECT_EQ(clock.Today(), (CalendarDate{2026, 12, 31, 365}));
    clock.Advance(59.0);
    EXPECT_EQ(clock.Today().dayOfYear, 365) << "one second before midnight";
    clock.Advance(1.0);
    EXPECT_EQ(clock.Today(), (CalendarDate{2027, 1, 1, 1}));
    clock.Advance(86400.0);
    EXPECT_EQ(clock.Today(), (CalendarDate{2027, 1, 2, 2}));
}

TEST(CalendarTest, TimeTodayReadsTheWorldsClock) {
    auto owned = std::make_unique<VirtualClock>();
    VirtualClock* clock = owned.get();
    clock->SetDate(2025, 7, 4);
    World world(std::move(owned));
    // Read before the first step, so the date must be there as soon as the world exists. 4 July is
    // day 181 + 4 = 185.
    EXPECT_EQ(Time::Today(), (CalendarDate{2025, 7, 4, 185}));
    clock->Advance(86400.0);
    world.Step();
    EXPECT_EQ(Time::Today(), (CalendarDate{2025, 7, 5, 186}));
}

}  // namespace
}  // namespace engine
