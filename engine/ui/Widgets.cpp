#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/ui/Ui.h"

namespace engine {

namespace {

UiSystem* UiOf(const Component& c) {
    World* w = c.gameObject().world();
    return w != nullptr ? w->FindSystem<UiSystem>() : nullptr;
}

void QuadLocal(Painter& painter, const Sprite* sprite, const UiPlacement& place, Vec2 lo, Vec2 hi,
               Vec4 uv, const Color& color) {
    Vec2 corners[4] = {place.Apply({lo.x, hi.y}), place.Apply({hi.x, hi.y}),
                       place.Apply({hi.x, lo.y}), place.Apply({lo.x, lo.y})};
    painter.Quad(sprite, corners, uv, color);
}

// The nine pieces of a sliced image that is not turned, with every cut on a whole screen
// pixel: pieces placed at fractional pixels leave one-pixel gaps between them, because the
// renderer truncates each piece's position and size on its own. `xs` and `ys` are the cuts in
// local units (ys from the top), `us` and `vs` in the picture. False when the placement is
// turned and the pieces must go through the general path.
bool DrawSlicesOnPixelGrid(Painter& painter, const Sprite* sprite, const UiPlacement& place,
                           const float xs[4], const float ys[4], const float us[4],
                           const float vs[4], const Color& color) {
    const float eps = 1e-4f;
    if (std::abs(place.xAxis.y) > eps || std::abs(place.yAxis.x) > eps) {
        return false;
    }
    float sx[4];
    float sy[4];
    for (int i = 0; i < 4; ++i) {
        sx[i] = std::round(place.origin.x + xs[i] * place.xAxis.x);
        sy[i] = std::round(place.origin.y + ys[i] * place.yAxis.y);
    }
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (sx[col] == sx[col + 1] || sy[row] == sy[row + 1]) {
                continue;  // a piece squeezed below one pixel
            }
            const Vec2 corners[4] = {{sx[col], sy[row]},
                                     {sx[col + 1], sy[row]},
                                     {sx[col + 1], sy[row + 1]},
                                     {sx[col], sy[row + 1]}};
            painter.Quad(sprite, corners, {us[col], vs[row], us[col + 1], vs[row + 1]}, color);
        }
    }
    return true;
}

// Bytes of the last UTF-8 character of `s`.
size_t LastCharBytes(const std::string& s) {
    size_t n = 1;
    while (n < s.size() && (static_cast<unsigned char>(s[s.size() - n]) & 0xC0) == 0x80) {
        ++n;
    }
    return std::min(n, s.size());
}

