#pragma once
// Frame time: scaled and unscaled deltas, the time scale, and the clock that drives them.
//
// The game never reads the system clock: the world asks its Clock for the current real time
// once per frame, and for the local calendar day through Time::Today(). The game uses
// RealClock; tests use VirtualClock and step it frame by frame.

#include <cstdint>
#include <functional>

namespace engine {

// A day of the local calendar (proleptic Gregorian).
struct CalendarDate {
    int year = 2026;
    int month = 1;      // 1 to 12
    int day = 1;        // 1 to 31
    int dayOfYear = 1;  // 1 to 366

    friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

// The date `days` days after 1 January 1970, and back.
CalendarDate DateFromDays(std::int64_t days);
std::int64_t DaysFromDate(int year, int month, int day);

class Clock {
  public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary fixed origin; never decreases.
    virtual double Now() const = 0;
    // The local calendar day at Now(). The default counts whole days of Now() from 1 January
    // 2026, so a clock that only knows seconds still has a calendar that moves with it.
    virtual CalendarDate Today() const;
};

// Monotonic time of the machine; the calendar is the machine's local date.
class RealClock final : public Clock {
  public:
    double Now() const override;
    CalendarDate Today() const override;
};

// Time that moves only when told to: tests advance it by exact amounts. Its calendar starts on
// a set date and time of day and turns over whenever the advanced time crosses a midnight.
class VirtualClock final : public Clock {
  public:
    double Now() const override { return now; }
    void Advance(double seconds) { now += seconds > 0 ? seconds : 0; }

    CalendarDate Today() const override;
    // Makes the local date at the current Now() `year-month-day` at `secondsIntoDay` [s] past
    // midnight (noon unless told; 0 to 86399).
    void SetDate(int year, int month, int day, double secondsIntoDay = 12 * 3600.0);

  private:
    double now = 0;
    // [s] of local time since 1970-01-01 00:00 at now == 0: 2026-01-01 12:00.
    double wallAtZero = 20454.0 * 86400.0 + 12 * 3600.0;
};

// The frame timing numbers of one world, written by the frame loop and read through `Time`.
struct TimeState {
    static constexpr float kFixedDeltaTime = 0.02f;          // [s] of scaled time per fixed step
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;  // [s] cap of one frame's deltaTime

    float deltaTime = 0;          // [s] scaled; reads kFixedDeltaTime inside fixed steps
    float unscaledDeltaTime = 0;  // [s]
    float timeScale = 1;          // 0 pauses scaled time (and fixed steps)
    double time = 0;              // [s] scaled time since the world started
    double unscaledTime = 0;      // [s] real time since the world started
    double fixedTime = 0;         // [s] scaled time of the last fixed step
    double realtimeSinceStartup = 0;
    std::int64_t frameCount = 0;
    bool inFixedStep = false;
    const Clock* clock = nullptr;  // the world's clock, for the calendar
};

// Read-only access to the current world's time, as game code uses it: `Time::deltaTime()`.
class Time {
  public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime() { return TimeState::kFixedDeltaTime; }
    static float timeScale();
    static void SetTimeScale(float scale);  // negative values are treated as 0
    static double time();
    static double unscaledTime();
    static double realtimeSinceStartup();
    static std::int64_t frameCount();
    // The local calendar day of the world's clock (the default clock's when no world runs).
    static CalendarDate Today();

    // The frame loop points this at its world's state; nullptr when no world exists.
    static void Bind(TimeState* state);
    static TimeState* State();
};

// Paces the frames of a window that the display does not pace: each frame begins one period
// after the one before, measured on a clock, sleeping what is left of the period. Deadlines
// advance by whole periods, so rounding in the sleeps does not add up to drift; a frame that ran
// late (a load, a stall of the machine) starts the count again from now instead of running a
// burst of short frames to catch up. Headless and offscreen runs step a virtual clock and need
// none.
class FramePacer {
  public:
    // Sleeps `seconds`; the real one sleeps the thread, tests advance a virtual clock.
    using Sleeper = std::function<void(double seconds)>;

    // `period` [s] between frame starts, for example 1/60. The first frame begins now.
    FramePacer(const Clock& clock, double period, Sleeper sleep);

    // Call once per frame, after the frame's work: returns when the next frame may begin.
    void WaitForNextFrame();

    double period() const { return framePeriod; }

  private:
    const Clock& clock;
    double framePeriod;
    Sleeper sleep;
    double nextFrame;  // [s] on `clock`: when the next frame may begin
};

// Sleeps the calling thread for `seconds` (nothing for 0 or less).
void SleepSeconds(double seconds);

}  // namespace engine
