/*
 * Runs an external launcher program for a wallet transaction and turns its exit code and output
 * into the callback's success flag and message.
 */
#include "engine/platform/WalletApp.h"

#include <unistd.h>

#include "engine/log/Log.h"
#include "engine/platform/Platform.h"

namespace engine {

namespace {

// Strips only the end of the text: "paid \r\n" becomes "paid", and blank output becomes empty,
// which Launch needs to choose its fallback message.
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

class DesktopWalletApp final : public WalletApp {
  public:
    explicit DesktopWalletApp(std::string launcher) : launcher(std::move(launcher)) {}

    // The answer is the same for every package name; Launch just forwards the name to the
    // launcher.
    bool IsInstalled(const std::string& /*packageName*/) override {
        return !launcher.empty() && ::access(launcher.c_str(), X_OK) == 0;
    }

    bool Launch(const WalletTransaction& t, Result done) override {
        if (!IsInstalled(t.packageName)) {
            log::Warning("[Wallet] no wallet app is installed");
            return false;
        }
        return Platform::Launch(
            {launcher, "--package", t.packageName, "--amount", t.amount, "--symbol", t.symbol},
            {"VANTREL_WALLET_API_KEY=" + t.apiKey},
            [done](const ProcessResult& r) {
                const std::string message = Trimmed(r.output);
                if (done) {
                    // Exit code 3 with blank output reports false and "the wallet app ended with
                    // code 3"; exit code 0 with blank output reports true and an empty message.
                    done(r.exitCode == 0,
                         message.empty() && r.exitCode != 0
                             ? "the wallet app ended with code " + std::to_string(r.exitCode)
                             : message);
                }
            },
            true);
    }

  private:
    std::string launcher;
};

}  // namespace

std::unique_ptr<WalletApp> MakeDesktopWalletApp(std::string launcher) {
    return std::make_unique<DesktopWalletApp>(std::move(launcher));
}

}  // namespace engine
