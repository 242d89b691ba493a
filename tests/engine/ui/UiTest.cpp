/*
 * Checks layout, pointer and keyboard input, widget events, layout files, drawing and text fitting
 * against values worked out by hand or by a slower search. The base fixture builds one canvas on a
 * small screen; a test hangs widgets under it, injects events, and calls Step() or Layout() before
 * reading rects, state or pixels, since those are brought up to date there. One derived fixture
 * points the resource root at a temporary folder, and another swaps in a backend whose pixels can
 * be read back. The last tests compare the quick font size search with a plain linear one.
 */
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "engine/ui/Ui.h"
#include "tests/support/WorldFixture.h"

namespace engine {
namespace {

// A 540 x 960 screen: the 1080 x 1920 reference is drawn at half size, so reference units
// are two per pixel and the canvas centre is pixel (270, 480).
class UiTest : public testing::WorldFixture {
  protected:
    // Tests that read only rects, events and state use the default backend; UiDrawTest passes
    // Offscreen because it reads pixels. The render system gets its size before the canvas exists.
    explicit UiTest(RenderBackend backend = RenderBackend::Headless) {
        world().GetSystem<RenderSystem>().Init({backend, 540, 960});
        canvasObject = world().CreateObject("Canvas");
        canvasObject->AddComponent<RectTransform>();
        canvas = canvasObject->AddComponent<Canvas>();
    }
    UiSystem& ui() { return world().GetSystem<UiSystem>(); }

