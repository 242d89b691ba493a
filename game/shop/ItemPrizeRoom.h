#pragma once
// A row of the shop's prize-room tab: the skin's icon, its animated preview, its effect and its
// state (locked, unlocked, current, shown by the background and the lock icon). Prize-room skins
// are won only in the prize box; tapping an owned one wears it.

#include <string>

#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "game/data/SkinsData.h"
#include "game/screens/RippleButton.h"

namespace game {

class ItemPrizeRoom : public engine::Component {
  public:
    engine::Ref<RippleButton> button;  // wears the skin; bound only when it is owned
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Text> des;    // effect name
    engine::Ref<engine::Text> value;  // effect value
    engine::Ref<engine::Image> BG;    // its sprite tells the state
    engine::Ref<engine::GameObject> iconLock;
    // Background sprites of the three states (resource paths).
    std::string colorUnlock;
    std::string colorLock;
    std::string colorCurrent;
    engine::Ref<engine::Animator> anim;  // plays the skin's preview
    int id = 0;

    // Fills the row for skin `idSkin` and shows its state from the saved skin record.
    void InitItem(const std::string& icon, EffectType effectType, int idSkin,
                  engine::AnimatorController* animatorController, int valueEffect);
    void SetLock();
    void SetUnlock();
    void SetCurrent();
    // Wears skin `id` when it is owned and refreshes every row of the shop.
    void EquipSkin(int id);
};

}  // namespace game
