// The advert manager against a scripted network: start-up, the load retries on the virtual
// clock, the pause around full-screen adverts, the banner and rectangle, and the reward codes.
#include "game/online/HomeScreen.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/log/Log.h"
#include "engine/platform/Reachability.h"
#include "engine/prefs/Prefs.h"
#include "engine/time/Time.h"
#include "game/online/RewardLedger.h"
#include "tests/support/ScriptedAdNetwork.h"
#include "tests/support/WorldFixture.h"

namespace game {
namespace {

using engine::AdFormat;
using testing_support::ScriptedAdNetwork;

// Gives each test a world, an advert network whose reports the test fires by hand, and a log
// capture. Nothing arrives from the network by itself, so a test decides when an advert is
// displayed, rewarded, closed or failed.
class HomeScreenTest : public engine::testing::WorldFixture {
  protected:
    HomeScreenTest() {
        // Pending reward codes live in prefs, so each test begins with an empty store in memory.
        engine::Prefs::OpenInMemory();
        RewardLedger::ClearReceivers();
        engine::ReachabilityProbe::SetCurrent(
            engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        world().GetSystem<engine::AudioSystem>();
    }
    ~HomeScreenTest() override {
        // Receivers are static and their lambdas hold references to a test's local variables, so
        // none may outlive the test. Reachability is static too and is put back because some tests
        // go offline.
        RewardLedger::ClearReceivers();
        engine::ReachabilityProbe::SetCurrent(
            engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    }

    // A started manager with its unit ids, on the scripted network.
    HomeScreen& Start() {
        auto* go = world().CreateObject("HomeScreen");
        // The key and unit ids are set between adding the component and the first step, because
        // the manager starts the SDK with them during that step.
        auto* ads = go->AddComponent<HomeScreen>();
        ads->sdkKey = "key";
        ads->InterstitialAdUnitId = "inter";
        ads->RewardedAdUnitId = "rewarded";
        ads->BannerAdUnitId = "banner";
        ads->AppOpenAdUnitId = "open";
        Step();
        return *ads;
    }

  public:
    // Fires `report` of the network for a full-screen advert of `format`.
    void Displayed(AdFormat f) { network.Fire().displayed(ScriptedAdNetwork::Info(f)); }
    // The event helpers are public because the tables name them as &HomeScreenTest::Hidden from
    // test classes derived from this one, which C++ refuses for protected members. Hidden and
    // DisplayFailed share a signature so that one table column can hold either.
    void Hidden(AdFormat f) { network.Fire().hidden(ScriptedAdNetwork::Info(f)); }
    void DisplayFailed(AdFormat f) {
        network.Fire().displayFailed({engine::AdErrorCode::AdDisplayFailed, "x"},
                                     ScriptedAdNetwork::Info(f));
    }
    void Rewarded(AdFormat f = AdFormat::Rewarded) {
        network.Fire().rewardReceived({"Reward", 1}, ScriptedAdNetwork::Info(f));
    }

    ScriptedAdNetwork network;
    engine::LogCapture logs;
};

TEST_F(HomeScreenTest, StartsTheSdkAndKeepsEveryFullScreenFormatLoading) {
    HomeScreen& ads = Start();
    EXPECT_EQ(HomeScreen::instance(), &ads);
    EXPECT_EQ(network.sdkKey, "key");
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Info, "MAX SDK Initialized"));
    for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::RewardedInterstitial,
                       AdFormat::AppOpen}) {
        // Exactly one load per format after the start; the count is the base for the reload check
        // further down.
        EXPECT_EQ(network.loads[f], 1) << engine::AdFormatName(f);
    }
    ASSERT_TRUE(network.created.count(AdFormat::Banner) && network.created.count(AdFormat::MRec));
    EXPECT_EQ(network.created[AdFormat::Banner], engine::AdViewPosition::BottomCenter);
    EXPECT_EQ(network.created[AdFormat::MRec], engine::AdViewPosition::BottomCenter);
    EXPECT_FALSE(network.viewShown[AdFormat::Banner]) << "the banner waits until shown";
    // An advert is reloaded after it was hidden or failed to display.
    Hidden(AdFormat::Interstitial);
    // A failed display counts as an end just like a close, so this format must reload as well.
    DisplayFailed(AdFormat::Rewarded);
    Hidden(AdFormat::RewardedInterstitial);
    Hidden(AdFormat::AppOpen);
    for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::RewardedInterstitial,
                       AdFormat::AppOpen}) {
        // One load from the start plus one for the single end reported above.
        EXPECT_EQ(network.loads[f], 2) << engine::AdFormatName(f);
    }
    EXPECT_EQ(network.loadUnits.front(), "inter");
}

