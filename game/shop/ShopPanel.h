#pragma once
// The shop screen: the character's skins in three tabs (regular, premium, prize room), the gem
// total against the price of a random regular skin, the random unlock with its highlight run,
// and gems for a rewarded advert. Closing it opens the home screen again.
//
// A random unlock charges the gems and grants the won skin in one saved step before its
// animation starts, so that a game killed at any moment keeps either the old gems and no new
// skin, or the skin and the lower gems. The animation only reveals the result; the skin is worn
// when it ends, or at once when the shop closes first.

#include <vector>

#include "engine/core/Core.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "game/core/Panel.h"
#include "game/online/RewardLedger.h"
#include "game/screens/RippleButton.h"
#include "game/shop/ShopContainer.h"

namespace game {

class ItemRegular;

class ShopPanel : public Panel {
  public:
    static constexpr int kUnlockPricePerStep = 5000;     // gems, times CountUnlockRegular
    static constexpr int kGemsPerAdvert = 250;           // gems, times CountGetGemAds
    static constexpr int kRewardCode = kRewardShopGems;  // "RewardedCallBack" of the gems advert
    static constexpr float kCounterSeconds = 0.5f;       // [s] game time of the gem counter
    static constexpr float kHighlightInterval = 0.2f;    // [s] real time between highlight steps
    static constexpr int kHighlightSteps = 5;
    static constexpr float kScaleSeconds = 0.2f;  // [s] of a row's highlight scaling
    static constexpr float kRefreshDelay = 0.3f;  // [s] real time after the result

    // Receiver of the gems-by-advert reward: the first shop screen created.
    static inline engine::Ref<ShopPanel> instance;

    engine::Ref<RippleButton> tabRegular;
    engine::Ref<RippleButton> tabPremium;
    engine::Ref<RippleButton> tabPrizeRoom;
    engine::Ref<RippleButton> closeButton;
    engine::Ref<engine::GameObject> objRegular;
    engine::Ref<engine::GameObject> objPremium;
    engine::Ref<engine::GameObject> objPrizeRoom;
    engine::Ref<engine::GameObject> botRegular;
    engine::Ref<engine::GameObject> botPrizeRoom;
    engine::Ref<RippleButton> btnUnlockRandom;
    engine::Ref<RippleButton> btnGetGemByAds;
    engine::Ref<engine::Text> textGemUnlockRandom;  // "1850/5000"
    engine::Ref<engine::Text> prizeAds;             // "+250"
    engine::Ref<engine::Transform> contentRegular;  // the regular rows, in list order
    engine::Ref<ShopContainer> container;

    // During a random unlock: positions (in the regular list) of the skins not owned, their
    // weights, and the sum of the weights.
    std::vector<int> listSkinLock;
    std::vector<int> percentage;
    int maxRandom = 0;
    // The gem number last shown by the counter; the next count starts from it.
    int CurrentValue = 0;
    bool isRandomDone = true;

    // The random-unlock price now: CountUnlockRegular x 5000.
    static int UnlockPrice();
    // "gems/price"
    static std::string GemPriceText(int gems, int price);

    void OnTabPremium();
    void UnlockRandomSkin();
    // The gems advert paid: CountGetGemAds x 250 gems, and the next prize grows by 250.
    void AddGems();
    // The gems the next advert pays: CountGetGemAds x 250.
    static int AdvertPrize();
    // Makes the shop the receiver of the gems advert's reward code (once per game scene).
    static void RegisterRewardReceiver();
    // The position in `percentage` that the draw `resultRandom` wins (see WeightedPick).
    int GetResult(int resultRandom) const;
    engine::Coroutine IETextCounter(int current, int target);

    // Skin id of a random unlock whose animation is still running, or -1.
    int PendingSkin() const { return pendingSkin; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void OnTabRegular();
    void OnTabPrizeRoom();
    void OnClose();
    void GetGemByAds();
    void ShowTab(int tab);
    void StartCounter(int target);
    ItemRegular* RowAt(int position) const;
    void Highlight(int step);
    void RevealResult();
    void RefreshLater();
    // Wears the won skin and puts every highlighted row back (the animation is cut short or
    // done).
    void FinishUnlock();

    engine::RoutineId counterRoutine;
    std::vector<engine::Tween> unlockTweens;
    int pendingSkin = -1;
    int resultPosition = -1;  // the won skin's position in the regular list
    int previousPick = 0;
};

}  // namespace game
