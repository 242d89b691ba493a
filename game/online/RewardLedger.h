#pragma once
// Who gets the reward of a rewarded advert, and the promise that it is paid exactly once.
//
// A screen that wants a rewarded advert asks the advert manager to show one and stores its
// reward code under "RewardedCallBack" (see HomeScreen.h for the call). When the advert pays,
// the ledger first commits "RewardEarned" = the code (and the receiver's value), then runs the
// receiver's payment and clears both keys in the same commit as the payment's own writes. So:
//
// - killed after the reward arrived and before the payment was committed: "RewardEarned" is
//   still set at the next start, and the reward is paid then (RecoverEarned);
// - killed after the payment: both keys are clear, nothing is paid again.
//
// Receivers register once at start-up, one per code, and stay registered for the run.

#include <functional>

namespace game {

// The reward codes kept under "RewardedCallBack".
enum RewardCode : int {
    kRewardNone = 0,
    kRewardShopGems = 1,      // the shop's gems-for-an-advert button
    kRewardMissionClaim = 2,  // a mission row's watch-video button
    kRewardDoubleGems = 3,    // the result screen's "x2 GEMS"
    kRewardPremiumSkin = 4,   // a premium shop item's video button
    kRewardWheelClaim = 5,    // the fortune wheel's advert claim
};

struct RewardReceiver {
    // Pays the reward to the screen that asked: true when paid, false when that screen no longer
    // exists (nothing is paid and the code stays for the next completed advert). Its writes to
    // the preferences store are committed together with the clearing of the code.
    std::function<bool()> pay;
    // Optional: a number the payment depends on, read when the reward arrives and kept with it
    // (the result screen keeps the level's gems), so that a later run can pay the same reward.
    std::function<int()> value;
    // Optional: pays a reward that an earlier run earned but never paid, with the kept value,
    // on saved data alone (its screen is not up at start-up). Without it the reward is paid
    // through `pay` once that succeeds.
    std::function<void(int value)> recover;
};

class RewardLedger {
  public:
    static constexpr const char* kCallbackKey = "RewardedCallBack";
    static constexpr const char* kEarnedKey = "RewardEarned";
    static constexpr const char* kEarnedValueKey = "RewardEarnedValue";

    // Registers (or, with an empty `pay`, removes) the receiver of `code` (1 to 5). A reward of
    // that code left unpaid by an earlier run is paid now if the receiver can take it.
    static void SetReceiver(int code, RewardReceiver receiver);
    // The same with a payment alone.
    static void SetReceiver(int code, std::function<bool()> pay);
    static bool HasReceiver(int code);
    // Removes every receiver (tests, a new run in the same process).
    static void ClearReceivers();

    // The code of the screen waiting for a rewarded advert; 0 when none.
    static int PendingCode();
    // Stores `code` under "RewardedCallBack"; a second request replaces the first.
    static void SetPendingCode(int code);

    // A rewarded advert paid out: the receiver of the pending code is paid once. Returns the
    // code paid, or 0 (no code, no receiver, or its screen gone: the code stays).
    static int OnRewardReceived();
    // Pays a reward that an earlier run earned and never paid; called when the advert manager
    // starts and whenever a receiver registers. Returns the code paid, or 0.
    static int RecoverEarned();
};

}  // namespace game
