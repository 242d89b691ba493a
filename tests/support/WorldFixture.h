#pragma once
// A headless world on a virtual clock, for tests: create objects, step frames, inject input.
//
//     class MyTest : public engine::testing::WorldFixture {};
//     TEST_F(MyTest, Something) {
//         auto* go = world().CreateObject("Thing");
//         Step();                 // one frame of 1/60 s
//         StepSeconds(2.0);       // whole frames until two seconds have passed
//     }

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Core.h"

namespace engine::testing {

class WorldFixture : public ::testing::Test {
  protected:
    static constexpr double kFrame = 1.0 / 60.0;

    WorldFixture();
    ~WorldFixture() override;

    World& world() { return *worldPtr; }
    VirtualClock& clock() { return *clockPtr; }

    // Advances the clock by `dt` and runs one frame, `frames` times.
    void Step(int frames = 1, double dt = kFrame);
    // Runs frames of `dt` until at least `seconds` of clock time have passed.
    void StepSeconds(double seconds, double dt = kFrame);
    // Runs frames until `done()` holds or `maxSeconds` pass; returns whether it held.
    template <class F>
    bool StepUntil(F&& done, double maxSeconds, double dt = kFrame) {
        for (double t = 0; t < maxSeconds; t += dt) {
            if (done()) {
                return true;
            }
            Step(1, dt);
        }
        return done();
    }

    // The primary pointer, in window pixels.
    void PointerDown(Vec2 position) { Input::InjectPointerDown(position); }
    void PointerMove(Vec2 position) { Input::InjectPointerMove(position); }
    void PointerUp(Vec2 position) { Input::InjectPointerUp(position); }
    void Tap(Vec2 position);  // down, one frame, up, one frame

  private:
    VirtualClock* clockPtr = nullptr;
    std::unique_ptr<World> worldPtr;
};

}  // namespace engine::testing
