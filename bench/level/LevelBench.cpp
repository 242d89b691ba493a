// One frame of a busy level: 15 guards patrolling and looking, 40 obstacles, 30 gems flying to
// the character. Fixed steps, updates, routines, tweens and the vision fans run; the renderer
// is headless and draws nothing.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>

#include "engine/core/Core.h"
#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Render.h"
#include "game/core/EventDispatcher.h"
#include "game/level/GameController.h"
#include "game/level/Player.h"
#include "game/modules/Modules.h"

namespace {

constexpr int kGems = 30;

struct BenchLevel {
    BenchLevel() {
        engine::log::SetMinimumLevel(engine::LogLevel::Error);
        engine::Prefs::OpenInMemory();
        auto owned = std::make_unique<engine::VirtualClock>();
        clock = owned.get();
        world = std::make_unique<engine::World>(std::move(owned));
        game::RegisterModules();
        world->GetSystem<engine::RenderSystem>();
        engine::GameObject* eye = world->CreateObject("Camera");
        eye->transform().SetPosition(engine::Vec3(0, 20, 0));
        eye->AddComponent<engine::Camera>()->orthographicSize = 16;
        controller = game::GameController::Instance();
        controller->levelsFolder = "Levels/Bench/";
        Frame();
        controller->SpawnLevel(0);
        // The character cannot die here: the bench measures a level in full swing.
        controller->SetImmortal(true);
        for (int i = 0; i < 60; ++i) {
            Frame();
        }
        gem = engine::Resources::Load("Prefabs/Level/Gem");
    }

    void Frame() {
        clock->Advance(1.0 / 60.0);
        world->Step();
    }

    // Tops the gems in flight up to kGems, released around the character.
    void RefillGems() {
        const auto flying = world->FindGameObjectsWithTag("Token").size();
        game::Player* player = game::Player::Instance();
        if (player == nullptr || gem == nullptr) {
            return;
        }
        const engine::Vec3 at = player->transform().position() + engine::Vec3(0, 0, 6);
        for (auto i = flying; i < static_cast<std::size_t>(kGems); ++i) {
            engine::Instantiate(*gem, at, engine::Quat(1, 0, 0, 0));
        }
    }

    engine::VirtualClock* clock = nullptr;
    std::unique_ptr<engine::World> world;
    game::GameController* controller = nullptr;
    engine::GameObject* gem = nullptr;
};

void LevelFrame(benchmark::State& state) {
    BenchLevel level;
    for (auto _ : state) {
        state.PauseTiming();
        level.RefillGems();
        level.controller->SetImmortal(true);
        state.ResumeTiming();
        level.Frame();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peakRssMB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["guards"] =
        static_cast<double>(level.world->FindGameObjectsWithTag("Enemy").size() +
                            level.world->FindGameObjectsWithTag("EnemyShield").size() +
                            level.world->FindGameObjectsWithTag("EnemyBonus").size());
}
BENCHMARK(LevelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
