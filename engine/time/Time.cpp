/*
 * Turns dates into day counts from 1 January 1970 and back, gives each clock its date, and paces
 * frames. The static Time functions read one shared TimeState: the one passed to Bind, or a
 * fallback when none is bound.
 */
#include "engine/time/Time.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

namespace engine {
namespace {

// Not owned: whoever binds a state must unbind it with Bind(nullptr) before the state is
// destroyed.
TimeState* boundState = nullptr;
TimeState fallbackState;  // read when no world is running, so calls never crash

TimeState& Current() {
    return boundState != nullptr ? *boundState : fallbackState;
}

}  // namespace

// Days from civil and back, after the well-known era-based algorithm (400-year eras of 146097
// days), exact for every date of the proleptic Gregorian calendar.
std::int64_t DaysFromDate(int year, int month, int day) {
    const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
    // Subtracting 399 makes the truncating division round down, so year -1 falls in era -1 and yoe
    // stays within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = (month + 9) % 12;  // March is 0
    // Years run from March, which puts the leap day last and lets one formula give the month
    // starts: 0 for March, 31 for April, 61 for May. For 1 January 1970, y is 1969, era 4, yoe
    // 369, doy 306 and doe 135080, so the result is 0.
    const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

CalendarDate DateFromDays(std::int64_t days) {
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365. On an era's last day, 146096, the sum is
    // 145999 and gives year 399; without the final term it would give 400.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    CalendarDate date;
    date.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    date.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    date.year = static_cast<int>(yoe + era * 400 + (date.month <= 2 ? 1 : 0));
    date.dayOfYear = static_cast<int>(days - DaysFromDate(date.year, 1, 1) + 1);
    return date;
}

CalendarDate Clock::Today() const {
    // Now() of 0 falls on 1 January 2026; floor puts -1 second on 31 December 2025, where
    // truncation would stay on 1 January.
    const double elapsedDays = std::floor(Now() / 86400.0);
    return DateFromDays(DaysFromDate(2026, 1, 1) + static_cast<std::int64_t>(elapsedDays));
}

CalendarDate RealClock::Today() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The trip through a day count fills in dayOfYear; the date is in the local time zone.
    return DateFromDays(DaysFromDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday));
}

CalendarDate VirtualClock::Today() const {
    return DateFromDays(static_cast<std::int64_t>(std::floor((wallAtZero + now) / 86400.0)));
}

void VirtualClock::SetDate(int year, int month, int day, double secondsIntoDay) {
    const double intoDay =
        secondsIntoDay < 0 ? 0 : (secondsIntoDay > 86399 ? 86399 : secondsIntoDay);
    // Subtracting now makes the date hold from this moment without moving the clock itself.
    wallAtZero = static_cast<double>(DaysFromDate(year, month, day)) * 86400.0 + intoDay - now;
}

double RealClock::Now() const {
    using namespace std::chrono;
    // Steady time ignores changes to the system clock, but its zero is unspecified, so only
    // differences mean anything.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

float Time::deltaTime() {
    return Current().deltaTime;
}
float Time::unscaledDeltaTime() {
    return Current().unscaledDeltaTime;
}
float Time::timeScale() {
    return Current().timeScale;
}
void Time::SetTimeScale(float scale) {
    // Negative and NaN scales both become 0.
    Current().timeScale = scale > 0 ? scale : 0;
}
double Time::time() {
    return Current().time;
}
double Time::unscaledTime() {
    return Current().unscaledTime;
}
double Time::realtimeSinceStartup() {
    return Current().realtimeSinceStartup;
}
std::int64_t Time::frameCount() {
    return Current().frameCount;
}
CalendarDate Time::Today() {
    static const VirtualClock kNoWorldClock;
    const Clock* clock = Current().clock;
    return clock != nullptr ? clock->Today() : kNoWorldClock.Today();
}
void Time::Bind(TimeState* state) {
    boundState = state;
}
TimeState* Time::State() {
    return boundState;
}

FramePacer::FramePacer(const Clock& clock, double period, Sleeper sleep)
    : clock(clock),
      framePeriod(period > 0 ? period : 1.0 / 60.0),
      sleep(std::move(sleep)),
      nextFrame(clock.Now()) {}

void FramePacer::WaitForNextFrame() {
    const double now = clock.Now();
    nextFrame += framePeriod;
    // Targets advance by whole periods, so small delays do not add up: with period 0.1 and a
    // target of 1.0, a call at 1.04 sleeps 0.06, while one at 1.25 returns at once and makes 1.35
    // the next target.
    if (now >= nextFrame) {
        // Late by a whole period or more: begin at once and count the periods from here.
        nextFrame = now;
        return;
    }
    sleep(nextFrame - now);
}

void SleepSeconds(double seconds) {
    if (seconds > 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
}

}  // namespace engine
