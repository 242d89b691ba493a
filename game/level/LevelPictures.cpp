/*
 * Detaches an actor's picture from its object and reattaches it, each only when needed, so a
 * repeated call moves nothing. ReturnBody leaves the sprite alone, so a dead picture stays until
 * other code replaces it.
 */
#include "game/level/LevelPictures.h"

#include "engine/render/Render.h"

namespace game {

void LeaveBody(engine::SpriteRenderer* sprite, engine::GameObject& owner,
               const std::string& deadPicture) {
    if (sprite == nullptr) {
        return;
    }
    if (!deadPicture.empty()) {
        sprite->SetSprite(deadPicture);
    }
    engine::Transform& picture = sprite->transform();
    // A picture on the owner's own object cannot be separated from it and stays put.
    if (picture.IsChildOf(owner.transform()) && &sprite->gameObject() != &owner) {
        picture.SetParent(owner.transform().parent(), true);
    }
}

void ReturnBody(engine::SpriteRenderer* sprite, engine::GameObject& owner) {
    if (sprite == nullptr || &sprite->gameObject() == &owner) {
        return;
    }
    engine::Transform& picture = sprite->transform();
    if (!picture.IsChildOf(owner.transform())) {
        picture.SetParent(&owner.transform(), true);
    }
}

}  // namespace game
