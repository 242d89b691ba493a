#include "engine/time/Time.h"

#include <chrono>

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

}  // namespace engine