    GameObject* Box(const char* name, Vec2 position, Vec2 size, GameObject* parent = nullptr) {
        // Without a parent the box hangs directly under the canvas. Creation order is sibling
        // order, which the overlap tests rely on.
        GameObject* go = world().CreateObject(name, &(parent ? parent : canvasObject)->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchoredPosition = position;
        // The anchors stay at their default single point here, so sizeDelta is the size itself. A
        // test that spreads the anchors afterwards turns it into a difference from the parent's
        // size.
        rt->sizeDelta = size;
        // The image is what takes presses and what the drawing tests see; Button, Slider and the
        // other widgets are added on top of it.
        go->AddComponent<Image>();
        return go;
    }
    Button* ButtonAt(const char* name, Vec2 position, Vec2 size, int& clicks,
                     GameObject* parent = nullptr) {
        auto* b = Box(name, position, size, parent)->AddComponent<Button>();
        // The counter is captured by reference, so it must outlive every event sent to the button.
        // Several buttons may share one counter, as the scroll view's rows do.
        b->onClick.AddListener([&clicks] { ++clicks; });
        return b;
    }

    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

TEST_F(UiTest, CanvasScaleFollowsTheReferenceAndTheMatchSetting) {
    struct Case {
        Vec2 screen;
        float match;
        float scale;
    };
    // The scale is (width / 1080)^(1 - match) * (height / 1920)^match, a geometric blend. For 720
    // x 1920 the ratios are 0.6667 and 1, so match 0 gives 0.6667, match 1 gives 1 and match 0.5
    // gives sqrt(0.6667) = 0.8165. Doubling only the width at match 0.5 gives sqrt(2).
    const Case cases[] = {
        {{540, 960}, 0.5f, 0.5f},        {{1080, 1920}, 0.0f, 1.0f},
        {{720, 1920}, 0.0f, 0.6666667f}, {{720, 1920}, 1.0f, 1.0f},
        {{720, 1920}, 0.5f, 0.8164966f}, {{2160, 1920}, 0.5f, 1.4142135f},
    };
    for (const Case& c : cases) {
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->ScaleFactorFor(c.screen), c.scale, 1e-5f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
    }
}

TEST_F(UiTest, SameLayoutLandsProportionallyAtTwoWindowSizes) {
    GameObject* box = Box("Box", {200, 300}, {400, 200});
    auto* rt = box->GetComponent<RectTransform>();
    for (Vec2 screen : {Vec2(540, 960), Vec2(1080, 1920)}) {
        // The same objects stay alive across the size change, so the second pass shows that
        // Layout() picks up the new screen rather than keeping old rects.
        world().GetSystem<RenderSystem>().Init(
            {RenderBackend::Headless, static_cast<int>(screen.x), static_cast<int>(screen.y)});
        ui().Layout();
        // Both screens keep the reference's shape, so one ratio serves both axes. At 540 x 960 it
        // is 0.5 and the centre lands at (270 + 100, 480 - 150) = (370, 330).
        float s = screen.x / 1080;
        Vec2 c = rt->ScreenCentre();
        EXPECT_NEAR(c.x, screen.x * 0.5f + 200 * s, 1e-3f);
        EXPECT_NEAR(c.y, screen.y * 0.5f - 300 * s, 1e-3f) << "y up in canvas space";
        Vec2 corners[4];
        // Corners run clockwise on screen from the top left: 0 top left, 1 top right, 2 bottom
        // right, 3 bottom left. Later tests use 0 and 2 as the two extremes.
        rt->ScreenCorners(corners);
        EXPECT_NEAR(corners[1].x - corners[0].x, 400 * s, 1e-3f);
        EXPECT_NEAR(corners[3].y - corners[0].y, 200 * s, 1e-3f);
    }
}

TEST_F(UiTest, AnchorsPivotAndTransformOffsetsPlaceTheRect) {
    GameObject* go = Box("Corner", {20, -20}, {100, 50});
    auto* rt = go->GetComponent<RectTransform>();
    // Anchor and pivot both sit at the top left, so the offset (20, -20) is the gap from the
    // canvas corner: 10 px each way. The 100 x 50 size becomes 50 x 25 px, which puts the far
    // corner at (60, 35).
    rt->anchorMin = rt->anchorMax = {0, 1};
    rt->pivot = {0, 1};
    ui().Layout();
    Vec2 c[4];
    rt->ScreenCorners(c);
    EXPECT_NEAR(c[0].x, 10, 1e-3f);
    EXPECT_NEAR(c[0].y, 10, 1e-3f);
    EXPECT_NEAR(c[2].x, 60, 1e-3f);
    EXPECT_NEAR(c[2].y, 35, 1e-3f);

    // Stretched with margins: 40 reference units inside the canvas on every side.
    GameObject* panel = Box("Panel", {0, 0}, {-80, -80});
    auto* prt = panel->GetComponent<RectTransform>();
    prt->anchorMin = {0, 0};
    // With spread anchors sizeDelta is added to the anchored span: 1080 - 80 = 1000 wide and 1920
    // - 80 = 1840 high. Centred, that leaves 20 px at each edge, so the bottom is at 960 - 20 =
    // 940.
    prt->anchorMax = {1, 1};
    ui().Layout();
    prt->ScreenCorners(c);
    EXPECT_NEAR(c[0].x, 20, 1e-3f);
    EXPECT_NEAR(c[2].y, 940, 1e-3f);

    // The Transform moves and scales the rect about its pivot (what tweens animate).
    go->transform().SetLocalPosition({-50, 0, 0});
    go->transform().SetLocalScale({2, 2, 1});
    ui().Layout();
    rt->ScreenCorners(c);
    // The offset of -50 units moves the pivot 25 px left, from 10 to -15. Doubling the 50 px width
    // about that pivot puts the right edge at -15 + 100 = 85.
    EXPECT_NEAR(c[0].x, -15, 1e-3f);
    EXPECT_NEAR(c[0].y, 10, 1e-3f) << "the top-left pivot stays put";
    EXPECT_NEAR(c[2].x, 85, 1e-3f);
}

TEST_F(UiTest, TopMostWidgetTakesThePress) {
    int below = 0;
    int above = 0;
    // On screen Below covers x 195 to 345 and Above, shifted by 25 px, covers 220 to 370. So x 270
    // lies in both and x 200 only in Below.
    ButtonAt("Below", {0, 0}, {300, 300}, below);
    Button* top = ButtonAt("Above", {50, 0}, {300, 300}, above);
    Tap({270, 480});  // inside both
    EXPECT_EQ(above, 1) << "the last sibling is drawn last and takes the press";
    EXPECT_EQ(below, 0);
    Tap({200, 480});  // only inside the lower one
    EXPECT_EQ(below, 1);

    top->GetComponent<Image>()->raycastTarget = false;
    Tap({270, 480});
    EXPECT_EQ(below, 2) << "a graphic that is no raycast target lets the press through";
    EXPECT_EQ(above, 1);
    // A point outside both buttons: the canvas has no graphic of its own, so nothing is under the
    // pointer and the total stays at the three earlier clicks.
    Tap({500, 100});
    EXPECT_FALSE(ui().IsPointerOverUi());
    EXPECT_EQ(below + above, 3);
}

TEST_F(UiTest, CanvasGroupsDisableOrHideTheirWidgets) {
    int back = 0;
    int front = 0;
    ButtonAt("Back", {0, 0}, {600, 600}, back);
    GameObject* groupObject = world().CreateObject("Group", &canvasObject->transform());
    // The group's rect covers the whole canvas but carries no graphic, so only Front and Back
    // compete for the presses at the centre.
    groupObject->AddComponent<RectTransform>()->SetFill();
    auto* group = groupObject->AddComponent<CanvasGroup>();
    ButtonAt("Front", {0, 0}, {200, 200}, front, groupObject);

    // The two flags act at different stages: interactable decides whether a hit button may fire,
    // blocksRaycasts whether the group's graphics can be hit at all. Each is switched alone to
    // keep the effects apart.
    group->interactable = false;
    Tap({270, 480});
    EXPECT_EQ(front, 0) << "a disabled group's button does not fire";
    EXPECT_EQ(back, 0) << "but it still takes the press";

    group->interactable = true;
    group->blocksRaycasts = false;
    Tap({270, 480});
    EXPECT_EQ(front, 0);
    EXPECT_EQ(back, 1) << "a group that does not block lets the press reach what is behind";

    group->blocksRaycasts = true;
    Tap({270, 480});
    EXPECT_EQ(front, 1);
}

TEST_F(UiTest, ButtonFiresOnReleaseOverItselfOnly) {
    int a = 0;
    int b = 0;
    std::vector<int> order;
    // A covers x 120 to 220 and B 320 to 420, both with y from 430 to 530, so the gap between them
    // belongs to neither.
    Button* first = ButtonAt("A", {-200, 0}, {200, 200}, a);
    ButtonAt("B", {200, 0}, {200, 200}, b);
    first->onClick.AddListener([&] { order.push_back(1); });
    first->onClick.AddListener([&] { order.push_back(2); });

    PointerDown({170, 480});  // on A
    Step();
    EXPECT_TRUE(first->isPressed());
    // The move and the release arrive in the same frame, so the release has to be judged at its
    // own position, not at where the pointer was a frame ago.
    PointerMove({370, 480});
    PointerUp({370, 480});  // released on B
    Step();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0) << "B never took the press";

    PointerDown({170, 480});
    Step();
    // A small drift that stays inside A must still count as a click.
    PointerMove({175, 470});
    Step();
    PointerUp({175, 470});
    Step();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(order, (std::vector<int>{1, 2})) << "listeners run in the order added";

    // The press decides which button may click. This one starts on empty canvas, so no button owns
    // it when the release comes over A.
    PointerDown({20, 20});  // on nothing
    Step();
    PointerUp({170, 480});
    Step();
    EXPECT_EQ(a, 1) << "a release over A after a press elsewhere is no click";

    first->interactable = false;
    Tap({170, 480});
    EXPECT_EQ(a, 1);
}

TEST_F(UiTest, InputFieldTakesTypedTextUpToItsLimit) {
    GameObject* go = Box("Field", {0, 0}, {400, 100});
    auto* field = go->AddComponent<InputField>();
    field->characterLimit = 3;
    GameObject* label = world().CreateObject("Text", &go->transform());
    label->AddComponent<RectTransform>()->SetFill();
    // The field writes its text into a separate Text child and hides or shows the placeholder
    // object, so both have to be linked before typing starts.
    field->textComponent = Ref<Text>(label->AddComponent<Text>());
    GameObject* hint = world().CreateObject("Placeholder", &go->transform());
    hint->AddComponent<RectTransform>()->SetFill();
    field->placeholder = Ref<Graphic>(hint->AddComponent<Text>());
    std::vector<std::string> ended;
    field->onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); });

