/*
 * Places trees of UI objects on the screen, draws them as a render overlay and hands pointer and
 * keyboard input to components in them. BeforeFrame lays out, routes the pointer against that
 * layout and then lets the focused field read the keyboard; the overlay callback lays out again
 * just before drawing, so changes made in between are shown. Layout must come first, because hit
 * testing and drawing read the placements it stores in each RectTransform. Both walk the sorted
 * canvases parent first and children in order, so what is drawn last is also what a press hits.
 */
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "engine/ui/Ui.h"

namespace engine {

namespace {

constexpr float kDragThreshold = 10;  // [px] a press moving further becomes a drag

// With `create` false a canvas being disabled only looks the system up and does not bring one into
// being just to leave it. Null when the object has no world.
UiSystem* SystemOf(const Component& c, bool create) {
    World* w = c.gameObject().world();
    if (w == nullptr) {
        return nullptr;
    }
    return create ? &w->GetSystem<UiSystem>() : w->FindSystem<UiSystem>();
}

// Axis-aligned screen box (x, y, w, h) around a rect's corners.
Vec4 ScreenBox(const RectTransform& rt) {
    Vec2 c[4];
    rt.ScreenCorners(c);
    // A turned rect has its extremes at any of the corners, so all four count, and the box is then
    // larger than the rect.
    Vec2 lo = glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3]));
    Vec2 hi = glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]));
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// A null `b` means no clip. For a = (0, 0, 100, 100) and b = (50, 80, 100, 100) the result is (50,
// 80, 50, 20); boxes that do not meet get a zero width or height.
Vec4 Overlap(const Vec4& a, const Vec4* b) {
    if (b == nullptr) {
        return a;
    }
    float x0 = std::max(a.x, b->x);
    float y0 = std::max(a.y, b->y);
    float x1 = std::min(a.x + a.z, b->x + b->z);
    float y1 = std::min(a.y + a.w, b->y + b->w);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The right and bottom edges are outside, so an empty overlap contains no point at all.
bool Inside(const Vec4* clip, Vec2 p) {
    return clip == nullptr ||
           (p.x >= clip->x && p.y >= clip->y && p.x < clip->x + clip->z && p.y < clip->y + clip->w);
}

template <class F>
void ForEachHandler(GameObject* go, F&& f) {
    if (go == nullptr) {
        return;
    }
    // The handlers are gathered before the first call, so a callback that adds a component does
    // not disturb the loop over components().
    std::vector<PointerHandler*> handlers;
    for (const auto& c : go->components()) {
        if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h != nullptr && c->enabled()) {
            handlers.push_back(h);
        }
    }
    for (PointerHandler* h : handlers) {
        f(*h);
    }
}

bool HasHandler(const GameObject& go, bool wantsDrag) {
    for (const auto& c : go.components()) {
        if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h != nullptr && c->enabled()) {
            if (!wantsDrag || h->TakesDrag()) {
                return true;
            }
        }
    }
    return false;
}

// The object that receives pointer events for a hit: the nearest one, from the hit upwards,
// with a handler (of drags, when `wantsDrag`).
GameObject* HandlerFor(GameObject* hit, bool wantsDrag) {
    // The climb starts at the hit object itself, so a press on a label without a handler reaches
    // the button above it.
    for (Transform* t = hit != nullptr ? &hit->transform() : nullptr; t != nullptr;
         t = t->parent()) {
        if (HasHandler(t->gameObject(), wantsDrag)) {
            return &t->gameObject();
        }
    }
    return nullptr;
}

}  // namespace

// ------------------------------------------------------------------------------- geometry