TEST_F(HomeScreenTest, ASecondManagerRemovesItsObjectAndTheFirstOutlivesSceneLoads) {
    // The scene is empty, so a manager found after loading it can only be the one carried over.
    world().AddScene("Other", [](engine::World&) {});
    HomeScreen& first = Start();
    auto* second = world().CreateObject("HomeScreen 2");
    second->AddComponent<HomeScreen>();
    // The steps let the second manager notice the first and its object be removed before the
    // lookup.
    Step(2);
    EXPECT_EQ(HomeScreen::instance(), &first);
    EXPECT_EQ(world().Find("HomeScreen 2"), nullptr);
    world().LoadSceneNow("Other");
    Step();
    EXPECT_EQ(HomeScreen::instance(), &first) << "the manager survives scene changes";
}

// The wait is 2 to the power of min(6, failures) seconds: 2^3 = 8 after the third failure, and 2^6
// = 64 after the sixth and each later one.
TEST_F(HomeScreenTest, FailedLoadsRetryAfterTwoToTheMinOfSixAndTheFailuresSeconds) {
    HomeScreen& ads = Start();
    EXPECT_EQ(HomeScreen::RetryDelay(0), 1);
    for (AdFormat f :
         {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::RewardedInterstitial}) {
        SCOPED_TRACE(engine::AdFormatName(f));
        auto fail = [&] {
            // "unit" is none of the configured ids, so the retry has to follow from the format
            // alone.
            network.Fire().loadFailed(f, "unit", {engine::AdErrorCode::NoFill, "none"});
        };
        std::vector<double> waits;
        for (int n = 1; n <= 7; ++n) {
            // Remembers the count so that the loop below stops at the very next load of this
            // format.
            const int before = network.loads[f];
            fail();
            const double start = clock().Now();
            // The limit of 100 lies above the longest wait of 64 s. Time moves in steps of 0.25 s,
            // so a load can be noticed up to one step late, which the tolerance of 0.26 allows
            // for.
            ASSERT_TRUE(StepUntil([&] { return network.loads[f] > before; }, 100, 0.25));
            waits.push_back(clock().Now() - start);
        }
        const std::vector<double> expected{2, 4, 8, 16, 32, 64, 64};
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(waits[i], expected[i], 0.26) << "after failure " << i + 1;
        }
        // A load resets the count: the next failure waits 2 s again.
        network.Fire().loaded(ScriptedAdNetwork::Info(f));
        // Each format counts its failures separately, so the counter to check depends on the
        // format.
        EXPECT_EQ(f == AdFormat::Interstitial ? ads.interstitialRetryAttempt
                  : f == AdFormat::Rewarded   ? ads.rewardedRetryAttempt
                                              : ads.rewardedInterstitialRetryAttempt,
                  0);
        const int before = network.loads[f];
        fail();
        // 1.9 s is just short of the 2 s wait and the further 0.2 s passes it, so the load is
        // pinned between the two.
        StepSeconds(1.9);
        EXPECT_EQ(network.loads[f], before);
        StepSeconds(0.2);
        EXPECT_EQ(network.loads[f], before + 1);
    }
}

