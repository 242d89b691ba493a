#pragma once
// The older four-skin selector, priced in the "Token" count of the older gem counter
// (ScoreManager). Skin n (1 to 4) is unlocked once its key "Skin<n>Unlocked" holds 1; skin 1 is
// free and unlocked on the selector's first frame. Choosing an unlocked skin, or buying a locked
// one the tokens cover, stores its position (n - 1) under "Skin" and dresses the selector's
// character in it; a skin the tokens do not cover shows the not-enough message and changes
// nothing. Nothing else in the game uses it; its layout "Prefabs/UI/SkinSelector/SkinSelector"
// lets it be tried.
//
// "Skin" is also where a premium advert keeps the skin it is watched for: a value that is not one
// of the four positions leaves the character as it is.

#include <array>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "game/screens/RippleButton.h"

namespace game {

class SkinManager : public engine::Component {
  public:
    static constexpr int kSkinCount = 4;
    static constexpr const char* kChosenKey = "Skin";
    static constexpr float kMessageSeconds = 1.2f;  // [s] real time the message stays

    // The four skins' button images: white once unlocked, the layout's own tint before.
    std::vector<engine::Ref<engine::Image>> players;
    std::vector<std::string> skins;  // the four skins' pictures
    std::vector<engine::Ref<engine::AnimatorController>> animators;
    std::vector<engine::Ref<engine::Text>> requiredTokenTexts;  // prices, hidden once unlocked
    // "Not enough tokens": shown with a small jump when a skin costs more than the count.
    engine::Ref<engine::GameObject> notEnoughTokensText;
    // The four buttons, bound to Skin1 to Skin4 on creation.
    std::vector<engine::Ref<RippleButton>> buttons;
    // The character the chosen skin dresses: its image or sprite renderer gets the picture, its
    // animator the animation set.
    engine::Ref<engine::GameObject> character;

    // "Skin<n>Unlocked"
    static std::string UnlockedKey(int n);
    static bool IsUnlocked(int n);

    // Tints the unlocked skins white and hides their prices, then dresses the character in the
    // skin stored under "Skin".
    void SkinCheck();
    void Skin1() { Choose(1); }
    void Skin2() { Choose(2); }
    void Skin3() { Choose(3); }
    void Skin4() { Choose(4); }

    void Awake() override;
    void Start() override;
    void OnDisable() override;

  private:
    void Choose(int n);
    void ShowNotEnough();
    engine::Tween messageTween;
    engine::Tween messageHide;
};

}  // namespace game
