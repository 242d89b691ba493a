#pragma once
// The maker's wallet app, behind an interface: is it installed, and launch it for a
// transaction whose outcome comes back as a success or failure text.

#include <functional>
#include <memory>
#include <string>

namespace engine {

struct WalletTransaction {
    std::string amount;
    std::string symbol;
    std::string apiKey;  // a secret: never logged, never on a command line
    std::string packageName;
};

class WalletApp {
  public:
    using Result = std::function<void(bool success, const std::string& message)>;
    virtual ~WalletApp() = default;
    virtual bool IsInstalled(const std::string& packageName) = 0;
    // Starts the transaction; `done` runs later on the main thread. False when the app could
    // not be started (then `done` never runs).
    virtual bool Launch(const WalletTransaction& transaction, Result done) = 0;
};

// Desktop form: an optional launcher program (the setting "wallet.launcher"). Without one the
// wallet app counts as not installed. The launcher gets `--package P --amount A --symbol S`,
// the key in the environment variable VANTREL_WALLET_API_KEY, and answers with its exit code
// (0 for success) and a message on its standard output.
std::unique_ptr<WalletApp> MakeDesktopWalletApp(std::string launcher);

}  // namespace engine
