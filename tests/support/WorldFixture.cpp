/*
 * Owns a world driven by a virtual clock, so time passes only when a test steps it.
 */
#include "tests/support/WorldFixture.h"

#include "engine/core/Resources.h"

namespace engine::testing {

WorldFixture::WorldFixture() {
    auto clock = std::make_unique<VirtualClock>();
    // Taken before the clock moves into the world, which owns it from then on; the pointer is
    // valid only while the world lives.
    clockPtr = clock.get();
    Input::Reset();
    Random::Shared().Seed(12345);
    worldPtr = std::make_unique<World>(std::move(clock));
}

WorldFixture::~WorldFixture() {
    worldPtr.reset();
    Input::Reset();
}

void WorldFixture::Step(int frames, double dt) {
    for (int i = 0; i < frames; ++i) {
        clockPtr->Advance(dt);
        worldPtr->Step();
    }
}

void WorldFixture::StepSeconds(double seconds, double dt) {
    // The small slack absorbs rounding: without it, sixty steps of 1/60 s could sum to just under
    // 1 and cost an extra frame.
    const double end = clockPtr->Now() + seconds - 1e-9;
    while (clockPtr->Now() < end) {
        Step(1, dt);
    }
}

void WorldFixture::Tap(Vec2 position) {
    PointerDown(position);
    Step();
    PointerUp(position);
    Step();
}

}  // namespace engine::testing
