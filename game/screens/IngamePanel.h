#pragma once
// The screen over a running level: enemies still to eliminate, the level number, the key row
// flashed after a pickup, the power-cut animation and light-fix button of fog levels, the home
// button that abandons the level and a hidden level-jump field opened with the space bar.

#include <vector>

#include "engine/core/Core.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "game/core/EventKey.h"
#include "game/core/Panel.h"
#include "game/screens/RippleButton.h"

namespace game {

class IngamePanel : public Panel {
  public:
    engine::Ref<RippleButton> homeButton;
    engine::Ref<RippleButton> fixLightButton;
    engine::Ref<engine::GameObject> groupTarget;
    engine::Ref<engine::Text> countEnemy;
    engine::Ref<engine::Text> levelTxt;
    engine::Ref<engine::GameObject> groupKey;
    std::vector<engine::Ref<engine::GameObject>> keys;
    engine::Ref<engine::GameObject> hack;
    engine::Ref<engine::InputField> input;
    engine::Ref<engine::CanvasGroup> groupElectric;
    engine::Ref<engine::Transform> bgElectric;
    engine::Ref<engine::Transform> ropeBlue;
    engine::Ref<engine::Transform> ropeRed;
    engine::Vec3 posRopeBlue{0};
    engine::Vec3 posRopeRed{0};
    int enemyCount = 0;
    bool doneTut = false;
    engine::Tween tweenButtonLight;
    engine::Tween tweenShow;

    // Prepares the screen for a new level won by `enemyCondition` eliminations.
    void InitData(int enemyCondition, bool isLevelFOG);
    void OnCollectKey(EventKey::OnCollectKey data);
    // Loads the level whose number is typed in `input`; text that is not a number loads nothing.
    void LoadHack();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void OnGoHome();
    void OnFixLight();
    void OnHitEnemy();
    void ElectricOff();
    void WriteLevel();
    static int LevelNumber();
    bool subscribed = false;
};

}  // namespace game
