#include "tools/artgen/Catalogue.h"
#include "tools/artgen/Palette.h"
#include "tools/artgen/Style.h"

#include <cmath>

// The reward screens' props: the gift box (body and lid apart, so the lid can fly off), the
// prize box's chests closed and open, and the light rays behind a prize.
namespace artgen {

namespace {

Paint Vertical(Vec2 centre, float half, Color top, Color bottom) {
    return Paint::Linear(centre - Vec2(0, half), top, centre + Vec2(0, half), bottom);
}

// The box body: a red box with a gold ribbon down its middle, seen from the front.
void GiftBox(Canvas& c, Rng&) {
    const Vec2 o = c.Centre();
    const Shape body = RoundRect(o + Vec2(0, 8), {112, 72}, 14);
    c.Shadow(body, {0, 8}, 10, pal::kShadow);
    DrawPart(c, body, Vertical(o, 80, pal::kRed.Shade(0.15f), pal::kRedDark), 5);
    const Shape ribbon = RoundRect(o + Vec2(0, 8), {22, 72}, 3);
    DrawPart(c, ribbon, Vertical(o, 80, pal::kYellow, pal::kGold), 4, false);
    // A darker band under the lid's shadow.
    c.Fill(RoundRect(o + Vec2(0, -56), {106, 6}, 3), pal::kInk.WithAlpha(0.25f));
}

// The lid with its bow.
void GiftLid(Canvas& c, Rng&) {
    const Vec2 o = c.Centre() + Vec2(0, 14);
    for (float side : {-1.0f, 1.0f}) {
        const Shape loop = Ellipse(o + Vec2(side * 34, -30), {34, 20}, side * -28);
        DrawPart(c, loop, Vertical(o - Vec2(0, 30), 22, pal::kYellow, pal::kGold), 4.5f);
        c.Fill(Ellipse(o + Vec2(side * 34, -30), {14, 7}, side * -28), pal::kGoldDark);
    }
    const Shape lid = RoundRect(o + Vec2(0, 6), {124, 24}, 12);
    DrawPart(c, lid, Vertical(o + Vec2(0, 6), 24, pal::kRed.Shade(0.25f), pal::kRed), 5);
    DrawPart(c, RoundRect(o + Vec2(0, 6), {24, 24}, 3),
             Vertical(o + Vec2(0, 6), 24, pal::kYellow, pal::kGold), 4, false);
    DrawFlat(c, Circle(o + Vec2(0, -22), 13), pal::kYellow, 4);
}

// A wooden chest with gold bands; an open one shows its glowing coins under the raised lid.
void Chest(Canvas& c, bool open) {
    const Vec2 o = c.Centre() + Vec2(0, 12);
    const Color wood = pal::kBrown;
    if (open) {
        c.Shadow(Ellipse(o + Vec2(0, -22), {70, 34}), {0, 0}, 18, pal::kYellow.WithAlpha(0.9f));
        DrawPart(c, RoundRect(o + Vec2(0, -62), {80, 26}, 14),
                 Vertical(o - Vec2(0, 62), 26, wood.Shade(0.05f), wood.Shade(-0.25f)), 5);
        c.Fill(RoundRect(o + Vec2(0, -22), {72, 14}, 5), pal::kInk);
        for (int i = 0; i < 7; ++i) {
            const float x = -54.0f + 18.0f * static_cast<float>(i);
            DrawFlat(c, Circle(o + Vec2(x, -24.0f - static_cast<float>(i % 2) * 8.0f), 12),
                     Vertical(o - Vec2(0, 24), 12, pal::kYellow, pal::kGold), 3);
        }
    } else {
        DrawPart(c, RoundRect(o + Vec2(0, -26), {82, 34}, 26),
                 Vertical(o - Vec2(0, 26), 34, wood.Shade(0.18f), wood), 5);
    }
    const Shape body = RoundRect(o + Vec2(0, 30), {82, 38}, 9);
    c.Shadow(body, {0, 6}, 8, pal::kShadow);
    DrawPart(c, body, Vertical(o + Vec2(0, 30), 38, wood.Shade(0.08f), pal::kBrownDark), 5);
    for (float x : {-52.0f, 52.0f}) {
        const float top = open ? -6.0f : -58.0f;
        c.Fill(RoundRect(o + Vec2(x, (top + 66) * 0.5f), {9, (66 - top) * 0.5f}, 2), pal::kGold);
    }
    DrawPart(c, RoundRect(o + Vec2(0, open ? 6.0f : -2.0f), {16, 20}, 5), pal::kGold, 4);
    c.Fill(Circle(o + Vec2(0, open ? 3.0f : -5.0f), 5), pal::kInk);
}

// Soft rays of light fanning out from the middle.
void Rays(Canvas& c, Rng&) {
    const Vec2 o = c.Centre();
    const float r = c.Centre().x;
    constexpr int kRays = 12;
    for (int i = 0; i < kRays; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / kRays;
        const float w = 0.11f;
        const Shape ray = Polygon({o, o + r * Vec2(std::cos(a - w), std::sin(a - w)),
                                   o + r * Vec2(std::cos(a + w), std::sin(a + w))});
        c.Fill(ray, Paint::Radial(o, r, pal::kYellow.WithAlpha(0.85f), pal::kYellow.WithAlpha(0)));
    }
    c.Fill(Circle(o, r * 0.45f),
           Paint::Radial(o, r * 0.45f, pal::kWhite.WithAlpha(0.9f), pal::kYellow.WithAlpha(0)));
}

}  // namespace

void AddRewardArt(Catalogue& cat) {
    auto add = [&](std::string name, int w, int h, std::function<void(Canvas&, Rng&)> f) {
        cat.sprites.push_back({"Rewards/" + name, w, h, {0.5f, 0.5f}, 100, {}, std::move(f)});
    };
    add("gift_box", 256, 184, GiftBox);
    add("gift_lid", 288, 110, GiftLid);
    add("chest_closed", 200, 180, [](Canvas& c, Rng&) { Chest(c, false); });
    add("chest_open", 200, 180, [](Canvas& c, Rng&) { Chest(c, true); });
    add("rays", 256, 256, Rays);
}

}  // namespace artgen