// Pausing means a time scale of 0. Interstitials leave the listener's volume at 1, while rewarded
// adverts also mute it, so the expected volume is part of each case.
TEST_F(HomeScreenTest, FullScreenAdvertsPauseTheGameAndEveryEndRestoresIt) {
    HomeScreen& ads = Start();
    struct Case {
        const char* name;
        AdFormat format;
        // The event that ends the advert, called through a member pointer so that closing and
        // failing run the same checks.
        void (HomeScreenTest::*end)(AdFormat);
        float pausedVolume;  // listener volume while the advert plays
    };
    const Case cases[] = {
        {"interstitial closed", AdFormat::Interstitial, &HomeScreenTest::Hidden, 1},
        {"interstitial failed", AdFormat::Interstitial, &HomeScreenTest::DisplayFailed, 1},
        {"rewarded closed early", AdFormat::Rewarded, &HomeScreenTest::Hidden, 0},
        {"rewarded failed after showing", AdFormat::Rewarded, &HomeScreenTest::DisplayFailed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An interstitial pauses within the show call, so no displayed event is fired for it. A
        // rewarded advert pauses only when the network reports it displayed.
        if (c.format == AdFormat::Interstitial) {
            ads.ShowInterstitial();
        } else {
            ads.ShowRewardedAd();
            EXPECT_EQ(engine::Time::timeScale(), 1) << "a rewarded advert pauses once displayed";
            Displayed(c.format);
        }
        EXPECT_EQ(engine::Time::timeScale(), 0);
        EXPECT_EQ(engine::AudioListener::volume(), c.pausedVolume);
        (this->*c.end)(c.format);
        // Each case must leave time and sound at 1, since the next one starts from there.
        EXPECT_EQ(engine::Time::timeScale(), 1);
        EXPECT_EQ(engine::AudioListener::volume(), 1);
    }
    // The reward itself restores time and sound, whichever comes first of it and the close.
    ads.ShowRewardedAd();
    Displayed(AdFormat::Rewarded);
    // No Hidden event follows here, so the restored values can come only from the reward.
    Rewarded();
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_EQ(engine::AudioListener::volume(), 1);
    // A display that fails inside the show call leaves the game running.
    network.failShowAtOnce = true;
    // The failure arrives before the show call returns. A pause applied after that call would have
    // no later event to lift it, and the game would stay frozen.
    ads.ShowInterstitial();
    EXPECT_EQ(engine::Time::timeScale(), 1);
    // Two shows from the table and this one; a show that fails at once still counts.
    EXPECT_EQ(network.shows[AdFormat::Interstitial], 3);
}

// Closed or failed to display, a full-screen advert gives the game back its time (and, after a
// rewarded advert, its sound) and loads the next advert of its own format only.
TEST_F(HomeScreenTest, EachEndOfAFullScreenAdvertReloadsItsFormatAndRestoresTheGame) {
    HomeScreen& ads = Start();
    struct Case {
        const char* name;
        AdFormat format;
        void (HomeScreenTest::*end)(AdFormat);
        // False for the rewarded interstitial, which is never shown here: its end is reported
        // directly, to check that the reload does not depend on a show.
        bool pauses;  // whether the game pauses while the advert plays
    };
    const Case cases[] = {
        {"interstitial closed", AdFormat::Interstitial, &HomeScreenTest::Hidden, true},
        {"interstitial failed", AdFormat::Interstitial, &HomeScreenTest::DisplayFailed, true},
        {"rewarded closed", AdFormat::Rewarded, &HomeScreenTest::Hidden, true},
        {"rewarded failed", AdFormat::Rewarded, &HomeScreenTest::DisplayFailed, true},
        {"rewarded interstitial closed", AdFormat::RewardedInterstitial, &HomeScreenTest::Hidden,
         false},
        {"rewarded interstitial failed", AdFormat::RewardedInterstitial,
         &HomeScreenTest::DisplayFailed, false},
    };
    // App-open adverts end none of the cases but are counted, so a reload of the wrong format
    // would be noticed there too.
    const AdFormat fullScreen[] = {AdFormat::Interstitial, AdFormat::Rewarded,
                                   AdFormat::RewardedInterstitial, AdFormat::AppOpen};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.format == AdFormat::Interstitial) {
            ads.ShowInterstitial();
        } else if (c.format == AdFormat::Rewarded) {
            ads.ShowRewardedAd();
            Displayed(c.format);
        }
        EXPECT_EQ(engine::Time::timeScale(), c.pauses ? 0 : 1);
        // A copy taken just before the end event, so loads from earlier cases do not matter.
        std::map<AdFormat, int> before = network.loads;
        (this->*c.end)(c.format);
        for (AdFormat f : fullScreen) {
            // Only the ended format may grow, and by exactly one: after an interstitial closes,
            // its count goes up by 1 and the other three stay.
            EXPECT_EQ(network.loads[f], before[f] + (f == c.format ? 1 : 0))
                << engine::AdFormatName(f);
        }
        EXPECT_EQ(engine::Time::timeScale(), 1);
        EXPECT_EQ(engine::AudioListener::volume(), 1);
    }
}

