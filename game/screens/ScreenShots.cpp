#include "game/screens/ScreenShots.h"

#include <filesystem>
#include <memory>

#include "engine/core/Core.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Render.h"
#include "game/core/EventDispatcher.h"
#include "game/data/SaveData.h"
#include "game/level/GameController.h"
#include "game/online/HomeScreen.h"
#include "game/online/HouseAdNetwork.h"
#include "game/screens/HomePanel.h"
#include "game/screens/ResultPanel.h"
#include "game/screens/Scenes.h"
#include "game/screens/UIManagerSystem.h"

namespace game {

namespace {

constexpr int kFogLevel = 8;  // the first level in the dark

class Shooter {
  public:
    Shooter(engine::World& world, engine::VirtualClock& clock, std::filesystem::path folder)
        : world(world), clock(clock), folder(std::move(folder)) {}

    void Run(double seconds) {
        for (double t = 0; t < seconds; t += kFrame) {
            clock.Advance(kFrame);
            world.Step();
        }
    }
    bool Save(const std::string& name) {
        const std::string file = (folder / name).string();
        if (!world.GetSystem<engine::RenderSystem>().SaveScreenshot(file)) {
            engine::log::Error("could not save " + file);
            return false;
        }
        engine::log::Info("saved " + file);
        return true;
    }

    // Waits out the full-screen advert on display, if any, and closes it.
    void CloseAdvert() {
        auto* house = world.FindObjectOfType<HouseAdNetwork>();
        if (house == nullptr || !house->IsShowingFullscreen()) {
            return;
        }
        Run(house->CountdownLeft() + 0.1);
        house->Close();
        Run(0.2);
    }
    bool AdvertShowing() const {
        auto* house = world.FindObjectOfType<HouseAdNetwork>();
        return house != nullptr && house->IsShowingFullscreen();
    }

  private:
    static constexpr double kFrame = 1.0 / 60.0;
    engine::World& world;
    engine::VirtualClock& clock;
    std::filesystem::path folder;
};

}  // namespace

int CaptureScreens(const std::string& folderName, int width, int height,
                   engine::RenderBackend backend) {
    std::error_code error;
    std::filesystem::create_directories(folderName, error);
    if (error) {
        engine::log::Error("cannot create " + folderName + ": " + error.message());
        return 1;
    }
    engine::Prefs::OpenInMemory();
    SaveData::ResetRunState();
    SaveData::SetGem(1850);
    SaveData::SetLevelUnlocked(4);
    SaveData::SetKey(1);

    auto clockOwner = std::make_unique<engine::VirtualClock>();
    engine::VirtualClock& clock = *clockOwner;
    engine::World world(std::move(clockOwner));
    if (!world.GetSystem<engine::RenderSystem>().Init({backend, width, height, "Vantrel"})) {
        return 1;
    }
    AddGameScenes(world);
    Shooter shooter(world, clock, folderName);
    bool ok = true;

    world.LoadSceneNow(kBootSceneName);
    shooter.Run(1.0);
    ok = shooter.Save("loading.png") && ok;
    // The boot scene moves on to the game scene; the home screen opens 0.1 s later and the
    // app-open advert covers it when the loading bar is full.
    shooter.Run(2.5);
    if (shooter.AdvertShowing()) {
        ok = shooter.Save("ad_app_open.png") && ok;
    }
    shooter.CloseAdvert();
    ok = shooter.Save("home.png") && ok;

    GameController* controller = GameController::Instance();
    auto* manager = UIManagerSystem::Instance();
    if (controller == nullptr || manager == nullptr) {
        engine::log::Error("the game scene has no level controller or screen manager");
        return 1;
    }
    if (auto* home = manager->GetPanel<HomePanel>()) {
        home->OnClickSetting();
        shooter.Run(0.3);
        ok = shooter.Save("home_settings.png") && ok;
        home->OnClickSetting();
        home->OnShop();
        shooter.Run(0.5);
        ok = shooter.Save("home_toast.png") && ok;
        shooter.Run(2.5);  // the toast is gone
        manager->ShowNotify();
        shooter.Run(0.35);
        ok = shooter.Save("notice.png") && ok;
        shooter.Run(1.5);  // and the notice
        home->Hide({});
    }
    // A fog level: the power cut, then the button that brings the light back.
    controller->SpawnLevel(kFogLevel - 1);
    shooter.Run(1.5);
    ok = shooter.Save("ingame_fog.png") && ok;
    shooter.Run(7.0);
    ok = shooter.Save("ingame_fog_button.png") && ok;

    controller->Clear();
    controller->SpawnLevel(0);
    shooter.Run(1.0);
    ok = shooter.Save("ingame.png") && ok;

    // A won level with its gems; a lost later level offering the continue.
    controller->currentLevel = 4;
    controller->SetTempGemInLevel(120);
    controller->SetIsStart(false);
    EventDispatcher::Instance()->Dispatch(EventKey::EndGame(true, false));
    shooter.Run(1.5);
    if (shooter.AdvertShowing()) {
        ok = shooter.Save("ad_interstitial.png") && ok;
    }
    shooter.CloseAdvert();
    shooter.Run(2.2);
    ok = shooter.Save("result_won.png") && ok;
    // "x2 GEMS": the rewarded advert counting down, then the doubled gems.
    if (auto* result = manager->GetPanel<ResultPanel>()) {
        result->OnCollectX2();
        shooter.Run(3.2);
        if (shooter.AdvertShowing()) {
            ok = shooter.Save("ad_rewarded.png") && ok;
        }
        shooter.CloseAdvert();
        shooter.Run(1.0);
        ok = shooter.Save("result_doubled.png") && ok;
    }

    EventDispatcher::Instance()->Dispatch(EventKey::EndGame(false, true));
    shooter.Run(0.3);
    shooter.CloseAdvert();
    shooter.Run(2.2);
    ok = shooter.Save("result_lost.png") && ok;

    manager->ShowRatePopup();
    shooter.Run(0.3);
    ok = shooter.Save("rate_us.png") && ok;
    return ok ? 0 : 1;
}

}  // namespace game
