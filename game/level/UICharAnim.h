#pragma once
// The character shown on the menus, in the idle animation of the skin being worn: the animator
// state "Char_UI_Aim " followed by the skin's number counted from 1.

#include <string>

#include "engine/core/Component.h"
#include "engine/render/Render.h"

namespace game {

class UICharAnim : public engine::Component {
  public:
    engine::Ref<engine::Animator> anim;

    // The state for a skin index (counted from 0): skin 0 plays "Char_UI_Aim 1".
    static std::string StateName(int skinIndex);

    void OnEnable() override;
};

}  // namespace game
