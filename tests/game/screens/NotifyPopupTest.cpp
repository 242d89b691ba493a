// The advert notice: its text, its slide and fade, one notice at a time, and that it always
// ends, whatever happens to the screens or the time scale meanwhile.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/platform/Reachability.h"
#include "engine/time/Time.h"
#include "game/screens/HomePanel.h"
#include "game/screens/NotifyPopup.h"
#include "tests/game/screens/ScreensFixture.h"

namespace game::testing {
namespace {

class NotifyPopupTest : public ScreensFixture {
  protected:
    void SetUp() override {
        BuildScene();
        StepSeconds(0.2);  // the home screen is up
    }
    void TearDown() override {
        engine::ReachabilityProbe::SetCurrent(
            engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        engine::Time::SetTimeScale(1);
    }
    NotifyPopup* Open() {
        manager().ShowNotify();
        auto* popup = manager().GetPanel<NotifyPopup>();
        EXPECT_NE(popup, nullptr) << "the notice layout loads";
        return popup;
    }
    // The group's height over its rest position [reference units]: the layout places it, and
    // the slide moves its transform's offset, which is zero at rest.
    static float Rise(const NotifyPopup& popup) {
        return popup.group->transform().localPosition().y;
    }
};

TEST_F(NotifyPopupTest, SaysWhyNoAdvertCameAccordingToTheConnection) {
    struct Case {
        engine::NetworkReachability network;
        const char* text;
    };
    const Case cases[] = {
        {engine::NetworkReachability::ReachableViaLocalAreaNetwork, "THE ADS IS NOT READY YET"},
        {engine::NetworkReachability::ReachableViaCarrierDataNetwork, "THE ADS IS NOT READY YET"},
        {engine::NetworkReachability::NotReachable, "NO INTERNET CONNECTION!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        engine::ReachabilityProbe::SetCurrent(c.network);
        NotifyPopup* popup = Open();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->notifyContent->text, c.text);
        StepSeconds(1.3);
        ASSERT_FALSE(Shown(&popup->gameObject())) << "the notice has ended";
    }
}

TEST_F(NotifyPopupTest, SlidesUpFadingInStaysHalfASecondAndLeavesUpwards) {
    NotifyPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->group);
    EXPECT_TRUE(Shown(&popup->group->gameObject()));
    EXPECT_TRUE(popup->isShowing);
    EXPECT_NEAR(Rise(*popup), -NotifyPopup::kTravel, 1) << "starts 200 units below its rest";
    EXPECT_NEAR(popup->group->alpha, 0, 0.02f);
    // Times from the opening [s]: height over the rest position and alpha, both linear.
    struct Point {
        double at;
        float rise;
        float alpha;
    };
    const Point points[] = {
        {0.15, -100, 0.5f}, {0.3, 0, 1},       {0.55, 0, 1},
        {0.8, 0, 1},        {0.95, 100, 0.5f}, {1.07, 180, 0.1f},
    };
    double now = 0;
    for (const Point& p : points) {
        SCOPED_TRACE(p.at);
        StepSeconds(p.at - now);
        now = p.at;
        EXPECT_NEAR(Rise(*popup), p.rise, 14);
        EXPECT_NEAR(popup->group->alpha, p.alpha, 0.07f);
        EXPECT_TRUE(Shown(&popup->gameObject()));
    }
    StepSeconds(0.1);
    EXPECT_FALSE(Shown(&popup->gameObject())) << "the pop-up hides itself";
    EXPECT_FALSE(Shown(&popup->group->gameObject()));
    EXPECT_FALSE(popup->isShowing);
    EXPECT_NEAR(Rise(*popup), -NotifyPopup::kTravel, 1) << "back below, ready for the next";
    EXPECT_TRUE(Shown(&manager().GetPanel<HomePanel>()->gameObject()))
        << "the screen below stays as it was";
}

TEST_F(NotifyPopupTest, OpeningTwiceInQuickSuccessionShowsOneNotice) {
    NotifyPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    StepSeconds(0.2);
    const float alpha = popup->group->alpha;
    Open();
    Step();
    EXPECT_GE(popup->group->alpha, alpha) << "the running notice goes on, not restarted";
    const std::vector<std::string> stack = StackNames();
    EXPECT_EQ(std::count(stack.begin(), stack.end(), "NotifyPopup"), 1);
    int copies = 0;
    for (NotifyPopup* p : world().FindObjectsOfType<NotifyPopup>(true)) {
        copies += p->gameObject().activeInHierarchy() ? 1 : 0;
    }
    EXPECT_EQ(copies, 1);
    StepSeconds(1.0);
    EXPECT_FALSE(Shown(&popup->gameObject())) << "and ends on the first one's time";

    Open();
    Step();
    EXPECT_TRUE(popup->isShowing) << "a notice after the last one ended shows again";
    EXPECT_TRUE(Shown(&popup->group->gameObject()));
}

TEST_F(NotifyPopupTest, EndsWhileTheGameIsPausedAndAfterTheScreensWereHidden) {
    // A paused game (time scale 0) still sees the notice through.
    engine::Time::SetTimeScale(0);
    NotifyPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    StepSeconds(1.3);
    EXPECT_FALSE(Shown(&popup->gameObject())) << "the notice runs on real time";
    engine::Time::SetTimeScale(1);

    // Every screen hidden mid-notice (a level ends): the next request shows a notice again.
    Open();
    StepSeconds(0.1);
    manager().HideAll();
    StepSeconds(2);
    Open();
    Step();
    EXPECT_TRUE(Shown(&popup->group->gameObject())) << "a hidden notice does not block the next";
    StepSeconds(1.3);
    EXPECT_FALSE(Shown(&popup->gameObject()));
}

}  // namespace
}  // namespace game::testing
