/*
 * Takes an amount from the wallet screen to an outside wallet and books the outcome.
 * `AmountValidate` checks the typed text against the balance, stores the pending amount and
 * currency, and calls `CheckWalletApp`, which starts the transfer by web page or launcher. The
 * outcome comes back through `OnDeepLink` or the launcher's callback and ends in
 * `TransactionSuccessful` or `TransactionFailed`. Both sides share `transactedAmount` and
 * `isSatSelected`, which must be set before the launch because the deduction reads them
 * afterwards, while `waiting` decides whether a returning link counts.
 */
#include "game/online/mithdraw.h"

#include <cmath>
#include <cstdlib>

#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/settings/Settings.h"
#include "engine/time/Time.h"
#include "game/core/Shown.h"
#include "game/online/PlayfabGameController.h"
#include "game/online/ZBDLoginController.h"

namespace game {

namespace {

// A function-local static is built on first use, so the reference does not depend on the start-up
// order of other globals.
engine::Ref<mithdraw>& Current() {
    static engine::Ref<mithdraw> current;
    return current;
}

// A query value as the page sent it: "+" for a space, %XX for a byte.
std::string Decoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            // Handled apart from %XX: a literal plus sign arrives as "%2B" and becomes "+" in the
            // branch below.
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size()) {
            const std::string hex = text.substr(i + 1, 2);
            char* end = nullptr;
            const long v = std::strtol(hex.c_str(), &end, 16);
            // Both characters must be hex digits. "%41" becomes "A" and skips three characters in
            // all; "%4G" stops the parse after one digit, so the "%" is kept and "4G" follows as
            // plain text.
            if (end == hex.c_str() + 2) {
                out += static_cast<char>(v);
                i += 2;
            } else {
                out += '%';
            }
        } else {
            out += text[i];
        }
    }
    return out;
}

// Whole units toward zero: 2.7 Kovra moves 2.
int Truncated(float amount) {
    return static_cast<int>(std::trunc(amount));
}

}  // namespace

mithdraw* mithdraw::instance() {
    return Current().Get();
}

void mithdraw::Awake() {
    // The first component to wake stays the instance; a later one leaves it in place.
    if (!Current()) {
        Current() = this;
    }
    const engine::Settings& settings = engine::Settings::Current();
    // A package name already set on the component wins over the setting.
    if (packageName.empty()) {
        packageName = settings.GetString("wallet.packageName");
    }
    launcher = engine::MakeDesktopWalletApp(settings.GetString("wallet.launcher"));
}

void mithdraw::OnDestroy() {
    // A duplicate that is destroyed must not clear the reference to the instance still in use.
    if (Current().Get() == this) {
        Current().Reset();
    }
}

bool mithdraw::IsAppInstalledAndroid(const std::string& package) {
    // With a page configured there is no program to look for, so the transfer may go ahead without
    // asking the launcher.
    if (!engine::Settings::Current().GetString("wallet.pageUrl").empty()) {
        return true;
    }
    const bool installed = launcher != nullptr && launcher->IsInstalled(package);
    if (!installed) {
        engine::log::Info("[Wallet] the wallet app " + package + " is not installed");
    }
    return installed;
}

void mithdraw::CheckWalletApp() {
    MainScriptKovraWallet* screen = mainScriptKovraWallet.Get();
    if (!IsAppInstalledAndroid(packageName)) {
        SetShown(InstallPanel, true);
        SetShown(WithdrawPanel, false);
        return;
    }
    std::string amount;
    std::string currency;
    std::string key;
    // Without a screen the three values stay empty and the launch still goes ahead with them.
    if (screen != nullptr) {
        amount = screen->withdrawlAmountInput ? screen->withdrawlAmountInput->text : "";
        currency = screen->dropDownCurrencyText ? screen->dropDownCurrencyText->text : "";
        key = screen->apiKey;
    }
    LaunchWalletApp(amount, currency, key);
}

void mithdraw::LaunchWalletApp(const std::string& amount, const std::string& symbol,
                               const std::string& apiKey) {
    const engine::Settings& settings = engine::Settings::Current();
    const std::string page = settings.GetString("wallet.pageUrl");
    if (!page.empty()) {
        // The page is the desktop's stand-in: the key stays in the game.
        const auto enc = FireBaseDatabaseController::PercentEncode;
        // Each value is percent-encoded so that a "&" or "=" inside it cannot split the query;
        // `Decoded` undoes the same kind of encoding on the way back.
        pageUrl = page + "?amount=" + enc(amount) + "&symbol=" + enc(symbol) +
                  "&package=" + enc(packageName) +
                  "&return=" + enc(settings.GetString("wallet.returnUrl"));
        // Set before the browser opens: `OnDeepLink` drops an outcome that arrives while this is
        // false.
        waiting = true;
        engine::Platform::OpenUrl(pageUrl);
        return;
    }
    // The callback may run long after this call, so it holds a reference it can test and does
    // nothing once the component is gone.
    engine::Ref<mithdraw> self(this);
    waiting =
        launcher != nullptr && launcher->Launch({amount, symbol, apiKey, packageName},
                                                [self](bool success, const std::string& message) {
                                                    if (mithdraw* m = self.Get()) {
                                                        if (success) {
                                                            m->TransactionSuccessful(message);
                                                        } else {
                                                            m->TransactionFailed(message);
                                                        }
                                                    }
                                                });
    // A missing launcher and a refused start end alike, as a failed transfer with its message on
    // the panel.
    if (!waiting) {
        TransactionFailed("The wallet app could not be started.");
    }
}

