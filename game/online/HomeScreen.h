#pragma once
// The advert manager: one long-lived component that initialises the advert network, keeps one
// interstitial, one rewarded, one rewarded-interstitial and one app-open advert loaded (a failed
// load is retried after 2^min(6, n) seconds, n the failures in a row), places the banner and the
// medium rectangle at the bottom centre, pauses the game while full-screen adverts play, and
// hands the reward of a completed rewarded advert to the screen that asked for it.
//
// Requesting a rewarded advert (the only call a screen needs):
//
//     if (HomeScreen* ads = HomeScreen::instance()) {
//         ads->ShowRewardedAd();
//         RewardLedger::SetPendingCode(kRewardMissionClaim);  // your code, 1 to 5
//     }
//
// and, once at start-up, the receiver that pays that code (RewardLedger.h):
//
//     RewardLedger::SetReceiver(kRewardMissionClaim, [] {
//         ItemMissionUI* row = ItemMissionUI::instance();
//         if (row == nullptr) return false;  // screen gone: the code stays
//         row->Claim();                       // its saved writes commit with the code's clearing
//         return true;
//     });
//
// Nothing tells the caller when no advert is shown (offline, none ready): the code stays stored
// and the next completed rewarded advert pays it.

#include <string>

#include "engine/core/Core.h"
#include "engine/platform/AdNetwork.h"
#include "game/online/HouseAdNetwork.h"

namespace game {

class HomeScreen : public engine::Component {
  public:
    // The longest wait between load retries [s], reached after six failures in a row.
    static constexpr int kMaxRetryExponent = 6;
    // The wait before retrying after the `attempt`-th failure in a row: 2, 4, ..., 64, 64 s.
    static double RetryDelay(int attempt);

    // The surviving manager; nullptr before the first one started or after it went.
    static HomeScreen* instance() { return current.Get(); }

    // Settings "ads.*"; the two formats without a unit of their own never load.
    std::string sdkKey;
    std::string InterstitialAdUnitId;
    std::string RewardedAdUnitId;
    std::string BannerAdUnitId;
    std::string AppOpenAdUnitId;
    std::string RewardedInterstitialAdUnitId = "ENTER_REWARD_INTER_AD_UNIT_ID_HERE";
    std::string MRecAdUnitId = "ENTER_MREC_AD_UNIT_ID_HERE";

    bool isBannerShowing = false;
    bool isMRecShowing = false;
    int interstitialRetryAttempt = 0;
    int rewardedRetryAttempt = 0;
    int rewardedInterstitialRetryAttempt = 0;

    // Fills the key and the unit ids not set yet from the current settings (the two unset
    // formats keep their placeholders unless a setting names a unit).
    void ReadSettings();

    void ShowRewardedAd();
    void ShowInterstitial();
    void ShowRewardedInterstitialAd();
    void ShowBanner();
    void HideBanner();
    void ToggleBannerVisibility();
    void ToggleMRecVisibility();
    // Shows the app-open advert if one is ready, otherwise loads one.
    void ShowOpenAd();

    void LoadInterstitial();
    void LoadRewardedAd();
    void LoadRewardedInterstitialAd();

    // The network in use: the installed one, else the house adverts made on this object.
    engine::AdNetwork* network() const;

    void Start() override;
    void OnDestroy() override;

  private:
    void InitializeSdk();
    void OnSdkInitialized();
    void SetUpAdViews();
    void OnLoaded(const engine::AdInfo& info);
    void OnLoadFailed(engine::AdFormat format, const std::string& unit,
                      const engine::AdErrorInfo& error);
    void OnDisplayed(const engine::AdInfo& info);
    void OnDisplayFailed(const engine::AdErrorInfo& error, const engine::AdInfo& info);
    void OnHidden(const engine::AdInfo& info);
    // The end of a full-screen advert, shown to its close or failed to display: the game's time
    // scale (and, after a rewarded advert, its sound) comes back and the next advert of the
    // format loads.
    void RestoreAndReload(engine::AdFormat format);
    void OnRewardReceived(const engine::AdReward& reward, const engine::AdInfo& info);
    void RetryLater(engine::AdFormat format, int attempt);
    engine::Coroutine LoadAfter(engine::AdFormat format, double seconds);
    // Whether the device has a network connection (reachability).
    static bool HasNetwork();
    void Load(engine::AdFormat format);
    std::string UnitOf(engine::AdFormat format) const;

    static inline engine::Ref<HomeScreen> current;
    engine::Ref<HouseAdNetwork> owned;  // house adverts made here, on this object
    // Set while ShowInterstitial's show call runs: a display that fails at once must not be
    // followed by the pause meant for a shown advert.
    bool interstitialFailedInShow = false;
    bool showingInterstitial = false;
};

}  // namespace game