bool UiPlacement::Invert(Vec2 screen, Vec2& local) const {
    // Solves screen = origin + x * xAxis + y * yAxis. With origin (0, 100) and axes (2, 0) and (0,
    // -2), screen (20, 60) gives d = (20, -40), det = -4 and local (10, 20). A placement scaled to
    // nothing has no inverse; `local` is then left as it was.
    float det = xAxis.x * yAxis.y - xAxis.y * yAxis.x;
    if (std::abs(det) < 1e-8f) {
        return false;
    }
    Vec2 d = screen - origin;
    local = {(d.x * yAxis.y - d.y * yAxis.x) / det, (xAxis.x * d.y - xAxis.y * d.x) / det};
    return true;
}

// Measured along x only, so a rect scaled differently in y reports its horizontal scale.
float UiPlacement::Scale() const {
    return glm::length(xAxis);
}

void RectTransform::ScreenCorners(Vec2 out[4]) const {
    Vec2 lo = localMin();
    Vec2 hi = localMax();
    out[0] = place.Apply({lo.x, hi.y});
    out[1] = place.Apply({hi.x, hi.y});
    out[2] = place.Apply({hi.x, lo.y});
    out[3] = place.Apply({lo.x, lo.y});
}

Vec2 RectTransform::ScreenCentre() const {
    return place.Apply((localMin() + localMax()) * 0.5f);
}

// Tested in local space, so a turned rect is hit by its true shape and not by its screen box.
// Edges count as inside.
bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
    Vec2 local;
    if (!place.Invert(screen, local)) {
        return false;
    }
    Vec2 lo = localMin();
    Vec2 hi = localMax();
    return local.x >= lo.x && local.x <= hi.x && local.y >= lo.y && local.y <= hi.y;
}

// The pivot can stay as it is: with no size delta and no offset, the rect covers the parent for
// every pivot.
void RectTransform::SetFill() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {0, 0};
    sizeDelta = {0, 0};
}

float Canvas::ScaleFactorFor(Vec2 screen) const {
    // Log-space blend between matching the width and matching the height.
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // With a reference of 1000 x 500, a screen of 2000 x 500 and m = 0.5, w is 1 and h is 0,
    // giving a scale of 2^0.5, about 1.41. The lower bounds of 1 keep zero sizes out of the
    // division and the logarithm.
    float w = std::log2(std::max(screen.x, 1.0f) / std::max(referenceResolution.x, 1.0f));
    float h = std::log2(std::max(screen.y, 1.0f) / std::max(referenceResolution.y, 1.0f));
    return std::exp2((1.0f - m) * w + m * h);
}

void Canvas::OnEnable() {
    if (UiSystem* s = SystemOf(*this, true)) {
        s->Register(this);
    }
}

void Canvas::OnDisable() {
    if (UiSystem* s = SystemOf(*this, false)) {
        s->Unregister(this);
    }
}

// ------------------------------------------------------------------------------- system

UiSystem::UiSystem(World& w) : world(w) {
    overlayId = world.GetSystem<RenderSystem>().AddOverlay(100, [this](Painter& painter) {
        Layout();
        // Drawing walks a copy, so a change to `canvases` meanwhile cannot invalidate the loop.
        std::vector<Canvas*> list = canvases;
        for (Canvas* c : list) {
            DrawNode(painter, c->gameObject(), 1.0f, nullptr);
        }
        painter.SetClip(nullptr);
    });
}

// The render system was made first, so it still exists here (the world ends its systems
// newest first): take the pass that points at this system off it.
UiSystem::~UiSystem() {
    if (auto* render = world.FindSystem<RenderSystem>()) {
        render->RemoveOverlay(overlayId);
    }
}

void UiSystem::Register(Canvas* canvas) {
    // Registering twice keeps one entry, so a canvas is not drawn twice. Canvases of equal order
    // stay in the order they were registered.
    if (std::find(canvases.begin(), canvases.end(), canvas) == canvases.end()) {
        canvases.push_back(canvas);
    }
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
}

void UiSystem::Unregister(Canvas* canvas) {
    std::erase(canvases, canvas);
}

