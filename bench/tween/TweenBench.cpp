// TweenFrame: one frame of the tween library with 1,000 running tweens.

#include <benchmark/benchmark.h>

#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Core.h"
#include "engine/tween/Shortcuts.h"
#include "engine/tween/Tween.h"

namespace {

// Half float tweens, half vector tweens, with a spread of eases and endless loops so that
// every tween is still running in every measured frame.
void TweenFrame(benchmark::State& state) {
    constexpr int kCount = 1000;
    engine::TweenManager tweens;
    std::vector<float> floats(kCount / 2, 0.0f);
    std::vector<glm::vec3> vectors(kCount / 2, glm::vec3(0.0f));
    const engine::Ease eases[] = {engine::Ease::Linear, engine::Ease::OutQuad, engine::Ease::InBack,
                                  engine::Ease::OutBounce, engine::Ease::Flash};
    for (int i = 0; i < kCount / 2; ++i) {
        float* f = &floats[i];
        tweens.To([f] { return *f; }, [f](float v) { *f = v; }, 1.0f, 0.5f + 0.01f * i)
            .SetEase(eases[i % 5])
            .SetLoops(-1, engine::LoopType::Yoyo);
        glm::vec3* v = &vectors[i];
        tweens.To([v] { return *v; }, [v](glm::vec3 x) { *v = x; }, glm::vec3(1, 2, 3), 1.0f)
            .SetEase(eases[(i + 2) % 5])
            .SetLoops(-1, engine::LoopType::Restart);
    }
    tweens.Update(1.0f / 60.0f, 1.0f / 60.0f);  // every tween has read its start value
    for (auto _ : state) {
        tweens.Update(1.0f / 60.0f, 1.0f / 60.0f);
        benchmark::DoNotOptimize(floats.data());
        benchmark::DoNotOptimize(vectors.data());
    }
    state.counters["tweens"] = tweens.ActiveCount();
}
BENCHMARK(TweenFrame)->Unit(benchmark::kMicrosecond);

// The same frame with the tweens on 1,000 scene objects through the shortcuts: every write
// checks that its transform still exists and goes through the Transform's setters.
void TweenFrameTransforms(benchmark::State& state) {
    constexpr int kCount = 1000;
    engine::World world(std::make_unique<engine::VirtualClock>());
    for (int i = 0; i < kCount; ++i) {
        engine::Transform& t = world.CreateObject("Mover")->transform();
        if (i % 2 == 0) {
            engine::tween::Move(t, engine::Vec3(1, 0, 1), 0.5f + 0.001f * i)
                .SetEase(engine::Ease::OutQuad)
                .SetLoops(-1, engine::LoopType::Yoyo);
        } else {
            engine::tween::LocalMoveY(t, 1.0f, 1.0f)
                .SetEase(engine::Ease::Flash)
                .SetLoops(-1, engine::LoopType::Yoyo);
        }
    }
    engine::TweenManager& tweens = engine::tween::Manager();
    tweens.Update(1.0f / 60.0f, 1.0f / 60.0f);
    for (auto _ : state) {
        tweens.Update(1.0f / 60.0f, 1.0f / 60.0f);
    }
    state.counters["tweens"] = tweens.ActiveCount();
}
BENCHMARK(TweenFrameTransforms)->Unit(benchmark::kMicrosecond);

}  // namespace
