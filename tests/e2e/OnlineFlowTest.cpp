// The whole game with the backend emulator: boot signs in and the home screen shows the
// balances; a level won once three levels are behind the player adds one Kovra.
#include <gtest/gtest.h>

#include "engine/core/Resources.h"
#include "engine/render/Render.h"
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
#include "tests/game/online/OnlineFixture.h"

namespace game::testing {
namespace {

class OnlineFlowTest : public OnlineFixture {
  protected:
    // Frames allowed for the boot to sign in and for the backend to answer a win.
    static constexpr int kLongWait = 1200;

    OnlineFlowTest() {
        engine::Resources::UnloadAll();
        world().GetSystem<engine::RenderSystem>().Init({engine::RenderBackend::Headless, 540, 960});
    }
    ~OnlineFlowTest() override {
        EventDispatcher::Instance()->Dispose();
        GameController::awardToken = nullptr;
    }
};

TEST_F(OnlineFlowTest, BootSignsInShowsTheBalancesAndAWinPastLevelThreeAddsKovra) {
    Emulator& emulator = Emulator::Shared();
    ASSERT_FALSE(emulator.url().empty()) << emulator.error();
    UseBackend();

    SaveData::ResetRunState();
    SaveData::SetLevelUnlocked(3);
    AddGameScenes(world(), true);
    world().LoadSceneNow(kBootSceneName);
    PlayfabGameController* online = nullptr;
    ASSERT_TRUE(Pump(
        [&] {
            online = PlayfabGameController::Instance();
            return online != nullptr && online->IsSignedIn() && fetchBalance::instance() != nullptr;
        },
        kLongWait))
        << "the game signs in to the emulator and the home screen opens";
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
    ASSERT_TRUE(Pump([&] { return online->TotalKovra == 1.0f; }, kLongWait))
        << "one Kovra for the win";
    // Back on the home screen, its header shows the new balance.
    UIManagerSystem::Instance()->HideAll();
    UIManagerSystem::Instance()->Show<HomePanel>({}, UIManagerSystem::ShowType::KeepCurrent);
    Pump([] { return false; }, 10);
    EXPECT_EQ(header->kovraText->text, "1.00 kvr");
}

}  // namespace
}  // namespace game::testing
