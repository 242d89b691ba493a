/*
 * Drives an advert network through one surviving component. Start keeps a single instance, reads
 * the unit ids, settles rewards left over from an earlier run and then connects the network's
 * events to this object; loading begins only when the network reports that its SDK is ready. From
 * there the events keep things moving: a load clears its format's failure count, a failure
 * schedules a delayed reload, and the end of a full-screen advert brings the next load. The Show
 * methods act only on an advert that is already loaded, and pausing is split between
 * ShowInterstitial and OnDisplayed. The banner and rectangle flags record what was asked for, so a
 * request made before the views exist is applied once they do.
 */
#include "game/online/HomeScreen.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/log/Log.h"
#include "engine/platform/Reachability.h"
#include "engine/settings/Settings.h"
#include "engine/time/Time.h"
#include "game/online/HouseAdNetwork.h"
#include "game/online/RewardLedger.h"

namespace game {

using engine::AdFormat;

namespace {

void Log(const std::string& text) {
    engine::log::Info(text);
}

// The game's own pause while a full-screen advert covers it, and its end.
void PauseGame(bool withSound) {
    // A scale of 0 stops everything that runs on scaled time, so whatever must continue under an
    // advert, such as the retry wait in LoadAfter, has to use real time.
    engine::Time::SetTimeScale(0);
    if (withSound) {
        engine::AudioListener::SetVolume(0);
    }
}

void ResumeGame(bool withSound) {
    engine::Time::SetTimeScale(1);
    if (withSound) {
        engine::AudioListener::SetVolume(1);
    }
}

}  // namespace

// The exponent is clamped to 0 through kMaxRetryExponent before the power is taken: attempt 1
// gives 2 s, attempt 3 gives 8 s, attempts 6 and 7 both give 64 s, and 0 or a negative attempt
// gives 1 s.
double HomeScreen::RetryDelay(int attempt) {
    return std::pow(2.0, std::min(kMaxRetryExponent, std::max(attempt, 0)));
}

void HomeScreen::ReadSettings() {
    const engine::Settings& s = engine::Settings::Current();
    auto read = [&s](std::string& field, const char* path) {
        // A value set before Start wins over the settings.
        if (field.empty()) {
            field = s.GetString(path);
        }
    };
    read(sdkKey, "ads.sdkKey");
    read(InterstitialAdUnitId, "ads.interstitialUnitId");
    read(RewardedAdUnitId, "ads.rewardedUnitId");
    read(BannerAdUnitId, "ads.bannerUnitId");
    read(AppOpenAdUnitId, "ads.appOpenUnitId");
    // These two are never empty, because they start as placeholders, so the emptiness test above
    // would skip them. Here the setting wins and the present value serves as the default.
    RewardedInterstitialAdUnitId =
        s.GetString("ads.rewardedInterstitialUnitId", RewardedInterstitialAdUnitId);
    MRecAdUnitId = s.GetString("ads.mrecUnitId", MRecAdUnitId);
}

// An installed network takes precedence even when a house component exists. The result can be
// nullptr before InitializeSdk has run, which is why the Show, Hide and Load paths test it.
engine::AdNetwork* HomeScreen::network() const {
    engine::AdNetwork* installed = engine::AdNetwork::Current();
    return installed != nullptr ? installed : owned.Get();
}

void HomeScreen::Start() {
    // A second copy, for example from a scene loaded again, removes its whole object and returns
    // before it reads settings or touches the ledger.
    if (HomeScreen* first = instance(); first != nullptr && first != this) {
        gameObject().world()->Destroy(&gameObject());
        return;
    }
    current = this;
    gameObject().world()->KeepAlive(&gameObject());
    ReadSettings();
    // A reward earned before the game last stopped and never paid is paid first.
    RewardLedger::RecoverEarned();
    InitializeSdk();
}

void HomeScreen::OnDestroy() {
    if (current.Get() == this) {
        current = nullptr;
    }
    if (engine::AdNetwork* n = network()) {
        n->SetEvents({});
    }
}

void HomeScreen::InitializeSdk() {
    // The house adverts are a fallback, made at most once. Their definition is filled in after
    // AddComponent, which works because HouseAdNetwork::Awake and Build do not read it, but it
    // must be in place before loads are requested.
    if (engine::AdNetwork::Current() == nullptr && !owned) {
        auto* house = gameObject().AddComponent<HouseAdNetwork>();
        house->def = HouseAdsDef::FromSettings(engine::Settings::Current());
        owned = house;
    }
    engine::AdNetwork* n = network();
    engine::Ref<HomeScreen> self(this);
    // Wraps a member function so that an event arriving after this component is gone is dropped
    // instead of calling into a dead object. The clicked and revenuePaid handlers below use no
    // member and need no such check.
    auto guard = [self](auto member) {
        return [self, member](const auto&... args) {
            if (HomeScreen* h = self.Get()) {
                (h->*member)(args...);
            }
        };
    };
    engine::AdNetworkEvents events;
    events.sdkInitialized = [self] {
        if (HomeScreen* h = self.Get()) {
            h->OnSdkInitialized();
        }
    };
    events.loaded = guard(&HomeScreen::OnLoaded);
    events.loadFailed = guard(&HomeScreen::OnLoadFailed);
    events.displayed = guard(&HomeScreen::OnDisplayed);
    events.displayFailed = guard(&HomeScreen::OnDisplayFailed);
    events.hidden = guard(&HomeScreen::OnHidden);
    events.rewardReceived = guard(&HomeScreen::OnRewardReceived);
    events.clicked = [](const engine::AdInfo& info) {
        Log(std::string("Advert clicked: ") + engine::AdFormatName(info.format));
    };
    events.revenuePaid = [](const engine::AdInfo& info) {
        Log(std::string("Advert revenue paid: ") + engine::AdFormatName(info.format) + " " +
            std::to_string(info.revenue));
    };
    // The handlers go in before InitializeSdk, so the sdkInitialized event finds its receiver even
    // if a network raises it during that call. Without that event nothing is loaded.
    n->SetEvents(std::move(events));
    n->SetSdkKey(sdkKey);
    n->InitializeSdk();
}

void HomeScreen::OnSdkInitialized() {
    Log("MAX SDK Initialized");
    LoadInterstitial();
    LoadRewardedAd();
    LoadRewardedInterstitialAd();
    SetUpAdViews();
    Load(AdFormat::AppOpen);
}

void HomeScreen::SetUpAdViews() {
    engine::AdNetwork* n = network();
    // Both sit at the bottom centre, hidden until shown; the banner's background is clear.
    n->CreateAdView(AdFormat::Banner, BannerAdUnitId, engine::AdViewPosition::BottomCenter);
    n->CreateAdView(AdFormat::MRec, MRecAdUnitId, engine::AdViewPosition::BottomCenter);
    // ShowBanner or ToggleMRecVisibility may have been called before the SDK was ready; the flags
    // carry that wish over to the views just created.
    if (isBannerShowing) {
        n->ShowAdView(AdFormat::Banner, BannerAdUnitId);
    }
    if (isMRecShowing) {
        n->ShowAdView(AdFormat::MRec, MRecAdUnitId);
    }
}

std::string HomeScreen::UnitOf(AdFormat format) const {
    switch (format) {
        case AdFormat::Interstitial:
            return InterstitialAdUnitId;
        case AdFormat::Rewarded:
            return RewardedAdUnitId;
        case AdFormat::RewardedInterstitial:
            return RewardedInterstitialAdUnitId;
        case AdFormat::Banner:
            return BannerAdUnitId;
        case AdFormat::MRec:
            return MRecAdUnitId;
        case AdFormat::AppOpen:
            return AppOpenAdUnitId;
    }
    // Reached only for a value outside the listed formats; the empty id names no unit.
    return {};
}

void HomeScreen::Load(AdFormat format) {
    if (engine::AdNetwork* n = network()) {
        n->Load(format, UnitOf(format));
    }
}

void HomeScreen::LoadInterstitial() {
    Load(AdFormat::Interstitial);
}

void HomeScreen::LoadRewardedAd() {
    Load(AdFormat::Rewarded);
}

void HomeScreen::LoadRewardedInterstitialAd() {
    Load(AdFormat::RewardedInterstitial);
}

bool HomeScreen::HasNetwork() {
    return engine::ReachabilityProbe::Current() != engine::NetworkReachability::NotReachable;
}

void HomeScreen::ShowInterstitial() {
    engine::AdNetwork* n = network();
    if (n == nullptr || !HasNetwork() ||
        !n->IsReady(AdFormat::Interstitial, InterstitialAdUnitId) || !HasNetwork()) {
        return;
    }
    // The two flags detect a failure reported from inside Show. In that case OnDisplayFailed sets
    // interstitialFailedInShow and has already restored the time scale, so pausing afterwards
    // would freeze the game with no advert to end the pause. A failure reported in a later frame
    // finds showingInterstitial false, and RestoreAndReload then undoes the pause made here.
    interstitialFailedInShow = false;
    showingInterstitial = true;
    n->Show(AdFormat::Interstitial, InterstitialAdUnitId);
    showingInterstitial = false;
    // The pause follows the show call; a show that failed on the spot keeps the game running.
    if (!interstitialFailedInShow) {
        PauseGame(false);
    }
}

void HomeScreen::ShowRewardedAd() {
    engine::AdNetwork* n = network();
    if (n == nullptr || !HasNetwork() || !n->IsReady(AdFormat::Rewarded, RewardedAdUnitId) ||
        !HasNetwork()) {
        return;
    }
    // No pause here, unlike the interstitial: OnDisplayed pauses and mutes once the advert is
    // really on screen.
    n->Show(AdFormat::Rewarded, RewardedAdUnitId);
}

void HomeScreen::ShowRewardedInterstitialAd() {
    engine::AdNetwork* n = network();
    if (n != nullptr && n->IsReady(AdFormat::RewardedInterstitial, RewardedInterstitialAdUnitId)) {
        n->Show(AdFormat::RewardedInterstitial, RewardedInterstitialAdUnitId);
    }
}

void HomeScreen::ShowOpenAd() {
    engine::AdNetwork* n = network();
    if (n == nullptr) {
        return;
    }
    if (n->IsReady(AdFormat::AppOpen, AppOpenAdUnitId)) {
        n->Show(AdFormat::AppOpen, AppOpenAdUnitId);
    } else {
        // This is also the retry for a failed app-open load, since OnLoadFailed schedules none for
        // this format.
        n->Load(AdFormat::AppOpen, AppOpenAdUnitId);
    }
}

void HomeScreen::ShowBanner() {
    Log("Show Banner");
    isBannerShowing = true;
    if (engine::AdNetwork* n = network()) {
        n->ShowAdView(AdFormat::Banner, BannerAdUnitId);
    }
}

void HomeScreen::HideBanner() {
    isBannerShowing = false;
    if (engine::AdNetwork* n = network()) {
        n->HideAdView(AdFormat::Banner, BannerAdUnitId);
    }
}

void HomeScreen::ToggleBannerVisibility() {
    if (!isBannerShowing) {
        ShowBanner();
    } else {
        HideBanner();
    }
}

void HomeScreen::ToggleMRecVisibility() {
    engine::AdNetwork* n = network();
    if (n != nullptr) {
        if (!isMRecShowing) {
            n->ShowAdView(AdFormat::MRec, MRecAdUnitId);
        } else {
            n->HideAdView(AdFormat::MRec, MRecAdUnitId);
        }
    }
    // Flipped even without a network, so that SetUpAdViews can apply the choice later.
    isMRecShowing = !isMRecShowing;
}

void HomeScreen::OnLoaded(const engine::AdInfo& info) {
    switch (info.format) {
        case AdFormat::Interstitial:
            // The count is of failures in a row, so after a success the next failure waits 2 s
            // again.
            interstitialRetryAttempt = 0;
            break;
        case AdFormat::Rewarded:
            rewardedRetryAttempt = 0;
            break;
        case AdFormat::RewardedInterstitial:
            rewardedInterstitialRetryAttempt = 0;
            break;
        default:
            break;
    }
}

void HomeScreen::OnLoadFailed(AdFormat format, const std::string& /*unit*/,
                              const engine::AdErrorInfo& error) {
    Log(std::string("Advert failed to load: ") + engine::AdFormatName(format) + " (" +
        std::to_string(static_cast<int>(error.code)) + ")");
    switch (format) {
        case AdFormat::Interstitial:
            ++interstitialRetryAttempt;
            engine::Time::SetTimeScale(1);
            RetryLater(format, interstitialRetryAttempt);
            break;
        case AdFormat::Rewarded:
            ++rewardedRetryAttempt;
            RetryLater(format, rewardedRetryAttempt);
            break;
        case AdFormat::RewardedInterstitial:
            ++rewardedInterstitialRetryAttempt;
            RetryLater(format, rewardedInterstitialRetryAttempt);
            break;
        default:
            // The app-open advert is loaded again when it is next asked for.
            break;
    }
}

void HomeScreen::RetryLater(AdFormat format, int attempt) {
    StartCoroutine(LoadAfter(format, RetryDelay(attempt)));
}

engine::Coroutine HomeScreen::LoadAfter(AdFormat format, double seconds) {
    // Real time is needed because an advert may hold the time scale at 0, where a scaled wait
    // would never end. The unit id is looked up after the wait, so a change made meanwhile is
    // used.
    co_await engine::WaitForSecondsRealtime(static_cast<float>(seconds));
    Load(format);
}

void HomeScreen::OnDisplayed(const engine::AdInfo& info) {
    // Interstitials are left out because ShowInterstitial pauses for them, without muting.
    if (info.format == AdFormat::Rewarded) {
        PauseGame(true);
    }
}

void HomeScreen::OnDisplayFailed(const engine::AdErrorInfo& error, const engine::AdInfo& info) {
    Log(std::string("Advert failed to display: ") + engine::AdFormatName(info.format) + " (" +
        std::to_string(static_cast<int>(error.code)) + ")");
    if (info.format == AdFormat::Interstitial && showingInterstitial) {
        interstitialFailedInShow = true;
    }
    // A failure after the display began must not leave the game paused and silent.
    RestoreAndReload(info.format);
}

void HomeScreen::OnHidden(const engine::AdInfo& info) {
    // The app-open advert never paused the game through this class, so only its replacement is
    // loaded.
    if (info.format == AdFormat::AppOpen) {
        Load(AdFormat::AppOpen);
        return;
    }
    RestoreAndReload(info.format);
}

// Scale and volume return to the fixed value 1, so running this after the game was already
// resumed, as happens when a reward precedes the close, changes nothing. App-open and the views
// fall through to the default and are not reloaded here.
void HomeScreen::RestoreAndReload(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial:
            engine::Time::SetTimeScale(1);
            LoadInterstitial();
            break;
        case AdFormat::Rewarded:
            ResumeGame(true);
            LoadRewardedAd();
            break;
        case AdFormat::RewardedInterstitial:
            LoadRewardedInterstitialAd();
            break;
        default:
            break;
    }
}

void HomeScreen::OnRewardReceived(const engine::AdReward& /*reward*/, const engine::AdInfo& info) {
    // Only the plain rewarded format reaches the ledger; a rewarded interstitial pays no pending
    // code.
    if (info.format == AdFormat::RewardedInterstitial) {
        Log("Rewarded interstitial ad received reward");
        return;
    }
    ResumeGame(true);
    RewardLedger::OnRewardReceived();
    Log("Rewarded ad received reward");
}

}  // namespace game
