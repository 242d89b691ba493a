/*
 * Draws the collectable items, the route markers and the effect sprites, and also defines the gem,
 * key, coin and shield pictures that the icons reuse. Those shared pictures take a centre and a
 * size and scale their proportions from them, while most of the others measure the canvas they are
 * given. AddItemArt ties it together by storing name, size, pivot and drawing function in the
 * catalogue. Within a picture, glow or shadow comes first, then the ink rim, the body and the
 * highlights, since each layer covers the one before.
 */
#include "tools/artgen/Catalogue.h"
#include "tools/artgen/Palette.h"
#include "tools/artgen/Props.h"
#include "tools/artgen/Style.h"

#include <cmath>

namespace artgen {

void DrawGem(Canvas& c, Vec2 o, float r) {
    // A brilliant cut seen from above: eight outer facets around an octagonal table.
    Shape outline = RegularPolygon(o, r, 8, 22.5f, r * 0.08f);
    c.Fill(Expand(outline, r * 0.12f), pal::kInk);
    c.Fill(outline, Paint::Linear(o - Vec2(r), pal::kCyan.Shade(0.3f), o + Vec2(r), pal::kBlue));
    std::vector<Vec2> outer;
    std::vector<Vec2> inner;
    for (int i = 0; i < 8; ++i) {
        // Outer corners start at 112.5 degrees and step by 45. Each inner corner is turned another
        // 22.5 degrees, so inner[i] sits midway between outer[i] and outer[i + 1]; the triangles
        // below depend on that pairing.
        float a = 22.5f + 90.0f + 45.0f * static_cast<float>(i);
        outer.push_back(o + RotateVec({r * 0.97f, 0}, a));
        inner.push_back(o + RotateVec({r * 0.55f, 0}, a + 22.5f));
    }
    for (int i = 0; i < 8; ++i) {
        int j = (i + 1) % 8;
        // Facets facing the light are pale, those turned away deeper blue.
        Vec2 mid = (outer[i] + outer[j]) * 0.5f - o;
        // The light comes from the upper left. For the facet facing that way, mid is about
        // (-0.63r, -0.63r), giving 1.13, which is clamped to 1 and yields the palest colour. The
        // opposite facet gives -0.13, clamped to 0, the deepest blue.
        float light = std::clamp(0.5f - (mid.x + mid.y) / (2.0f * r), 0.0f, 1.0f);
        Color shade = Color::Lerp(pal::kBlueDark, pal::kCyan.Shade(0.5f), light);
        c.Fill(Polygon({outer[i], outer[j], inner[i]}), shade, 0.9f);
        // Adding 7 modulo 8 steps back by one and wraps, so i = 0 gives 7 and the index never
        // becomes negative.
        int k = (i + 7) % 8;
        c.Fill(Polygon({outer[i], inner[i], inner[k]}), shade.Shade(0.15f), 0.6f);
    }
    Shape table = Polygon(inner);
    // The table is laid over the inner ends of the facets, and the creases after it, so that its
    // fill does not cover them.
    c.Fill(table, Paint::Linear(o - Vec2(r * 0.5f), pal::kWhite, o + Vec2(r * 0.5f), pal::kCyan));
    for (int i = 0; i < 8; ++i) {
        c.Fill(Capsule(outer[i], inner[i], r * 0.025f), pal::kBlueDark, 0.5f);
    }
    c.Fill(Star(o + Vec2(-r * 0.25f, -r * 0.25f), r * 0.22f, r * 0.06f, 4), pal::kWhite, 0.95f);
}

// Lengths are fractions of s, with the key lying along +x before it is turned about o.
void DrawKey(Canvas& c, Vec2 o, float s, float angle) {
    // Turns a point given in key units into canvas coordinates. It moves positions only, so the
    // teeth must also pass angle to RoundRect or they would stay upright on a turned shaft.
    auto at = [&](Vec2 local) { return o + RotateVec(local * s, angle); };
    Shape bow = Ring(at({-0.28f, 0}), 0.17f * s, 0.13f * s);
    Shape shaft = Capsule(at({-0.1f, 0}), at({0.42f, 0}), 0.055f * s);
    Shape teeth = Union(RoundRect(at({0.3f, 0.1f}), Vec2(0.045f, 0.08f) * s, 0.02f * s, angle),
                        RoundRect(at({0.4f, 0.09f}), Vec2(0.045f, 0.07f) * s, 0.02f * s, angle));
    Shape key = Union({bow, shaft, teeth});
    // Bow, shaft and teeth share one outline because they were merged first. The gradient uses o
    // directly and is not rotated, so the light falls from the upper left whatever the angle.
    DrawPart(c, key,
             Paint::Linear(o - Vec2(s * 0.4f), pal::kYellow, o + Vec2(s * 0.4f), pal::kGold),
             s * 0.05f);
    c.Fill(Circle(at({-0.28f, 0}), 0.07f * s), pal::kGoldDark, 0.0f);
}

namespace {

// Paints the whole disc, so it has to run before any mark on the face. The ink edge reaches 1.1r,
// which callers must leave room for: r = 24 needs 26.4.
void CoinBody(Canvas& c, Vec2 o, float r, Color rim, Color face) {
    c.Fill(Expand(Circle(o, r), r * 0.1f), pal::kInk);
    c.Fill(Circle(o, r),
           Paint::Linear(o - Vec2(r), rim.Shade(0.3f), o + Vec2(r), rim.Shade(-0.15f)));
    // The face painted next is slightly smaller, 0.74r against 0.78r, so a line of 0.04r stays
    // visible between rim and face.
    c.Fill(Circle(o, r * 0.78f), pal::kInk, 0.35f);
    c.Fill(Circle(o, r * 0.74f),
           Paint::Linear(o - Vec2(r), face.Shade(0.25f), o + Vec2(r), face.Shade(-0.1f)));
    // The shifted copy leaves a crescent at the upper left. At its widest it runs from about 0.75r
    // to 0.92r, so it stays on the rim and just misses the face.
    c.Fill(Subtract(Circle(o, r * 0.92f), Translate(Circle(o, r * 0.92f), Vec2(r * 0.12f))),
           pal::kWhite, 0.35f);
}

}  // namespace

void DrawTokenCoin(Canvas& c, Vec2 o, float r) {
    CoinBody(c, o, r, pal::kGold, pal::kPurple);
    float w = r * 0.11f;
    Shape k = Union({Capsule(o + Vec2(-r * 0.22f, -r * 0.38f), o + Vec2(-r * 0.22f, r * 0.38f), w),
                     Capsule(o + Vec2(-r * 0.16f, r * 0.02f), o + Vec2(r * 0.28f, -r * 0.36f), w),
                     Capsule(o + Vec2(-r * 0.08f, -r * 0.04f), o + Vec2(r * 0.3f, r * 0.38f), w)});
    // The same mark is painted first in a dark tone and slightly down and right, which makes the
    // pale one on top look raised.
    c.Fill(Translate(k, Vec2(r * 0.04f, r * 0.06f)), pal::kPurpleDark);
    c.Fill(k, pal::kCream);
}

void DrawSatsCoin(Canvas& c, Vec2 o, float r) {
    CoinBody(c, o, r, pal::kOrange, pal::kYellow);
    Shape bolt = Polygon({o + Vec2(r * 0.12f, -r * 0.5f), o + Vec2(-r * 0.3f, r * 0.08f),
                          o + Vec2(-r * 0.02f, r * 0.08f), o + Vec2(-r * 0.12f, r * 0.5f),
                          o + Vec2(r * 0.3f, -r * 0.1f), o + Vec2(r * 0.02f, -r * 0.1f)});
    // The bolt is expanded by the same amount in both fills, so the dark copy shows only where the
    // offset uncovers it.
    c.Fill(Translate(Expand(bolt, r * 0.03f), Vec2(r * 0.04f, r * 0.06f)), pal::kGoldDark);
    c.Fill(Expand(bolt, r * 0.03f), pal::kWhite);
}

void DrawShieldBadge(Canvas& c, Vec2 o, float s) {
    std::vector<Vec2> pts = {o + Vec2(-0.36f, -0.4f) * s, o + Vec2(0.36f, -0.4f) * s,
                             o + Vec2(0.36f, 0.0f) * s, o + Vec2(0.0f, 0.42f) * s,
                             o + Vec2(-0.36f, 0.0f) * s};
    Shape shield = Expand(Polygon(pts), s * 0.06f);
    DrawPart(c, shield,
             Paint::Linear(o - Vec2(s * 0.4f), pal::kSteel, o + Vec2(s * 0.4f), pal::kGrey),
             s * 0.05f);
    std::vector<Vec2> innerPts;
    for (Vec2 p : pts) {
        // Pulls each corner towards o to 72 percent of its distance, so the blue field follows the
        // steel edge: (-0.36, -0.4) becomes about (-0.26, -0.29), in units of s. Editing pts
        // changes both shapes together.
        innerPts.push_back(o + (p - o) * 0.72f);
    }
    Shape inner = Expand(Polygon(innerPts), s * 0.04f);
    c.Fill(inner, Paint::Linear(o - Vec2(s * 0.3f), pal::kBlue.Shade(0.2f), o + Vec2(s * 0.3f),
                                pal::kBlueDark));
    c.Fill(Star(o + Vec2(0, -s * 0.02f), s * 0.17f, s * 0.075f, 5), pal::kYellow);
}

namespace {

// The shape lies along +x with its yellow end on that side. The zero offset turns the orange
// shadow into an even glow around it.
void DrawBullet(Canvas& c, Rng&) {
    Vec2 o = c.Centre();
    Shape body = Capsule(o + Vec2(-7, 0), o + Vec2(7, 0), 5.0f);
    c.Shadow(body, {0, 0}, 6.0f, pal::kOrange.WithAlpha(0.55f));
    c.Fill(Expand(body, 2.0f), pal::kRedDark);
    c.Fill(body, Paint::Linear(o + Vec2(-8, 0), pal::kOrange, o + Vec2(8, 0), pal::kYellow));
    c.Fill(Capsule(o + Vec2(-3, -1.5f), o + Vec2(6, -1.5f), 1.6f), pal::kWhite, 0.85f);
}

void DrawSwitch(Canvas& c, bool on) {
    Vec2 o = c.Centre();
    // The positions and most sizes are fractions of the width, so the plate scales with the
    // sprite, while the outline widths stay in pixels.
    float s = static_cast<float>(c.Width());
    Shape plate = RoundRect(o, Vec2(0.34f, 0.4f) * s, 0.1f * s);
    DrawDropShadow(c, plate, s);
    DrawPart(
        c, plate,
        Paint::Linear(o - Vec2(0, s * 0.4f), pal::kCream, o + Vec2(0, s * 0.4f), pal::kFloorDark));
    Shape slot = RoundRect(o, Vec2(0.12f, 0.26f) * s, 0.06f * s);
    c.Fill(Expand(slot, 2.0f), pal::kInk);
    c.Fill(slot, pal::kCharcoal);
    // Up means on, since y grows downwards. The knob's far edge lies 0.24 from the centre and the
    // slot ends at 0.26, so the knob stays inside in both positions.
    Vec2 knob = o + Vec2(0, (on ? -0.12f : 0.12f) * s);
    DrawPart(c, RoundRect(knob, Vec2(0.1f, 0.12f) * s, 0.05f * s), on ? pal::kYellow : pal::kGrey,
             2.5f);
    Vec2 lamp = o + Vec2(0, -0.32f * s);
    if (on) {
        // The halo goes under the lamp; painted afterwards it would tint the lamp's colour.
        c.Shadow(Circle(lamp, 0.05f * s), {0, 0}, 0.06f * s, pal::kYellow.WithAlpha(0.9f));
    }
    DrawFlat(c, Circle(lamp, 0.045f * s), on ? pal::kGreen : pal::kRed, 2.0f);
    for (float x : {-0.25f, 0.25f}) {
        c.Fill(Circle(o + Vec2(x * s, 0.3f * s), 0.025f * s), pal::kGreyDark);
        c.Fill(Circle(o + Vec2(x * s, -0.3f * s), 0.025f * s), pal::kGreyDark);
    }
}

void DrawHand(Canvas& c, Rng&) {
    // A pointing glove: the fingertip sits at the sprite's pivot, so the hand taps there.
    Vec2 tip(40, 22);
    Color glove = pal::kWhite;
    Shape finger = Capsule(tip, {52, 58}, 9.0f);
    Shape palm = RoundRect({66, 78}, {21, 22}, 14, -18);
    Shape curled = Union({Capsule({64, 62}, {70, 74}, 8.0f), Capsule({78, 66}, {82, 78}, 7.5f),
                          Capsule({90, 72}, {90, 82}, 7.0f)});
    Shape thumb = Capsule({48, 82}, {40, 70}, 8.0f);
    Shape cuff = RoundRect({80, 104}, {20, 9}, 6, -18);
    Shape hand = Union({finger, palm, curled, thumb});
    DrawDropShadow(c, Union(hand, cuff), 128);
    // The rim is made from hand and cuff together, so it surrounds the whole silhouette. The
    // fingers merge inside it, which is why creases are drawn later to tell them apart.
    c.Fill(Expand(Union(hand, cuff), 4.0f), pal::kInk);
    c.Fill(hand, glove);
    c.Fill(Subtract(hand, Translate(hand, {-3, -3})), pal::kGrey, 0.6f);
    // Creases between the curled fingers and along the pointing one.
    c.Fill(Capsule({71, 66}, {74, 74}, 1.3f), pal::kInk, 0.8f);
    c.Fill(Capsule({84, 70}, {85, 78}, 1.3f), pal::kInk, 0.8f);
    c.Fill(Capsule({56, 64}, {60, 72}, 1.3f), pal::kInk, 0.8f);
    DrawPart(c, cuff, pal::kBlue, 4.0f);
}

void DrawRouteDash(Canvas& c, Rng&) {
    // One dash of the drawn route; the renderer repeats and tints it along the line. The ink
    // rim keeps a light-tinted route readable on the pale floor.
    float h = static_cast<float>(c.Height());
    // For the 64 x 32 sprite the end points are (16, 16) and (48, 16). The inset of half the
    // height leaves clear pixels at both ends, so repeated dashes stay separate.
    Shape dash = Capsule({h * 0.5f, h * 0.5f}, {c.Width() - h * 0.5f, h * 0.5f}, h * 0.26f);
    c.Fill(Expand(dash, 2.5f), pal::kInk, 0.85f);
    c.Fill(dash, pal::kWhite);
}

void DrawArrowHead(Canvas& c, Rng&) {
    Vec2 o = c.Centre();
    // The head points along +x. The point at x = -7 lies ahead of the barbs at x = -14 and forms
    // the notch in the back.
    Shape arrow = Expand(
        Polygon({o + Vec2(20, 0), o + Vec2(-14, -19), o + Vec2(-7, 0), o + Vec2(-14, 19)}), 4.0f);
    c.Fill(Expand(arrow, 3.0f), pal::kInk, 0.8f);
    c.Fill(arrow, pal::kWhite);
}

void DrawSoftDot(Canvas& c, Rng&) {
    Vec2 o = c.Centre();
    float r = c.Width() * 0.5f;
    // Both ends of the gradient are white and only the alpha falls, reaching zero at half the
    // width. The dot thus fades out before the sprite's edge could cut it.
    c.Fill(Circle(o, r), Paint::Radial(o, r, pal::kWhite, pal::kWhite.WithAlpha(0.0f)));
}

void DrawGlow(Canvas& c, Rng&) {
    Vec2 o = c.Centre();
    float r = c.Width() * 0.5f;
    c.Fill(Circle(o, r),
           Paint::Radial(o, r, pal::kWhite.WithAlpha(0.9f), pal::kWhite.WithAlpha(0.0f)));
    // A second, smaller fade brightens the core without widening the glow.
    c.Fill(Circle(o, r * 0.3f),
           Paint::Radial(o, r * 0.3f, pal::kWhite, pal::kWhite.WithAlpha(0.0f)));
}

// A slow sunburst behind a menu character: twelve soft golden rays fading to the rim.
void DrawRays(Canvas& c, Rng&) {
    Vec2 o = c.Centre();
    float r = c.Width() * 0.5f;
    Paint fade = Paint::Radial(o, r, pal::kYellow.WithAlpha(0.5f), pal::kYellow.WithAlpha(0.0f));
    for (int i = 0; i < 12; ++i) {
        float a = 30.0f * static_cast<float>(i);
        // Each ray is 14 degrees wide in a step of 30, leaving gaps of 16. The shared fade is
        // almost clear at the outer end, so the straight edge of the triangle does not show.
        c.Fill(Polygon({o, o + RotateVec({r, 0}, a - 7.0f), o + RotateVec({r, 0}, a + 7.0f)}),
               fade);
    }
    c.Fill(Circle(o, r * 0.45f),
           Paint::Radial(o, r * 0.45f, pal::kWhite.WithAlpha(0.45f), pal::kWhite.WithAlpha(0.0f)));
}

void DrawSpark(Canvas& c, Rng&) {
    Vec2 o = c.Centre();
    float r = c.Width() * 0.48f;
    c.Shadow(Star(o, r * 0.8f, r * 0.2f, 4), {0, 0}, r * 0.15f, pal::kWhite.WithAlpha(0.6f));
    c.Fill(Star(o, r, r * 0.22f, 4), pal::kWhite);
}

void DrawSlash(Canvas& c, Rng&) {
    // The elimination slash: a thin crescent swept across the guard.
    Vec2 o = c.Centre();
    float r = c.Width() * 0.42f;
    // The circle removed is a little smaller and shifted up and right, which leaves a crescent at
    // the lower left, about 0.36r at its thickest.
    Shape crescent = Subtract(Circle(o, r), Circle(o + Vec2(r * 0.22f, -r * 0.22f), r * 0.95f));
    // The third circle trims the two long horns of the crescent and keeps its thick middle.
    Shape cut = Intersect(crescent, Circle(o + Vec2(-r * 0.35f, r * 0.35f), r * 1.05f));
    c.Shadow(cut, {0, 0}, 5.0f, pal::kCyan.WithAlpha(0.8f));
    c.Fill(cut, pal::kWhite);
}

void DrawRing(Canvas& c, Rng&) {
    Vec2 o = c.Centre();
    float r = c.Width() * 0.4f;
    c.Shadow(Ring(o, r, 4), {0, 0}, 3.0f, pal::kWhite.WithAlpha(0.6f));
    c.Fill(Ring(o, r, 5), pal::kWhite);
}

void DrawConfetti(Canvas& c, Rng&) {
    Vec2 o = c.Centre();
    c.Fill(RoundRect(o, {c.Width() * 0.45f, c.Height() * 0.4f}, 2), pal::kWhite);
}

void DrawFloorShadow(Canvas& c, Rng&) {
    Vec2 o = c.Centre();
    // Nothing solid is filled: the sprite consists of the blurred shadow alone, and the ellipse
    // stays well short of the edges to leave room for the blur.
    c.Shadow(Ellipse(o, {c.Width() * 0.3f, c.Height() * 0.22f}), {0, 0}, c.Width() * 0.12f,
             pal::kInk.WithAlpha(0.45f));
}

}  // namespace

// Names carry their folder here, and the pivot defaults to the middle. Items with a drop shadow
// paint it first and then sit slightly up and left of the centre, so the shadow shows at the lower
// right.
void AddItemArt(Catalogue& cat) {
    auto add = [&](std::string name, int w, int h, float ppu, std::function<void(Canvas&, Rng&)> f,
                   Vec2 pivot = {0.5f, 0.5f}) {
        cat.sprites.push_back({std::move(name), w, h, pivot, ppu, {}, std::move(f)});
    };
    add("Items/bullet", 32, 32, 128, DrawBullet);
    add("Items/gem", 64, 64, 128, [](Canvas& c, Rng&) {
        DrawDropShadow(c, Circle(c.Centre(), 22), 64);
        DrawGem(c, c.Centre() - Vec2(1, 2), 24);
    });
    add("Items/key", 64, 64, 128, [](Canvas& c, Rng&) {
        DrawDropShadow(c, Capsule({14, 40}, {50, 22}, 8), 64);
        DrawKey(c, c.Centre(), 58, 25);
    });
    add("Items/token", 64, 64, 128, [](Canvas& c, Rng&) {
        DrawDropShadow(c, Circle(c.Centre(), 24), 64);
        DrawTokenCoin(c, c.Centre() - Vec2(1, 2), 24);
    });
    add("Items/coin", 48, 48, 128, [](Canvas& c, Rng&) { DrawSatsCoin(c, c.Centre(), 19); });
    add("Items/shield", 64, 64, 128, [](Canvas& c, Rng&) {
        DrawDropShadow(c, Circle(c.Centre(), 22), 64);
        DrawShieldBadge(c, c.Centre() - Vec2(1, 2), 56);
    });
    add("Items/light_switch_off", 64, 64, 100, [](Canvas& c, Rng&) { DrawSwitch(c, false); });
    add("Items/light_switch_on", 64, 64, 100, [](Canvas& c, Rng&) { DrawSwitch(c, true); });
    // Fractions of the sprite size for the fingertip (40, 22) set in DrawHand.
    add("Items/tutorial_hand", 128, 128, 128, DrawHand, {40.0f / 128, 22.0f / 128});
    add("Route/dash", 64, 32, 64, DrawRouteDash);
    add("Route/arrow", 64, 64, 96, DrawArrowHead);
    add("Fx/dot", 32, 32, 128, DrawSoftDot);
    add("Fx/glow", 128, 128, 64, DrawGlow);
    add("Fx/spark", 32, 32, 128, DrawSpark);
    add("Fx/rays", 256, 256, 128, DrawRays);
    add("Fx/slash", 128, 128, 96, DrawSlash);
    add("Fx/ring", 64, 64, 64, DrawRing);
    add("Fx/confetti", 16, 10, 128, DrawConfetti);
    add("Fx/shadow", 64, 64, 96, DrawFloorShadow);
}

}  // namespace artgen
