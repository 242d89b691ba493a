// The tappable button: press feedback and when its handlers run.
#include <gtest/gtest.h>

#include "engine/ui/Ui.h"
#include "game/screens/RippleButton.h"
#include "tests/support/WorldFixture.h"

namespace game::testing {
namespace {

using engine::Vec2;

// One 200 x 200 button in the middle of a 540 x 960 screen (pixel (270, 480)).
class RippleButtonTest : public engine::testing::WorldFixture {
  protected:
    RippleButtonTest() {
        world().GetSystem<engine::RenderSystem>().Init({engine::RenderBackend::Headless, 540, 960});
        engine::GameObject* canvas = world().CreateObject("Canvas");
        canvas->AddComponent<engine::RectTransform>();
        canvas->AddComponent<engine::Canvas>();
        engine::GameObject* go = world().CreateObject("Button", &canvas->transform());
        go->AddComponent<engine::RectTransform>()->sizeDelta = {200, 200};
        go->AddComponent<engine::Image>();
        button = go->AddComponent<RippleButton>();
        button->activeScale = 0.8f;
        // Counts every run of the handlers. The tests compare this count, so a case that needs a
        // fresh start has to zero it.
        button->onClick.AddListener([this] { ++clicks; });
        Step();
    }
    RippleButton* button = nullptr;
    int clicks = 0;
    static constexpr Vec2 kCentre{270, 480};
};

TEST_F(RippleButtonTest, InvokeOnceFiresOncePerShowingAndOtherwiseEveryClick) {
    struct Case {
        bool invokeOnce;
        int clicksBeforeReshow;
        int clicksAfterReshow;
    };
    // The count is not zeroed at the reshow, so the second number is a running total: 1 + 1 = 2
    // for a button that fires once, 3 + 3 = 6 for one that fires each time.
    for (const Case& c : {Case{true, 1, 2}, Case{false, 3, 6}}) {
        SCOPED_TRACE(c.invokeOnce ? "invokeOnce" : "every click");
        clicks = 0;
        button->invokeOnce = c.invokeOnce;
        // The first case ends with the button already used up, so the state is reset before the
        // next one begins.
        button->ResetInvokeState();
        for (int i = 0; i < 3; ++i) {
            Tap(kCentre);
        }
        EXPECT_EQ(clicks, c.clicksBeforeReshow);
        // Hiding and showing the object counts as a new showing and lets a once-only button fire
        // again.
        button->gameObject().SetActive(false);
        button->gameObject().SetActive(true);
        Step();
        for (int i = 0; i < 3; ++i) {
            Tap(kCentre);
        }
        EXPECT_EQ(clicks, c.clicksAfterReshow);
    }
}

TEST_F(RippleButtonTest, HoldingScalesTowardTheActiveScaleAndReleaseRestoresAtOnce) {
    PointerDown(kCentre);
    Step(1, 0.0);  // the press frame starts the routine with no time passed
    // Five frames of 0.01 s make 0.05 s, and half-way from 1.0 to 0.8 is 0.9.
    Step(5, 0.01);
    EXPECT_NEAR(button->transform().localScale().x, 0.9f, 0.011f) << "half-way after 0.05 s";
    // Now 0.15 s in total, past the end of the shrink, so this catches a scale that overshoots.
    Step(10, 0.01);
    EXPECT_NEAR(button->transform().localScale().x, 0.8f, 1e-4f) << "held at activeScale";
    PointerUp(kCentre);
    Step();
    EXPECT_FLOAT_EQ(button->transform().localScale().x, 1.0f);
    EXPECT_EQ(clicks, 1);
}

TEST_F(RippleButtonTest, FiresOnlyOnReleaseOverItself) {
    PointerDown(kCentre);
    Step();
    EXPECT_EQ(clicks, 0) << "a press alone does not fire";
    // The button covers x 170 to 370 and y 380 to 580, so this point is well outside it.
    PointerMove({500, 900});
    Step();
    PointerUp({500, 900});
    Step();
    EXPECT_EQ(clicks, 0) << "released away from the button";
    // The scale comes back even when the release does not count as a click.
    EXPECT_FLOAT_EQ(button->transform().localScale().x, 1.0f);
    Tap(kCentre);
    EXPECT_EQ(clicks, 1);
}

TEST_F(RippleButtonTest, ANonInteractableButtonNeitherScalesNorFires) {
    button->interactable = false;
    PointerDown(kCentre);
    // Ten frames would be enough to start the shrink on a button that takes input.
    Step(10);
    EXPECT_FLOAT_EQ(button->transform().localScale().x, 1.0f);
    PointerUp(kCentre);
    Step();
    EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace game::testing
