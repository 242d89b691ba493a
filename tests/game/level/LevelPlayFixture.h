#pragma once
// A level of the shipped test maps, played headless: the level controller, a top-down camera
// over the map and the pointer held on world points.

#include "engine/nav/Nav.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "game/level/Enemy.h"
#include "game/level/FieldOfView.h"
#include "game/level/Player.h"
#include "tests/game/level/LevelFixture.h"

namespace game::testing {

class LevelPlayFixture : public LevelFixture {
  protected:
    LevelPlayFixture();

    // Loads test map `number` (1: open room, 2: wall between, 3: fog, 4: tutorial) as level
    // number - 1 and runs its first frame.
    void Play(int number);
    // The guard object named `name` in the level (also once it is dead).
    Enemy* Guard(const std::string& name);
    Player& player();
    // Holds the primary pointer down on the ground point `world`.
    void HoldPointerOn(engine::Vec3 world);
    void ReleasePointer();

    engine::Camera* camera = nullptr;

  private:
    bool held = false;
};

}  // namespace game::testing