void UiSystem::Focus(InputField* field) {
    InputField* old = focused.Get();
    if (old == field) {
        return;
    }
    // Must change before the old field is told: DeactivateInputField asks whether it is still the
    // focused field and would otherwise call back to clear the new focus.
    focused = Ref<InputField>(field);
    if (old != nullptr) {
        old->DeactivateInputField();
    }
}

void UiSystem::Layout() {
    Vec2 screen = world.GetSystem<RenderSystem>().ScreenSize();
    // Sorted again on each layout, since sortingOrder can change after a canvas has registered.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    for (Canvas* canvas : canvases) {
        float s = canvas->ScaleFactorFor(screen);
        canvas->lastScale = s;
        // Canvas units start at the bottom left with y up, while screen y runs down. At s = 2 on a
        // screen 1080 high, local (10, 20) lands at (20, 1040).
        UiPlacement root{{0, screen.y}, {s, 0}, {0, -s}};
        GameObject& go = canvas->gameObject();
        Vec2 size = screen / s;
        // The canvas's own rect is forced to the whole screen, whatever its anchors and size say.
        if (auto* rt = go.GetComponent<RectTransform>()) {
            rt->rectSize = size;
            rt->pivot = {0, 0};
            rt->place = root;
        }
        for (Transform* child : go.transform().children()) {
            if (child->gameObject().activeSelf()) {
                LayoutNode(child->gameObject(), root, {0, 0}, size);
            }
        }
    }
}

// The parent's box is in the parent's local units. An object without a RectTransform passes
// placement and box on unchanged, so its children anchor to the nearest rect above.
void UiSystem::LayoutNode(GameObject& go, const UiPlacement& parent, Vec2 parentMin,
                          Vec2 parentMax) {
    UiPlacement place = parent;
    Vec2 lo = parentMin;
    Vec2 hi = parentMax;
    if (auto* rt = go.GetComponent<RectTransform>()) {
        Vec2 span = parentMax - parentMin;
        // In a parent spanning 0 to 200, anchors 0.25 and 0.75 give 50 and 150; a size delta of
        // -20 leaves a width of 80, and a pivot of 0.5 sits at 100. A size that would be negative
        // becomes zero.
        Vec2 a0 = parentMin + span * rt->anchorMin;
        Vec2 a1 = parentMin + span * rt->anchorMax;
        rt->rectSize = glm::max((a1 - a0) + rt->sizeDelta, Vec2(0));
        Vec2 pivotAt = a0 + (a1 - a0) * rt->pivot + rt->anchoredPosition;
        const Transform& t = go.transform();
        Vec3 offset = t.localPosition();
        Vec3 scale = t.localScale();
        float angle = glm::radians(t.localEulerAngles().z);
        float c = std::cos(angle);
        float s = std::sin(angle);
        // The origin is the pivot point, so turning and scaling happen around it. Only the z angle
        // is used.
        place.origin = parent.Apply(pivotAt + Vec2(offset.x, offset.y));
        place.xAxis = parent.xAxis * (c * scale.x) + parent.yAxis * (s * scale.x);
        place.yAxis = parent.xAxis * (-s * scale.y) + parent.yAxis * (c * scale.y);
        rt->place = place;
        lo = rt->localMin();
        hi = rt->localMax();
    }
    // Arrange rewrites the children's anchors and offsets, so it has to run before they are laid
    // out below.
    if (auto* group = go.GetComponent<VerticalLayoutGroup>();
        group != nullptr && group->enabled()) {
        float height = group->Arrange();
        auto* rt = go.GetComponent<RectTransform>();
        if (rt != nullptr && group->fitContentHeight) {
            // Keep the anchors: only the size delta grows or shrinks to hold every row.
            rt->sizeDelta.y += height - rt->rectSize.y;
            // rectSize was worked out before the delta changed, and the children need the new
            // height in this pass. `place` still holds, because the pivot's position does not
            // depend on sizeDelta.
            rt->rectSize.y = height;
        }
        if (rt != nullptr) {
            lo = rt->localMin();
            hi = rt->localMax();
        }
    }
    for (Transform* child : go.transform().children()) {
        if (child->gameObject().activeSelf()) {
            LayoutNode(child->gameObject(), place, lo, hi);
        }
    }
}

