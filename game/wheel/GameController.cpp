/*
 * Runs the prize wheel from the press of the turn button to the payment. TurnWheel draws a sector
 * and sets finalAngle, TurnRoutine turns the wheel there in fixed steps, GiveAwardByAngle reads
 * the piece back from the resting angle, and RewardPopup shows it. ClaimReward then pays it,
 * called by the claim button or by a completed rewarded advert through RewardLedger. The turn
 * button is switched off for the spin and stays off while a prize waits in its pop-up, whose
 * active state is the record of an unclaimed prize.
 */
#include "game/wheel/GameController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "engine/platform/AdNetwork.h"
#include "engine/settings/Settings.h"
#include "engine/time/Time.h"
#include "game/core/Shown.h"
#include "game/online/HomeScreen.h"
#include "game/online/PlayfabGameController.h"
#include "game/online/RewardLedger.h"
#include "game/wheel/PieceObject.h"

namespace game::FortuneWheel {

namespace {

// Pays the advert button's claim when its rewarded advert completes. A wheel whose pop-up no
// longer waits (claimed meanwhile) takes the reward with nothing to pay; no wheel at all keeps
// the code for later.
void RegisterAdvertClaim() {
    RewardLedger::SetReceiver(GameController::kRewardCode, [] {
        GameController* wheel = GameController::ins();
        if (wheel == nullptr) {
            return false;
        }
        if (wheel->IsPopupShown()) {
            wheel->DoubleReward();
        }
        return true;
    });
}

}  // namespace

float GameController::Ease(float t, int change) {
    t = std::clamp(t, 0.0f, 1.0f);
    if (change == 0) {
        return 1 - (1 - t) * (1 - t);
    }
    return t * t * t * (t * (6 * t - 15) + 10);
}

// Each further -45 degrees brings the next piece under the pointer, counting on from piece 6 and
// wrapping after 7: -45 is piece 7, -90 is piece 0 and -135 is piece 1. The match is exact, so an
// angle between two sectors gives -1.
int GameController::PieceAtAngle(int angle) {
    switch (angle) {
        case 0:
        case -360:
            return 6;
        case -315:
            return 5;
        case -270:
            return 4;
        case -225:
            return 3;
        case -180:
            return 2;
        case -135:
            return 1;
        case -90:
            return 0;
        case -45:
            return 7;
        default:
            return -1;
    }
}

void GameController::Awake() {
    // The first wheel created stays the instance while it exists; a later one does not replace it.
    if (!instance) {
        instance = engine::Ref<GameController>(this);
    }
    // Pieces set on the wheel itself win: the shared WheelData is copied, together with its cost
    // and switches, only when the wheel has none of its own.
    if (wheelData && PiecesOfWheel.empty()) {
        if (const auto* data = wheelData->GetComponent<WheelData>()) {
            PiecesOfWheel = data->PiecesOfWheel;
            categoryIcons = data->categoryIcons;
            CustomBackgrounds = data->CustomBackgrounds;
            turnCost = data->turnCost;
            controlResultReward = data->controlResultReward;
            useCustomBackgrounds = data->useCustomBackgrounds;
        }
    }
    // Without a panel of its own the wheel treats its own object as the panel, and that is what
    // ClosePanel destroys.
    if (!WheelPanel) {
        WheelPanel = engine::Ref<engine::GameObject>(&gameObject());
    }
    previousGold = totalGold;
    if (turnCostText) {
        turnCostText->SetText(std::to_string(turnCost));
    }
    RegisterAdvertClaim();
    const engine::Ref<GameController> self(this);
    // Binds a button, if the layout has it, to a method of this wheel. The listener keeps a Ref
    // and not a bare pointer, so a press that comes after the wheel is destroyed finds nothing to
    // call.
    auto wire = [&self](const engine::Ref<engine::Button>& button,
                        void (GameController::*action)()) {
        if (button) {
            button->onClick.AddListener([self, action] {
                if (GameController* wheel = self.Get()) {
                    (wheel->*action)();
                }
            });
        }
    };
    wire(turnButton, &GameController::TurnWheel);
    wire(claimButton, &GameController::ClaimReward);
    wire(adButton, &GameController::CallRewardedAd);
    wire(closeButton, &GameController::ClosePanel);
    // Comes after the WheelData copy above, since it makes one piece for each entry of
    // PiecesOfWheel.
    CreateWheel();
}

void GameController::Start() {
    LoadRewardedAd();
}

void GameController::OnDestroy() {
    StopAllCoroutines();
}

void GameController::LoadRewardedAd() {
    HomeScreen* ads = HomeScreen::instance();
    // A unit id already set on the wheel is kept. Otherwise it comes from the home screen, or from
    // the settings when there is no home screen.
    if (adUnitId.empty()) {
        adUnitId = ads != nullptr ? ads->RewardedAdUnitId
                                  : engine::Settings::Current().GetString("ads.rewardedUnitId");
    }
    // The advert manager initialised the network with its key and retries failed loads with
    // its back-off; the wheel only asks for its unit.
    engine::AdNetwork* network = ads != nullptr ? ads->network() : engine::AdNetwork::Current();
    if (network != nullptr && !adUnitId.empty()) {
        network->Load(engine::AdFormat::Rewarded, adUnitId);
    }
}

void GameController::InitializeRewardedAds() {
    LoadRewardedAd();
}

void GameController::CreateWheel() {
    if (!wheelParent || !piecePrefab) {
        engine::log::Warning("[Wheel] the wheel has no parent or piece template");
        return;
    }
    for (std::size_t i = 0; i < PiecesOfWheel.size(); ++i) {
        engine::GameObject* piece = engine::Instantiate(*piecePrefab, &wheelParent->transform());
        piece->SetName("Piece " + std::to_string(i + 1));
        piece->transform().SetLocalPosition(engine::Vec3(0));
        // The pieces share the parent's centre and differ by rotation alone: piece index 2 stands
        // at 90 degrees, and eight pieces close the circle at 8 x 45 = 360.
        piece->transform().SetLocalEulerAngles(engine::Vec3(0, 0, 45.0f * static_cast<float>(i)));
        if (auto* object = piece->GetComponent<PieceObject>()) {
            object->SetValues(static_cast<int>(i));
        }
    }
}

void GameController::SetInteractable(bool value) {
    if (turnButton) {
        turnButton->interactable = value;
    }
}

void GameController::TurnWheel() {
    if (isStarted || PiecesOfWheel.empty()) {
        return;  // one spin at a time
    }
    SetInteractable(false);
    ShowMessage("");
    engine::Random& random = engine::Random::Shared();
    randomChange = random.RangeInt(0, 2);
    currentLerpRotationTime = 0;
    // Runs on the first spin alone, replacing the header's hint with the piece then under the
    // pointer.
    if (firstSpin) {
        // Piece 6 sits under the pointer while the wheel is at 0 degrees.
        const std::size_t shown = std::min<std::size_t>(6, PiecesOfWheel.size() - 1);
        const PieceFeatures& piece = PiecesOfWheel[shown];
        if (rewardImageHeader) {
            rewardImageHeader->SetSprite(piece.rewardIcon);
        }
        if (rewardTextHeader) {
            rewardTextHeader->SetText(std::to_string(piece.rewardAmount));
        }
        SetShown(rewardImageHeader, true);
        SetShown(rewardTextHeader, true);
        SetShown(headerHint, false);
        firstSpin = false;
    }
    const int turns = random.RangeInt(5, 7);
    // The pieces' rewardChance values count only when controlResultReward is set; the other draw
    // ignores them.
    const int index = controlResultReward ? GetRewardIndex() : random.RangeInt(0, 7);
    // The whole turns are subtracted, so the target is negative: a sector angle of -90 with 5
    // turns gives -90 - 1800 = -1890.
    finalAngle =
        sectorsAngles[static_cast<std::size_t>(index)] - 360.0f * static_cast<float>(turns);
    // Must be set before the coroutine starts, because TurnRoutine loops only while it is true. It
    // also makes TurnWheel ignore further calls during the spin.
    isStarted = true;
    StartCoroutine(TurnRoutine());
}

// Takes the first piece whose rewardChance is at least the roll, so the chances act as rising
// limits and not as separate shares. With 20, 50 and 99, a roll of 35 passes over the first piece
// and picks the second. A piece whose chance is no higher than that of an earlier piece cannot be
// picked, so the order of the list matters.
int GameController::GetRewardIndex() {
    const int roll = engine::Random::Shared().RangeInt(0, 99);
    rewardSelected = false;
    for (std::size_t i = 0; i < PiecesOfWheel.size(); ++i) {
        if (PiecesOfWheel[i].rewardChance >= roll) {
            selectedRewardIndex = static_cast<int>(i);
            rewardSelected = true;
            break;
        }
    }
    return selectedRewardIndex;
}

engine::Coroutine GameController::TurnRoutine() {
    while (isStarted) {
        const float t = currentLerpRotationTime / maxLerpRotationTime;
        const float e = std::clamp(Ease(t, randomChange), 0.0f, 1.0f);
        wheelAngle = startAngle + (finalAngle - startAngle) * e;
        if (wheelParent) {
            wheelParent->transform().SetLocalEulerAngles(engine::Vec3(0, 0, wheelAngle));
        }
        // The time moves on after the angle is set, so the last eased angle can be one step short
        // of finalAngle; the closing branch below sets the exact value.
        currentLerpRotationTime += engine::Time::fixedDeltaTime();
        const bool over = currentLerpRotationTime > maxLerpRotationTime;
        const bool atEnd =
            wheelParent && wheelParent->transform().localEulerAngles().z == finalAngle;
        if (over || atEnd) {
            currentLerpRotationTime = maxLerpRotationTime;
            isStarted = false;
            // The wheel comes to rest exactly on the drawn sector.
            wheelAngle = finalAngle;
            if (wheelParent) {
                wheelParent->transform().SetLocalEulerAngles(engine::Vec3(0, 0, finalAngle));
            }
            // fmod keeps the sign of its first argument, so -1890 becomes -90, the form
            // PieceAtAngle expects. The next spin starts from this reduced angle, which looks the
            // same on screen and causes no jump.
            startAngle = std::fmod(finalAngle, 360.0f);
            GiveAwardByAngle();
            co_return;
        }
        co_await engine::NextFixedStep();
    }
}

void GameController::GiveAwardByAngle() {
    // The cast drops any fraction. Whole sector angles such as -90 pass through unchanged, and
    // PieceAtAngle needs them whole.
    const int angle = static_cast<int>(startAngle);
    engine::log::Info(std::to_string(angle));
    const int index = PieceAtAngle(angle);
    if (index < 0 || index >= static_cast<int>(PiecesOfWheel.size())) {
        engine::log::Info(kNoReward);
        return;
    }
    rewardIndex = index;
    StartCoroutine(RewardPopup(rewardIndex));
}

engine::Coroutine GameController::RewardPopup(int index) {
    engine::log::Info(std::to_string(index));
    co_await engine::WaitForSecondsRealtime(0.1f);
    const PieceFeatures& piece = PiecesOfWheel[static_cast<std::size_t>(index)];
    if (rewardImagePopup) {
        rewardImagePopup->SetSprite(piece.rewardIcon);
    }
    if (rewardTextPopup) {
        rewardTextPopup->SetText(std::to_string(piece.rewardAmount));
    }
    // A piece without a prize opens no pop-up, so the turn button comes back here. With a prize it
    // stays off until ClaimReward has run.
    if (piece.rewardAmount <= 0) {
        rewardMultiplier = 1;
        SetInteractable(true);
    } else {
        SetShown(popupPanel, true);
    }
}

// A wheel with no pop-up object counts as having no prize waiting, so ClaimReward pays nothing on
// it.
bool GameController::IsPopupShown() const {
    return popupPanel && popupPanel->activeSelf();
}

void GameController::ClaimReward() {
    // A prize is claimed once, from its pop-up: a second press or a late advert reward for a
    // prize already claimed pays nothing.
    if (!IsPopupShown() || rewardIndex < 0 ||
        rewardIndex >= static_cast<int>(PiecesOfWheel.size())) {
        return;
    }
    const PieceFeatures& piece = PiecesOfWheel[static_cast<std::size_t>(rewardIndex)];
    if (confetiEffect) {
        // A piece without its own confetti picture plays the effect with the texture it already
        // has.
        if (!piece.confetiIcon.empty()) {
            confetiEffect->SetTexture(piece.confetiIcon);
        }
        confetiEffect->Play();
    }
    // Hiding the pop-up uses up the claim, and it happens before Pay, so a second claim arriving
    // during the payment is turned away by the check above.
    SetShown(popupPanel, false);
    Pay(piece);
    rewardMultiplier = 1;
    SetInteractable(true);
}

void GameController::Pay(const PieceFeatures& piece) {
    switch (piece.rewardCategory) {
        case RewardEnum::Money: {
            PlayfabGameController* online = PlayfabGameController::Instance();
            if (online == nullptr || !online->IsSignedIn()) {
                ShowMessage("Not connected: the sats could not be added. Try again online.");
                return;
            }
            const int amount = piece.rewardAmount;
            engine::Ref<GameController> self(this);
            // The answer can arrive after the wheel has been closed, so the callback carries a Ref
            // and its own copy of the amount. The message then shows the result, or is dropped if
            // the wheel is gone.
            online->AddPoint(amount, [self, amount](bool paid, const std::string& message) {
                if (GameController* wheel = self.Get()) {
                    wheel->ShowMessage(paid ? "+" + std::to_string(amount) + " sats" : message);
                }
            });
            break;
        }
        case RewardEnum::None:
            engine::log::Info(kNoReward);
            break;
        default:
            break;  // the other categories pay nothing
    }
}

void GameController::ShowMessage(const std::string& text) {
    if (messageText) {
        messageText->SetText(text);
    }
}

// Pays the same amount as the claim button, whatever the name suggests: the multiplier is set to
// 1, and Pay uses the piece's rewardAmount directly.
void GameController::DoubleReward() {
    rewardMultiplier = 1;
    engine::log::Info("Rewards multiplier setted as " + std::to_string(rewardMultiplier));
    ClaimReward();
}

void GameController::CallRewardedAd() {
    HomeScreen* ads = HomeScreen::instance();
    // There is no fallback network here as there is in LoadRewardedAd, because the advert is shown
    // through the home screen; without one the button does nothing.
    engine::AdNetwork* network = ads != nullptr ? ads->network() : nullptr;
    if (network == nullptr || adUnitId.empty() ||
        !network->IsReady(engine::AdFormat::Rewarded, adUnitId)) {
        return;  // no advert ready: the button does nothing
    }
    // The claim follows the advert's reward, once (RewardLedger), not the button press.
    ads->ShowRewardedAd();
    RewardLedger::SetPendingCode(kRewardCode);
}

void GameController::CallRewardedAdCost() {
    engine::log::Info("some");
    engine::log::Info("should show reward");
    engine::log::Warning(
        "Here you should call your show rewarded ad function and when rewarded ad completed call "
        "DoubleReward() function as result.");
}

void GameController::ClaimTurnCost() {
    CallRewardedAdCost();
}

void GameController::ClosePanel() {
    rewardMultiplier = 1;
    SetInteractable(true);
    // Where WheelPanel is the wheel's own object, this destroys the controller too, and OnDestroy
    // then stops a spin or pop-up wait still running.
    if (WheelPanel) {
        engine::Destroy(WheelPanel.Get());
    }
}

}  // namespace game::FortuneWheel
