#pragma once
// The advertising network as the game sees it: an SDK that is initialised once, loads and shows
// full-screen adverts (interstitial, rewarded, rewarded interstitial, app open) by unit id, and
// places banner-like views (banner, medium rectangle). Everything it reports arrives through
// AdNetworkEvents on the main thread, in the order a mobile advert SDK reports it:
//
//     load:            loaded | load failed
//     show:            displayed, revenue paid, [clicked], [reward received], hidden
//                      | display failed
//
// A phone build puts the vendor's SDK behind this interface; the desktop build shows the game's
// own house adverts. One network is installed at a time (AdNetwork::Install).

#include <functional>
#include <string>

namespace engine {

enum class AdFormat { Interstitial, Rewarded, RewardedInterstitial, Banner, MRec, AppOpen };

// "interstitial", "rewarded", "rewarded-interstitial", "banner", "mrec", "app-open".
const char* AdFormatName(AdFormat format);

// Error codes as the vendor SDK numbers them.
enum class AdErrorCode : int {
    Unspecified = -1,
    NoFill = 204,
    AdLoadFailed = -5001,
    AdDisplayFailed = -4205,
    NetworkError = -1000,
    NetworkTimeout = -1001,
    NoNetwork = -1009,
    FullscreenAdAlreadyShowing = -23,
    FullscreenAdNotReady = -24,
};

struct AdInfo {
    std::string adUnitId;
    AdFormat format = AdFormat::Interstitial;
    std::string networkName;
    std::string placement;
    std::string creativeId;
    double revenue = -1;  // -1 when unknown
};

struct AdErrorInfo {
    AdErrorCode code = AdErrorCode::Unspecified;
    std::string message;
};

struct AdReward {
    std::string label;
    int amount = 0;
    bool IsValid() const { return !label.empty() && amount > 0; }
};

// Where a banner or medium rectangle sits on the screen.
enum class AdViewPosition { TopCenter, Centered, BottomCenter };

// The handlers of the network's reports; an empty handler ignores its report. Each full-screen
// report names the advert's format and unit.
struct AdNetworkEvents {
    std::function<void()> sdkInitialized;
    std::function<void(const AdInfo&)> loaded;
    std::function<void(AdFormat, const std::string& adUnitId, const AdErrorInfo&)> loadFailed;
    std::function<void(const AdInfo&)> displayed;
    std::function<void(const AdErrorInfo&, const AdInfo&)> displayFailed;
    std::function<void(const AdInfo&)> clicked;
    std::function<void(const AdInfo&)> hidden;
    std::function<void(const AdReward&, const AdInfo&)> rewardReceived;
    std::function<void(const AdInfo&)> revenuePaid;
};

class AdNetwork {
  public:
    virtual ~AdNetwork() = default;

    // Replaces the report handlers (the advert manager sets them before initialising).
    virtual void SetEvents(AdNetworkEvents events) = 0;
    // The account key of the SDK; never logged.
    virtual void SetSdkKey(const std::string& key) = 0;
    // Starts the SDK; sdkInitialized follows (possibly in a later frame).
    virtual void InitializeSdk() = 0;
    virtual bool IsInitialized() const = 0;

    // Full-screen adverts: one load in flight or one advert held per unit. Load while one is held
    // does nothing. Show of a unit that holds none reports display failed (FullscreenAdNotReady).
    virtual void Load(AdFormat format, const std::string& adUnitId) = 0;
    virtual bool IsReady(AdFormat format, const std::string& adUnitId) const = 0;
    virtual void Show(AdFormat format, const std::string& adUnitId) = 0;
    // True while a full-screen advert covers the game.
    virtual bool IsShowingFullscreen() const = 0;

    // Banner and medium rectangle: created hidden, loaded and refreshed by the network.
    virtual void CreateAdView(AdFormat format, const std::string& adUnitId,
                              AdViewPosition position) = 0;
    virtual void ShowAdView(AdFormat format, const std::string& adUnitId) = 0;
    virtual void HideAdView(AdFormat format, const std::string& adUnitId) = 0;

    // The installed network; nullptr when none is.
    static AdNetwork* Current();
    // Installs `network` (not owned; it must uninstall itself, Install(nullptr), before it goes).
    static void Install(AdNetwork* network);
};

}  // namespace engine
