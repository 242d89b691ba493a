#pragma once
// The prize box: nine closed chests, opened one key each (three keys, and three more once).
// What the chests hold is decided when the panel opens: gems from 25 to 200 and, when a
// prize-room skin is left to win, one skin chest that the showing's authored chances place
// among the first three openings. The showing number ("timeOpenPrize") survives restarts.
//
// A chest's key and what it gives are saved together; the showing number is saved as the
// showing starts, so a restart never replays a showing.

#include <vector>

#include "engine/core/Core.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "game/core/Panel.h"
#include "game/data/SkinHardData.h"
#include "game/screens/PrizeBoxData.h"
#include "game/screens/RippleButton.h"
#include "game/screens/SlotPrizeBox.h"

namespace game {

class PrizeBoxPanel : public Panel {
  public:
    static constexpr const char* kShowingKey = "timeOpenPrize";
    static constexpr int kChests = 9;
    static constexpr int kOpenings = 6;
    static constexpr int kKeys = 3;

    std::vector<PrizeBoxData> dataBox = std::vector<PrizeBoxData>(kChests);
    std::vector<TimeOpenPrizeBox> times;
    int timeOpenPrize = -1;
    int timeOpenBox = 0;
    std::vector<PrizeBoxData> reward = std::vector<PrizeBoxData>(kOpenings);
    engine::Ref<engine::Image> iconSkin;
    std::vector<engine::Ref<SlotPrizeBox>> slots;
    std::vector<engine::Ref<engine::GameObject>> keyObj;
    engine::Ref<engine::GameObject> groupKey;
    engine::Ref<RippleButton> getKey;
    engine::Ref<RippleButton> noThanks;
    bool isGetKey = false;
    engine::Tween tweenNoThank;
    int rewardSkinId = 0;
    engine::Ref<SkinHardData> skinData;
    std::vector<int> percentage;
    int maxRandom = 0;

    // The chance pair of showing `showing` among `count` pairs: below 0 gives 0, then one
    // pair each, then the last three in turn.
    static int PairIndex(int showing, int count);
    // The content of the next opening.
    PrizeBoxData GetBox();
    // Keys and buttons after a change.
    void OnOpenBox();
    void GetKeyByAds();
    void OnNoThank();
    void InitPrizeBox();
    void InitPrize();
    // Fills `times` with six pairs of 100 and 100.
    void InitTimeOpenPrizeBox();

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void GoHome();
    engine::Tween homeLater;
};

}  // namespace game