void UiSystem::DrawNode(Painter& painter, GameObject& go, float alpha, const Vec4* clip) {
    if (!go.activeSelf()) {
        return;
    }
    if (auto* group = go.GetComponent<CanvasGroup>()) {
        // Opacity multiplies down the tree: 0.5 inside 0.5 draws at 0.25. At zero the whole
        // subtree is skipped.
        alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
    }
    if (alpha <= 0.0f) {
        return;
    }
    auto* rt = go.GetComponent<RectTransform>();
    if (rt != nullptr) {
        for (Graphic* g : go.GetComponents<Graphic>()) {
            if (g->enabled()) {
                g->Draw(painter, *rt, alpha);
            }
        }
        if (auto* field = go.GetComponent<InputField>(); field != nullptr && field->isFocused()) {
            field->DrawCaret(painter, alpha);
        }
    }
    Vec4 inner;
    const Vec4* childClip = clip;
    auto* scroll = go.GetComponent<ScrollRect>();
    if (scroll != nullptr && rt != nullptr) {
        // Cut against the outer clip, so a nested scroll view cannot draw outside the one around
        // it. The view's own graphics were drawn above under the outer clip. `inner` must outlive
        // the child loop, as childClip points to it.
        inner = Overlap(ScreenBox(*rt), clip);
        childClip = &inner;
        painter.SetClip(childClip);
    }
    for (Transform* child : go.transform().children()) {
        DrawNode(painter, child->gameObject(), alpha, childClip);
    }
    // True only when this object set a clip of its own; later siblings need the outer one back.
    if (childClip != clip) {
        painter.SetClip(clip);
    }
}

// Each match overwrites `hit`, so the last one in drawing order wins. `blocked` is inherited, and
// a group further down cannot lift it. Opacity plays no part: an object faded to zero can still be
// hit.
void UiSystem::HitNode(GameObject& go, Vec2 screen, bool blocked, const Vec4* clip,
                       GameObject*& hit) {
    if (!go.activeSelf()) {
        return;
    }
    if (auto* group = go.GetComponent<CanvasGroup>(); group != nullptr && !group->blocksRaycasts) {
        blocked = true;
    }
    auto* rt = go.GetComponent<RectTransform>();
    if (!blocked && rt != nullptr && Inside(clip, screen) && rt->ContainsScreenPoint(screen)) {
        for (Graphic* g : go.GetComponents<Graphic>()) {
            if (g->enabled() && g->raycastTarget) {
                hit = &go;
                break;
            }
        }
    }
    Vec4 inner;
    const Vec4* childClip = clip;
    if (go.GetComponent<ScrollRect>() != nullptr && rt != nullptr) {
        inner = Overlap(ScreenBox(*rt), clip);
        childClip = &inner;
    }
    for (Transform* child : go.transform().children()) {
        HitNode(child->gameObject(), screen, blocked, childClip, hit);
    }
}

GameObject* UiSystem::HitTest(Vec2 screen) {
    GameObject* hit = nullptr;
    for (Canvas* canvas : canvases) {
        if (canvas->isActiveAndEnabled()) {
            HitNode(canvas->gameObject(), screen, false, nullptr, hit);
        }
    }
    return hit;
}

void UiSystem::BeforeFrame() {
    Layout();
    RoutePointer();
    // Read after routing, so a field focused by this frame's click already receives this frame's
    // text.
    if (InputField* field = focused.Get()) {
        if (field->isActiveAndEnabled()) {
            field->HandleKeyboard();
        } else {
            // Goes through DeactivateInputField, so a field hidden while being edited still
            // reports onEndEdit.
            Focus(nullptr);
        }
    }
}

