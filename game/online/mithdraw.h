#pragma once
// The maker's wallet app, as the withdrawal panel launches it: checks that it is installed,
// starts a transfer of satoshis or Kovra, and takes its outcome back
// (`TransactionSuccessful` / `TransactionFailed`), after which the game deducts a transfer that
// succeeded from the online balance.
//
// On the desktop the wallet app is a page (setting "wallet.pageUrl", the backend's stand-in)
// opened in the browser; it sends the outcome back through the game's deep link (setting
// "wallet.returnUrl"). Without a page, the launcher program of "wallet.launcher" stands in.
// The key handed to the wallet app ("wallet.apiKey") is a secret: never logged, never put in
// an address.

#include <memory>
#include <string>

#include "engine/core/Core.h"
#include "engine/platform/WalletApp.h"
#include "engine/ui/Ui.h"

namespace game {

class MainScriptKovraWallet;

class mithdraw : public engine::Component {
  public:
    static inline const std::string kSuccessful = "Transaction Successful";
    static inline const std::string kFailed = "Transaction Failed";

    static mithdraw* instance();

    engine::Ref<engine::GameObject> InstallPanel;
    engine::Ref<engine::GameObject> WithdrawPanel;
    engine::Ref<engine::GameObject> MessagePanel;
    engine::Ref<engine::Text> MessageHeaderText;
    engine::Ref<engine::Text> MessageBodyText;
    engine::Ref<MainScriptKovraWallet> mainScriptKovraWallet;
    std::string packageName;  // setting "wallet.packageName"

    // Launches the wallet app for the screen's amount and currency, or shows the install view.
    void CheckWalletApp();
    void LaunchWalletApp(const std::string& amount, const std::string& symbol,
                         const std::string& apiKey);
    bool IsAppInstalledAndroid(const std::string& package);
    void TransactionSuccessful(const std::string& transactionId);
    void TransactionFailed(const std::string& message);
    // Opens the wallet app's store page (setting "wallet.storeUrl").
    void OpenURL();
    // A deep link back from the wallet page: "<returnUrl>?result=success&transactionId=..." or
    // "...?result=failed&message=...". Other links are ignored; so is an outcome without a
    // transfer on its way.
    bool OnDeepLink(const std::string& url);
    // The address the wallet page was opened at last (tests).
    const std::string& lastPageUrl() const { return pageUrl; }

    void Awake() override;
    void OnDestroy() override;

  private:
    std::unique_ptr<engine::WalletApp> launcher;
    std::string pageUrl;
    bool waiting = false;
};

// The wallet-transfer screen's logic: the amount check and the pending transfer.
class MainScriptKovraWallet : public engine::Component {
  public:
    static inline const std::string kInvalidInput = "Invalid Input";
    static inline const std::string kInsufficient = "Insuffiecient Balance";
    static constexpr float kMessageSeconds = 1.5f;

    // The pending transfer is in satoshis.
    static inline bool isSatSelected = false;

    std::string apiKey;  // setting "wallet.apiKey"
    engine::Ref<engine::GameObject> withdrawPanel;
    engine::Ref<engine::GameObject> messagePanel;
    engine::Ref<engine::GameObject> installPanel;
    engine::Ref<engine::Text> errorMessage;
    engine::Ref<engine::InputField> withdrawlAmountInput;
    engine::Ref<engine::Text> dropDownCurrencyText;
    float transactedAmount = 0;
    engine::Ref<mithdraw> withdrawlObject;

    // The amount typed, checked against the balance of the chosen currency; a good one goes to
    // the wallet app.
    void AmountValidate();
    // Shows the withdrawal view only.
    void OnStartReset();
    void DisableAllPanel();
    // Shows a message under the amount for 1.5 seconds.
    void ShowError(const std::string& text);

    void Awake() override;
    void OnEnable() override;

  private:
    engine::Coroutine HideErrorLater();
    engine::RoutineId hide;
};

}  // namespace game
