#pragma once
// Screen-space user interface: canvases scaled from a 1080 x 1920 reference, rect transforms
// with anchors and pivots, graphics (image, text), widgets (button, slider, input field,
// scroll view with a vertical layout), canvas groups, and pointer routing to the top-most
// widget under the pointer. The UI draws above the world.
//
// Canvas space: reference units, origin at the bottom-left, y up. A RectTransform places its
// rectangle in the parent's rectangle by its anchors, pivot, anchoredPosition and sizeDelta;
// its object's Transform then adds localPosition (x, y) as an offset, and localScale and the
// z rotation about the pivot, so tweens on the Transform move, pulse and turn widgets.
//
// Drawing order: children after their parent, siblings in order (the last sibling is on top),
// canvases by sortingOrder. The pointer goes to the last drawn graphic under it whose
// raycastTarget is on and which no canvas group hides from the pointer.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/ui/Fwd.h"

namespace engine {

// Where a rectangle lands on the screen: local canvas-space point p maps to
// origin + p.x * xAxis + p.y * yAxis (screen pixels).
struct UiPlacement {
    Vec2 origin{0, 0};
    Vec2 xAxis{1, 0};
    Vec2 yAxis{0, -1};
    Vec2 Apply(Vec2 p) const { return origin + p.x * xAxis + p.y * yAxis; }
    // Back from screen to local; false when the placement is degenerate (scale 0).
    bool Invert(Vec2 screen, Vec2& local) const;
    float Scale() const;  // screen pixels per local unit along x
};

class RectTransform final : public Component {
  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
    Vec2 pivot{0.5f, 0.5f};

    // Results of the last layout pass.
    Vec2 size() const { return rectSize; }  // [reference units]
    Vec2 localMin() const { return -rectSize * pivot; }
    Vec2 localMax() const { return rectSize * (Vec2(1) - pivot); }
    const UiPlacement& placement() const { return place; }
    // Corners on the screen: top-left, top-right, bottom-right, bottom-left.
    void ScreenCorners(Vec2 out[4]) const;
    Vec2 ScreenCentre() const;
    bool ContainsScreenPoint(Vec2 screen) const;
    // Stretches to fill the parent.
    void SetFill();

  private:
    friend class UiSystem;
    Vec2 rectSize{0, 0};
    UiPlacement place;
};

// A root of UI: everything below it is laid out, drawn and hit-tested.
class Canvas final : public Component {
  public:
    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0.5f;  // 0 matches the width, 1 the height, in log space
    int sortingOrder = 0;

    // Screen pixels per reference unit for a screen of the given size.
    float ScaleFactorFor(Vec2 screen) const;
    float scaleFactor() const { return lastScale; }

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class UiSystem;
    float lastScale = 1;
};

// Alpha and interaction for a whole subtree.
class CanvasGroup final : public Component {
  public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;

    void SetAlpha(float value) { alpha = value < 0 ? 0 : (value > 1 ? 1 : value); }
};

struct PointerEventData {
    Vec2 position;       // [screen px]
    Vec2 pressPosition;  // [screen px]
    Vec2 delta;          // [screen px] since the last event
};

// Components that want the pointer (buttons, sliders, a game's own tappable button) derive
// from this too. Press, release and click go to the object under the pointer, or its
// nearest ancestor with a handler; drags go to the object that took the press.
class PointerHandler {
  public:
    virtual ~PointerHandler() = default;
    virtual void OnUiPointerDown(const PointerEventData&) {}
    virtual void OnUiPointerUp(const PointerEventData&) {}
    // Release over the same object that took the press.
    virtual void OnUiPointerClick(const PointerEventData&) {}
    virtual void OnUiDrag(const PointerEventData&) {}
    // Wants drags: a press on it (or inside it) is not handed to an enclosing scroll view.
    virtual bool TakesDrag() const { return false; }
};

// Something drawn in a rect transform.
class Graphic : public Component {
  public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;

    void SetColor(const Color& value) { color = value; }
    // Draws in `rect`'s placement with the subtree's alpha multiplied in.
    virtual void Draw(Painter& painter, const RectTransform& rect, float alpha) = 0;

    // Darkening while a button holding this graphic is pressed (1 = none); not authored.
    float pressShade = 1;

