#pragma once
// One chest of the prize box: tapped with a key left, it spends the key and shows what the
// panel's next opening holds (gems or a prize-room skin), which is saved together with the key.
// A closed chest pulses while it waits.

#include <string>

#include "engine/core/Core.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "game/screens/PrizeBoxData.h"
#include "game/screens/RippleButton.h"

namespace game {

class PrizeBoxPanel;

class SlotPrizeBox : public engine::Component {
  public:
    engine::Ref<PrizeBoxPanel> main;
    engine::Ref<RippleButton> btn;
    engine::Ref<engine::Image> background;
    std::string open;                        // sprite of an opened chest
    engine::Ref<engine::GameObject> reward;  // the revealed content
    engine::Ref<engine::GameObject> gem;
    engine::Ref<engine::Text> numberGem;
    engine::Ref<engine::Image> rewardBox;  // a won skin's icon
    engine::Ref<engine::GameObject> boxClose;
    // Opened during this run of the game: such a chest no longer pulses.
    bool isOpened = false;
    engine::Tween tweenScale;

    // Spends a key and opens the chest; nothing without a key, or when this chest is open
    // already in this showing.
    void OpenBox();
    // Closed again for a new showing.
    void ResetData();
    void SetActiveReward(bool isGem);
    // Shows the content; a skin chest buys and wears the skin.
    void BeOpen(const PrizeBoxData& box);
    // Pays a gem chest.
    void GetPrizeBox(const PrizeBoxData& box);
    void SetMain(PrizeBoxPanel* newMain);
    bool OpenInThisShowing() const { return openInShowing; }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void StopPulse();
    bool openInShowing = false;
    engine::Tween pulseDelay;
};

}  // namespace game