size_t CountChars(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) {
        n += (c & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

}  // namespace

// ------------------------------------------------------------------------------- Image

void Image::Draw(Painter& painter, const RectTransform& rect, float alpha) {
    Color c = DrawColor(alpha);
    if (c.a <= 0) {
        return;
    }
    const Sprite* sp = sprite.empty() ? nullptr : painter.renderSystem().LoadSprite(sprite);
    const UiPlacement& place = rect.placement();
    Vec2 lo = rect.localMin();
    Vec2 hi = rect.localMax();
    Vec2 size = hi - lo;
    if (size.x <= 0 || size.y <= 0) {
        return;
    }
    if (preserveAspect && sp != nullptr && sp->width > 0 && sp->height > 0) {
        float aspect = static_cast<float>(sp->width) / static_cast<float>(sp->height);
        Vec2 fit = size.x / size.y > aspect ? Vec2(size.y * aspect, size.y)
                                            : Vec2(size.x, size.x / aspect);
        Vec2 mid = (lo + hi) * 0.5f;
        lo = mid - fit * 0.5f;
        hi = mid + fit * 0.5f;
        size = fit;
    }
    bool sliced = type == ImageType::Sliced && sp != nullptr &&
                  (sp->border.x + sp->border.y + sp->border.z + sp->border.w) > 0;
    if (sliced) {
        // Borders in picture pixels, drawn at 100 picture pixels per reference unit... scaled
        // by the sprite's pixels per unit, and shrunk when the rect is smaller than them.
        float unit = 100.0f / std::max(sp->pixelsPerUnit, 1e-3f);
        Vec4 b = sp->border * unit;  // left, top, right, bottom
        float kx = std::min(1.0f, size.x / std::max(b.x + b.z, 1e-3f));
        float ky = std::min(1.0f, size.y / std::max(b.y + b.w, 1e-3f));
        float xs[4] = {lo.x, lo.x + b.x * kx, hi.x - b.z * kx, hi.x};
        float ys[4] = {hi.y, hi.y - b.y * ky, lo.y + b.w * ky, lo.y};
        float w = static_cast<float>(sp->width);
        float h = static_cast<float>(sp->height);
        float us[4] = {0, sp->border.x / w, 1 - sp->border.z / w, 1};
        float vs[4] = {0, sp->border.y / h, 1 - sp->border.w / h, 1};
        if (DrawSlicesOnPixelGrid(painter, sp, place, xs, ys, us, vs, c)) {
            return;
        }
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                QuadLocal(painter, sp, place, {xs[col], ys[row + 1]}, {xs[col + 1], ys[row]},
                          {us[col], vs[row], us[col + 1], vs[row + 1]}, c);
            }
        }
        return;
    }
    if (type != ImageType::Filled) {
        QuadLocal(painter, sp, place, lo, hi, {0, 0, 1, 1}, c);
        return;
    }
    float f = std::clamp(fillAmount, 0.0f, 1.0f);
    if (f <= 0) {
        return;
    }
    if (fillMethod == FillMethod::Horizontal) {
        if (fillOrigin == 1) {
            QuadLocal(painter, sp, place, {hi.x - size.x * f, lo.y}, hi, {1 - f, 0, 1, 1}, c);
        } else {
            QuadLocal(painter, sp, place, lo, {lo.x + size.x * f, hi.y}, {0, 0, f, 1}, c);
        }
        return;
    }
    if (fillMethod == FillMethod::Vertical) {
        if (fillOrigin == 1) {
            QuadLocal(painter, sp, place, {lo.x, hi.y - size.y * f}, hi, {0, 0, 1, f}, c);
        } else {
            QuadLocal(painter, sp, place, lo, {hi.x, lo.y + size.y * f}, {0, 1 - f, 1, 1}, c);
        }
        return;
    }
    // Radial: a fan from the centre sweeping 360 * f degrees from the origin side.
    static const float kStart[4] = {-90, 0, 90, 180};  // bottom, right, top, left (y up)
    float start = kStart[std::clamp(fillOrigin, 0, 3)];
    float sweep = 360.0f * f * (fillClockwise ? -1.0f : 1.0f);
    Vec2 mid = (lo + hi) * 0.5f;
    Vec2 half = size * 0.5f;
    int steps = std::max(2, static_cast<int>(std::ceil(96 * f)));
    std::vector<Vertex> verts;
    std::vector<int> tris;
    auto vertexAt = [&](Vec2 p) {
        Vec2 uv((p.x - lo.x) / size.x, (hi.y - p.y) / size.y);
        return Vertex{place.Apply(p), c, uv};
    };
    verts.push_back(vertexAt(mid));
    for (int i = 0; i <= steps; ++i) {
        float a = glm::radians(start + sweep * static_cast<float>(i) / static_cast<float>(steps));
        Vec2 d(std::cos(a), std::sin(a));
        // Where the ray from the centre leaves the rectangle.
        float t = std::min(std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e9f,
                           std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e9f);
        verts.push_back(vertexAt(mid + d * t));
        if (i > 0) {
            tris.insert(tris.end(), {0, i, i + 1});
        }
    }
    painter.Triangles(sp, verts, tris);
}

// ------------------------------------------------------------------------------- Text

