// Navigation costs of a 40 m x 40 m level with 40 box obstacles at cell size 0.2:
// building the mesh at load, loading the baked mesh, and one path query.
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
        std::optional<NavMesh> mesh = NavMesh::Build(inputs);
        benchmark::DoNotOptimize(mesh);
    }
}
BENCHMARK(NavMeshBuild)->Unit(benchmark::kMillisecond);

void NavMeshLoadBaked(benchmark::State& state) {
    const NavInputs inputs = Level();
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / "vantrel_bench_level.navmesh";
    NavMesh::Build(inputs)->SaveBaked(file);
    for (auto _ : state) {
        // What a level does at load: read the file, check its hash, hand it to Detour.
        std::optional<NavMesh> mesh = NavMesh::LoadOrBuild(file, inputs, "bench");
        benchmark::DoNotOptimize(mesh);
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
    std::filesystem::remove(file);
}
BENCHMARK(NavMeshLoadBaked)->Unit(benchmark::kMicrosecond);

void NavPathQuery(benchmark::State& state) {
    const NavMesh mesh = *NavMesh::Build(Level());
    std::mt19937 random(11);
    std::uniform_real_distribution<float> coordinate(-19.0f, 19.0f);
    std::vector<std::pair<glm::vec3, glm::vec3>> queries;
    for (int i = 0; i < 1024; ++i) {
        queries.emplace_back(glm::vec3(coordinate(random), 0.0f, coordinate(random)),
                             glm::vec3(coordinate(random), 0.0f, coordinate(random)));
    }
    std::vector<double> micros;
    std::size_t next = 0;
    double partial = 0, partialMicros = 0;
    for (auto _ : state) {
        const auto& [from, to] = queries[next++ % queries.size()];
        const auto start = std::chrono::steady_clock::now();
        // The agent's work for a new destination: project it, then plan.
        std::optional<glm::vec3> goal = mesh.NearestPoint(to, {5.0f, 10.0f, 5.0f});
        NavPath path = mesh.FindPath(from, goal.value_or(to));
        benchmark::DoNotOptimize(path);
        const double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count();
        micros.push_back(us);
        if (path.status == PathStatus::Partial) {
            ++partial;
            partialMicros += us;
        }
    }
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        state.counters["p50_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
        state.counters["partial"] = partial / static_cast<double>(micros.size());
        state.counters["partial_us"] = partial > 0 ? partialMicros / partial : 0.0;
    }
}
BENCHMARK(NavPathQuery)->Unit(benchmark::kMicrosecond);

}  // namespace
