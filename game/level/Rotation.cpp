/*
 * Scales the turn by the frame's time, so the speed does not depend on the frame rate: a 0.02 s
 * frame turns 3 degrees.
 */
#include "game/level/Rotation.h"

#include "engine/core/Transform.h"
#include "engine/time/Time.h"

namespace game {

void Rotation::Update() {
    transform().Rotate(engine::Vec3(0, kDegreesPerSecond * engine::Time::deltaTime(), 0),
                       engine::Space::Self);
}

}  // namespace game
