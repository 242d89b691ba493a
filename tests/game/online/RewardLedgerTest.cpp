// The reward of a rewarded advert is paid exactly once, even when the game is killed around the
// payment: the child process earns a reward and is killed by SIGKILL at a chosen moment, and the
// next start (this process, on the same saved-data file) pays what is owed and nothing more.
#include "game/online/RewardLedger.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "engine/prefs/Prefs.h"
#include "game/data/SaveData.h"
#include "tests/support/KilledChild.h"
#include "tests/support/ScratchDir.h"

namespace game {
namespace {

using testing_support::RunInKilledChild;
using testing_support::ScratchDir;

enum class KillAt { BeforePaymentCommits, AfterPayment };

constexpr int kLevelGems = 25;

// The double-gems receiver as the result screen registers it, with the level's gems fixed.
RewardReceiver DoubleGems(bool killInsidePayment) {
    RewardReceiver receiver;
    receiver.value = [] { return kLevelGems; };
    receiver.pay = [killInsidePayment] {
        SaveData::SetGem(SaveData::Gem() + kLevelGems);
        if (killInsidePayment) {
            kill(getpid(), SIGKILL);  // the payment's writes are not committed yet
        }
        return true;
    };
    receiver.recover = [](int gems) { SaveData::SetGem(SaveData::Gem() + gems); };
    return receiver;
}

void EarnAndDie(const std::string& path, KillAt when) {
    engine::Prefs::Open(path);
    SaveData::SetGem(100);
    RewardLedger::SetReceiver(kRewardDoubleGems, DoubleGems(when == KillAt::BeforePaymentCommits));
    RewardLedger::SetPendingCode(kRewardDoubleGems);
    RewardLedger::OnRewardReceived();
    kill(getpid(), SIGKILL);
}

TEST(RewardLedgerTest, AKilledGameOwesTheRewardUntilThePaymentIsCommittedAndNeverAfter) {
    struct Case {
        const char* name;
        KillAt when;
        int gemsAtRestart;  // what the file holds when the game starts again
        int gemsAfterRecovery;
    };
    const Case cases[] = {
        {"killed after the reward, before its payment committed", KillAt::BeforePaymentCommits, 100,
         100 + kLevelGems},
        {"killed after the payment", KillAt::AfterPayment, 100 + kLevelGems, 100 + kLevelGems},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RewardLedger::ClearReceivers();
        ScratchDir dir;
        const std::string path = dir.File("prefs.sqlite");
        RunInKilledChild([&] { EarnAndDie(path, c.when); });
        ASSERT_FALSE(HasFatalFailure());

        // The next start: the file as the killed game left it.
        ASSERT_TRUE(engine::Prefs::Open(path));
        EXPECT_EQ(SaveData::Gem(), c.gemsAtRestart);
        RewardLedger::SetReceiver(kRewardDoubleGems, DoubleGems(false));  // recovers here
        EXPECT_EQ(SaveData::Gem(), c.gemsAfterRecovery);
        EXPECT_EQ(RewardLedger::PendingCode(), 0);
        EXPECT_EQ(RewardLedger::RecoverEarned(), 0) << "paid once: nothing is owed any more";
        // And a third start pays nothing either.
        engine::Prefs::Open(path);
        RewardLedger::SetReceiver(kRewardDoubleGems, DoubleGems(false));
        EXPECT_EQ(SaveData::Gem(), c.gemsAfterRecovery);
        engine::Prefs::Close();
    }
    RewardLedger::ClearReceivers();
}

TEST(RewardLedgerTest, AnOwedRewardWaitsForItsReceiverAndANewRequestReplacesTheCode) {
    engine::Prefs::OpenInMemory();
    RewardLedger::ClearReceivers();
    engine::Prefs::SetInt(RewardLedger::kEarnedKey, kRewardShopGems);
    EXPECT_EQ(RewardLedger::RecoverEarned(), 0) << "no receiver yet";
    int paid = 0;
    bool shopUp = false;
    RewardLedger::SetReceiver(kRewardShopGems, [&] {
        paid += shopUp ? 1 : 0;
        return shopUp;
    });
    EXPECT_EQ(paid, 0) << "without a recovery step the reward waits for its screen";
    shopUp = true;
    EXPECT_EQ(RewardLedger::RecoverEarned(), kRewardShopGems);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(RewardLedger::RecoverEarned(), 0);

    RewardLedger::SetPendingCode(kRewardShopGems);
    RewardLedger::SetPendingCode(kRewardPremiumSkin);
    EXPECT_EQ(RewardLedger::OnRewardReceived(), 0) << "code 4 has no receiver: it stays";
    EXPECT_EQ(paid, 1) << "the replaced code 1 is not paid";
    EXPECT_EQ(RewardLedger::PendingCode(), kRewardPremiumSkin);
    RewardLedger::ClearReceivers();
}

}  // namespace
}  // namespace game