    // Text injected without a focused field is dropped, not queued: the 7 doesn't turn up after
    // the tap below either.
    Input::InjectText("7");
    Step();
    EXPECT_EQ(field->text, "") << "typing does nothing before the field is focused";

    Tap({270, 480});
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(ui().focusedField(), field);
    Input::InjectText("1");
    Step();
    // Only two of the three places are left, so the insert is cut after the accented letter and
    // the 4 and 5 are lost. A byte count would come out differently, as that letter takes two
    // bytes in UTF-8.
    Input::InjectText("2é45");
    Step();
    EXPECT_EQ(field->text, "12é") << "three characters, the accent counted as one";
    EXPECT_EQ(field->textComponent->text, "12é");
    EXPECT_FALSE(hint->activeSelf());
    // Backspace has to remove the whole accented character; taking off one byte would leave broken
    // UTF-8 behind.
    Input::InjectKeyDown(Key::Backspace);
    Step();
    EXPECT_EQ(field->text, "12");
    // Return ends the edit, drops the focus and reports the final text once.
    Input::InjectKeyDown(Key::Return);
    Step();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"12"}));

    Tap({270, 480});
    // Focusing again keeps the text, so two presses of Backspace empty the field from \"12\".
    Input::InjectKeyDown(Key::Backspace);
    Step();
    Input::InjectKeyDown(Key::Backspace);
    Step();
    EXPECT_TRUE(hint->activeSelf()) << "the placeholder shows while the text is empty";
    // The field covers x 170 to 370 and y 455 to 505, so (20, 20) is outside it. Ending the edit
    // this way notifies too, which makes the second entry, this time with empty text.
    Tap({20, 20});
    EXPECT_FALSE(field->isFocused()) << "a press elsewhere ends the edit";
    EXPECT_EQ(ended.size(), 2u);
}

