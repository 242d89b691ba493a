// The satoshi withdrawal of PlayfabGameController: the request to the cloud function
// "withdraw", its reply, and the day's progress bar of the withdrawal panel.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/settings/Settings.h"
#include "game/online/PlayfabGameController.h"
#include "game/online/TimeCashOutMnager.h"
#include "game/online/ZBDLoginController.h"
#include "game/online/mithdraw.h"

namespace game {

using nlohmann::json;

void PlayfabGameController::ShowNotice(const std::string& text) {
    SetTextOf(ErrorMsg, text);
    if (NoticeMsg) {
        NoticeMsg->SetActive(true);
    }
}

void PlayfabGameController::WithdrawAll() {
    Withdraw(0);
}

// Ends at the first unmet condition: no ZEBEDEE login, no balance, or a request still out. A
// player who is not logged in is sent to the browser login and this call ends there, so the
// withdrawal has to be started again afterwards.
void PlayfabGameController::Withdraw(int /*amount*/) {
    ZBDLoginController* zbd = ZBDLoginController::instance();
    if (zbd == nullptr || !zbd->LoggedIn) {
        if (zbd != nullptr) {
            zbd->LoginViaBrowser();
        } else {
            engine::log::Warning("[PlayFab] no ZEBEDEE sign-in in this game: cannot withdraw");
        }
        return;
    }
    if (Totalsats <= 0) {
        ShowNotice(kNotEnoughBalance);
        return;
    }
    // One request at a time: a second tap while one is on its way would ask for the same
    // part of the day's limit again.
    if (withdrawInFlight) {
        return;
    }
    // The smaller of the balance and what is left of the day's limit. With a limit of 200 and 150
    // already taken, a balance of 500 asks for 50 and a balance of 30 asks for 30. At 200 of 200
    // the amount is 0 and the request still goes out; the reply decides what follows.
    const int amount = std::min(Totalsats, satsRedeemedValue - totalSatoshiRedeemed);
    // Kept in a member because PaymentSuccessful books this amount and not one from the reply. The
    // in-flight flag keeps a second call from overwriting it before the reply is handled.
    satoshiToDetuct = amount;
    withdrawInFlight = true;
    Run(
        "withdraw", cloud::Amount(amount), false,
        [](PlayfabGameController& c, const json& r) {
            // Cleared on success and on failure alike; a path that left it set would block later
            // withdrawals.
            c.withdrawInFlight = false;
            c.HandleWithdrawReply(r);
        },
        [](PlayfabGameController& c, const PlayFabError& error) {
            c.withdrawInFlight = false;
            engine::log::Warning("[PlayFab] withdraw failed: " + error.GenerateErrorReport());
        });
}

// Sorts the reply by its text and type. Whichever branch runs, a reply of a known shape ends with
// the server's text as the notice and a fresh read of the balance.
void PlayfabGameController::HandleWithdrawReply(const json& functionResult) {
    const std::optional<ResponseData> r = ResponseData::From(functionResult);
    if (!r) {
        engine::log::Warning("[PlayFab] a withdraw reply of an unknown shape was ignored");
        return;
    }
    if (r->data == kPleaseLogin) {
        if (ZBDLoginController* zbd = ZBDLoginController::instance()) {
            zbd->LoginViaBrowser();
        }
    } else if (r->type == "withdraw" && r->success) {
        // Must run before the limit check, since it adds the paid amount to the total: 150 + 50
        // reaches 200, and only then is the timer told.
        PaymentSuccessful();
        if (totalSatoshiRedeemed >= satsRedeemedValue) {
            if (TimeCashOutMnager* timer = TimeCashOutMnager::instance()) {
                timer->rewardClicked();
            }
        }
    } else if (r->type == "hasDayPassed" && r->success) {
        Run("setsatRedeemed", nullptr, false, [](PlayfabGameController& c, const json& reply) {
            c.HandleSetsatRedeemedReply(reply);
        });
    }
    // Replaces the notice that PaymentSuccessful has just set, so the server's wording is what
    // stays on screen.
    ShowNotice(r->data);
    GetPoint();
}

void PlayfabGameController::HandleSetsatRedeemedReply(const json& functionResult) {
    engine::log::Info("[PlayFab] setsatRedeemed: " + functionResult.dump());
    // The server's count of the new day replaces the one the panel still shows, so that the
    // next withdrawal asks for the new day's amount.
    const std::optional<ResponseData> r = ResponseData::From(functionResult);
    // A refused reply, or one whose text is not an integer, gives no count and leaves the current
    // numbers as they are.
    const std::optional<int> count = r && r->success ? ParseIntegerText(r->data) : std::nullopt;
    if (!count) {
        return;
    }
    // OnOpenWithdrawPanel copies this into totalSatoshiRedeemed, which Withdraw subtracts from the
    // limit. A count of 0 with a limit of 200 therefore makes up to 200 available again.
    satsRedeemed = *count;
    OnOpenWithdrawPanel();
}

void PlayfabGameController::PaymentSuccessful() {
    ShowNotice(kWithdrawSuccessful);
    if (FillSlider && satsRedeemedValue > 0) {
        // The casts keep the fraction: 50 of 200 adds 0.25, where integer division would add 0.
        FillSlider->SetValue(FillSlider->value + static_cast<float>(satoshiToDetuct) /
                                                     static_cast<float>(satsRedeemedValue));
    }
    totalSatoshiRedeemed += satoshiToDetuct;
    // The reply comes later, so the text below is written from the local total without waiting for
    // it.
    GetsatRedeemed();
    SetTextOf(FillText,
              std::to_string(totalSatoshiRedeemed) + "/" + std::to_string(satsRedeemedValue));
}

// Restarts the running total from the last known server count, then redraws the bar and text from
// it. A limit of 0 draws an empty bar instead of dividing by zero.
void PlayfabGameController::OnOpenWithdrawPanel() {
    totalSatoshiRedeemed = satsRedeemed;
    if (FillSlider) {
        FillSlider->SetValue(satsRedeemedValue > 0 ? static_cast<float>(satsRedeemed) /
                                                         static_cast<float>(satsRedeemedValue)
                                                   : 0.0f);
    }
    SetTextOf(FillText, std::to_string(satsRedeemed) + "/" + std::to_string(satsRedeemedValue));
}

void PlayfabGameController::AmountValidate() {
    const std::string text = withdrawalAmountInput ? withdrawalAmountInput->text : "";
    char* end = nullptr;
    const double amount = text.empty() ? 0 : std::strtod(text.c_str(), &end);
    std::string message;
    const bool kovra = dropDownCurrencyText && dropDownCurrencyText->text == "KVR";
    // The whole text must be a number: for "12abc" strtod stops after the 2, so the end pointer
    // falls short and the amount is invalid. The finite check is needed because strtod also
    // accepts "inf" and "nan". Empty text is tested first, as the end pointer is still null then.
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(amount) ||
        amount <= 0) {
        message = kInvalidAmount;
    } else if (amount >
               (kovra ? static_cast<double>(TotalKovra) : static_cast<double>(Totalsats))) {
        message = kInsufficientBalance;
    }
    if (!message.empty()) {
        SetTextOf(errorMessage, message);
        // Stops the earlier countdown, which would otherwise clear this newer message too soon.
        if (hideError) {
            StopCoroutine(hideError);
        }
        hideError = StartCoroutine(HideErrorLater());
        return;
    }
    mithdraw* launch = withdrawalObject.Get();
    if (launch == nullptr) {
        engine::log::Warning("[Wallet] no wallet app launcher on the withdrawal panel");
        return;
    }
    // Currency and amount are stored before CheckWalletApp starts the transfer, so it cannot run
    // with the values of an earlier one.
    MainScriptKovraWallet::isSatSelected = !kovra;
    if (MainScriptKovraWallet* screen = launch->mainScriptKovraWallet.Get()) {
        screen->transactedAmount = static_cast<float>(amount);
    }
    launch->CheckWalletApp();
}

engine::Coroutine PlayfabGameController::HideErrorLater() {
    co_await engine::WaitForSecondsRealtime(MainScriptKovraWallet::kMessageSeconds);
    SetTextOf(errorMessage, "");
}

void PlayfabGameController::OpenWalletApponStore() {
    const std::string store = engine::Settings::Current().GetString("wallet.storeUrl");
    if (!store.empty()) {
        engine::Platform::OpenUrl(store);
    }
}

}  // namespace game