int Text::LargestFittingSize(int smallest, int largest, const std::function<bool(int)>& fits) {
    // The largest size in [smallest, largest] that fits, else the smallest: what trying every
    // size from the largest down gives, with a handful of measurements instead of one a size.
    // A text grows with its size, so the sizes that fit lie below those that do not. Texts
    // mostly fit at or just below their largest size, so steps down from it double until one
    // fits, and the boundary between that and the last that did not is found by halving.
    // Hinting can make a text a pixel narrower at a size one or two above another, so the few
    // sizes just above the boundary are tried as well: a text grows by several pixels a size,
    // and one that fits at none of them fits at no larger size.
    constexpr int kSizesAbove = 3;
    if (largest <= smallest) {
        return smallest;
    }
    if (fits(largest)) {
        return largest;
    }
    int good = smallest - 1;  // fits, or below the range
    int bad = largest;        // does not fit
    for (int step = 1; bad - step >= smallest; step *= 2) {
        if (fits(bad - step)) {
            good = bad - step;
            break;
        }
        bad -= step;
    }
    while (bad - good > 1) {
        const int mid = good + (bad - good) / 2;
        (fits(mid) ? good : bad) = mid;
    }
    // good + 1 does not fit; look on while one of the kSizesAbove sizes above `good` may.
    for (int next = good + 2, last = good + kSizesAbove; next <= std::min(largest, last); ++next) {
        if (fits(next)) {
            good = next;
            last = next + kSizesAbove;
        }
    }
    return std::max(good, smallest);
}

// The font size, pixel size, wrap width and measured block of the text for layout's inputs.
void Text::Fit(Painter& painter, Layout& out) const {
    const Vec2 box = out.box;
    const float k = out.scale;
    int wrapWidth = wrap ? std::max(1, static_cast<int>(box.x)) : 0;
    int size = fontSize;
    auto lineFits = [&](int px) {
        return text.find('\n') == std::string::npos &&
               painter.MeasureText(text, px, bold, 0).x <= box.x + 0.5f;
    };
    if (bestFit && !text.empty()) {
        auto fits = [&](int s) {
            Vec2 m = painter.MeasureText(text, std::max(1, static_cast<int>(std::lround(s * k))),
                                         bold, wrapWidth);
            return m.x <= box.x + 0.5f && m.y <= box.y + 0.5f;
        };
        size = LargestFittingSize(std::max(minSize, 1), std::max(maxSize, minSize), fits);
    }
    const int px = std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * k)));
    if (wrapWidth > 0 && lineFits(px)) {
        wrapWidth = 0;  // one line that fits is laid out as a line, aligned by the box
    }
    out.size = size;
    out.pixelSize = px;
    out.wrapWidth = wrapWidth;
    out.measured = text.empty() ? Vec2(0, static_cast<float>(px) * 1.15f)
                                : painter.MeasureText(text, px, bold, wrapWidth);
}

void Text::Draw(Painter& painter, const RectTransform& rect, float alpha) {
    block = {0, 0, 0, 0};
    Color c = DrawColor(alpha);
    Vec2 corners[4];
    rect.ScreenCorners(corners);
    Vec2 boxLo = glm::min(glm::min(corners[0], corners[1]), glm::min(corners[2], corners[3]));
    Vec2 boxHi = glm::max(glm::max(corners[0], corners[1]), glm::max(corners[2], corners[3]));
    Vec2 box = boxHi - boxLo;
    Layout wanted;
    wanted.system = &painter.renderSystem();
    wanted.text = text;
    wanted.fontSize = fontSize;
    wanted.minSize = minSize;
    wanted.maxSize = maxSize;
    wanted.bold = bold;
    wanted.wrap = wrap;
    wanted.bestFit = bestFit;
    wanted.box = box;
    wanted.scale = rect.placement().Scale();
    if (!layout.SameInputs(wanted)) {
        Fit(painter, wanted);
        layout = std::move(wanted);
    }
    shownSize = layout.size;
    pixelSize = layout.pixelSize;
    const int wrapWidth = layout.wrapWidth;
    int col = static_cast<int>(alignment) % 3;
    int row = static_cast<int>(alignment) / 3;
    const Vec2 m = layout.measured;
    float x = boxLo.x + (col == 0 ? 0.0f : col == 1 ? (box.x - m.x) * 0.5f : box.x - m.x);
    float y = boxLo.y + (row == 0 ? 0.0f : row == 1 ? (box.y - m.y) * 0.5f : box.y - m.y);
    block = {x, y, text.empty() ? 0.0f : m.x, m.y};
    if (text.empty() || c.a <= 0) {
        return;
    }
    painter.Text(text, pixelSize, bold, c, {x, y}, wrapWidth, col);
}

// ------------------------------------------------------------------------------- Selectable

bool Selectable::IsInteractable() const {
    if (!interactable || !isActiveAndEnabled()) {
        return false;
    }
    for (const Transform* t = &transform(); t != nullptr; t = t->parent()) {
        if (const auto* group = t->gameObject().GetComponent<CanvasGroup>();
            group != nullptr && !group->interactable) {
            return false;
        }
    }
    return true;
}