TEST_F(HomeScreenTest, NothingIsShownOfflineOrWhenNoAdvertIsReady) {
    HomeScreen& ads = Start();
    // The adverts themselves are still ready, so only the missing connection holds these two back.
    engine::ReachabilityProbe::SetCurrent(engine::NetworkReachability::NotReachable);
    ads.ShowInterstitial();
    ads.ShowRewardedAd();
    EXPECT_EQ(engine::Time::timeScale(), 1);
    // Back online over mobile data, which leaves readiness as the only reason not to show.
    engine::ReachabilityProbe::SetCurrent(
        engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    network.ready[AdFormat::Interstitial] = false;
    network.ready[AdFormat::Rewarded] = false;
    network.ready[AdFormat::RewardedInterstitial] = false;
    ads.ShowInterstitial();
    ads.ShowRewardedAd();
    ads.ShowRewardedInterstitialAd();
    EXPECT_EQ(engine::Time::timeScale(), 1);
    // Checked over all formats at once, before the app-open advert below is shown.
    EXPECT_TRUE(network.shows.empty());
    // The app-open advert is loaded instead when none is ready, and shown when one is.
    network.ready[AdFormat::AppOpen] = false;
    ads.ShowOpenAd();
    // The load at the start and the one made in place of the show.
    EXPECT_EQ(network.loads[AdFormat::AppOpen], 2);
    network.ready[AdFormat::AppOpen] = true;
    ads.ShowOpenAd();
    EXPECT_EQ(network.shows[AdFormat::AppOpen], 1);
}

TEST_F(HomeScreenTest, BannerAndRectangleToggleTheirViews) {
    HomeScreen& ads = Start();
    // The manager starts with the banner hidden, so the first toggle shows it. The flag and the
    // network's view are checked together because they have to agree.
    ads.ToggleBannerVisibility();
    EXPECT_TRUE(ads.isBannerShowing);
    EXPECT_TRUE(network.viewShown[AdFormat::Banner]);
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Info, "Show Banner"));
    ads.ToggleBannerVisibility();
    EXPECT_FALSE(ads.isBannerShowing);
    EXPECT_FALSE(network.viewShown[AdFormat::Banner]);
    // The direct calls must also end with a hidden view, whatever the toggles did before.
    ads.ShowBanner();
    ads.HideBanner();
    EXPECT_FALSE(network.viewShown[AdFormat::Banner]);
    ads.ToggleMRecVisibility();
    EXPECT_TRUE(ads.isMRecShowing);
    EXPECT_TRUE(network.viewShown[AdFormat::MRec]);
    ads.ToggleMRecVisibility();
    EXPECT_FALSE(ads.isMRecShowing);
    EXPECT_FALSE(network.viewShown[AdFormat::MRec]);
}

