#pragma once
// A row of the shop's regular tab: the skin's icon, its animated preview, its effect, and whether
// it is locked (not owned), unlocked (owned) or current (worn). Tapping an owned skin wears it;
// regular skins are won by the shop's random unlock, whose animation also lights the row's
// equipped marker.

#include <string>

#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "game/data/SkinsData.h"
#include "game/screens/RippleButton.h"

namespace game {

class ItemRegular : public engine::Component {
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
    // The equipped marker; also lit by the random unlock animation.
    engine::Ref<engine::GameObject> current;
    engine::Ref<engine::Animator> anim;  // plays the skin's preview
    int id = 0;

    engine::Ref<engine::GameObject>& Current() { return current; }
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
