#pragma once
// The component at the root of every level map: how many eliminations win the level, whether it
// is played in fog, and the tutorial overlays that a tutorial level shows one at a time.

#include <cstdint>
#include <vector>

#include "engine/core/Core.h"

namespace game {

enum class TutsType : std::int32_t { KillEnemy = 0, GoToArea = 1 };

// One authored tutorial step; carried with the map for the level designers, read by no code.
struct StepTuts {
    int stepId = 0;
    TutsType tutsType = TutsType::KillEnemy;
    int valueCondition = 0;
};

class LevelData : public engine::Component {
  public:
    int EnemyCondition() const { return enemyCondition; }
    const std::vector<engine::Ref<engine::GameObject>>& MaskTuts() const { return maskTuts; }
    const std::vector<StepTuts>& StepTuts1() const { return stepTuts; }
    bool IsLevelFOG() const { return isLevelFOG; }
    bool IsLevelTut() const { return isLevelTut; }
    int CurrentMask() const { return currentMask; }

    void Start() override;
    void OnDestroy() override;

    // Authored on the map.
    int enemyCondition = 0;
    std::vector<engine::Ref<engine::GameObject>> maskTuts;
    std::vector<StepTuts> stepTuts;
    bool isLevelTut = false;
    bool isLevelFOG = false;
    int currentMask = 0;

  private:
    // A tutorial step was reached: the next overlay replaces the current one.
    void OnHitEnemy();
    void ShowMask(int index, bool visible);
    engine::Coroutine ShowFirstMaskLater();
};

}  // namespace game