// Each code reaches its own receiver and only that one; the code is then cleared.
TEST_F(HomeScreenTest, EachRewardCodeIsPaidToTheScreenThatAskedOnce) {
    HomeScreen& ads = Start();
    // Indexed directly by code, 1 to 4; slot 0 stays unused.
    int paid[5] = {};
    for (int code = 1; code <= 4; ++code) {
        // Returning true tells the ledger that the reward was paid, and the code is then cleared.
        // The next test covers false.
        RewardLedger::SetReceiver(code, [&paid, code] {
            ++paid[code];
            return true;
        });
    }
    for (int code = 1; code <= 4; ++code) {
        SCOPED_TRACE(code);
        ads.ShowRewardedAd();
        // The code is set after the show call and before the reward, which is the moment it is
        // looked up.
        RewardLedger::SetPendingCode(code);
        Displayed(AdFormat::Rewarded);
        Rewarded();
        // The close comes after the reward and must not pay a second time.
        Hidden(AdFormat::Rewarded);
        for (int other = 1; other <= 4; ++other) {
            // Counts add up over the loop: after code 2, receivers 1 and 2 have been paid once and
            // 3 and 4 not at all.
            EXPECT_EQ(paid[other], other <= code ? 1 : 0) << "receiver " << other;
        }
        // Read by its literal key, so the name under which the code is stored is checked as well.
        EXPECT_EQ(engine::Prefs::GetInt("RewardedCallBack"), 0);
    }
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Info, "Rewarded ad received reward"));
    // A completed advert with no code pending (the wheel's) pays no screen.
    Rewarded();
    // Still one payment for each of the four codes.
    EXPECT_EQ(paid[1] + paid[2] + paid[3] + paid[4], 4);
    // The rewarded interstitial's reward is only logged.
    RewardLedger::SetPendingCode(2);
    // Code 2 is pending and has a receiver, yet its count stays at 1: this format's reward does
    // not reach the ledger.
    Rewarded(AdFormat::RewardedInterstitial);
    EXPECT_EQ(paid[2], 1);
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Info, "Rewarded interstitial ad received reward"));
}

TEST_F(HomeScreenTest, ClosingEarlyPaysNothingAndAGoneScreenLeavesItsCode) {
    HomeScreen& ads = Start();
    bool screenExists = false;
    int paid = 0;
    // Answers whether the screen is there. False means the reward was not taken, so the code has
    // to stay pending.
    RewardLedger::SetReceiver(kRewardDoubleGems, [&] {
        paid += screenExists ? 1 : 0;
        return screenExists;
    });
    ads.ShowRewardedAd();
    RewardLedger::SetPendingCode(kRewardDoubleGems);
    Displayed(AdFormat::Rewarded);
    // A close without a reward neither pays nor clears the code.
    Hidden(AdFormat::Rewarded);
    EXPECT_EQ(paid, 0) << "closed before the reward";
    EXPECT_EQ(RewardLedger::PendingCode(), kRewardDoubleGems);
    Rewarded();
    EXPECT_EQ(paid, 0) << "the screen is gone: dropped";
    EXPECT_EQ(RewardLedger::PendingCode(), kRewardDoubleGems) << "and the code stays";
    // The refused reward is not recorded as earned either; only the pending code remains.
    EXPECT_EQ(engine::Prefs::GetInt(RewardLedger::kEarnedKey), 0) << "nothing owed to a later run";
    screenExists = true;
    // The same code is paid by a later reward once the receiver accepts it, and only then goes
    // back to 0.
    Rewarded();
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(RewardLedger::PendingCode(), 0);
}

// Offline the request shows nothing but keeps its code; the next completed advert, even one
// that set no code itself, pays it.
TEST_F(HomeScreenTest, ARequestMadeOfflineKeepsItsCodeForTheNextCompletedAdvert) {
    HomeScreen& ads = Start();
    int paid = 0;
    RewardLedger::SetReceiver(kRewardMissionClaim, [&] {
        ++paid;
        return true;
    });
    engine::ReachabilityProbe::SetCurrent(engine::NetworkReachability::NotReachable);
    // The same order as online: show first, then set the code. The show is refused, but nothing
    // takes the code back.
    ads.ShowRewardedAd();
    RewardLedger::SetPendingCode(kRewardMissionClaim);
    EXPECT_TRUE(network.shows.empty());
    EXPECT_EQ(paid, 0);
    engine::ReachabilityProbe::SetCurrent(
        engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    ads.ShowRewardedAd();  // a caller with no code of its own
    Displayed(AdFormat::Rewarded);
    // Pays the code kept from the offline request, because the ledger looks only at what is
    // pending and not at which show set it.
    Rewarded();
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(RewardLedger::PendingCode(), 0);
}

}  // namespace
}  // namespace game
