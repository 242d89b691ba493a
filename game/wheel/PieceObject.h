#pragma once
// One piece of the fortune wheel: its background, prize icon and amount, dressed from the
// wheel's authored data.

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "game/wheel/WheelData.h"

namespace game::FortuneWheel {

class PieceObject : public engine::Component {
  public:
    engine::Ref<engine::Image> backgroundImage;
    engine::Ref<engine::Image> rewardIcon;
    engine::Ref<engine::Text> rewardAmount;
    RewardEnum rewardCategory = RewardEnum::None;
    int index = 0;

    // Dresses the piece from piece `pieceNo` of the wheel controller's data (GameController::ins).
    // A category with an icon of its own replaces the piece record's icon too, so the pop-up and
    // the header show the same picture.
    void SetValues(int pieceNo);
};

}  // namespace game::FortuneWheel
