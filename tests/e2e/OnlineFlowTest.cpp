// The whole game with the backend emulator: boot signs in and the home screen shows the
// balances; a level won once three levels are behind the player adds one Kovra.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Resources.h"
#include "engine/net/HttpSystem.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Render.h"
#include "engine/settings/Settings.h"
#include "engine/ui/Ui.h"
#include "game/core/EventDispatcher.h"
#include "game/data/SaveData.h"
#include "game/level/GameController.h"
#include "game/online/PlayfabGameController.h"
#include "game/online/fetchBalance.h"
#include "game/screens/HomePanel.h"
#include "game/screens/Scenes.h"
#include "game/screens/UIManagerSystem.h"
#include "tests/game/online/Emulator.h"
#include "tests/support/WorldFixture.h"

namespace game::testing {
namespace {

class OnlineFlowTest : public engine::testing::WorldFixture {
  protected:
    OnlineFlowTest()
        : settingsFile(std::filesystem::temp_directory_path() /
                       ("vantrel-e2e-online-" + std::to_string(::getpid()) + ".json")) {
        engine::Resources::UnloadAll();
        engine::Resources::SetRoot(std::filesystem::path(VANTREL_SOURCE_DIR) / "assets" /
                                   "Resources");
        world().GetSystem<engine::RenderSystem>().Init({engine::RenderBackend::Headless, 540, 960});
        engine::Prefs::OpenInMemory();
        PlayfabGameController::EarnSatBool = false;
    }
    ~OnlineFlowTest() override {
        EventDispatcher::Instance()->Dispose();
        GameController::awardToken = nullptr;
        engine::Settings::SetCurrent(engine::Settings());
        std::filesystem::remove(settingsFile);
    }

    // Frames, waiting for network activity between them, until `done` holds.
    template <class F>
    bool Pump(F&& done, int maxFrames = 1200) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) {
                return true;
            }
            if (auto* client = engine::Http::Client(); client && client->PendingCount() > 0) {
                client->WaitForActivity(20);
            }
            Step();
        }
        return done();
    }

    std::filesystem::path settingsFile;
};

TEST_F(OnlineFlowTest, BootSignsInShowsTheBalancesAndAWinPastLevelThreeAddsKovra) {
    Emulator& emulator = Emulator::Shared();
    ASSERT_FALSE(emulator.url().empty()) << emulator.error();
    std::ofstream(settingsFile) << R"({"playfab": {"titleId": "V4N7R", "baseUrl": ")"
                                << emulator.url() << R"("}})";
    engine::SettingsFiles files;
    files.base = settingsFile.string();
    engine::Settings::SetCurrent(*engine::Settings::Load(files));

    SaveData::ResetRunState();
    SaveData::SetLevelUnlocked(3);
    AddGameScenes(world(), true);
    world().LoadSceneNow(kBootSceneName);
    PlayfabGameController* online = nullptr;
    ASSERT_TRUE(Pump([&] {
        online = PlayfabGameController::Instance();
        return online != nullptr && online->IsSignedIn() && fetchBalance::instance() != nullptr;
    })) << "the game signs in to the emulator and the home screen opens";
    Pump([] { return false; }, 30);
    fetchBalance* header = fetchBalance::instance();
    EXPECT_EQ(header->MenuSatValueTxt->text, "0 sats");
    EXPECT_EQ(header->kovraText->text, "0.00 kvr");

    // A replayed first level, won with three levels behind the player.
    online->CloseOnlinePanels();
    GameController* controller = GameController::Instance();
    controller->levelsFolder = "Levels/Test/";
    controller->SpawnLevel(0);
    ASSERT_NE(controller->Level(), nullptr);
    auto* camera = world().FindObjectOfType<engine::Camera>();
    engine::Transform* guard = controller->Level()->transform().Find("Guard");
    ASSERT_TRUE(camera != nullptr && guard != nullptr);
    bool held = false;
    Pump(
        [&] {
            if (guard->gameObject().activeSelf()) {
                const auto screen = camera->WorldToScreenPoint(guard->position());
                held ? PointerMove(screen) : PointerDown(screen);
                held = true;
            }
            return controller->IsFinish();
        },
        600);
    PointerUp({270, 900});
    ASSERT_TRUE(Pump([&] { return online->TotalKovra == 1.0f; })) << "one Kovra for the win";
    // Back on the home screen, its header shows the new balance.
    UIManagerSystem::Instance()->HideAll();
    UIManagerSystem::Instance()->Show<HomePanel>({}, UIManagerSystem::ShowType::KeepCurrent);
    Pump([] { return false; }, 10);
    EXPECT_EQ(header->kovraText->text, "1.00 kvr");
}

}  // namespace
}  // namespace game::testing
