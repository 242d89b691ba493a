#pragma once
// The main menu between levels: the next level's number, the gem total as progress toward the
// random skin unlock, the three mission rows, the play button (pulsing), the shop button and a
// settings group with the sound and vibration switches.

#include <vector>

#include "engine/core/Core.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "game/core/Panel.h"
#include "game/screens/ItemMissionUI.h"
#include "game/screens/RippleButton.h"

namespace game {

class HomePanel : public Panel {
  public:
    engine::Ref<RippleButton> buttonPlay;
    engine::Ref<RippleButton> buttonShop;
    engine::Ref<RippleButton> buttonSetting;
    engine::Ref<engine::GameObject> groupSetting;
    std::vector<engine::Ref<ItemMissionUI>> itemMissionUIs;  // one per mission slot, in order
    engine::Ref<engine::Slider> sliderGem;
    engine::Ref<engine::Text> valueSlider;
    engine::Ref<engine::Text> levelTxt;
    // The coins, gemMission and gemTarget share one parent: the flight runs in its local space.
    engine::Ref<engine::Transform> gemTarget;
    std::vector<engine::Ref<engine::Transform>> gemMission;
    std::vector<engine::Ref<engine::GameObject>> effectCoin;
    engine::Ref<RippleButton> btnSoundOn;
    engine::Ref<RippleButton> btnSoundOff;
    engine::Ref<RippleButton> btnVibrateOn;
    engine::Ref<RippleButton> btnVibrateOff;
    bool initDone = false;
    bool started = false;  // Start ran: its delayed first fill of the rows may have been cut short
    engine::Tween tweenButtonStart;
    bool isOpenSetting = false;

    // The label of the next level: "Bonus Level 10" for every tenth level, else "Level 7".
    static std::string LevelLabel(int levelUnlocked);
    // The gem total over the random-unlock price, "7300/5000".
    static std::string GemProgressLabel(int gems, int price);

    // Fills every mission row with its slot's mission and marks the rows filled.
    void InitQuest();
    // The coins of a claimed mission fly from row `index` to the gem counter.
    void ShowEffectCoin(int index);

    void OnPlayGame();
    void OnShop();
    void OnClickSetting();
    void OnClickSound();
    void OnClickVibrate();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    void RefreshGems();
    engine::Coroutine InitQuestLater();
};

}  // namespace game
