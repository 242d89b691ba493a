// The house adverts: the SDK's reports in the SDK's order, the countdowns on the virtual clock,
// the close button on injected taps, and the settings that make each branch happen.
#include "game/online/HouseAdNetwork.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/render/Render.h"
#include "engine/settings/Settings.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/WorldFixture.h"

namespace game {
namespace {

using engine::AdFormat;
using Strings = std::vector<std::string>;

// Records each report of the network as a short string in seen, so a test can compare both which
// reports came and in what order. Time passes only through Step and its relatives, which lets the
// tests look just before and just after a deadline.
class HouseAdNetworkTest : public engine::testing::WorldFixture {
  protected:
    HouseAdNetworkTest() {
        engine::Resources::SetRoot(std::filesystem::path(VANTREL_SOURCE_DIR) / "assets" /
                                   "Resources");
        // The banner test's expected pixels follow from this size: 960 is the bottom edge and 270
        // is half of the width of 540.
        world().GetSystem<engine::RenderSystem>().Init({engine::RenderBackend::Headless, 540, 960});
        world().GetSystem<engine::UiSystem>();
    }

    // Builds a network under the name "Ads", gives it its def and event handlers, and only then
    // steps the world, so the first frame already runs with both in place. The list is cleared
    // before that step, not after it, so a report made during the first frame would show up in a
    // test's expectations.
    HouseAdNetwork& Make(HouseAdsDef def = {}) {
        auto* go = world().CreateObject("Ads");
        auto* house = go->AddComponent<HouseAdNetwork>();
        house->def = def;
        engine::AdNetworkEvents e;
        e.sdkInitialized = [this] { seen.push_back("initialized"); };
        e.loaded = [this](const engine::AdInfo& i) {
            seen.push_back(std::string("loaded ") + engine::AdFormatName(i.format));
        };
        e.loadFailed = [this](AdFormat f, const std::string&, const engine::AdErrorInfo& error) {
            seen.push_back(std::string("load failed ") + engine::AdFormatName(f) + " " +
                           std::to_string(static_cast<int>(error.code)));
        };
        e.displayed = [this](const engine::AdInfo&) { seen.push_back("displayed"); };
        e.displayFailed = [this](const engine::AdErrorInfo& error, const engine::AdInfo&) {
            seen.push_back("display failed " + std::to_string(static_cast<int>(error.code)));
        };
        e.clicked = [this](const engine::AdInfo&) { seen.push_back("clicked"); };
        e.hidden = [this](const engine::AdInfo&) { seen.push_back("hidden"); };
        e.rewardReceived = [this](const engine::AdReward& r, const engine::AdInfo&) {
            // An invalid reward gets a string of its own, so a reward report with a bad payload
            // fails the comparison instead of passing as a payment.
            seen.push_back(r.IsValid() ? "reward" : "invalid reward");
        };
        e.revenuePaid = [this](const engine::AdInfo&) { seen.push_back("revenue"); };
        house->SetEvents(std::move(e));
        seen.clear();
        Step();
        return *house;
    }

    // Loads one advert of `format` and waits until it is ready.
    void LoadReady(HouseAdNetwork& house, AdFormat format) {
        house.Load(format, "unit");
        // A failed ASSERT leaves only this helper, not the test that called it. On success the
        // list is emptied, so the "loaded" report does not appear in what the test compares later.
        ASSERT_TRUE(StepUntil([&] { return house.IsReady(format, "unit"); }, 3));
        seen.clear();
    }

    // Returns false without tapping when the object is missing or inactive, which is how the tests
    // check that a button is not offered. True means that a tap was sent to its centre, not that
    // anything reacted to it. The layout is run first because the centre is read from the laid-out
    // rectangle.
    bool TapOn(const engine::Ref<engine::GameObject>& object) {
        if (!object || !object->activeInHierarchy()) {
            return false;
        }
        world().GetSystem<engine::UiSystem>().Layout();
        Tap(object->GetComponent<engine::RectTransform>()->ScreenCentre());
        return true;
    }

