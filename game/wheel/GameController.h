#pragma once
// The fortune wheel: a self-contained panel with an eight-piece prize wheel. The turn button
// spins it five to seven full turns plus a sector, easing to a stop over five seconds of
// physics steps; the piece under the pointer is shown in a pop-up, and claiming it plays
// confetti and pays the prize. Only `Money` pays: its amount is added as backend points, which
// the server accepts only for amounts of the authored table and a number of times a day; a
// refusal is shown on the panel. A second button claims after a rewarded advert.
//
// The turn cost is shown, never charged.

#include <array>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "game/online/RewardLedger.h"
#include "game/wheel/UiConfetti.h"
#include "game/wheel/WheelData.h"

namespace game::FortuneWheel {

class GameController : public engine::Component {
  public:
    // The reward code of the advert button's claim.
    static constexpr int kRewardCode = kRewardWheelClaim;
    static constexpr const char* kNoReward =
        "There is no reward for this angle, please check angles";

    // The first wheel controller created (until it goes).
    static GameController* ins() { return instance.Get(); }

    int retryAttempt = 0;
    std::string adUnitId;  // empty: the rewarded unit of the settings
    std::vector<PieceFeatures> PiecesOfWheel;
    engine::Ref<engine::GameObject> wheelData;  // the data asset the pieces come from
    engine::Ref<engine::RectTransform> wheelParent;
    engine::Ref<engine::GameObject> piecePrefab;
    std::vector<std::string> CustomBackgrounds;
    std::vector<CategoryIcons> categoryIcons;
    int turnCost = 0;
    bool controlResultReward = false;
    bool useCustomBackgrounds = false;
    engine::Ref<engine::GameObject> popupPanel;
    engine::Ref<engine::Button> turnButton;
    // The pop-up's claim and advert buttons and the panel's close button (wired when created).
    engine::Ref<engine::Button> claimButton;
    engine::Ref<engine::Button> adButton;
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Image> rewardImageHeader;
    engine::Ref<engine::Image> rewardImagePopup;
    engine::Ref<engine::Text> rewardTextHeader;
    // Shown in the header until the first spin fills it (optional).
    engine::Ref<engine::GameObject> headerHint;
    engine::Ref<engine::Text> rewardTextPopup;
    engine::Ref<engine::Text> turnCostText;
    // Where the server's answer to a claim is shown ("+50 sats", or why it was refused).
    engine::Ref<engine::Text> messageText;
    engine::Ref<UiConfetti> confetiEffect;
    std::array<float, 8> sectorsAngles{-90, -135, -180, -225, -270, -315, -360, -45};
    float startAngle = 0;  // (-360, 0]
    float finalAngle = 0;
    float currentLerpRotationTime = 0;  // [s]
    float maxLerpRotationTime = 5;      // [s]
    int totalGold = 0, totalEnergy = 0, totalLife = 0, totalGem1 = 0, totalGem2 = 0, totalGem3 = 0,
        totalGem4 = 0, totalMoney = 0;
    int previousGold = 0, previousEnergy = 0, previousLife = 0, previousGem1 = 0, previousGem2 = 0,
        previousGem3 = 0, previousGem4 = 0, previousMoney = 0;
    int rewardIndex = 0;
    int randomChange =
        0;  // the running spin's ease: 0 decelerates, 1 and 2 start and stop smoothly
    int rewardMultiplier = 1;
    int selectedRewardIndex = 0;
    bool isStarted = false;
    bool firstSpin = true;
    bool rewardSelected = false;
    engine::Ref<engine::GameObject> WheelPanel;

    void TurnWheel();
    // The chance draw: the first piece (in order) whose chance is at least a roll from 0 to 99;
    // when none is, the previous result again (0 before any).
    int GetRewardIndex();
    void CreateWheel();
    void ClaimReward();
    void DoubleReward();
    void CallRewardedAd();
    void CallRewardedAdCost();
    void ClosePanel();
    void InitializeRewardedAds();

    // The eased share of a spin done at t in [0, 1] with ease `change`.
    static float Ease(float t, int change);
    // The piece a rest angle brings under the pointer; -1 for any other angle.
    static int PieceAtAngle(int angle);
    // The pop-up is up and waiting for a claim.
    bool IsPopupShown() const;
    // The wheel's rotation [degrees about the screen's normal], as set by the last step.
    float WheelAngle() const { return wheelAngle; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    void ClaimTurnCost();
    void LoadRewardedAd();
    engine::Coroutine TurnRoutine();
    engine::Coroutine RewardPopup(int index);
    void GiveAwardByAngle();
    void Pay(const PieceFeatures& piece);
    void ShowMessage(const std::string& text);
    void SetInteractable(bool value);

    static inline engine::Ref<GameController> instance;
    float wheelAngle = 0;
};

}  // namespace game::FortuneWheel
