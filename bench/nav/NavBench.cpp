// Navigation costs of a 40 m x 40 m level with 40 box obstacles at cell size 0.2:
// building the mesh at load, loading the baked mesh, and planning one trip.
#include "engine/log/Log.h"
#include "engine/nav/Nav.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>

namespace {

using namespace engine::nav;

NavInputs Level() {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-18.0f, 18.0f);
    std::uniform_real_distribution<float> half(0.3f, 1.5f);
    std::uniform_real_distribution<float> yaw(0.0f, 90.0f);
    NavInputs inputs;
    inputs.ground.push_back(NavGround::Rect({0.0f, 0.0f}, {40.0f, 40.0f}, 0.0f, "Ground"));
    for (int i = 0; i < 40; ++i) {
        NavObstacle o;
        o.center = {coordinate(random), coordinate(random)};
        o.halfSize = {half(random), half(random)};
        o.yaw = i % 2 == 0 ? 0.0f : yaw(random);
        inputs.obstacles.push_back(o);
    }
    return inputs;
}

void NavMeshBuild(benchmark::State& state) {
    const NavInputs inputs = Level();
    for (auto _ : state) {
        engine::Result<NavMesh> mesh = NavMesh::Build(inputs);
        benchmark::DoNotOptimize(mesh);
    }
}
BENCHMARK(NavMeshBuild)->Unit(benchmark::kMillisecond);

void NavMeshLoadBaked(benchmark::State& state) {
    const NavInputs inputs = Level();
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / "vantrel_bench_level.navmesh";
    (void)NavMesh::Build(inputs)->SaveBaked(file);
    for (auto _ : state) {
        // What a level does at load: read the file, check its hash, hand it to Detour.
        engine::Result<NavMesh> mesh = NavMesh::LoadOrBuild(file, inputs, "bench");
        benchmark::DoNotOptimize(mesh);
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
    std::filesystem::remove(file);
}
BENCHMARK(NavMeshLoadBaked)->Unit(benchmark::kMicrosecond);

// What the game pays when a guard or the character is sent somewhere new:
// NavAgent::SetDestination projects the target onto the mesh, finds the nearest polygons of
// both ends, searches the polygon corridor, pulls it into corners and keeps them. Every one
// of a fixed set of 1,024 random trips (ends anywhere on the level, inside obstacles too) is
// timed on its own, the same number of times, and the spread is reported:
//   p50_us, p90_us, p99_us, max_us   over every timed query;
//   p99_best_us                      p99 over the trips of each trip's fastest run, which
//                                    leaves out what other programs on the machine cost;
//   partial, partial_us              share of trips whose end is unreachable, and their mean.
// With `coldCache` the processor's own caches are flushed between queries (outside the
// timer), as they would be by the rest of a game frame: the mesh then comes from the shared
// cache or memory.
void PathQueries(benchmark::State& state, bool coldCache) {
    const NavMesh mesh = *NavMesh::Build(Level());
    std::mt19937 random(11);
    std::uniform_real_distribution<float> coordinate(-19.0f, 19.0f);
    std::vector<std::pair<glm::vec3, glm::vec3>> trips;
    for (int i = 0; i < 1024; ++i) {
        trips.emplace_back(glm::vec3(coordinate(random), 0.0f, coordinate(random)),
                           glm::vec3(coordinate(random), 0.0f, coordinate(random)));
    }
    NavAgent agent(&mesh);
    std::vector<unsigned char> flush(coldCache ? 4u << 20 : 0u);
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(state.max_iterations));
    std::vector<double> best(trips.size(), 1e30);
    std::vector<bool> partial(trips.size(), false);
    std::size_t next = 0;
    for (auto _ : state) {
        const std::size_t trip = next++ % trips.size();
        const auto& [from, to] = trips[trip];
        agent.ResetPath();
        agent.SetPosition(from);
        for (std::size_t i = 0; i < flush.size(); i += 64) {
            flush[i] = static_cast<unsigned char>(flush[i] + 1);
        }
        benchmark::ClobberMemory();

        const auto start = std::chrono::steady_clock::now();
        const bool planned = agent.SetDestination(to);
        benchmark::DoNotOptimize(planned);
        const double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count();
        state.SetIterationTime(us * 1e-6);
        micros.push_back(us);
        best[trip] = std::min(best[trip], us);
        partial[trip] = agent.Status() == PathStatus::Partial;
    }
    if (micros.empty()) {
        return;
    }
    const auto percentile = [](std::vector<double> values, double p) {
        std::sort(values.begin(), values.end());
        return values[std::min(values.size() - 1, static_cast<std::size_t>(values.size() * p))];
    };
    state.counters["p50_us"] = percentile(micros, 0.50);
    state.counters["p90_us"] = percentile(micros, 0.90);
    state.counters["p99_us"] = percentile(micros, 0.99);
    state.counters["max_us"] = *std::max_element(micros.begin(), micros.end());
    std::vector<double> timedBest;
    double partialCount = 0, partialMicros = 0;
    for (std::size_t i = 0; i < trips.size(); ++i) {
        if (best[i] < 1e30) {
            timedBest.push_back(best[i]);
            if (partial[i]) {
                ++partialCount;
                partialMicros += best[i];
            }
        }
    }
    state.counters["p99_best_us"] = percentile(timedBest, 0.99);
    state.counters["partial"] = partialCount / static_cast<double>(timedBest.size());
    state.counters["partial_us"] = partialCount > 0 ? partialMicros / partialCount : 0.0;
}

void NavPathQuery(benchmark::State& state) {
    PathQueries(state, false);
}
// Each of the 1,024 trips 32 times; the time shown is the mean of the timed queries alone.
BENCHMARK(NavPathQuery)->Unit(benchmark::kMicrosecond)->Iterations(1024 * 32)->UseManualTime();

void NavPathQueryColdCache(benchmark::State& state) {
    PathQueries(state, true);
}
BENCHMARK(NavPathQueryColdCache)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1024 * 4)
    ->UseManualTime();

}  // namespace