void Selectable::OnUiPointerDown(const PointerEventData&) {
    if (!IsInteractable()) {
        return;
    }
    pressed = true;
    Graphic* g = targetGraphic ? targetGraphic.Get() : GetComponent<Graphic>();
    if (g != nullptr) {
        g->pressShade = 0.82f;
    }
}

void Selectable::OnUiPointerUp(const PointerEventData&) {
    pressed = false;
    Graphic* g = targetGraphic ? targetGraphic.Get() : GetComponent<Graphic>();
    if (g != nullptr) {
        g->pressShade = 1;
    }
}

void Button::OnUiPointerClick(const PointerEventData&) {
    if (IsInteractable()) {
        onClick.Invoke();
    }
}

// ------------------------------------------------------------------------------- Slider

float Slider::Clamp(float v) const {
    float lo = std::min(minValue, maxValue);
    float hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

float Slider::normalizedValue() const {
    float span = maxValue - minValue;
    return std::abs(span) < 1e-9f ? 0.0f : (Clamp(value) - minValue) / span;
}

void Slider::SetValue(float v) {
    float next = Clamp(v);
    if (next == value) {
        return;
    }
    value = next;
    onValueChanged.Invoke(value);
}

void Slider::SetValueWithoutNotify(float v) {
    value = Clamp(v);
}

void Slider::SetFromPointer(Vec2 screen) {
    auto* rt = GetComponent<RectTransform>();
    Vec2 local;
    if (rt == nullptr || !rt->placement().Invert(screen, local)) {
        return;
    }
    float w = rt->size().x;
    float t = w > 0 ? (local.x - rt->localMin().x) / w : 0.0f;
    SetValue(minValue + std::clamp(t, 0.0f, 1.0f) * (maxValue - minValue));
}

void Slider::OnUiPointerDown(const PointerEventData& e) {
    Selectable::OnUiPointerDown(e);
    if (IsInteractable()) {
        SetFromPointer(e.position);
    }
}

void Slider::OnUiDrag(const PointerEventData& e) {
    if (IsInteractable()) {
        SetFromPointer(e.position);
    }
}

void Slider::LateUpdate() {
    value = Clamp(value);
    float t = normalizedValue();
    if (RectTransform* fill = fillRect.Get()) {
        fill->anchorMin.x = 0;
        fill->anchorMax.x = t;
    }
    if (RectTransform* handle = handleRect.Get()) {
        handle->anchorMin.x = t;
        handle->anchorMax.x = t;
    }
}

// ------------------------------------------------------------------------------- InputField

void InputField::ActivateInputField() {
    if (!IsInteractable()) {
        return;
    }
    focused = true;
    if (UiSystem* ui = UiOf(*this)) {
        ui->Focus(this);
    }
}

void InputField::DeactivateInputField() {
    if (!focused) {
        return;
    }
    focused = false;
    if (UiSystem* ui = UiOf(*this); ui != nullptr && ui->focusedField() == this) {
        ui->Focus(nullptr);
    }
    onEndEdit.Invoke(text);
}

void InputField::SetText(const std::string& value) {
    std::string next = value;
    if (characterLimit > 0) {
        while (CountChars(next) > static_cast<size_t>(characterLimit)) {
            next.resize(next.size() - LastCharBytes(next));
        }
    }
    if (next == text) {
        return;
    }
    text = next;
    onValueChanged.Invoke(text);
}

void InputField::OnUiPointerClick(const PointerEventData&) {
    ActivateInputField();
}

void InputField::HandleKeyboard() {
    if (!focused) {
        return;
    }
    std::string next = text;
    for (size_t i = 0; i < Input::TextEntered().size();) {
        // One UTF-8 character at a time, so the limit never splits a character.
        unsigned char lead = static_cast<unsigned char>(Input::TextEntered()[i]);
        size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 4;
        len = std::min(len, Input::TextEntered().size() - i);
        std::string ch = Input::TextEntered().substr(i, len);
        i += len;
        if (ch == "\n" || ch == "\r") {
            continue;
        }
        if (characterLimit > 0 && CountChars(next) >= static_cast<size_t>(characterLimit)) {
            break;
        }
        next += ch;
    }
    if (Input::GetKeyDown(Key::Backspace) && !next.empty()) {
        next.resize(next.size() - LastCharBytes(next));
    }
    SetText(next);
    if (Input::GetKeyDown(Key::Return)) {
        DeactivateInputField();
    }
}

void InputField::LateUpdate() {
    if (Text* t = textComponent.Get()) {
        t->text = text;
    }
    if (Graphic* p = placeholder.Get()) {
        if (&p->gameObject() != &gameObject()) {
            if (p->gameObject().activeSelf() != text.empty()) {
                p->gameObject().SetActive(text.empty());
            }
        } else {
            p->SetEnabled(text.empty());
        }
    }
}

void InputField::DrawCaret(Painter& painter, float alpha) {
    // Blinks twice a second on real time, so it blinks in a paused game too.
    if (std::fmod(Time::unscaledTime(), 1.0) >= 0.5) {
        return;
    }
    Text* t = textComponent.Get();
    if (t == nullptr) {
        return;
    }
    Vec4 b = t->lastBlock();
    float h = std::max(static_cast<float>(t->lastPixelSize()) * 1.1f, b.w);
    float x = b.x + b.z + 2;
    Color c = t->color;
    c.a *= alpha;
    Vec2 corners[4] = {{x, b.y}, {x + 3, b.y}, {x + 3, b.y + h}, {x, b.y + h}};
    painter.Quad(nullptr, corners, {0, 0, 1, 1}, c);
}

// ------------------------------------------------------------------------------- ScrollRect

void ScrollRect::OnUiDrag(const PointerEventData& e) {
    RectTransform* c = content.Get();
    auto* view = GetComponent<RectTransform>();
    if (c == nullptr || view == nullptr) {
        return;
    }
    float k = std::max(view->placement().Scale(), 1e-6f);
    if (vertical) {
        c->anchoredPosition.y -= e.delta.y / k;  // finger up (screen y down) scrolls down the list
    }
    if (horizontal) {
        c->anchoredPosition.x += e.delta.x / k;
    }
    Clamp();
}

void ScrollRect::Clamp() {
    RectTransform* c = content.Get();
    auto* view = GetComponent<RectTransform>();
    if (c == nullptr || view == nullptr) {
        return;
    }
    float maxY = std::max(0.0f, c->size().y - view->size().y);
    c->anchoredPosition.y = std::clamp(c->anchoredPosition.y, 0.0f, maxY);
    float maxX = std::max(0.0f, c->size().x - view->size().x);
    c->anchoredPosition.x = std::clamp(c->anchoredPosition.x, -maxX, 0.0f);
}

float ScrollRect::verticalNormalizedPosition() const {
    RectTransform* c = content.Get();
    auto* view = GetComponent<RectTransform>();
    if (c == nullptr || view == nullptr) {
        return 0;
    }
    float maxY = c->size().y - view->size().y;
    return maxY > 0 ? c->anchoredPosition.y / maxY : 0.0f;
}

void ScrollRect::SetVerticalNormalizedPosition(float t) {
    RectTransform* c = content.Get();
    auto* view = GetComponent<RectTransform>();
    if (c == nullptr || view == nullptr) {
        return;
    }
    c->anchoredPosition.y =
        std::clamp(t, 0.0f, 1.0f) * std::max(0.0f, c->size().y - view->size().y);
}

// ------------------------------------------------------------------------------- layout

float VerticalLayoutGroup::Arrange() {
    float y = padding.z;
    bool any = false;
    for (Transform* child : transform().children()) {
        auto* rt = child->gameObject().GetComponent<RectTransform>();
        if (rt == nullptr || !child->gameObject().activeSelf()) {
            continue;
        }
        rt->anchorMin = {0, 1};
        rt->anchorMax = {1, 1};
        rt->pivot = {0.5f, 1};
        rt->sizeDelta.x = -(padding.x + padding.y);
        rt->anchoredPosition = {(padding.x - padding.y) * 0.5f, -y};
        y += rt->sizeDelta.y + spacing;
        any = true;
    }
    if (any) {
        y -= spacing;
    }
    return y + padding.w;
}

}  // namespace engine
