// The message toasts: which view a type shows, the log line, the view's own timer, the last
// created toast as the instance, and the manager's shortcut drawing it above every screen.
#include <gtest/gtest.h>

#include "engine/time/Time.h"
#include "game/screens/HomePanel.h"
#include "game/screens/ResultPanel.h"
#include "game/screens/Toast.h"
#include "tests/game/screens/ScreensFixture.h"

namespace game::testing {
namespace {

class ToastTest : public ScreensFixture {
  protected:
    void SetUp() override {
        BuildScene();
        StepSeconds(0.2);
        toast = Toast::Instance();
        ASSERT_NE(toast, nullptr) << "the game scene carries the toast views";
        ASSERT_TRUE(toast->controller);
        views = toast->controller.Get();
        ASSERT_TRUE(views->toastUI);
        ASSERT_TRUE(views->PopUpUI);
    }
    void TearDown() override { engine::Time::SetTimeScale(1); }
    // A widget's rectangle on the screen [px], y down.
    struct Box {
        float x0, y0, x1, y1;
    };
    static Box BoxOf(const engine::GameObject& object) {
        engine::Vec2 c[4];
        object.GetComponent<engine::RectTransform>()->ScreenCorners(c);
        return {c[0].x, c[0].y, c[2].x, c[2].y};
    }
    bool ToastShown() const { return Shown(&views->toastUI->gameObject()); }
    bool PopUpShown() const { return Shown(&views->PopUpUI->gameObject()); }

    Toast* toast = nullptr;
    ToastUIController* views = nullptr;
};

TEST_F(ToastTest, TypeZeroShowsTheToastTypeOneThePopUpOthersNothingAndEachIsLogged) {
    struct Case {
        int type;
        bool toastView;
        bool popUpView;
    };
    const Case cases[] = {
        {0, true, false}, {1, false, true}, {2, false, false}, {-1, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        logs.Clear();
        const std::string message = "Message of type " + std::to_string(c.type);
        toast->ShowAndroidToastMessage(message, c.type);
        Step();
        EXPECT_EQ(ToastShown(), c.toastView);
        EXPECT_EQ(PopUpShown(), c.popUpView);
        if (c.toastView) {
            EXPECT_EQ(views->toastUI->infoMessage(), message);
        }
        if (c.popUpView) {
            EXPECT_EQ(views->PopUpUI->infoMessage(), message);
        }
        EXPECT_TRUE(logs.Contains(engine::LogLevel::Info, message + ": " + std::to_string(c.type)))
            << "every message is logged with its type";
        StepSeconds(3.5);  // both views have hidden themselves
        ASSERT_FALSE(ToastShown());
        ASSERT_FALSE(PopUpShown());
    }
}

TEST_F(ToastTest, AViewHidesAfterItsTimeOnRealTimeAndANewMessageRestartsIt) {
    ToastUI& view = *views->toastUI;
    const double stay = view.showSeconds;
    ASSERT_GT(stay, 1.0);
    engine::Time::SetTimeScale(0);  // a paused game does not keep a toast up
    views->ShowPopup("first", 0);
    StepSeconds(stay - 1.0);
    EXPECT_TRUE(ToastShown());
    views->ShowPopup("second", 0);
    EXPECT_EQ(view.infoMessage(), "second") << "the new message replaces the old one";
    StepSeconds(stay - 0.5);
    EXPECT_TRUE(ToastShown()) << "the second message gets its whole time";
    StepSeconds(0.6);
    EXPECT_FALSE(ToastShown());

    // A view hidden by something else before its time: the next message has its whole time.
    views->ShowPopup("third", 0);
    StepSeconds(0.5);
    view.gameObject().SetActive(false);
    Step();
    views->ShowPopup("fourth", 0);
    StepSeconds(stay - 0.2);
    EXPECT_TRUE(ToastShown());
    StepSeconds(0.3);
    EXPECT_FALSE(ToastShown());
}

TEST_F(ToastTest, TheInstanceIsTheLastToastCreatedAndNoneOnceDestroyed) {
    engine::GameObject* other = world().CreateObject("OtherToast");
    auto* second = other->AddComponent<Toast>();
    EXPECT_EQ(Toast::Instance(), second);
    second->ShowAndroidToastMessage("no views", 0);  // a toast without a controller does nothing
    Step();
    EXPECT_FALSE(ToastShown());
    world().DestroyImmediate(other);
    EXPECT_EQ(Toast::Instance(), nullptr) << "a destroyed toast is not handed out";
    manager().ShowToast("logged only");  // the manager's shortcut copes without a toast
    Step();
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Info, "logged only"));
}

TEST_F(ToastTest, TheManagersToastIsDrawnAboveScreensOpenedBeforeIt) {
    controller().currentLevel = 4;
    EventDispatcher::Instance()->Dispatch(EventKey::EndGame(true, false));
    Step();
    manager().ShowToast("above the result");
    Step();
    ASSERT_TRUE(ToastShown());
    const auto& siblings = toast->transform().parent()->children();
    EXPECT_EQ(siblings.back(), &toast->transform()) << "the toast is the last child: drawn last";
    EXPECT_TRUE(Shown(&manager().GetPanel<ResultPanel>()->gameObject()));
}

TEST_F(ToastTest, AToastOverTheResultScreenLeavesItsButtonsClear) {
    // A toast shown with the result (a gift level's box used to be announced this way) must not
    // cover the double-gems or the collect button, even at the height of the double button's
    // pulse.
    controller().currentLevel = 5;
    controller().SetTempGemInLevel(50);
    EventDispatcher::Instance()->Dispatch(EventKey::EndGame(true, false));
    StepSeconds(0.5);
    manager().ShowToast("A message for the player");
    StepSeconds(1.6);  // the collect button has appeared
    ASSERT_TRUE(ToastShown());
    auto* result = manager().GetPanel<ResultPanel>();
    ui().Layout();
    const Box toastBox = BoxOf(views->toastUI->gameObject());
    for (engine::GameObject* button :
         {&result->buttonCollectX2->gameObject(), &result->buttonCollect->gameObject()}) {
        SCOPED_TRACE(button->name());
        ASSERT_TRUE(Shown(button));
        Box b = BoxOf(*button);
        // Scale the button about its centre to the top of its pulse (1.3).
        const float cx = (b.x0 + b.x1) / 2;
        const float cy = (b.y0 + b.y1) / 2;
        const float k = 1.3f / button->transform().localScale().x;
        b = {cx + (b.x0 - cx) * k, cy + (b.y0 - cy) * k, cx + (b.x1 - cx) * k,
             cy + (b.y1 - cy) * k};
        const bool apart = b.x1 <= toastBox.x0 || toastBox.x1 <= b.x0 || b.y1 <= toastBox.y0 ||
                           toastBox.y1 <= b.y0;
        EXPECT_TRUE(apart) << "the toast overlaps the button";
    }
}

}  // namespace
}  // namespace game::testing
