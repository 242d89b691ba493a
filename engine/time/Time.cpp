#include "engine/time/Time.h"

#include <chrono>
#include <thread>

namespace engine {
namespace {

TimeState* boundState = nullptr;
TimeState fallbackState;  // read when no world is running, so calls never crash

TimeState& Current() {
    return boundState != nullptr ? *boundState : fallbackState;
}

}  // namespace

double RealClock::Now() const {
    using namespace std::chrono;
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
