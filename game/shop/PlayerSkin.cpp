/*
 * Applies the saved current skin to the character. Awake collects the components of its own
 * object, and OnEnable then reads the catalogue and the saved id and passes a sprite and a
 * controller to ChangePlayer. Sprites and animation folders sit in separate lists indexed by skin
 * id, so a skin can have a picture without animations; the character then keeps the controller it
 * had.
 */
#include "game/shop/PlayerSkin.h"

#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "game/data/ResourcesData.h"
#include "game/data/SaveData.h"
#include "game/level/Player.h"

namespace game {

namespace {

// An id counts as present when it lies inside the list and its entry is not empty: with 3 entries,
// ids 0 to 2 can pass, while -1 and 3 fail before the list is read.
bool HasSkin(const std::vector<std::string>& list, int id) {
    return id >= 0 && id < static_cast<int>(list.size()) && !list[id].empty();
}

}  // namespace

engine::AnimatorController* PlayerSkin::AnimationSet(const SkinHardData& catalogue, int id) {
    if (!HasSkin(catalogue.animators, id)) {
        return nullptr;
    }
    return engine::Resources::Load<engine::AnimatorController>(catalogue.animators[id] +
                                                               "/animator");
}

std::string PlayerSkin::DeadSprite(const SkinHardData& catalogue, int id) {
    return HasSkin(catalogue.animators, id) ? catalogue.animators[id] + "/dead" : std::string();
}

void PlayerSkin::Awake() {
    instance = engine::Ref<PlayerSkin>(this);
    animator = engine::Ref<engine::Animator>(GetComponent<engine::Animator>());
    spriteRenderer = engine::Ref<engine::SpriteRenderer>(GetComponent<engine::SpriteRenderer>());
}

void PlayerSkin::OnEnable() {
    skinData = engine::Ref<SkinHardData>(ResourcesData::Instance()->Skin());
    const SkinHardData* catalogue = skinData.Get();
    const int id = SaveData::GetCurrentSkin();
    if (catalogue == nullptr || !HasSkin(catalogue->skins, id)) {
        engine::log::Warning("[PlayerSkin] no picture for skin " + std::to_string(id) +
                             "; the character keeps its own");
        return;
    }
    ChangePlayer(catalogue->skins[id], AnimationSet(*catalogue, id));
    // The picture of the character when it is down belongs to the skin too.
    if (Player* player = gameObject().GetComponentInParent<Player>()) {
        if (std::string dead = DeadSprite(*catalogue, id); !dead.empty()) {
            player->spriteDead = dead;
        }
    }
}

void PlayerSkin::ChangePlayer(const std::string& sprite,
                              engine::AnimatorController* animatorController) {
    // A null controller, as AnimationSet gives for a skin with no animation folder, leaves the
    // present one in place while the sprite still changes.
    if (engine::Animator* a = animator.Get(); a != nullptr && animatorController != nullptr) {
        a->SetController(animatorController);
    }
    if (engine::SpriteRenderer* r = spriteRenderer.Get()) {
        r->SetSprite(sprite);
    }
}

}  // namespace game
