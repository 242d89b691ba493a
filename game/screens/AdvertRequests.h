#pragma once
// The advert manager's requests as the screens see them. The advert manager fills these in
// when it starts; while there is none they are empty and a request does nothing, as it does
// when no advert is ready.

#include <functional>

namespace game {

struct AdvertRequests {
    // Shows an interstitial advert when one is ready.
    static inline std::function<void()> showInterstitial;
    // Shows a rewarded advert when one is ready; the reward goes to the receiver named by the
    // reward code stored under "RewardedCallBack".
    static inline std::function<void()> showRewardedAd;

    static bool HasManager() { return static_cast<bool>(showRewardedAd); }
    static void ShowInterstitial() {
        if (showInterstitial) {
            showInterstitial();
        }
    }
    static void ShowRewardedAd() {
        if (showRewardedAd) {
            showRewardedAd();
        }
    }
};

}  // namespace game
