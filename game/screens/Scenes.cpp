#include "game/screens/Scenes.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "engine/core/Core.h"
#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "engine/render/Render.h"
#include "engine/settings/Settings.h"
#include "engine/ui/Ui.h"
#include "game/data/SaveData.h"
#include "game/level/AudioManager.h"
#include "game/level/FollowPlayer.h"
#include "game/level/GameController.h"
#include "game/missions/MissionController.h"
#include "game/online/HomeScreen.h"
#include "game/online/ImageFillController.h"
#include "game/online/PlayfabGameController.h"
#include "game/screens/ItemMissionUI.h"
#include "game/screens/ResultPanel.h"
#include "game/screens/UIManagerSystem.h"

namespace game {

namespace {

engine::GameObject* InstantiateResource(const char* path, engine::Transform* parent = nullptr) {
    engine::GameObject* prefab = engine::Resources::Load(path);
    return prefab != nullptr ? engine::Instantiate(*prefab, parent) : nullptr;
}

std::vector<GameSceneStep>& GameSceneSteps() {
    static std::vector<GameSceneStep> steps;
    return steps;
}

}  // namespace

void AddGameSceneStep(GameSceneStep step) {
    std::vector<GameSceneStep>& steps = GameSceneSteps();
    if (step != nullptr && std::find(steps.begin(), steps.end(), step) == steps.end()) {
        steps.push_back(step);
    }
}

void AddGameScenes(engine::World& world, bool online) {
    world.AddScene(kBootSceneName, BuildBootScene);
    if (online) {
        world.AddScene(kGameSceneName, [](engine::World& w) {
            BuildGameScene(w);
            AddOnline(w);
        });
    } else {
        world.AddScene(kGameSceneName, BuildGameScene);
    }
}

void AddOnline(engine::World& world) {
    if (PlayfabGameController::Instance() != nullptr) {
        return;
    }
    world.GetSystem<engine::UiSystem>();
    if (InstantiateResource("Prefabs/Online/PlayfabGameController") == nullptr) {
        engine::log::Error("[Menu] the online panels are missing; the game plays offline");
        return;
    }
    GameController::awardToken = [] {
        if (PlayfabGameController* online = PlayfabGameController::Instance()) {
            online->AddKovra(1, "one kovra added", false);
        }
    };
}

void AddAdvertManager(engine::World& world) {
    if (HomeScreen::instance() != nullptr || world.FindObjectOfType<HomeScreen>(true) != nullptr) {
        return;
    }
    world.CreateObject("HomeScreen")->AddComponent<HomeScreen>();
}

void BuildBootScene(engine::World& world) {
    world.GetSystem<engine::UiSystem>();  // registers the widgets the layout uses
    AddAdvertManager(world);
    // The bar outlives the boot scene, which may end in the frame it fills: when full it shows
    // the app-open advert and then the banner.
    engine::GameObject* loading = world.CreateObject("ImageFillController");
    world.KeepAlive(loading);
    auto* fill = loading->AddComponent<ImageFillController>();
    fill->AfterLoading.AddListener([ref = engine::Ref<ImageFillController>(fill)] {
        if (ImageFillController* f = ref.Get()) {
            f->ShowBanner();
        }
    });
    // The boot screen waits seconds for nothing to draw: the home screen's pictures are
    // decoded meanwhile, a few a frame, so that its first frame finds them decoded. The queue
    // goes with the boot scene; what it has not reached is decoded when first drawn.
    world.CreateObject("HomePictures")
        ->AddComponent<engine::SpritePreloader>()
        ->PreloadLayout(kHomeLayout);
    static constexpr const char* kLayout = "Prefabs/UI/Boot/Loadingsplash";
    // Without its layout the boot scene still moves on to the game. A missing file gets one
    // line here; a broken one has had its line, naming the problem, from the loader.
    if (!std::filesystem::exists(engine::Resources::Root() / (std::string(kLayout) + ".json"))) {
        engine::log::Error(std::string("[Menu] the boot screen layout ") + kLayout +
                           " is missing; going straight to the game");
        world.LoadScene(kGameSceneName);
        return;
    }
    if (InstantiateResource(kLayout) == nullptr) {
        engine::log::Info("[Menu] no boot screen; going straight to the game");
        world.LoadScene(kGameSceneName);
    }
}

void BuildGameScene(engine::World& world) {
    world.GetSystem<engine::UiSystem>();
    // The gems of a level won in the last run but not collected before it ended.
    SaveData::PayLevelGemsOwed();
    // First: its creation step loads the saved player record and the missions and puts the worn
    // skin's bonus in force, so every screen and level of the run sees loaded data.
    if (world.FindObjectOfType<MissionController>(true) == nullptr) {
        world.CreateObject("MissionController")->AddComponent<MissionController>();
    }
    AddAdvertManager(world);
    ResultPanel::RegisterRewardReceiver();
    ItemMissionUI::RegisterRewardReceiver();
    engine::GameObject* eye = world.CreateObject("Main Camera");
    eye->transform().SetPosition(engine::Vec3(0, 20, 0));
    eye->AddComponent<engine::Camera>()->orthographicSize = 8;
    eye->AddComponent<FollowPlayer>();

    if (world.FindObjectOfType<AudioManager>(true) == nullptr) {
        InstantiateResource("Prefabs/AudioManager");
    }
    GameController* controller = GameController::Instance();
    if (engine::GameObject* bullet = engine::Resources::Load("Prefabs/Level/Bullet")) {
        controller->bullet = bullet;
    }
    // The maps folder is a setting until the authored maps are in; without settings (tests) or
    // when the folder has no first map, the small test maps are played.
    const std::string folder =
        engine::Settings::Current().GetString("game.levelsFolder", "Levels/");
    controller->levelsFolder = folder;
    if (!std::filesystem::exists(engine::Resources::Root() /
                                 (folder + GameController::LevelFileName(1) + ".json"))) {
        engine::log::Warning("[GameController] no level maps in " + folder +
                             "; playing the test maps of Levels/Test/");
        controller->levelsFolder = "Levels/Test/";
    }

    engine::GameObject* ui = world.CreateObject("UIManagerSystem");
    ui->AddComponent<engine::RectTransform>()->SetFill();
    ui->AddComponent<engine::Canvas>();
    ui->AddComponent<UIManagerSystem>();
    // The toast views sit above every screen.
    InstantiateResource("Prefabs/UI/Toast", &ui->transform());
    for (GameSceneStep step : GameSceneSteps()) {
        step(world);
    }
}

}  // namespace game
