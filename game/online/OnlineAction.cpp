/*
 * Turns a button click into a call on the online components. Start hooks Run to the button on the
 * same object, and Run splits the authored text into a verb and an argument and walks a chain of
 * comparisons. Most verbs go to the PlayfabGameController or a component found through it, and do
 * nothing when it is absent.
 */
#include "game/online/OnlineAction.h"

#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/settings/Settings.h"
#include "engine/ui/Ui.h"
#include "game/online/MyLeaderboardManager.h"
#include "game/online/NoInternetPopup.h"
#include "game/online/PlayfabGameController.h"
#include "game/online/ReferralCodeDemo.h"
#include "game/online/ShareManager.h"

namespace game {

void OnlineAction::Start() {
    if (auto* button = gameObject().GetComponent<engine::Button>()) {
        // The listener holds a reference instead of a bare pointer, so a click after this
        // component is destroyed does nothing.
        button->onClick.AddListener([ref = engine::Ref<OnlineAction>(this)] {
            if (ref) {
                ref->Run();
            }
        });
    }
}

void OnlineAction::Run() {
    PlayfabGameController* c = PlayfabGameController::Instance();
    // Only the first colon splits, so the argument may contain more: "notice:Note: closed" gives
    // "notice" and "Note: closed". Without a colon the whole text is the verb and the argument is
    // empty.
    const auto colon = action.find(':');
    const std::string verb = action.substr(0, colon);
    const std::string arg = colon == std::string::npos ? std::string() : action.substr(colon + 1);
    if (verb == "close") {
        if (target) {
            target->SetActive(false);
        }
    } else if (verb == "open") {
        if (target) {
            target->SetActive(true);
        }
    } else if (verb == "Redeem") {
        if (auto* referral = c != nullptr ? c->GetComponent<ReferralCodeDemo>() : nullptr) {
            referral->OnRedeemClicked();
        }
    } else if (verb == "ShareCode" || verb == "ShareBtn") {
        if (auto* share = c != nullptr ? c->GetComponent<ShareManager>() : nullptr) {
            if (verb == "ShareCode") {
                share->ShareCode();
            } else {
                share->ShareBtn();
            }
        }
    } else if (verb == "closeOnline") {
        if (c != nullptr) {
            c->CloseOnlinePanels();
        }
    } else if (verb == "SetName") {
        if (c != nullptr) {
            c->SetName();
        }
    } else if (verb == "ShowTournament") {
        if (c != nullptr) {
            c->ShowTournament(arg);
        }
    } else if (verb == "EnrollTournament") {
        if (MyLeaderboardManager* board = MyLeaderboardManager::instance()) {
            board->EnrollTournament();
        }
    } else if (verb == "notice") {
        if (c != nullptr) {
            // The text is set before the notice is shown, and either object may be missing without
            // affecting the other.
            if (c->ErrorMsg) {
                c->ErrorMsg->SetText(arg);
            }
            if (c->NoticeMsg) {
                c->NoticeMsg->SetActive(true);
            }
        }
    } else if (verb == "Withdraw") {
        if (c != nullptr) {
            c->WithdrawAll();
        }
    } else if (verb == "WalletTransfer") {
        if (c != nullptr) {
            c->AmountValidate();
        }
    } else if (verb == "WalletStore") {
        if (c != nullptr) {
            c->OpenWalletApponStore();
        }
    } else if (verb == "WalletBack") {
        if (c != nullptr) {
            c->OnStartReset();
        }
    } else if (verb == "ToggleCurrency") {
        // The label itself holds the state: "KVR" becomes "SATS", and anything else becomes "KVR".
        if (c != nullptr && c->dropDownCurrencyText) {
            c->dropDownCurrencyText->SetText(c->dropDownCurrencyText->text == "KVR" ? "SATS"
                                                                                    : "KVR");
        }
    } else if (verb == "RetryInternet") {
        if (auto* popup = gameObject().world()->FindObjectOfType<NoInternetPopup>()) {
            popup->Retry();
        }
    } else if (verb == "link") {
        // The argument is a settings path, not an address; an empty setting opens nothing.
        const std::string url = engine::Settings::Current().GetString(arg);
        if (!url.empty()) {
            engine::Platform::OpenUrl(url);
        }
    } else {
        // Logs the full text, argument included, to help find the button.
        engine::log::Warning("[Menu] unknown online button action \"" + action + "\"");
    }
}

}  // namespace game
