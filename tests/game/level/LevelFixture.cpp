/*
 * Builds and tears down the process-wide state a level test runs in: preferences, run state, event
 * dispatcher, shared random generator and resource root. The constructor resets these, connects
 * the event counters and steps the world once, so a derived fixture's constructor body starts with
 * a controller that has had its first frame. The destructor points the resources back at the
 * repository's assets.
 */
#include "tests/game/level/LevelFixture.h"

#include <unistd.h>

#include <fstream>

#include "engine/core/Resources.h"
#include "engine/prefs/Prefs.h"
#include "game/data/SaveData.h"

namespace game::testing {

LevelFixture::LevelFixture() {
    engine::Prefs::OpenInMemory();
    SaveData::ResetRunState();
    // Comes before the AddListener calls below, so that the counters are registered on the fresh
    // dispatcher.
    EventDispatcher::Instance()->Dispose();
    engine::Random::Shared().Seed(7);
    // Process id and test name keep test processes that run side by side apart, as in
    // "vantrel-level-4711-TheRouteLineFlows".
    scratch = std::filesystem::temp_directory_path() /
              ("vantrel-level-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(scratch);
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(scratch);

    auto* d = EventDispatcher::Instance();
    d->AddListener<EventKey::StartNewGame>(&events, &Events::OnStart);
    d->AddListener<EventKey::EndGame>(&events, &Events::OnEnd);
    d->AddListener<EventKey::ActiveFog>(&events, &Events::OnFog);
    d->AddListener<EventKey::OnHitEnemy>(&events, &Events::OnHit);
    d->AddListener<EventKey::OnCollectKey>(&events, &Events::OnKey);

    gameController = GameController::Instance();
    gameController->levelsFolder = "Levels/";
    Step();  // its first frame: subscriptions
}

LevelFixture::~LevelFixture() {
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(std::filesystem::path(VANTREL_SOURCE_DIR) / "assets" / "Resources");
    std::filesystem::remove_all(scratch);
    // The dispatcher is a singleton and outlives this fixture, while the listeners point at its
    // member `events`.
    EventDispatcher::Instance()->Dispose();
}

void LevelFixture::WriteResource(const std::string& path, const std::string& json) {
    const auto file = scratch / (path + ".json");
    // `path` may hold folders, and an ofstream creates none itself. The temporary stream closes at
    // the end of its statement, so the file is complete on return.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << json;
}

void LevelFixture::UseShippedResources() {
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(std::filesystem::path(VANTREL_SOURCE_DIR) / "assets" / "Resources");
}

}  // namespace game::testing
