/*
 * Sets up a playable level and keeps play going from one level to the next. The builder puts the
 * camera, the player follow and the level loop on one object, so the loop can move the camera
 * through its own transform. The loop spawns a level, waits for the end-of-game event, then clears
 * and spawns again from a coroutine. A separate helper feeds pointer input frame by frame.
 */
#include "game/app/LevelPlay.h"

#include <limits>

#include "engine/core/Reflect.h"
#include "engine/render/Render.h"
#include "game/core/EventDispatcher.h"
#include "game/data/SaveData.h"
#include "game/level/FollowPlayer.h"
#include "game/level/GameController.h"
#include "game/level/Player.h"

namespace app {

namespace {

constexpr float kNextLevelDelay = 2.5f;  // [s] after the end of a level

// Starts the next level after a win and the same one after a loss, a little later.
class LevelLoop : public engine::Component {
  public:
    // The first level starts here rather than at build time, so that the camera follow (added
    // before this component, hence started first) hears its StartNewGame.
    int firstLevel = 0;

    void Start() override {
        game::EventDispatcher::Instance()->AddListener<game::EventKey::EndGame>(
            this, &LevelLoop::OnEndGame);
        game::GameController* controller = game::GameController::Instance();
        controller->SpawnLevel(firstLevel);
        // A null level after spawning means that number gave no map: `--level 50` asks for 49,
        // then falls back to 0. When 0 itself fails, there is nothing else to try.
        if (controller->Level() == nullptr && firstLevel != 0) {
            controller->SpawnLevel(0);
        }
        CenterCamera();
    }
    void OnDestroy() override {
        game::EventDispatcher::Instance()->RemoveListener<game::EventKey::EndGame>(
            this, &LevelLoop::OnEndGame);
    }

  private:
    void OnEndGame(const game::EventKey::EndGame& record) {
        // The coroutine waits first, so the level is not cleared while its own end event is still
        // being handled.
        StartCoroutine(Continue(record.isWin));
    }
    engine::Coroutine Continue(bool won) {
        co_await engine::WaitForSecondsRealtime(kNextLevelDelay);
        game::GameController* controller = game::GameController::Instance();
        // Looked up after the wait, since the controller may have gone in the meantime.
        if (controller == nullptr) {
            co_return;
        }
        // A win goes to the saved unlocked level, not to current plus one: winning level 2 with 7
        // unlocked leads to 7.
        const int next = won ? game::SaveData::LevelUnlocked() : controller->CurrentLevel();
        controller->Clear();
        controller->SpawnLevel(next);
        if (controller->Level() == nullptr && next != 0) {
            controller->SpawnLevel(0);  // past the last map there is: start over
        }
        CenterCamera();
    }

  public:
    void CenterCamera() {
        game::GameController* controller = game::GameController::Instance();
        engine::GameObject* ground = gameObject().world()->FindWithTag("Ground");
        if (controller == nullptr || ground == nullptr) {
            return;
        }
        const engine::Vec3 p = ground->transform().position();
        transform().SetPosition(engine::Vec3(p.x, 20, p.z));
    }
};

}  // namespace

void BuildLevelPlay(engine::World& world, const LevelPlayOptions& options) {
    game::SaveData::LoadAtLaunch();
    engine::GameObject* eye = world.CreateObject("Main Camera");
    eye->transform().SetPosition(engine::Vec3(0, 20, 0));
    auto* camera = eye->AddComponent<engine::Camera>();
    camera->orthographicSize = 8;
    eye->AddComponent<game::FollowPlayer>();
    auto* loop = eye->AddComponent<LevelLoop>();
    // Relies on Start running after this builder, so that the level number and folder are set
    // before the first spawn.
    loop->firstLevel = options.level;
    game::GameController::Instance()->levelsFolder = options.levelsFolder;
}

void HoldPointerOnNearestGuard(engine::World& world) {
    game::Player* player = game::Player::Instance();
    engine::Camera* camera = world.GetSystem<engine::RenderSystem>().MainCamera();
    if (player == nullptr || camera == nullptr) {
        return;
    }
    const engine::Vec3 from = player->transform().position();
    // With no guard found, the pointer rests on the player.
    engine::Vec3 best = from;
    float nearest = std::numeric_limits<float>::infinity();
    for (const char* tag : {"Enemy", "EnemyBonus", "EnemyShield"}) {
        for (engine::GameObject* guard : world.FindGameObjectsWithTag(tag)) {
            const float d = engine::math::Distance(guard->transform().position(), from);
            if (d < nearest) {
                nearest = d;
                best = guard->transform().position();
            }
        }
    }
    const engine::Vec2 screen = camera->WorldToScreenPoint(best);
    // The first call presses and later ones drag, so repeated calls make one continuous hold.
    if (engine::Input::GetPointerHeld()) {
        engine::Input::InjectPointerMove(screen);
    } else {
        engine::Input::InjectPointerDown(screen);
    }
}

}  // namespace app