  protected:
    Color DrawColor(float alpha) const {
        return {color.r * pressShade, color.g * pressShade, color.b * pressShade, color.a * alpha};
    }
};

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image final : public Graphic, public SpriteTarget {
  public:
    std::string sprite;  // resource path; empty draws a plain rectangle of `color`
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right,
    // 2 top, 3 left.
    int fillOrigin = 0;
    float fillAmount = 1;  // [0, 1]
    bool fillClockwise = true;
    bool preserveAspect = false;

    void SetSprite(const std::string& path) { sprite = path; }
    void SetFillAmount(float value) { fillAmount = value < 0 ? 0 : (value > 1 ? 1 : value); }
    void SetAnimatedSprite(const std::string& path) override { sprite = path; }
    void Draw(Painter& painter, const RectTransform& rect, float alpha) override;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text final : public Graphic {
  public:
    std::string text;
    int fontSize = 48;  // [reference units]
    bool bold = false;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;      // break lines at the rect's width
    bool bestFit = false;  // shrink between maxSize and minSize until the text fits the rect
    int minSize = 10;
    int maxSize = 80;

    Text() { raycastTarget = false; }
    void SetText(std::string value) { text = std::move(value); }
    // The font size the last draw used (best fit changes it).
    int shownFontSize() const { return shownSize; }
    // Where the last draw put the text block on the screen (x, y, w, h) and its pixel size.
    Vec4 lastBlock() const { return block; }
    int lastPixelSize() const { return pixelSize; }
    void Draw(Painter& painter, const RectTransform& rect, float alpha) override;
    // The size best fit chooses: the largest in [smallest, largest] for which `fits` holds,
    // else `smallest`; `fits` is asked about a few sizes only.
    static int LargestFittingSize(int smallest, int largest, const std::function<bool(int)>& fits);

  private:
    // What a layout depends on, and what it found. Fitting measures the text at every
    // candidate size, so the last layout is kept while none of its inputs change.
    struct Layout {
        const RenderSystem* system = nullptr;
        std::string text;
        int fontSize = 0;
        int minSize = 0;
        int maxSize = 0;
        bool bold = false;
        bool wrap = false;
        bool bestFit = false;
        Vec2 box{-1, -1};
        float scale = 0;
        bool SameInputs(const Layout& o) const {
            return system == o.system && text == o.text && fontSize == o.fontSize &&
                   minSize == o.minSize && maxSize == o.maxSize && bold == o.bold &&
                   wrap == o.wrap && bestFit == o.bestFit && box == o.box && scale == o.scale;
        }
        // Results.
        int size = 0;
        int pixelSize = 0;
        int wrapWidth = 0;
        Vec2 measured{0, 0};
    };
    void Fit(Painter& painter, Layout& out) const;

    int shownSize = 0;
    int pixelSize = 0;
    Vec4 block{0};
    Layout layout;
};

// A list of callbacks, called in the order added.
template <class... Args>
class UiEvent {
  public:
    void AddListener(std::function<void(Args...)> f) { listeners.push_back(std::move(f)); }
    void RemoveAllListeners() { listeners.clear(); }
    void Invoke(Args... args) const {
        auto copy = listeners;  // a listener may change the list
        for (const auto& f : copy) {
            f(args...);
        }
    }
    std::size_t size() const { return listeners.size(); }

  private:
    std::vector<std::function<void(Args...)>> listeners;
};

// Base of widgets that can be switched off; interactable only when its own flag and every
// canvas group above it allow.
class Selectable : public Component, public PointerHandler {
  public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;  // tinted while pressed; default: a graphic on the same object

    bool IsInteractable() const;
    bool isPressed() const { return pressed; }
    void OnUiPointerDown(const PointerEventData&) override;
    void OnUiPointerUp(const PointerEventData&) override;

  protected:
    bool pressed = false;
};

class Button final : public Selectable {
  public:
    UiEvent<> onClick;
    void OnUiPointerClick(const PointerEventData&) override;
};

class Slider final : public Selectable {
  public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    float value = 0;                // set it through SetValue to clamp and notify
    Ref<RectTransform> fillRect;    // stretched from the left to the value
    Ref<RectTransform> handleRect;  // placed at the value
    UiEvent<float> onValueChanged;

    float normalizedValue() const;
    // Clamps (and rounds with wholeNumbers); notifies only when the value changed.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    void OnUiPointerDown(const PointerEventData&) override;
    void OnUiDrag(const PointerEventData&) override;
    bool TakesDrag() const override { return true; }
    void LateUpdate() override;  // places fill and handle

  private:
    void SetFromPointer(Vec2 screen);
    float Clamp(float v) const;
};

// A one-line text box: a press focuses it, typed text is added up to characterLimit
// characters, Backspace deletes, Return or a press elsewhere ends the edit.
class InputField final : public Selectable {
  public:
    std::string text;
    int characterLimit = 0;  // 0: no limit; counted in characters, not bytes
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;  // shown while the text is empty
    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;

    bool isFocused() const { return focused; }
    void ActivateInputField();
    void DeactivateInputField();
    void SetText(const std::string& value);
    void OnUiPointerClick(const PointerEventData&) override;
    void LateUpdate() override;  // mirrors the text into the text component

    // Called by the UI system with this frame's keyboard input while focused.
    void HandleKeyboard();
    // Draws the blinking caret after the text.
    void DrawCaret(Painter& painter, float alpha);

  private:
    bool focused = false;
};

// A scroll view: dragging inside it moves `content` (anchored to the top) vertically between
// its first and its last row; the view clips what it holds.
class ScrollRect final : public Component, public PointerHandler {
  public:
    Ref<RectTransform> content;
    bool vertical = true;
    bool horizontal = false;

    void OnUiDrag(const PointerEventData& e) override;
    bool TakesDrag() const override { return true; }
    // Scroll position: 0 at the top, 1 at the bottom.
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float t);
    void Clamp();
};

// Stacks the active children top to bottom, each as wide as the group minus its padding.
class VerticalLayoutGroup final : public Component {
  public:
    float spacing = 0;
    Vec4 padding{0, 0, 0, 0};       // left, right, top, bottom
    bool fitContentHeight = false;  // grow or shrink this rect to hold every row

