/*
 * Tests the desktop wallet app, which passes a transaction to an external launcher program and
 * turns that program's exit code and output into a success flag and a message. The launcher is a
 * shell script written by the test that records what it was given. Its result arrives during
 * Platform::WaitForLaunches.
 */
#include "engine/platform/WalletApp.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/platform/Platform.h"
#include "tests/support/ScratchDir.h"

namespace engine {
namespace {

using testing_support::ScratchDir;

TEST(WalletAppTest, WithoutALauncherTheWalletIsNotInstalled) {
    ScratchDir scratch;
    const std::string notExecutable = scratch.Write("wallet.txt", "just text");
    // Three ways to have no usable launcher: no path, a file that is not executable, and a path
    // with no file. In each, Launch must refuse at once by returning false.
    for (const std::string& launcher :
         {std::string(), notExecutable, scratch.File("missing-launcher")}) {
        auto wallet = MakeDesktopWalletApp(launcher);
        EXPECT_FALSE(wallet->IsInstalled("com.vantrel.wallet")) << launcher;
        EXPECT_FALSE(wallet->Launch({"5", "KVR", "key", "com.vantrel.wallet"}, nullptr))
            << launcher;
    }
}

TEST(WalletAppTest, TheLauncherGetsTheTransactionAndTheKeyOutOfItsArguments) {
    ScratchDir scratch;
    const std::string args = scratch.File("args");
    // The arguments are --package, the package, --amount, the amount, so $4 is the amount. With 10
    // the script reports success; with anything else it prints nothing and exits with 2.
    const std::string launcher = scratch.Write(
        "wallet.sh", "#!/bin/sh\nprintf '%s|' \"$@\" > '" + args +
                         "'\nprintf '%s' \"$VANTREL_WALLET_API_KEY\" > '" + args +
                         ".key'\nif [ \"$4\" = 10 ]; then echo 'Transaction done'; exit 0; fi\n"
                         "exit 2\n");
    // Without the execute permission the wallet would count as not installed.
    std::filesystem::permissions(launcher, std::filesystem::perms::owner_all);
    auto wallet = MakeDesktopWalletApp(launcher);
    ASSERT_TRUE(wallet->IsInstalled("com.vantrel.wallet"));

    const struct {
        const char* amount;
        bool success;
        const char* message;
    } cases[] = {
        {"10", true, "Transaction done"},
        {"11", false, "the wallet app ended with code 2"},
    };
    // On success the message is the script's output without the line break that echo adds. On
    // failure it is built from the exit code, as in "ended with code 2".
    for (const auto& c : cases) {
        int calls = 0;
        bool success = !c.success;
        std::string message;
        ASSERT_TRUE(wallet->Launch({c.amount, "KVR", "s3cret key", "com.vantrel.wallet"},
                                   [&](bool ok, const std::string& m) {
                                       ++calls;
                                       success = ok;
                                       message = m;
                                   }));
        Platform::WaitForLaunches();
        ASSERT_EQ(calls, 1) << c.amount;
        EXPECT_EQ(success, c.success) << c.amount;
        EXPECT_EQ(message, c.message) << c.amount;
        // The script puts a bar after each argument, so this comparison would show an extra or
        // split argument, the key among them.
        EXPECT_EQ(ScratchDir::Read(args), std::string("--package|com.vantrel.wallet|--amount|") +
                                              c.amount + "|--symbol|KVR|");
        // The key travels in an environment variable and arrives whole, space included.
        EXPECT_EQ(ScratchDir::Read(args + ".key"), "s3cret key");
    }
}

}  // namespace
}  // namespace engine
