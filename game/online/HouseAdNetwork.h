#pragma once
// The desktop advert network: the game's own house adverts, drawn with the game's art, promoting
// its skins, levels and prize box. It behaves as a mobile advert SDK does, reporting the same
// events in the same order one frame after the call that caused them:
//
//     load      -> loaded | load failed          (after `loadSeconds` of real time)
//     show      -> displayed, revenue paid       | display failed
//     countdown -> reward received (rewarded adverts, when the countdown ends)
//     close     -> hidden
//
// A full-screen advert runs a visible countdown: 5 s for interstitials and app-open adverts,
// after which the close button appears; 15 s for rewarded adverts, whose close button appears
// after 5 s (closing before the end forfeits the reward). Tapping the advert's card reports a
// click. The banner and the medium rectangle sit at the bottom centre when shown and loaded.
//
// Settings "ads.house.*" try every branch by hand: failLoads, failDisplays, unreachable (the
// network's server cannot be reached: loads fail with a network error), loadSeconds, and
// rewardedSeconds (how long a rewarded advert runs; a shorter one may be skipped as it ends).

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/platform/AdNetwork.h"
#include "engine/settings/Settings.h"
#include "engine/ui/Ui.h"

namespace game {

struct HouseAdsDef {
    bool failLoads = false;         // every load fails (no fill)
    bool failDisplays = false;      // every show fails
    bool unreachable = false;       // the server cannot be reached (network error)
    float loadSeconds = 1.0f;       // [s] real time a load takes
    float rewardedSeconds = 15.0f;  // [s] a rewarded advert runs to pay
    static HouseAdsDef FromSettings(const engine::Settings& settings);
};

class HouseAdNetwork : public engine::Component, public engine::AdNetwork {
  public:
    static constexpr float kInterstitialSeconds = 5;  // [s] before an interstitial may close
    static constexpr float kRewardedCloseAfter = 5;   // [s] before a rewarded one may be skipped
    static constexpr float kAdViewRetrySeconds = 10;  // [s] between banner load attempts
    // Reference units of the banner (320 x 50) and the medium rectangle (300 x 250) on a phone.
    static constexpr float kBannerWidth = 840, kBannerHeight = 132;
    static constexpr float kMRecWidth = 788, kMRecHeight = 656;

    HouseAdsDef def;

    // engine::AdNetwork
    void SetEvents(engine::AdNetworkEvents value) override { events = std::move(value); }
    void SetSdkKey(const std::string& key) override { sdkKey = key; }
    void InitializeSdk() override;
    bool IsInitialized() const override { return initialized; }
    void Load(engine::AdFormat format, const std::string& adUnitId) override;
    bool IsReady(engine::AdFormat format, const std::string& adUnitId) const override;
    void Show(engine::AdFormat format, const std::string& adUnitId) override;
    bool IsShowingFullscreen() const override { return showing.active; }
    void CreateAdView(engine::AdFormat format, const std::string& adUnitId,
                      engine::AdViewPosition position) override;
    void ShowAdView(engine::AdFormat format, const std::string& adUnitId) override;
    void HideAdView(engine::AdFormat format, const std::string& adUnitId) override;

    // The parts of the advert on screen (tests tap them; null before the first build).
    engine::Ref<engine::GameObject> fullscreen;
    engine::Ref<engine::GameObject> closeButton;
    engine::Ref<engine::GameObject> card;
    engine::Ref<engine::Text> countdownText;
    engine::Ref<engine::Text> headline;
    engine::Ref<engine::Text> rewardLabel;
    engine::Ref<engine::GameObject> banner;
    engine::Ref<engine::GameObject> mrec;
    // Seconds left of the running full-screen advert's countdown (0 when none runs).
    float CountdownLeft() const;
    // Whether a loaded banner (or rectangle) is on screen.
    bool IsAdViewShown(engine::AdFormat format) const;

    // The close button and the card's tap.
    void Close();
    void Click();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    struct PendingLoad {
        engine::AdFormat format;
        std::string unit;
        float remaining;
    };
    struct Held {
        engine::AdFormat format;
        std::string unit;
    };
    struct Showing {
        bool active = false;
        engine::AdInfo info;
        float elapsed = 0;
        float duration = 0;
        float closableAfter = 0;
        bool rewarded = false;
    };
    struct AdView {
        engine::AdFormat format = engine::AdFormat::Banner;
        std::string unit;
        bool created = false;
        bool loaded = false;
        bool loading = false;
        bool wanted = false;  // shown when loaded
        float retryIn = 0;
    };

    // Reports run at the start of the next Update, as SDK callbacks come later on the main thread.
    void Report(std::function<void()> report);
    engine::AdInfo InfoOf(engine::AdFormat format, const std::string& unit) const;
    bool UnitKnown(const std::string& unit) const;
    void FinishLoad(const PendingLoad& load);
    void UpdateShowing(float dt);
    void UpdateAdViews(float dt);
    AdView* ViewOf(engine::AdFormat format);
    const AdView* ViewOf(engine::AdFormat format) const;
    void Build();
    void FillCreative();
    void RefreshAdViews();

    engine::AdNetworkEvents events;
    std::string sdkKey;  // kept for the phone SDK's sake; the house network needs none
    bool initialized = false;
    std::vector<PendingLoad> loads;
    std::vector<Held> held;
    std::vector<std::function<void()>> reports;
    Showing showing;
    AdView bannerView;
    AdView mrecView;
    int creativeIndex = 0;

    engine::Ref<engine::Image> picture;
    engine::Ref<engine::Text> body;
    engine::Ref<engine::Text> cta;
    engine::Ref<engine::Image> progressFill;
    engine::Ref<engine::GameObject> progress;
    engine::Ref<engine::GameObject> countdown;
};

}  // namespace game
