/*
 * Plays the test maps through the pointer: the fixture's camera turns world points into screen
 * points, which are sent as pointer down, move and up. `held` carries the state between calls, so
 * one press spans many HoldPointerOn calls until ReleasePointer. Play has to come before Guard,
 * which searches the controller's current level.
 */
#include "tests/game/level/LevelPlayFixture.h"

#include "engine/core/Resources.h"

namespace game::testing {

LevelPlayFixture::LevelPlayFixture() {
    UseShippedResources();
    controller().levelsFolder = "Levels/Test/";
    engine::GameObject* eye = world().CreateObject("Camera");
    eye->transform().SetPosition(engine::Vec3(0, 20, 0));
    camera = eye->AddComponent<engine::Camera>();
    camera->orthographicSize = 8;
}

void LevelPlayFixture::Play(int number) {
    // Maps count from 1 and levels from 0, so Play(3) spawns level 2.
    controller().SpawnLevel(number - 1);
    ASSERT_NE(controller().Level(), nullptr) << "test map " << number << " did not load";
    Step();
}

Enemy* LevelPlayFixture::Guard(const std::string& name) {
    engine::Transform* t = controller().Level()->transform().Find(name);
    return t != nullptr ? t->gameObject().GetComponent<Enemy>() : nullptr;
}

Player& LevelPlayFixture::player() {
    Player* p = Player::Instance();
    EXPECT_NE(p, nullptr);
    return *p;
}

void LevelPlayFixture::HoldPointerOn(engine::Vec3 world) {
    const engine::Vec2 screen = camera->WorldToScreenPoint(world);
    if (held) {
        PointerMove(screen);
    } else {
        PointerDown(screen);
        held = true;
    }
}

void LevelPlayFixture::ReleasePointer() {
    if (held) {
        // The release is sent at the screen point of the world origin, not at the point last held.
        PointerUp(camera->WorldToScreenPoint(engine::Vec3(0)));
        held = false;
    }
}

}  // namespace game::testing