    // Positions the rows now and returns the height they take with the padding (the UI
    // system calls it in every layout pass).
    float Arrange();
};

// The engine service that lays out, routes the pointer to and draws every canvas.
class UiSystem final : public WorldSystem {
  public:
    explicit UiSystem(World& world);
    ~UiSystem() override;

    void BeforeFrame() override;  // layout, pointer and keyboard
    // Lays out every canvas for the current screen size.
    void Layout();
    // The widget object that takes a press at `screen`, or nullptr (nothing, or the world).
    GameObject* HitTest(Vec2 screen);
    // True when the pointer is over a graphic that takes the pointer: the world must not
    // react to this press.
    bool IsPointerOverUi() const { return pointerOverUi; }
    InputField* focusedField() const { return focused.Get(); }

    // A screen layout "Prefabs/UI/Panels/<name>/<name>" instantiated under `parent`. A missing
    // or broken layout logs one error naming it and shows a placeholder panel instead.
    GameObject* LoadLayout(const std::string& name, Transform* parent);

    void Register(Canvas* canvas);
    void Unregister(Canvas* canvas);
    void Focus(InputField* field);

  private:
    struct Frame;
    void LayoutNode(GameObject& go, const UiPlacement& parent, Vec2 parentMin, Vec2 parentMax);
    void DrawNode(Painter& painter, GameObject& go, float alpha, const Vec4* clip);
    void HitNode(GameObject& go, Vec2 screen, bool blocked, const Vec4* clip, GameObject*& hit);
    void RoutePointer();

    World& world;
    std::vector<Canvas*> canvases;
    int overlayId = 0;
    Ref<GameObject> pressed;
    Ref<GameObject> dragTarget;
    Vec2 pressPosition{0};
    Vec2 lastPosition{0};
    bool pressCancelled = false;
    bool dragging = false;
    bool pointerOverUi = false;
    Ref<InputField> focused;
};

// Registers the module's components with the template loader, after the render module's. The
// app, the tools and the test programs call it once before loading layouts; calling it again
// does nothing.
void RegisterUiTypes();

}  // namespace engine
