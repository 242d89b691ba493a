#pragma once
// Frame time: scaled and unscaled deltas, the time scale, and the clock that drives them.
//
// The game never reads the system clock: the world asks its Clock for the current real time
// once per frame. The game uses RealClock; tests use VirtualClock and step it frame by frame.

#include <cstdint>
#include <functional>

namespace engine {

class Clock {
  public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary fixed origin; never decreases.
    virtual double Now() const = 0;
};

// Monotonic time of the machine.
class RealClock final : public Clock {
  public:
    double Now() const override;
};

// Time that moves only when told to: tests advance it by exact amounts.
class VirtualClock final : public Clock {
  public:
    double Now() const override { return now; }
    void Advance(double seconds) { now += seconds > 0 ? seconds : 0; }

  private:
    double now = 0;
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