void UiSystem::RoutePointer() {
    Vec2 pos = Input::pointerPosition();
    GameObject* hit = HitTest(pos);
    pointerOverUi = hit != nullptr;
    if (Input::GetPointerDown()) {
        // The two targets may differ: in a button inside a scroll view, the button takes the press
        // and the view the drag.
        GameObject* target = HandlerFor(hit, false);
        pressed = Ref<GameObject>(target);
        dragTarget = Ref<GameObject>(HandlerFor(hit, true));
        pressPosition = pos;
        lastPosition = pos;
        pressCancelled = false;
        dragging = false;
        // Compared with the handler and not the hit, so pressing a child of the field keeps the
        // focus.
        if (InputField* field = focused.Get(); field != nullptr && &field->gameObject() != target) {
            Focus(nullptr);
        }
        PointerEventData e{pos, pos, {0, 0}};
        ForEachHandler(target, [&](PointerHandler& h) { h.OnUiPointerDown(e); });
    } else if (Input::GetPointerHeld() && pos != lastPosition) {
        GameObject* drag = dragTarget.Get();
        if (drag != nullptr) {
            bool direct = drag == pressed.Get();  // a slider follows the finger at once
            // Moving 6 px across and 9 down is about 10.8 px, enough to start a drag.
            if (!dragging && (direct || glm::distance(pos, pressPosition) > kDragThreshold)) {
                dragging = true;
                // The drag starts where the finger went down, so a list follows it exactly.
                lastPosition = pressPosition;
                if (!direct && pressed && !pressCancelled) {
                    // The scroll view takes over: the pressed button will not click.
                    pressCancelled = true;
                    // The up event lets the pressed widget drop its pressed look; pressCancelled
                    // then prevents a second one on release.
                    PointerEventData up{pos, pressPosition, {0, 0}};
                    ForEachHandler(pressed.Get(), [&](PointerHandler& h) { h.OnUiPointerUp(up); });
                }
            }
            if (dragging) {
                PointerEventData e{pos, pressPosition, pos - lastPosition};
                ForEachHandler(drag, [&](PointerHandler& h) { h.OnUiDrag(e); });
            }
        }
        lastPosition = pos;
    }
    // Not an else branch, so a press and a release within one frame are both handled.
    if (Input::GetPointerUp()) {
        GameObject* target = pressed.Get();
        if (target != nullptr && !pressCancelled) {
            PointerEventData e{pos, pressPosition, pos - lastPosition};
            ForEachHandler(target, [&](PointerHandler& h) { h.OnUiPointerUp(e); });
            // A click needs the release over the object that was pressed. `pressed` is read again
            // because the up handlers ran in between.
            if (HandlerFor(hit, false) == target && pressed.Get() == target) {
                ForEachHandler(target, [&](PointerHandler& h) { h.OnUiPointerClick(e); });
            }
        }
        pressed.Reset();
        dragTarget.Reset();
        dragging = false;
    }
}

GameObject* UiSystem::LoadLayout(const std::string& name, Transform* parent) {
    // The folder and the file share the name: "Shop" loads "Prefabs/UI/Panels/Shop/Shop".
    std::string path = "Prefabs/UI/Panels/" + name + "/" + name;
    if (GameObject* layout = Resources::Load(path)) {
        return Instantiate(*layout, parent);
    }
    // Resources has logged the error naming the file; show that something is missing.
    GameObject* box = world.CreateObject(name + " (missing layout)", parent);
    auto* rt = box->AddComponent<RectTransform>();
    rt->SetFill();
    box->AddComponent<Image>()->color = {0.55f, 0.1f, 0.45f, 0.9f};
    GameObject* label = world.CreateObject("Message", &box->transform());
    label->AddComponent<RectTransform>()->SetFill();
    auto* text = label->AddComponent<Text>();
    text->text = "Missing screen layout: " + name;
    text->fontSize = 56;
    // Lets a long name shrink towards minSize to fit the box.
    text->bestFit = true;
    return box;
}

}  // namespace engine
