#pragma once
// Pictures of the level's actors: which way a picture faces and what stays of an actor whose
// object is switched off at its death.

#include <string>

#include "engine/core/Core.h"

namespace engine {
class SpriteRenderer;
}

namespace game {

// Local Euler angles of an actor's picture: lying flat facing right, or mirrored to face left.
inline const engine::Vec3 kFaceRight{90, 0, 0};
inline const engine::Vec3 kFaceLeft{260, -90, -90};

// Shows `deadPicture` on `sprite` and keeps it drawn where it lies once `owner` (the object
// that carries the actor's agent) is deactivated: the picture moves out from under the owner,
// to the owner's parent, keeping its place on the ground.
void LeaveBody(engine::SpriteRenderer* sprite, engine::GameObject& owner,
               const std::string& deadPicture);
// Puts a picture that LeaveBody moved out back under `owner`, where it was.
void ReturnBody(engine::SpriteRenderer* sprite, engine::GameObject& owner);

}  // namespace game