TEST_F(UiTest, SliderClampsRoundsAndNotifiesOnlyOnChange) {
    GameObject* go = Box("Slider", {0, 0}, {400, 40});
    auto* slider = go->AddComponent<Slider>();
    GameObject* fill = world().CreateObject("Fill", &go->transform());
    auto* fillRt = fill->AddComponent<RectTransform>();
    fillRt->SetFill();
    slider->fillRect = Ref<RectTransform>(fillRt);
    std::vector<float> seen;
    slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    struct Case {
        float set;
        float expect;
    };
    // The range is still 0 to 1 here, so 7.3 clamps to 1 and -1 to 0. The repeated 0.25 must not
    // notify, which leaves three events for four calls.
    for (const Case& c : {Case{0.25f, 0.25f}, Case{0.25f, 0.25f}, Case{7.3f, 1.0f}, Case{-1, 0}}) {
        slider->SetValue(c.set);
        EXPECT_FLOAT_EQ(slider->value, c.expect) << c.set;
    }
    EXPECT_EQ(seen, (std::vector<float>{0.25f, 1.0f, 0.0f})) << "no event for an unchanged value";
    slider->maxValue = 10;
    slider->wholeNumbers = true;
    // Rounding goes to the nearest whole number, not down: 3.6 becomes 4. After a Step the fill's
    // right anchor is 4 / 10 = 0.4.
    slider->SetValue(3.6f);
    EXPECT_FLOAT_EQ(slider->value, 4);
    Step();
    EXPECT_FLOAT_EQ(fillRt->anchorMax.x, 0.4f);

    // Pressing and dragging along the bar sets the value from the pointer.
    PointerDown({270 - 100 + 20, 480});  // 10 % along the 200 px bar
    Step();
    EXPECT_FLOAT_EQ(slider->value, 1);
    // The bar spans x 170 to 370. The press at 190 gave 20 / 200 of the range, which is 1; x 370
    // is the right end and gives 10.
    PointerMove({270 + 100, 480});
    Step();
    EXPECT_FLOAT_EQ(slider->value, 10);
    PointerUp({270 + 100, 480});
    Step();
}

TEST_F(UiTest, ScrollViewDragsItsRowsAndClipsThem) {
    GameObject* view = Box("View", {0, 0}, {800, 600});
    auto* scroll = view->AddComponent<ScrollRect>();
    GameObject* content = world().CreateObject("Content", &view->transform());
    auto* crt = content->AddComponent<RectTransform>();
    crt->anchorMin = {0, 1};
    crt->anchorMax = {1, 1};
    // With the pivot on the top edge the content grows downwards as rows are added, and
    // anchoredPosition.y reads directly as the distance scrolled.
    crt->pivot = {0.5f, 1};
    crt->sizeDelta = {0, 0};
    auto* layout = content->AddComponent<VerticalLayoutGroup>();
    layout->spacing = 20;
    layout->padding = {10, 10, 10, 10};
    layout->fitContentHeight = true;
    scroll->content = Ref<RectTransform>(crt);
    int clicks = 0;
    std::vector<GameObject*> rows;
    for (int i = 0; i < 10; ++i) {
        Button* b = ButtonAt("Row", {0, 0}, {0, 180}, clicks, content);
        rows.push_back(&b->gameObject());
    }
    ui().Layout();
    // Ten rows of 180, nine gaps of 20 and padding of 10 at top and bottom make 2000 units.
    EXPECT_NEAR(crt->size().y, 10 * 180 + 9 * 20 + 20, 1e-3f) << "the content fits its rows";
    Vec2 firstRow = rows[0]->GetComponent<RectTransform>()->ScreenCentre();
    // The view spans y 330 to 630. Row 0's centre is 10 + 90 = 100 units below the content's top,
    // so 50 px down, at 380.
    EXPECT_NEAR(firstRow.y, 480 - 300 * 0.5f + (10 + 90) * 0.5f, 1e-3f) << "row 0 at the top";

    // A row below the view's bottom edge is clipped: it takes no press.
    Vec2 hidden = rows[5]->GetComponent<RectTransform>()->ScreenCentre();
    // Row 5's centre is 10 + 5 * 200 + 90 = 1100 units down, which is y 880. That is still on the
    // 960 px screen, so it is the view's clipping that rejects the press and not the screen edge.
    EXPECT_GT(hidden.y, 480 + 150);
    EXPECT_EQ(ui().HitTest(hidden), nullptr);

    // Drag up by 100 px: the list scrolls by 200 reference units and the pressed row does
    // not click.
    PointerDown({270, 600});
    Step();
    // The press at y 600 lands on row 2. Ten moves of 10 px, a frame each, check that the scroll
    // adds up without drift and that the row gives up its click once the press has become a drag.
    for (int y = 590; y >= 500; y -= 10) {
        PointerMove({270, static_cast<float>(y)});
        Step();
    }
    PointerUp({270, 500});
    Step();
    EXPECT_EQ(clicks, 0);
    EXPECT_NEAR(crt->anchoredPosition.y, 200, 1e-3f);

    // Far past the end: clamped to the last row.
    PointerDown({270, 600});
    Step();
    // One jump of 4600 px asks for 9200 units more, far beyond the limit of 2000 - 600 = 1400. The
    // normalized position is 1 at that end.
    PointerMove({270, -4000});
    Step();
    PointerUp({270, -4000});
    Step();
    EXPECT_NEAR(crt->anchoredPosition.y, crt->size().y - 600, 1e-3f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-5f);
    // At full scroll row 9's centre is 1900 - 1400 = 500 units below the view's top, at y 580, so
    // it is visible and can be pressed.
    Tap(rows[9]->GetComponent<RectTransform>()->ScreenCentre());
    EXPECT_EQ(clicks, 1) << "a plain tap on a row still clicks it";
}

