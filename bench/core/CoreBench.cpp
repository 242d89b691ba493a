// Frame loop cost: one frame of 1,000 objects, each with an Update and a running routine.
#include <benchmark/benchmark.h>

#include "engine/core/Core.h"

namespace {

using namespace engine;

struct Spinner : Component {
    float angle = 0;
    void Update() override { angle += Time::deltaTime() * 90.0f; }
};

Coroutine Pulse(int* counter) {
    for (;;) {
        co_await NextFrame();
        ++*counter;
    }
}

void ObjectFrame(benchmark::State& state) {
    auto clock = std::make_unique<VirtualClock>();
    // The pointer is taken before the move, because `clock` is null afterwards. The world owns the
    // clock from then on, so `c` is usable only while `world` lives.
    VirtualClock* c = clock.get();
    World world(std::move(clock));
    int pulses = 0;
    for (int i = 0; i < 1000; ++i) {
        auto* s = world.CreateObject("Spinner")->AddComponent<Spinner>();
        s->StartCoroutine(Pulse(&pulses));
    }
    // One step runs before the timed loop, so whatever a new object costs on its first step stays
    // out of the measurement.
    c->Advance(1.0 / 60);
    world.Step();
    for (auto _ : state) {
        c->Advance(1.0 / 60);
        world.Step();
    }
    benchmark::DoNotOptimize(pulses);
    // Counting 1,000 items per iteration makes the reported rate one of objects, not frames.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(ObjectFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
