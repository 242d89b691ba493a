/*
 * Drives the whole game from a test: it gives each process its own preferences file and a headless
 * renderer, boots the scenes, and plays through simulated pointer input. Boot opens the
 * preferences and loads the first scene, BootToHome steps on until the home panel shows, and
 * PlayAndWin starts from that panel and ends on the result panel.
 */
#include "tests/e2e/GameFixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "engine/core/Resources.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "game/core/EventDispatcher.h"
#include "game/data/SaveData.h"
#include "game/level/Enemy.h"
#include "game/level/GameController.h"
#include "game/level/LevelData.h"
#include "game/screens/Scenes.h"
#include "game/screens/UIManagerSystem.h"

namespace game::testing {

// The process id in the file name keeps test programs running side by side from sharing
// preferences.
GameFixture::GameFixture()
    : prefsFile(std::filesystem::temp_directory_path() /
                ("vantrel-e2e-" + std::to_string(::getpid()) + ".db")) {
    // A file left by an earlier process with the same id would otherwise bring its old values into
    // this run.
    std::filesystem::remove(prefsFile);
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(std::filesystem::path(VANTREL_SOURCE_DIR) / "assets" / "Resources");
    world().GetSystem<engine::RenderSystem>().Init({engine::RenderBackend::Headless, 540, 960});
}

GameFixture::~GameFixture() {
    EventDispatcher::Instance()->Dispose();
    // The store moves to memory before the loop deletes the file it was using, together with the
    // database's side files and any damaged copies.
    engine::Prefs::OpenInMemory();
    for (const char* suffix : {"", "-wal", "-shm", ".damaged", ".damaged-wal", ".damaged-shm"}) {
        std::filesystem::remove(prefsFile.string() + suffix);
    }
}

void GameFixture::Boot() {
    EXPECT_TRUE(engine::Prefs::Open(prefsFile.string()));
    // The hook runs with the preferences open but before any scene exists, so a test can store
    // values that the game then finds while starting up.
    if (afterPrefsOpen) {
        afterPrefsOpen();
    }
    SaveData::ResetRunState();
    EventDispatcher::Instance()->Dispose();
    AddGameScenes(world(), online);
    world().LoadSceneNow(kBootSceneName);
}

HomePanel& GameFixture::BootToHome() {
    Boot();
    HomePanel* home = nullptr;
    StepUntil(
        [&] {
            // The manager is looked up afresh on each step and only in the game scene, because the
            // boot scene is active first.
            auto* manager = world().activeSceneName() == kGameSceneName
                                ? world().FindObjectOfType<UIManagerSystem>()
                                : nullptr;
            home = manager != nullptr ? manager->GetPanel<HomePanel>() : nullptr;
            return home != nullptr && home->gameObject().activeInHierarchy();
        },
        5);
    EXPECT_NE(home, nullptr) << "the home screen opens after the loading bar";
    // The small test maps, whatever authored maps the build carries.
    GameController::Instance()->levelsFolder = "Levels/Test/";
    return *home;
}

bool GameFixture::TapOn(const engine::GameObject& object) {
    if (!object.activeInHierarchy()) {
        return false;
    }
    // Layout runs first so that the centre read next reflects changes made since the last frame.
    world().GetSystem<engine::UiSystem>().Layout();
    Tap(object.GetComponent<engine::RectTransform>()->ScreenCentre());
    return true;
}

ResultPanel* GameFixture::PlayAndWin(HomePanel& home) {
    if (!TapOn(home.buttonPlay->gameObject())) {
        ADD_FAILURE() << "play is not shown";
        return nullptr;
    }
    GameController* controller = GameController::Instance();
    if (controller->Level() == nullptr) {
        ADD_FAILURE() << "play started no level";
        return nullptr;
    }
    auto* camera = world().FindObjectOfType<engine::Camera>();
    // The guards are collected once, at the start; one counts as fallen when its own active flag
    // goes off.
    std::vector<engine::GameObject*> guards;
    for (Enemy* enemy : world().FindObjectsOfType<Enemy>()) {
        guards.push_back(&enemy->gameObject());
    }
    if (camera == nullptr || guards.empty()) {
        ADD_FAILURE() << "no camera or no guard";
        return nullptr;
    }
    // Holds the pointer on one guard until it falls, then on the next.
    engine::GameObject* held = nullptr;
    StepUntil(
        [&] {
            // A fallen guard is handled before a new one is picked, so release and next press fall
            // on different steps. With three guards, and a level that finishes with the last,
            // midLevel runs once after the first press and once after each of the first two falls.
            if (held != nullptr && !held->activeSelf()) {
                PointerUp({270, 900});
                held = nullptr;
                if (midLevel && !controller->IsFinish()) {
                    midLevel();
                }
                return controller->IsFinish();
            }
            if (held == nullptr) {
                for (engine::GameObject* guard : guards) {
                    if (guard->activeSelf()) {
                        const bool first = guard == guards.front();
                        held = guard;
                        PointerDown(camera->WorldToScreenPoint(guard->transform().position()));
                        if (midLevel && first) {
                            midLevel();
                        }
                        return controller->IsFinish();
                    }
                }
            } else {
                // The pointer is re-aimed on each step, since a guard's place on the screen can
                // change while it is held.
                PointerMove(camera->WorldToScreenPoint(held->transform().position()));
            }
            return controller->IsFinish();
        },
        20);
    // The loop can end with a guard still held, on a finish or at the time limit, so the pointer
    // is lifted here as well.
    PointerUp({270, 900});
    Step();
    auto* result = UIManagerSystem::Instance()->GetPanel<ResultPanel>();
    StepUntil([&] { return result->buttonCollect->gameObject().activeInHierarchy(); }, 5);
    // A level that was not won is recorded as a failure, yet the panel is still returned.
    EXPECT_TRUE(result->winContent->activeInHierarchy()) << "the level was won";
    return result;
}

}  // namespace game::testing