class UiLayoutFileTest : public UiTest {
  protected:
    // The process id keeps test processes that run at the same time out of each other's folders.
    UiLayoutFileTest()
        : root(std::filesystem::temp_directory_path() /
               ("ui_layouts_" + std::to_string(getpid()))) {
        std::filesystem::create_directories(root / "Prefabs/UI/Panels/Volume");
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk before anything loads it. The path repeats the layout's name as folder
        // and file, which is how LoadLayout looks it up.
        std::ofstream(root / "Prefabs/UI/Panels/Volume/Volume.json") << R"({
          "name": "Volume",
          "components": [ { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
                          { "type": "CanvasGroup", "alpha": 0.5 } ],
          "children": [
            { "name": "Bar", "components": [
                { "type": "RectTransform", "sizeDelta": [600, 60] },
                { "type": "Image", "sprite": "Sprites/UI/progress_track", "imageType": "Sliced" },
                { "type": "Slider", "value": 0.25, "fillRect": { "ref": "Bar/Fill" } } ],
              "children": [ { "name": "Fill", "components": [
                { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
                { "type": "Image", "color": [0.2, 0.8, 0.3, 1], "imageType": "Filled", "fillAmount": 0.5 } ] } ] },
            { "name": "Title", "components": [
                { "type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 120] },
                { "type": "Text", "text": "Sound", "fontSize": 64, "alignment": "UpperCenter", "bestFit": true } ] } ] })";
        Resources::SetRoot(root);
    }
    // The resource root is shared by the whole process, so it must go back to the real assets for
    // the tests that follow. The folder is removed last, once nothing points at it.
    ~UiLayoutFileTest() override {
        Resources::UnloadAll();
        Resources::SetRoot(std::filesystem::path(VANTREL_SOURCE_DIR) / "assets/Resources");
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root;
};

TEST_F(UiLayoutFileTest, ScreenLayoutLoadsAsATemplateWithItsReferences) {
    GameObject* panel = ui().LoadLayout("Volume", &canvasObject->transform());
    ASSERT_NE(panel, nullptr);
    Transform* bar = panel->transform().Find("Bar");
    ASSERT_NE(bar, nullptr);
    auto* slider = bar->gameObject().GetComponent<Slider>();
    ASSERT_NE(slider, nullptr);
    EXPECT_FLOAT_EQ(slider->value, 0.25f);
    ASSERT_TRUE(slider->fillRect);
    // The file names its target by the path Bar/Fill. Comparing addresses proves that the
    // reference leads to this panel's own child, not to an object of the template it was copied
    // from.
    EXPECT_EQ(&slider->fillRect->gameObject(), &bar->Find("Fill")->gameObject())
        << "the reference points into the copy";
    EXPECT_EQ(bar->gameObject().GetComponent<Image>()->type, ImageType::Sliced);
    auto* title = panel->transform().Find("Title")->gameObject().GetComponent<Text>();
    EXPECT_EQ(title->alignment, TextAnchor::UpperCenter);
    Step();
    // The file gives Fill a right anchor of 1, so 0.25 can only come from the slider applying its
    // value during the Step.
    EXPECT_FLOAT_EQ(slider->fillRect->anchorMax.x, 0.25f);
}

TEST_F(UiLayoutFileTest, MissingLayoutLogsOnceAndShowsAPlaceholder) {
    LogCapture capture;
    GameObject* panel = ui().LoadLayout("Nowhere", &canvasObject->transform());
    ASSERT_NE(panel, nullptr);
    // A missing file gives exactly one error that names the path, and a usable panel instead of
    // null, so callers need no special case. The panel's text carries the name.
    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Prefabs/UI/Panels/Nowhere/Nowhere"));
    auto* text = panel->GetComponentInChildren<Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_NE(text->text.find("Nowhere"), std::string::npos);
    ui().LoadLayout("Nowhere", &canvasObject->transform());
    EXPECT_EQ(capture.Count(LogLevel::Error), 1) << "a second load does not log again";
}

class UiDrawTest : public UiTest {
  protected:
    // The background is pure black so that a pixel nothing was drawn on reads as exactly 0.
    UiDrawTest() : UiTest(RenderBackend::Offscreen) {
        auto* cam = world().CreateObject("Camera")->AddComponent<Camera>();
        cam->backgroundColor = {0, 0, 0, 1};
    }
    // The shift drops the lowest byte of the pixel and leaves 0xRRGGBB, so opaque red reads
    // 0xff0000.
    uint32_t Rgb(int x, int y) { return world().GetSystem<RenderSystem>().PixelAt(x, y) >> 8; }
};

TEST_F(UiDrawTest, FilledImagesShowOnlyTheirFilledPart) {
    GameObject* bar = Box("Bar", {0, 400}, {400, 100});
    auto* image = bar->GetComponent<Image>();
    image->color = {1, 0, 0, 1};
    image->type = ImageType::Filled;
    image->fillAmount = 0.5f;
    GameObject* dial = Box("Dial", {0, -400}, {400, 400});
    auto* radial = dial->GetComponent<Image>();
    radial->color = {0, 1, 0, 1};
    radial->type = ImageType::Filled;
    radial->fillMethod = FillMethod::Radial360;
    radial->fillOrigin = 2;  // top, clockwise: a quarter fills the top-right
    radial->fillAmount = 0.25f;
    Step();
    // Bar: x from 170 to 370 on screen, y around 280.
    EXPECT_EQ(Rgb(200, 280), 0xff0000u);
    EXPECT_EQ(Rgb(340, 280), 0u) << "the right half is empty at fill 0.5";
    // Dial: centre (270, 680), 200 px square.
    EXPECT_EQ(Rgb(310, 640), 0x00ff00u) << "top-right quarter";
    EXPECT_EQ(Rgb(230, 640), 0u);
    EXPECT_EQ(Rgb(310, 720), 0u);
    image->SetFillAmount(3);
    Step();
    EXPECT_EQ(Rgb(340, 280), 0xff0000u) << "fill clamps to 1";
}

TEST_F(UiDrawTest, SlicedImagesLeaveNoGapsBetweenTheirPieces) {
    // Reference units are half pixels, so odd positions and sizes put the cuts between the
    // nine pieces on fractional pixels; the scales are those of a pulsing button.
    struct Case {
        Vec2 position;
        Vec2 size;
        float scale;
    };
    // The second case is 200.5 px wide with its left edge at 270.5 - 100.25 = 170.25, so neither
    // the edges nor the cuts fall on whole pixels.
    const Case cases[] = {
        {{0, 0}, {400, 160}, 1.0f},   {{1, 1}, {401, 161}, 1.0f},    {{3, -5}, {437, 171}, 1.2f},
        {{-7, 3}, {611, 173}, 1.13f}, {{-1, -1}, {257, 131}, 0.87f},
    };
    for (const Case& c : cases) {
        GameObject* box = Box("Button", c.position, c.size);
        auto* image = box->GetComponent<Image>();
        image->sprite = "Sprites/UI/button_green";
        image->type = ImageType::Sliced;
        box->transform().SetLocalScale({c.scale, c.scale, 1});
        Step();
        Vec2 corners[4];
        box->GetComponent<RectTransform>()->ScreenCorners(corners);
        // The inside of the button, clear of its rounded outline: every cut crosses it.
        const Vec2 lo = corners[0];
        const Vec2 hi = corners[2];
        // Leaves out a fifth on each side. The first case covers x 170 to 370 and y 440 to 520, so
        // x 210 to 330 and y 456 to 504 are scanned.
        const Vec2 inset = (hi - lo) * 0.2f;
        int background = 0;
        for (int y = static_cast<int>(lo.y + inset.y); y < static_cast<int>(hi.y - inset.y); ++y) {
            for (int x = static_cast<int>(lo.x + inset.x); x < static_cast<int>(hi.x - inset.x);
                 ++x) {
                background += Rgb(x, y) == 0 ? 1 : 0;
            }
        }
        EXPECT_EQ(background, 0) << "background shows through a button at (" << c.position.x << ", "
                                 << c.position.y << ") sized " << c.size.x << " x " << c.size.y
                                 << " scaled " << c.scale;
        // The cases share one canvas, so a box left behind would lie under the next one and hide
        // its gaps.
        world().DestroyImmediate(box);
    }
}

TEST_F(UiDrawTest, CanvasGroupAlphaFadesTextAndImages) {
    GameObject* box = Box("Box", {0, 0}, {400, 200});
    box->GetComponent<Image>()->color = {1, 1, 1, 1};
    // The group sits on the box itself, so it fades the box's own image as well as the label below
    // it.
    auto* group = box->AddComponent<CanvasGroup>();
    group->alpha = 0.5f;
    GameObject* label = world().CreateObject("Label", &box->transform());
    label->AddComponent<RectTransform>()->SetFill();
    auto* text = label->AddComponent<Text>();
    text->text = "Bonus Level 10 with a long line";
    text->color = {0, 0, 0, 1};
    text->bestFit = true;
    text->maxSize = 120;
    Step();
    // The box covers x 170 to 370 and y 430 to 530. This sample is near its top left corner, clear
    // of the black text, and one channel is enough because the colour is grey.
    uint32_t grey = Rgb(175, 430) & 0xff;
    EXPECT_NEAR(static_cast<int>(grey), 128, 2) << "half of white over black";
    EXPECT_LT(text->shownFontSize(), 120) << "best fit shrank the text to the box";
    EXPECT_GE(text->shownFontSize(), text->minSize);
}

// A text keeps its layout between frames; any change to what the layout depends on must
// give the layout a new text of the same settings gets.
TEST_F(UiDrawTest, TextLaysOutAgainWhenWhatItsFitDependsOnChanges) {
    struct Case {
        const char* change;
        std::function<void(Text&, GameObject& box)> apply;
    };
    // Each change is applied to two labels: one that has already been laid out with the old
    // settings and one that hasn't been laid out yet.
    const Case cases[] = {
        {"shorter text", [](Text& t, GameObject&) { t.text = "Go"; }},
        {"longer text",
         [](Text& t, GameObject&) { t.text = "A much longer line of words to fit"; }},
        {"narrower box",
         [](Text&, GameObject& b) {
             b.GetComponent<RectTransform>()->sizeDelta = {200, 200};
         }},
        {"scaled box",
         [](Text&, GameObject& b) {
             b.transform().SetLocalScale({0.5f, 0.5f, 1});
         }},
        {"font size", [](Text& t, GameObject&) { t.fontSize = 20; }},
        {"largest size", [](Text& t, GameObject&) { t.maxSize = 30; }},
        {"smallest size", [](Text& t, GameObject&) { t.minSize = 90; }},
        {"bold", [](Text& t, GameObject&) { t.bold = !t.bold; }},
        {"no wrap", [](Text& t, GameObject&) { t.wrap = false; }},
        {"no best fit", [](Text& t, GameObject&) { t.bestFit = false; }},
    };
    // The text is a child that fills its box, so resizing or scaling the box changes the room the
    // text must fit without touching the Text itself.
    auto label = [this](Vec2 position) {
        GameObject* box = Box("Box", position, {400, 200});
        GameObject* go = world().CreateObject("Label", &box->transform());
        go->AddComponent<RectTransform>()->SetFill();
        auto* text = go->AddComponent<Text>();
        text->text = "Bonus Level 10 with a long line";
        text->bestFit = true;
        text->maxSize = 120;
        return text;
    };
    for (const Case& c : cases) {
        Text* kept = label({0, 300});
        // This frame gives the kept text a layout to hold on to. Without it both labels would be
        // laid out for the first time below and the comparison would prove nothing.
        Step();
        GameObject& keptBox = kept->transform().parent()->gameObject();
        c.apply(*kept, keptBox);
        // Created only after the first frame and changed before the next, so its one layout has
        // seen nothing but the new settings.
        Text* fresh = label({0, -300});
        c.apply(*fresh, fresh->transform().parent()->gameObject());
        Step();
        EXPECT_EQ(kept->shownFontSize(), fresh->shownFontSize()) << c.change;
        EXPECT_EQ(kept->lastPixelSize(), fresh->lastPixelSize()) << c.change;
        // The boxes stand at different heights on the canvas, so only z and w of the block are
        // compared.
        EXPECT_EQ(kept->lastBlock().z, fresh->lastBlock().z) << c.change;
        EXPECT_EQ(kept->lastBlock().w, fresh->lastBlock().w) << c.change;
        world().DestroyImmediate(&keptBox);
        world().DestroyImmediate(&fresh->transform().parent()->gameObject());
    }
}

// What best fit gave when it tried every size from the largest down: the first that fits.
int FirstFittingFromTheTop(int smallest, int largest, const std::function<bool(int)>& fits) {
    for (int s = largest; s >= smallest; --s) {
        if (fits(s)) {
            return s;
        }
    }
    return smallest;
}

TEST(TextFitTest, TheChosenSizeIsTheLargestThatFitsAsTryingEverySizeFindsIt) {
    // Which sizes fit, as a text's measurements give them: all up to a boundary, with the
    // dips and bumps hinting makes near it (a size that fits just above one that does not).
    struct Case {
        const char* what;
        int smallest;
        int largest;
        std::function<bool(int)> fits;
    };
    // The bumps are what a plain bisection gets wrong. With 40 and 43 fitting it may ask 45, 27,
    // 36, 40, 42 and 41 and settle on 40, while the right answer is 43. No case has more than two
    // failing sizes between a fitting size and the next one up.
    const Case cases[] = {
        {"all fit", 10, 80, [](int) { return true; }},
        {"none fits", 10, 80, [](int) { return false; }},
        {"boundary in the middle", 10, 80, [](int s) { return s <= 37; }},
        {"only the smallest", 10, 80, [](int s) { return s <= 10; }},
        {"all but the largest", 10, 80, [](int s) { return s <= 79; }},
        {"one size", 50, 50, [](int s) { return s <= 20; }},
        {"two sizes", 30, 31, [](int s) { return s <= 30; }},
        {"a wide range", 1, 512, [](int s) { return s <= 333; }},
        {"a bump one above", 10, 80, [](int s) { return s <= 40 || s == 42; }},
        {"a bump two above", 10, 80, [](int s) { return s <= 40 || s == 43; }},
        {"bumps in a row", 10, 80, [](int s) { return s <= 40 || s == 43 || s == 45; }},
        {"a bump at the top", 10, 80, [](int s) { return s <= 77 || s == 79; }},
        {"a bump below a fitting largest", 10, 80, [](int s) { return s != 79; }},
        {"a bump above the smallest", 10, 80, [](int s) { return s == 12; }},
    };
    for (const Case& c : cases) {
        int asked = 0;
        // Counts the questions and checks that the search never asks outside its bounds. The
        // reference search gets the uncounted predicate, so it doesn't add to the total.
        auto counted = [&](int s) {
            ++asked;
            EXPECT_GE(s, c.smallest) << c.what;
            EXPECT_LE(s, c.largest) << c.what;
            return c.fits(s);
        };
        EXPECT_EQ(Text::LargestFittingSize(c.smallest, c.largest, counted),
                  FirstFittingFromTheTop(c.smallest, c.largest, c.fits))
            << c.what;
        // The limit holds for the wide range too, where trying sizes from 512 down to 333 would
        // take 180 questions.
        EXPECT_LE(asked, 24) << c.what << ": a handful of sizes, not every one";
    }
}

TEST_F(UiDrawTest, BestFitChoosesTheSizeThatTryingEverySizeChooses) {
    // Real texts measured in real boxes: the chosen size is the one the exhaustive search over
    // the same measurements finds, wrapped or not, bold or not, over several size ranges.
    const char* texts[] = {"Go",
                           "PLAY",
                           "Bonus Level 10 with a long line",
                           "Watch a video to double your gems!",
                           "Unbelievably-long-single-word",
                           "1,234,567",
                           "Two lines\nof text",
                           "Tap to collect your daily reward and come back tomorrow for more"};
    // At half size these run from 500 x 450 px, where whole ranges fit, down to 10 x 5 px, where
    // hardly anything does.
    const Vec2 boxes[] = {{400, 200}, {160, 60}, {900, 120}, {60, 300}, {1000, 900}, {20, 10}};
    struct Range {
        int smallest;
        int largest;
    };
    const Range ranges[] = {{10, 80}, {1, 200}, {24, 40}};
    GameObject* box = Box("Box", {0, 0}, {400, 200});
    GameObject* go = world().CreateObject("Label", &box->transform());
    go->AddComponent<RectTransform>()->SetFill();
    auto* label = go->AddComponent<Text>();
    label->bestFit = true;
    // Used only to measure text, so an empty picture is enough.
    Painter measuring(world().GetSystem<RenderSystem>(), raster::Picture{});
    int shrunk = 0;
    for (const char* text : texts) {
        for (const Vec2& size : boxes) {
            for (const Range& range : ranges) {
                // Bit 0 turns wrapping off and bit 1 turns bold on, so 0 to 3 cover the four
                // combinations. With 8 texts, 6 boxes and 3 ranges that makes 576 layouts.
                for (int variant = 0; variant < 4; ++variant) {
                    box->GetComponent<RectTransform>()->sizeDelta = size;
                    label->text = text;
                    label->minSize = range.smallest;
                    label->maxSize = range.largest;
                    label->wrap = (variant & 1) == 0;
                    label->bold = (variant & 2) != 0;
                    // The same label is reused throughout, so it must be laid out with the new
                    // settings before its rect and size are read.
                    Step();
                    const auto* rect = go->GetComponent<RectTransform>();
                    Vec2 corners[4];
                    rect->ScreenCorners(corners);
                    const Vec2 lo = glm::min(glm::min(corners[0], corners[1]),
                                             glm::min(corners[2], corners[3]));
                    const Vec2 hi = glm::max(glm::max(corners[0], corners[1]),
                                             glm::max(corners[2], corners[3]));
                    const Vec2 pixels = hi - lo;
                    const float k = rect->placement().Scale();
                    // A wrap width of 0 means no wrapping, so a wrapped text in a very narrow box
                    // is held to at least 1 px to keep the two apart.
                    const int wrapWidth = label->wrap ? std::max(1, static_cast<int>(pixels.x)) : 0;
                    // Fitting is judged in the pixels actually drawn, not in reference units. At
                    // scale 0.5, sizes 25 and 26 both measure at 13 px because 12.5 rounds up, so
                    // they fit or fail together and the larger must win. The half pixel of
                    // tolerance has to match the label's own.
                    const int expected = FirstFittingFromTheTop(
                        std::max(range.smallest, 1), std::max(range.largest, range.smallest),
                        [&](int s) {
                            const Vec2 m = measuring.MeasureText(
                                text, std::max(1, static_cast<int>(std::lround(s * k))),
                                label->bold, wrapWidth);
                            return m.x <= pixels.x + 0.5f && m.y <= pixels.y + 0.5f;
                        });
                    // Stops at the first mismatch, as one wrong rule would otherwise repeat over
                    // hundreds of combinations.
                    ASSERT_EQ(label->shownFontSize(), expected)
                        << "\"" << text << "\" in " << size.x << "x" << size.y << ", sizes "
                        << range.smallest << " to " << range.largest
                        << (label->wrap ? ", wrapped" : "") << (label->bold ? ", bold" : "");
                    // Counts only results strictly inside the range. A result at either end could
                    // also come from a search that merely returns its bounds.
                    shrunk += expected > range.smallest && expected < range.largest ? 1 : 0;
                }
            }
        }
    }
    // Guards the test itself: if the fonts or boxes changed so that nearly every case hit an end
    // of its range, the comparison above would pass without exercising the search.
    EXPECT_GT(shrunk, 50) << "most cases land between the smallest and the largest size";
}

}  // namespace
}  // namespace engine
