#pragma once
// The gift box shown above the result screen after a gift level: a closed box that shakes now
// and then until the player opens it for a random skin (regular or premium, not owned yet) or
// for 500 gems, or declines it. A skin gift with no skin left pays the gems instead.
//
// What the box gives is saved at the moment it is opened: the won skin is bought and worn, or
// the gems added, before the card and coin animations play.

#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "game/core/Panel.h"
#include "game/screens/RippleButton.h"

namespace game {

class GifBoxPanel : public Panel {
  public:
    static constexpr int kGiftGems = 500;
    static constexpr float kNoThankDelay = 2.0f;  // [s] real time before declining is offered

    engine::Ref<RippleButton> buttonOpen;
    engine::Ref<RippleButton> buttonNoThank;
    bool isGiftSkin = false;
    int valueGift = kGiftGems;
    // A skin gift found no skin to give and pays gems instead.
    bool outOfSkin = false;
    int rewardSkinId = 0;
    std::vector<int> percentage;
    int maxRandom = 0;
    engine::Ref<engine::Image> iconSkin;
    engine::Ref<engine::Image> bgSkin;
    std::string spriteEquip;  // card background once the won skin is worn
    engine::Ref<engine::GameObject> iconLock;
    engine::Ref<engine::GameObject> objSkin;      // the skin card
    engine::Ref<engine::GameObject> objGemBonus;  // the gem card
    engine::Ref<engine::Text> textEffect;
    engine::Ref<engine::Text> textEffectValue;
    engine::Ref<engine::Transform> Box;
    engine::Ref<engine::Transform> capBox;
    engine::Ref<engine::Animator> anim;  // the skin card's character
    engine::Ref<engine::Transform> gemTarget;
    std::vector<engine::Ref<engine::GameObject>> effectCoin;
    engine::Vec3 posCap{0, 0, 0};
    engine::Vec3 posSkin{0, 0, 0};
    engine::Vec3 posGem{0, 0, 0};
    bool isInit = false;

    // Prepares the box: a gem gift, or a skin gift whose skin is drawn now (and given only when
    // the box is opened).
    void InitGift(bool isGiftSkin);
    void OnGetGif();
    void OnNoThank();
    // The coins of a gem gift fly from the card to the gem counter.
    void ShowEffectCoin();
    // Whether the box was opened in this showing.
    bool IsOpened() const { return opened; }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void DefaultShake();
    void StopShake();
    void Reveal();
    void Track(engine::Tween t) { tweens.push_back(t); }

    std::vector<engine::Tween> idleTweens;
    std::vector<engine::Tween> tweens;  // the opening's steps and delayed calls
    engine::Tween nothankTween;
    std::string spriteCard;  // the card's background before the won skin is worn
    bool opened = false;
};

}  // namespace game