    Strings seen;
};

TEST_F(HouseAdNetworkTest, AnInterstitialCountsDownFiveSecondsThenMayBeClosed) {
    HouseAdNetwork& house = Make();
    EXPECT_EQ(engine::AdNetwork::Current(), &house);
    house.InitializeSdk();
    Step();
    EXPECT_EQ(seen, Strings{"initialized"});
    LoadReady(house, AdFormat::Interstitial);
    house.Show(AdFormat::Interstitial, "unit");
    EXPECT_TRUE(seen.empty()) << "reports come in a later frame, as the SDK's do";
    EXPECT_TRUE(house.fullscreen->activeInHierarchy());
    Step();
    EXPECT_EQ(seen, (Strings{"displayed", "revenue"}));
    EXPECT_EQ(house.countdownText->text, "5");
    EXPECT_FALSE(TapOn(house.closeButton)) << "no close button during the countdown";
    ASSERT_TRUE(TapOn(house.card));
    EXPECT_EQ(seen.back(), "clicked");
    // Three of the five seconds have gone, so the text reads 2. The next two seconds use up the
    // rest, and the frames already stepped for the display and the tap put the total just past
    // five.
    StepSeconds(3.0);
    EXPECT_EQ(house.countdownText->text, "2");
    StepSeconds(2.0);
    ASSERT_TRUE(TapOn(house.closeButton));
    Step();
    EXPECT_EQ(seen.back(), "hidden");
    EXPECT_FALSE(house.fullscreen->activeInHierarchy());
    EXPECT_FALSE(house.IsReady(AdFormat::Interstitial, "unit")) << "a shown advert is used up";
}

// Runs the same advert twice, once to its end and once closed early, and expects the two report
// lists to differ only by the reward.
TEST_F(HouseAdNetworkTest, ARewardedAdvertPaysAtFifteenSecondsAndMayBeSkippedFromFiveWithout) {
    for (const bool waitForReward : {true, false}) {
        SCOPED_TRACE(waitForReward ? "watched to the end" : "skipped");
        if (auto* old = world().Find("Ads")) {
            // The previous pass left its network in the world under the same name. It is destroyed
            // at once, so the new one is the only "Ads" object.
            world().DestroyImmediate(old);
        }
        HouseAdNetwork& house = Make();
        LoadReady(house, AdFormat::Rewarded);
        house.Show(AdFormat::Rewarded, "unit");
        Step();
        EXPECT_EQ(house.rewardLabel->text, "Reward in 15 s");
        // 4.9 s lies just short of the five-second skip point, and the next 0.2 s brings the total
        // to 5.1 s, just past it.
        StepSeconds(4.9);
        EXPECT_FALSE(house.closeButton->activeInHierarchy());
        StepSeconds(0.2);
        EXPECT_TRUE(house.closeButton->activeInHierarchy()) << "skippable from 5 s";
        if (waitForReward) {
            // 5.1 s plus 10 s makes 15.1 s, just beyond the fifteen seconds at which the reward is
            // earned.
            StepSeconds(10.0);
            EXPECT_EQ(house.rewardLabel->text, "Reward earned!");
        }
        ASSERT_TRUE(TapOn(house.closeButton));
        Step();
        EXPECT_EQ(seen, waitForReward ? (Strings{"displayed", "revenue", "reward", "hidden"})
                                      : (Strings{"displayed", "revenue", "hidden"}));
    }
}

// A rewarded advert made shorter than the skip delay by the settings pays as it ends and may be
// closed from then on, not before.
TEST_F(HouseAdNetworkTest, AShorterRewardedAdvertPaysAtItsEndAndMayBeClosedThen) {
    HouseAdsDef quick;
    quick.rewardedSeconds = 1.5f;
    HouseAdNetwork& house = Make(quick);
    LoadReady(house, AdFormat::Rewarded);
    house.Show(AdFormat::Rewarded, "unit");
    Step();
    // A length of 1.5 s is displayed as 2, not cut down to 1.
    EXPECT_EQ(house.rewardLabel->text, "Reward in 2 s");
    // 1.3 s is still inside the 1.5 s advert, so there is neither a reward nor a close button.
    // Another 0.3 s makes 1.6 s, and both must be there although the usual five seconds are far
    // off.
    StepSeconds(1.3);
    EXPECT_FALSE(house.closeButton->activeInHierarchy());
    EXPECT_EQ(seen, (Strings{"displayed", "revenue"}));
    StepSeconds(0.3);
    EXPECT_EQ(house.rewardLabel->text, "Reward earned!");
    ASSERT_TRUE(TapOn(house.closeButton)) << "closable once it has paid";
    Step();
    EXPECT_EQ(seen, (Strings{"displayed", "revenue", "reward", "hidden"}));
}

// The settings that let every branch be tried by hand.
TEST_F(HouseAdNetworkTest, SettingsMakeLoadsAndDisplaysFailOrTheServerUnreachable) {
    testing_support::ScratchDir dir;
    const std::string file = dir.File("settings.json");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the settings are loaded from the file.
    std::ofstream(file) << R"({"ads": {"house": {"failLoads": true, "failDisplays": true,
                                                "unreachable": true, "loadSeconds": 3.5,
                                                "rewardedSeconds": 2}}})";
    engine::SettingsFiles files;
    files.base = file;
    engine::Result<engine::Settings> parsed = engine::Settings::Load(files);
    ASSERT_TRUE(parsed);
    const HouseAdsDef def = HouseAdsDef::FromSettings(*parsed);
    EXPECT_TRUE(def.failLoads && def.failDisplays && def.unreachable);
    EXPECT_FLOAT_EQ(def.loadSeconds, 3.5f);
    EXPECT_FLOAT_EQ(def.rewardedSeconds, 2.0f);
    EXPECT_FLOAT_EQ(HouseAdsDef::FromSettings(engine::Settings{}).rewardedSeconds, 15.0f)
        << "a rewarded advert runs 15 s unless the settings say otherwise";

    // One load to try: the settings, the unit asked for, and the full list of reports expected
    // once loadSeconds have passed.
    struct Case {
        const char* name;
        HouseAdsDef def;
        std::string unit;
        Strings expected;
    };
    HouseAdsDef noFill;
    noFill.failLoads = true;
    HouseAdsDef down;
    down.unreachable = true;
    HouseAdsDef slow;
    slow.loadSeconds = 4;
    // The first two cases fail through their settings, the third through its unit id alone with
    // default settings. The last one succeeds, which shows that a longer loadSeconds delays a good
    // load too.
    const Case cases[] = {
        {"no fill", noFill, "unit", {"load failed interstitial 204"}},
        {"unreachable", down, "unit", {"load failed interstitial -1000"}},
        {"unit not configured",
         {},
         "ENTER_MREC_AD_UNIT_ID_HERE",
         {"load failed interstitial -5001"}},
        {"slow", slow, "unit", {"loaded interstitial"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (auto* old = world().Find("Ads")) {
            world().DestroyImmediate(old);
        }
        HouseAdNetwork& house = Make(c.def);
        house.Load(AdFormat::Interstitial, c.unit);
        // Looks 0.1 s before and 0.1 s after the load time, for example at 3.9 s and 4.1 s for the
        // slow case. Failures have to wait as long as successes.
        StepSeconds(c.def.loadSeconds - 0.1);
        EXPECT_TRUE(seen.empty()) << "a load takes loadSeconds";
        StepSeconds(0.2);
        EXPECT_EQ(seen, c.expected);
    }

    HouseAdsDef failShow;
    failShow.failDisplays = true;
    world().DestroyImmediate(world().Find("Ads"));
    HouseAdNetwork& house = Make(failShow);
    // Nothing has been loaded here, and the report is -24 although failDisplays is set, so the
    // readiness check comes before the forced failure.
    house.Show(AdFormat::Rewarded, "unit");
    Step();
    EXPECT_EQ(seen, Strings{"display failed -24"}) << "nothing loaded: not ready";
    // failDisplays leaves loading alone, so the advert becomes ready and only its display fails.
    // LoadReady also clears the earlier -24 from the list.
    LoadReady(house, AdFormat::Rewarded);
    house.Show(AdFormat::Rewarded, "unit");
    Step();
    EXPECT_EQ(seen, Strings{"display failed -4205"});
    EXPECT_FALSE(house.fullscreen->activeInHierarchy());
}

TEST_F(HouseAdNetworkTest, TheBannerShowsAtTheBottomCentreOnceLoaded) {
    HouseAdNetwork& house = Make();
    house.CreateAdView(AdFormat::Banner, "banner", engine::AdViewPosition::BottomCenter);
    house.CreateAdView(AdFormat::MRec, "ENTER_MREC_AD_UNIT_ID_HERE",
                       engine::AdViewPosition::BottomCenter);
    // The show request comes before the load has finished and is not repeated, so the network has
    // to remember it and bring the banner up by itself.
    house.ShowAdView(AdFormat::Banner, "banner");
    house.ShowAdView(AdFormat::MRec, "ENTER_MREC_AD_UNIT_ID_HERE");
    EXPECT_FALSE(house.IsAdViewShown(AdFormat::Banner)) << "not before it loaded";
    StepSeconds(1.1);
    EXPECT_TRUE(house.IsAdViewShown(AdFormat::Banner));
    EXPECT_FALSE(house.IsAdViewShown(AdFormat::MRec)) << "an unset unit never loads";
    // The corners are read from the rectangle, so the layout has to run after the banner appears.
    world().GetSystem<engine::UiSystem>().Layout();
    engine::Vec2 corners[4];
    house.banner->GetComponent<engine::RectTransform>()->ScreenCorners(corners);
    // Screen y grows downwards here, so the bottom edge is at 960 and not at 0.
    EXPECT_NEAR(corners[2].y, 960, 0.5) << "on the bottom edge";
    // Corners 0 and 1 lie on opposite sides, so the mean of their x values is the middle of the
    // banner, expected at 540 / 2 = 270.
    EXPECT_NEAR((corners[0].x + corners[1].x) / 2, 270, 0.5) << "centred";
    house.HideAdView(AdFormat::Banner, "banner");
    EXPECT_FALSE(house.banner->activeInHierarchy());
}

}  // namespace
}  // namespace game
