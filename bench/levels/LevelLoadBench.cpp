// Loading the heaviest authored level to its first frame: the map's template, its copy in the
// scene, the physics bodies, the baked navigation mesh and one frame of play.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Core.h"
#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Render.h"
#include "game/core/EventDispatcher.h"
#include "game/level/GameController.h"
#include "game/modules/Modules.h"

namespace {

// The map with the most objects: the largest file of the 50.
int HeaviestLevel() {
    int best = 1;
    std::uintmax_t bestSize = 0;
    for (int n = 1; n <= 50; ++n) {
        const std::string name = game::GameController::LevelFileName(n);
        const auto file = engine::Resources::Root() / "Levels" / (name + ".json");
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(file, ec);
        if (!ec && size > bestSize) {
            best = n;
            bestSize = size;
        }
    }
    return best;
}

void LevelLoad(benchmark::State& state) {
    engine::log::SetMinimumLevel(engine::LogLevel::Error);
    engine::Prefs::OpenInMemory();
    game::RegisterModules();
    const int level = HeaviestLevel() - 1;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh scene each time. The map's template is read each time, as the game reads it
        // when the map spawns (the controller frees it with the scene); the prefabs it copies
        // stay loaded as they do in the game.
        auto owned = std::make_unique<engine::VirtualClock>();
        engine::VirtualClock* clock = owned.get();
        auto world = std::make_unique<engine::World>(std::move(owned));
        world->GetSystem<engine::RenderSystem>();
        engine::GameObject* eye = world->CreateObject("Camera");
        eye->AddComponent<engine::Camera>()->orthographicSize = 16;
        game::GameController* controller = game::GameController::Instance();
        clock->Advance(1.0 / 60.0);
        world->Step();
        state.ResumeTiming();

        controller->SpawnLevel(level);
        clock->Advance(1.0 / 60.0);
        world->Step();
        if (controller->Level() == nullptr) {
            state.SkipWithError("the level did not load");
            break;
        }

        state.PauseTiming();
        world.reset();
        game::EventDispatcher::Instance()->Dispose();
        state.ResumeTiming();
    }
    state.SetLabel(game::GameController::LevelFileName(level + 1));
}
BENCHMARK(LevelLoad)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);

}  // namespace
