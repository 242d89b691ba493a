#pragma once
// What a chest of the prize box holds, and the authored chances of the skin chest per showing
// (the data asset "Data/PrizeBoxTimes").

#include <vector>

#include "engine/core/Component.h"

namespace game {

enum class ClassifyPrizeBox : int { Gem = 0, Box = 1 };

struct PrizeBoxData {
    ClassifyPrizeBox TypePrize = ClassifyPrizeBox::Gem;
    int Value = 0;  // gems, or the skin id of a Box
};

// The chances of one showing of the prize box [percent, 0 to 100].
struct TimeOpenPrizeBox {
    float PercentLastBox = 0;        // the skin chest is among the first three openings
    float PercentFirstTimeOpen = 0;  // placed, it is the very first opening
};

// The chance pairs, one per showing number: showings past the end cycle through the last
// three pairs.
class PrizeBoxTimes : public engine::Component {
  public:
    ~PrizeBoxTimes() override;

    static constexpr const char* kPath = "Data/PrizeBoxTimes";
    // The showings that use a pair of their own before the cycle of the last three.
    static constexpr int kPairs = 6;

    std::vector<TimeOpenPrizeBox> times;
};

}  // namespace game
