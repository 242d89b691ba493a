// The loading bar before the first screen: it fills over its time, then asks for the app-open
// advert and tells its listeners; showing the banner puts the bar away.
#include "game/online/ImageFillController.h"

#include <gtest/gtest.h>

#include "game/online/HomeScreen.h"
#include "tests/support/ScriptedAdNetwork.h"
#include "tests/support/WorldFixture.h"

namespace game {
namespace {

using engine::AdFormat;

class ImageFillControllerTest : public engine::testing::WorldFixture {};

TEST_F(ImageFillControllerTest, FillsLinearlyThenShowsTheAppOpenAdvertAndFiresAfterLoading) {
    testing_support::ScriptedAdNetwork network;
    world().CreateObject("HomeScreen")->AddComponent<HomeScreen>();
    Step();
    auto* go = world().CreateObject("Loading");
    go->SetActive(false);
    auto* slider = world().CreateObject("Bar", &go->transform())->AddComponent<engine::Slider>();
    slider->SetValue(0.7f);
    auto* fill = go->AddComponent<ImageFillController>();
    fill->fillSlider = slider;
    int afterLoading = 0;
    fill->AfterLoading.AddListener([&] { ++afterLoading; });
    go->SetActive(true);
    EXPECT_FLOAT_EQ(slider->value, 0) << "the bar starts empty";
    StepSeconds(1.0);
    EXPECT_NEAR(slider->value, 0.5f, 0.02f) << "half-way after one of its two seconds";
    EXPECT_EQ(network.shows[AdFormat::AppOpen], 0);
    StepSeconds(1.05);
    EXPECT_FLOAT_EQ(slider->value, 1);
    EXPECT_EQ(network.shows[AdFormat::AppOpen], 1);
    EXPECT_EQ(afterLoading, 1);
    StepSeconds(3);
    EXPECT_EQ(afterLoading, 1) << "it stops once full";

    fill->ShowBanner();
    EXPECT_TRUE(network.viewShown[AdFormat::Banner]);
    EXPECT_TRUE(HomeScreen::instance()->isBannerShowing);
    EXPECT_FALSE(go->activeSelf());
}

}  // namespace
}  // namespace game