bool mithdraw::OnDeepLink(const std::string& url) {
    const std::string back = engine::Settings::Current().GetString("wallet.returnUrl");
    // `rfind` from position 0 matches at the very start or not at all, which makes it a prefix
    // test. An empty setting would match every address, so it is ruled out first.
    if (back.empty() || url.rfind(back, 0) != 0) {
        return false;
    }
    // The first outcome clears `waiting`, so opening the same link again cannot deduct twice. The
    // link still counts as handled, hence true.
    if (!waiting) {
        engine::log::Warning("[Wallet] an outcome without a transfer on its way was ignored");
        return true;
    }
    const std::string result = ZBDLoginController::getParam(url, "result").value_or("");
    if (result == "success") {
        TransactionSuccessful(
            Decoded(ZBDLoginController::getParam(url, "transactionId").value_or("")));
    } else {
        // Every result other than "success", a missing one included, is treated as a failure.
        TransactionFailed(Decoded(ZBDLoginController::getParam(url, "message").value_or("")));
    }
    return true;
}

// Shows the success panel, then deducts the amount `AmountValidate` stored. The panel comes first,
// so it appears even when the screen or the online controller is missing and nothing can be
// deducted.
void mithdraw::TransactionSuccessful(const std::string& transactionId) {
    waiting = false;
    if (MessageHeaderText) {
        MessageHeaderText->SetText(kSuccessful);
    }
    if (MessageBodyText) {
        MessageBodyText->SetText(kSuccessful);
    }
    SetShown(WithdrawPanel, false);
    SetShown(MessagePanel, true);
    MainScriptKovraWallet* screen = mainScriptKovraWallet.Get();
    PlayfabGameController* online = PlayfabGameController::Instance();
    if (screen == nullptr || online == nullptr) {
        return;
    }
    // The balance moves in whole units: a stored 2.7 deducts 2.
    const int amount = Truncated(screen->transactedAmount);
    if (MainScriptKovraWallet::isSatSelected) {
        online->SubtractPoint(amount);
    } else {
        // Kovra has no subtract call here, so the amount is added with its sign turned; the
        // transaction id goes along as text.
        online->AddKovra(-amount, "User Transaction Id is:" + transactionId, false);
    }
    // Cleared after the deduction, so a second success without a new check would deduct 0.
    screen->transactedAmount = 0;
}

// Leaves the balance alone. The stored amount stays until the next good check overwrites it.
void mithdraw::TransactionFailed(const std::string& message) {
    waiting = false;
    if (MessageHeaderText) {
        MessageHeaderText->SetText(kFailed);
    }
    if (MessageBodyText) {
        MessageBodyText->SetText(message);
    }
    SetShown(WithdrawPanel, false);
    SetShown(MessagePanel, true);
}

void mithdraw::OpenURL() {
    const std::string store = engine::Settings::Current().GetString("wallet.storeUrl");
    if (!store.empty()) {
        engine::Platform::OpenUrl(store);
    }
}

// The screen.

void MainScriptKovraWallet::Awake() {
    if (apiKey.empty()) {
        apiKey = engine::Settings::Current().GetString("wallet.apiKey");
    }
}

void MainScriptKovraWallet::OnEnable() {
    // Opening the screen sets the game's time scale back to normal speed.
    engine::Time::SetTimeScale(1);
    OnStartReset();
}

void MainScriptKovraWallet::OnStartReset() {
    SetShown(withdrawPanel, true);
    SetShown(messagePanel, false);
    SetShown(installPanel, false);
}

void MainScriptKovraWallet::DisableAllPanel() {
    SetShown(withdrawPanel, false);
    SetShown(messagePanel, false);
    SetShown(installPanel, false);
    // Comes last because it switches off the object this component sits on.
    gameObject().SetActive(false);
}

void MainScriptKovraWallet::ShowError(const std::string& text) {
    if (!errorMessage) {
        return;
    }
    errorMessage->SetText(text);
    errorMessage->gameObject().SetActive(true);
    // Stops the timer of an earlier message, which would otherwise wipe the new one too early.
    if (hide) {
        StopCoroutine(hide);
    }
    hide = StartCoroutine(HideErrorLater());
}

engine::Coroutine MainScriptKovraWallet::HideErrorLater() {
    // Waits in real time, so the message also goes away while game time stands still.
    co_await engine::WaitForSecondsRealtime(kMessageSeconds);
    if (errorMessage) {
        errorMessage->SetText("");
    }
}

void MainScriptKovraWallet::AmountValidate() {
    const std::string text = withdrawlAmountInput ? withdrawlAmountInput->text : "";
    char* end = nullptr;
    const double amount = text.empty() ? 0 : std::strtod(text.c_str(), &end);
    // The parse must use up the whole text: "12abc" stops at "a" and is refused. `isfinite` turns
    // away "inf", "nan" and numbers too large for a double.
    const bool number = !text.empty() && end == text.c_str() + text.size() && std::isfinite(amount);
    // A leading zero is refused, so "0", "007" and "0.5" are all invalid. A minus sign is refused
    // anywhere, which also rules out "1e-3".
    if (!number || text[0] == '0' || text.find('-') != std::string::npos) {
        ShowError(kInvalidInput);
        return;
    }
    PlayfabGameController* online = PlayfabGameController::Instance();
    const bool kovra = dropDownCurrencyText && dropDownCurrencyText->text == "KVR";
    // Without an online controller the balance counts as 0, so a positive amount ends as
    // insufficient.
    const double balance =
        online == nullptr ? 0
                          : (kovra ? online->TotalKovra : static_cast<double>(online->Totalsats));
    if (amount > balance) {
        ShowError(kInsufficient);
        return;
    }
    // Any currency text other than "KVR", or no text at all, means satoshis.
    isSatSelected = !kovra;
    transactedAmount = static_cast<float>(amount);
    if (mithdraw* launch = withdrawlObject.Get()) {
        launch->CheckWalletApp();
    }
}

}  // namespace game
