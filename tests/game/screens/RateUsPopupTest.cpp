// The rate-us pop-up: high and low ratings, later.
#include <gtest/gtest.h>

#include "engine/platform/Platform.h"
#include "game/data/SaveData.h"
#include "game/screens/HomePanel.h"
#include "game/screens/RateUsPopup.h"
#include "tests/game/screens/ScreensFixture.h"

namespace game::testing {
namespace {

class RateUsPopupTest : public ScreensFixture {
  protected:
    void SetUp() override {
        BuildScene();
        StepSeconds(0.2);
        manager().ShowRatePopup();
        Step();
        rate = manager().GetPanel<RateUsPopup>();
        // A fatal failure here makes gtest skip the test body, so the tests can use `rate` without
        // checking it again.
        ASSERT_NE(rate, nullptr);
        rate->link = "https://store.example/vantrel";
        // A program that does nothing stands in for the browser.
        engine::Platform::SetUrlOpener({"true"});
    }
    // The opener is set through a static call and would outlive this fixture, so it is put back
    // for the tests that follow.
    void TearDown() override { engine::Platform::SetUrlOpener({}); }
    RateUsPopup* rate = nullptr;
};

TEST_F(RateUsPopupTest, FiveStarsGoHomeAfterAPauseAndFourShowTheFollowUp) {
    EXPECT_EQ(SaveData::CountShowRate(), 1) << "each showing is counted";
    ASSERT_EQ(rate->starButtons.size(), 5u);
    // The buttons are zero-based: index 3 is the fourth star, so the count becomes 4, stars[3]
    // lights up and stars[4] stays dark.
    ASSERT_TRUE(TapOn(rate->starButtons[3]));
    EXPECT_EQ(rate->starCount, 4);
    EXPECT_TRUE(SaveData::HasRateUs());
    EXPECT_TRUE(Shown(rate->stars[3]));
    EXPECT_FALSE(Shown(rate->stars[4]));
    // Checks at 0.4 s and 0.6 s after the tap bracket the pause before the follow-up replaces the
    // stars.
    StepSeconds(0.4);
    EXPECT_FALSE(Shown(rate->popupLowRate));
    StepSeconds(0.2);
    EXPECT_TRUE(Shown(rate->popupLowRate));
    EXPECT_FALSE(Shown(rate->mainRate));

    manager().ShowRatePopup();
    Step();
    EXPECT_TRUE(Shown(rate->mainRate)) << "a new showing starts from the stars";
    ASSERT_TRUE(TapOn(rate->starButtons[4]));
    // Five stars skip the follow-up: the pop-up is still up 0.6 s after the tap and gone by 0.8 s.
    StepSeconds(0.6);
    EXPECT_TRUE(Shown(&rate->gameObject()));
    StepSeconds(0.2);
    EXPECT_FALSE(Shown(&rate->gameObject()));
    EXPECT_TRUE(Shown(&manager().GetPanel<HomePanel>()->gameObject()));
}

TEST_F(RateUsPopupTest, LaterClearsTheAnswerAndGoesHome) {
    // Set to true first, so that the false read after the tap can only come from the later button.
    SaveData::SetHasRateUs(true);
    ASSERT_TRUE(TapOn(rate->laterButton));
    EXPECT_FALSE(SaveData::HasRateUs());
    EXPECT_FALSE(Shown(&rate->gameObject()));
    EXPECT_TRUE(Shown(&manager().GetPanel<HomePanel>()->gameObject()));
}

}  // namespace
}  // namespace game::testing
