/*
 * Draws the button and menu icons as code and registers each one under the Icons/ prefix.
 * AddIconArt stores a name, a fixed 128 x 128 size and a drawing function per icon in the
 * catalogue; the functions share one signature, so small lambdas adapt those that need more
 * arguments. A drawing function builds shapes around O and paints them through Glyph, Coloured or
 * direct fills. Painting order is layering order: a later call covers an earlier one, so symbols,
 * slashes and highlights come after what they lie on.
 */
#include "tools/artgen/Catalogue.h"
#include "tools/artgen/Palette.h"
#include "tools/artgen/Props.h"
#include "tools/artgen/Style.h"

#include <cmath>

namespace artgen {

namespace {

// Outline width in grid units. Small details pass a thinner value of their own, such as 3.5, so
// that the ink does not swallow them.
constexpr float kIconOutline = 5.0f;

// Shapes below are laid out on a 128 x 128 grid centred on O.
const Vec2 O(64, 64);

// The gradient is tied to the grid and not to the shape: with half at 50 it runs from y = 14 to y
// = 114. Parts at the same height therefore get the same tone even when they are painted by
// separate calls. y grows downwards, so the top colour sits at O minus half.
Paint Vertical(Color top, Color bottom, float half = 50) {
    return Paint::Linear(O - Vec2(0, half), top, O + Vec2(0, half), bottom);
}

// A white symbol for buttons: it reads on every button colour thanks to its ink outline.
void Glyph(Canvas& c, const Shape& s) {
    DrawPart(c, s, Vertical(pal::kWhite, Color::Hex(0xe4e0ee)), kIconOutline);
}

// Same outline as Glyph, but the gradient is derived from one base colour, lighter above and
// darker below, so a caller only picks the hue.
void Coloured(Canvas& c, const Shape& s, Color base) {
    DrawPart(c, s, Vertical(base.Shade(0.2f), base.Shade(-0.12f)), kIconOutline);
}

// Angles are in degrees, and halfAngle is measured to either side of +x, so 45 gives a quarter
// ring.
Shape Arc(Vec2 centre, float radius, float thickness, float halfAngle) {
    // A ring segment opening towards +x, with rounded ends.
    Vec2 a = centre + RotateVec({radius, 0}, halfAngle);
    Vec2 b = centre + RotateVec({radius, 0}, -halfAngle);
    // The wedge cuts the ring to the wanted angle. Its outer corners lie at three radii so that
    // its straight far edges stay outside the ring: at 45 degrees they pass about 2.77 radii from
    // the centre. Corners close to one radius would shave the band flat.
    Shape wedge = Polygon({centre, centre + (a - centre) * 3.0f, centre + Vec2(radius * 3, 0),
                           centre + (b - centre) * 3.0f});
    Shape ring = Intersect(Ring(centre, radius, thickness), wedge);
    // The cut ends are square, so a circle of half the band's thickness is centred on each to
    // round them.
    return Union({ring, Circle(a, thickness * 0.5f), Circle(b, thickness * 0.5f)});
}

Shape Speaker() {
    // The box reaches x = -15 and the cone starts at x = -22, so the two overlap and the union
    // leaves no seam for the outline to follow.
    return Union(
        RoundRect(O + Vec2(-26, 0), {11, 14}, 4),
        Expand(Polygon({O + Vec2(-22, -10), O + Vec2(2, -30), O + Vec2(2, 30), O + Vec2(-22, 10)}),
               3));
}

// size is the reach of each arm along x and y from the centre, so the diagonal strokes are longer
// than size suggests.
Shape Cross(Vec2 centre, float size, float thickness) {
    return Union(Capsule(centre + Vec2(-size, -size), centre + Vec2(size, size), thickness),
                 Capsule(centre + Vec2(-size, size), centre + Vec2(size, -size), thickness));
}

void SoundOn(Canvas& c, Rng&) {
    Glyph(c, Speaker());
    // Both waves share a centre just right of the cone, which keeps them concentric. The outer one
    // ends near x = 38.5 before its outline, well inside the half width of 64.
    Glyph(c, Arc(O + Vec2(4, 0), 16, 7, 45));
    Glyph(c, Arc(O + Vec2(4, 0), 31, 7, 45));
}

void SoundOff(Canvas& c, Rng&) {
    Glyph(c, Speaker());
    Coloured(c, Cross(O + Vec2(27, 0), 11, 4.5f), pal::kRed);
}

Shape Phone() {
    return RoundRect(O, {20, 34}, 7);
}

void PhoneGlyph(Canvas& c) {
    Glyph(c, Phone());
    c.Fill(RoundRect(O + Vec2(0, -3), {13, 24}, 3), pal::kBlue.Shade(0.4f));
    c.Fill(Circle(O + Vec2(0, 27), 2.5f), pal::kGreyDark);
}

// The waves are painted before the phone, so the phone stays on top. VibrateOff uses the opposite
// order because its slash has to cross the phone.
void VibrateOn(Canvas& c, Rng&) {
    for (float side : {-1.0f, 1.0f}) {
        std::vector<Vec2> zig;
        for (int i = 0; i < 5; ++i) {
            // Odd points move 7 units outwards, giving x offsets of 32, 39, 32, 39, 32 while y
            // runs from -20 to 20. Multiplying by side mirrors the zigzag.
            zig.push_back(O + Vec2(side * (32 + (i % 2) * 7.0f), -20.0f + i * 10.0f));
        }
        // The four strokes are merged before drawing, so the outline follows the whole wave and
        // does not cut across its joints.
        Shape wave = Union({Capsule(zig[0], zig[1], 3), Capsule(zig[1], zig[2], 3),
                            Capsule(zig[2], zig[3], 3), Capsule(zig[3], zig[4], 3)});
        Glyph(c, wave);
    }
    PhoneGlyph(c);
}

void VibrateOff(Canvas& c, Rng&) {
    PhoneGlyph(c);
    Coloured(c, Capsule(O + Vec2(-32, -32), O + Vec2(32, 32), 5), pal::kRed);
}

void Shop(Canvas& c, Rng&) {
    // The rectangle keeps the ring only above y = -12. The bag, painted next, starts at about y =
    // -18 and hides the cut ends.
    Shape handle =
        Intersect(Ring(O + Vec2(0, -16), 15, 7), RoundRect(O + Vec2(0, -26), {30, 14}, 0));
    Glyph(c, handle);
    Shape bag = Expand(
        Polygon({O + Vec2(-30, -14), O + Vec2(30, -14), O + Vec2(34, 34), O + Vec2(-34, 34)}), 4);
    Coloured(c, bag, pal::kOrange);
    c.Fill(Circle(O + Vec2(-14, -4), 3.5f), pal::kInk);
    c.Fill(Circle(O + Vec2(14, -4), 3.5f), pal::kInk);
    c.Fill(Arc(O + Vec2(0, -4), 12, 3.5f, 180), pal::kInk, 0.0f);
    // Only the part of the ring between y = 4 and y = 20 survives, which leaves a hanging lower
    // arc.
    c.Fill(Intersect(Ring(O + Vec2(0, 0), 13, 4), RoundRect(O + Vec2(0, 12), {16, 8}, 0)),
           pal::kInk);
}

void Wheel(Canvas& c, Rng&) {
    const float r = 44;
    c.Fill(Expand(Circle(O, r), kIconOutline), pal::kInk);
    // One colour per slice, starting at +x. The length must match the loop below, which indexes
    // the array with 0 to 7.
    const Color slices[] = {pal::kRed,    pal::kYellow, pal::kBlue, pal::kGreen,
                            pal::kPurple, pal::kOrange, pal::kTeal, pal::kPink};
    for (int i = 0; i < 8; ++i) {
        float a0 = 45.0f * i;
        // The corners lie at 70.4 from O, and the straight outer sides pass at about 69, beyond
        // the disc's radius of 44. The intersection therefore takes its rim from the circle and
        // not from the polygon.
        Shape wedge =
            Polygon({O, O + RotateVec({r * 1.6f, 0}, a0), O + RotateVec({r * 1.6f, 0}, a0 + 22.5f),
                     O + RotateVec({r * 1.6f, 0}, a0 + 45.0f)});
        c.Fill(Intersect(Circle(O, r), wedge), slices[i]);
    }
    // Removing a copy shifted up and left leaves a crescent along the lower right edge, as shade.
    // It goes over the slices but under the gold ring.
    c.Fill(Subtract(Circle(O, r), Translate(Circle(O, r), {-3, -3})), pal::kInk, 0.2f);
    c.Fill(Ring(O, r - 2, 5), pal::kGold);
    for (int i = 0; i < 8; ++i) {
        // The offset of 22.5 puts each stud in the middle of a slice instead of on a border.
        c.Fill(Circle(O + RotateVec({r - 2, 0}, 22.5f + 45.0f * i), 2.2f), pal::kCream);
    }
    DrawPart(c, Circle(O, 9), pal::kCream, 4);
    // The pointer comes last because it reaches inwards from y = -50 to about y = -34 and has to
    // cover the rim.
    DrawPart(c, Expand(Polygon({O + Vec2(-9, -50), O + Vec2(9, -50), O + Vec2(0, -34)}), 2),
             pal::kRed, 4);
}

void Home(Canvas& c, Rng&) {
    Shape roof = Expand(Polygon({O + Vec2(0, -38), O + Vec2(42, 2), O + Vec2(-42, 2)}), 4);
    Shape body = RoundRect(O + Vec2(0, 16), {27, 22}, 5);
    Shape chimney = RoundRect(O + Vec2(22, -26), {5, 10}, 2);
    // Roof, walls and chimney become one silhouette, so no ink line separates them. The door ends
    // at y = 38, level with the walls.
    Glyph(c, Union({roof, body, chimney}));
    DrawFlat(c, RoundRect(O + Vec2(0, 24), {8, 14}, 4), pal::kOrange, 3.5f);
}

void Play(Canvas& c, Rng&) {
    Glyph(c, Expand(Polygon({O + Vec2(-22, -34), O + Vec2(34, 0), O + Vec2(-22, 34)}), 6));
}

void Settings(Canvas& c, Rng&) {
    std::vector<Shape> parts = {Circle(O, 30)};
    for (int i = 0; i < 8; ++i) {
        float a = 45.0f * i;
        // Each tooth is centred 34 from O and turned by its own angle. It spans 25 to 43 along the
        // radius, so its root sinks 5 units into the disc of radius 30 and no gap shows.
        parts.push_back(RoundRect(O + RotateVec({34, 0}, a), {9, 8}, 3, a));
    }
    // The hole is cut after the union, so the outline also runs round its inner edge.
    Glyph(c, Subtract(Union(parts), Circle(O, 12)));
}

void Close(Canvas& c, Rng&) {
    Glyph(c, Cross(O, 26, 9));
}

void Back(Canvas& c, Rng&) {
    // The shaft runs on to x = -18, inside the head whose back edge is at x = -8, so the two merge
    // without a seam.
    Glyph(c, Union(Capsule(O + Vec2(-18, 0), O + Vec2(32, 0), 9),
                   Expand(Polygon({O + Vec2(-40, 0), O + Vec2(-8, -30), O + Vec2(-8, 30)}), 5)));
}

void Lock(Canvas& c, Rng&) {
    // The ring is kept down to y = 0 and the legs end there too. The body starts at y = -6 and is
    // painted afterwards, which hides both ends.
    Shape shackle =
        Intersect(Ring(O + Vec2(0, -12), 20, 9), RoundRect(O + Vec2(0, -22), {34, 22}, 0));
    Shape legs = Union(RoundRect(O + Vec2(-20, -8), {4.5f, 8}, 2),
                       RoundRect(O + Vec2(20, -8), {4.5f, 8}, 2));
    DrawPart(c, Union(shackle, legs), Vertical(pal::kSteel, pal::kGrey), kIconOutline);
    Coloured(c, RoundRect(O + Vec2(0, 18), {32, 24}, 8), pal::kGold);
    c.Fill(Union(Circle(O + Vec2(0, 13), 6), RoundRect(O + Vec2(0, 22), {3, 8}, 2)), pal::kInk);
}

void Video(Canvas& c, Rng&) {
    Shape screen = RoundRect(O + Vec2(0, -4), {44, 32}, 10);
    Coloured(c, screen, pal::kRed);
    DrawFlat(c, RoundRect(O + Vec2(0, 36), {20, 4}, 3), pal::kGreyDark, 3.5f);
    Glyph(c, Expand(Polygon({O + Vec2(-10, -20), O + Vec2(16, -4), O + Vec2(-10, 12)}), 3));
}

void Trophy(Canvas& c, Rng&) {
    Shape handles = Union(Ring(O + Vec2(-28, -16), 11, 6), Ring(O + Vec2(28, -16), 11, 6));
    DrawPart(c, handles, pal::kGoldDark, kIconOutline, false);
    // The cup joins a straight rim, y from -38 to -14, to the lower half of a circle. Both are 28
    // wide on each side, so the walls run smoothly into the bowl.
    Shape cup =
        Union(RoundRect(O + Vec2(0, -26), {28, 12}, 4),
              Intersect(Circle(O + Vec2(0, -26), 28), RoundRect(O + Vec2(0, 0), {30, 26}, 0)));
    Shape stem = RoundRect(O + Vec2(0, 16), {6, 12}, 2);
    Shape base = RoundRect(O + Vec2(0, 34), {22, 8}, 4);
    Coloured(c, Union({cup, stem}), pal::kGold);
    Coloured(c, base, pal::kBrown);
    DrawFlat(c, Star(O + Vec2(0, -16), 10, 4.5f, 5), pal::kYellow.Shade(0.4f), 0);
}

void Gift(Canvas& c, Rng&) {
    for (float side : {-1.0f, 1.0f}) {
        Coloured(c, Ellipse(O + Vec2(side * 13, -32), {14, 9}, side * -25), pal::kYellow);
    }
    Shape box = RoundRect(O + Vec2(0, 14), {34, 26}, 5);
    Shape lid = RoundRect(O + Vec2(0, -16), {40, 10}, 5);
    Coloured(c, box, pal::kRed);
    Coloured(c, lid, pal::kRed.Shade(0.1f));
    // The ribbon strips reuse the centre and half height of the box and the lid, so they reach
    // exactly from edge to edge. Moving either part means moving its strip as well.
    c.Fill(RoundRect(O + Vec2(0, 14), {8, 26}, 0), pal::kYellow);
    c.Fill(RoundRect(O + Vec2(0, -16), {8, 10}, 0), pal::kYellow);
    DrawFlat(c, Circle(O + Vec2(0, -27), 6), pal::kYellow, 3.5f);
}

// Both states share the body and differ in the lid and in the position of the fittings, so the two
// icons line up when one replaces the other.
void Chest(Canvas& c, bool open) {
    const Color wood = pal::kBrown;
    if (open) {
        // A shadow without offset and in yellow acts as a glow. It is painted first so that the
        // lid, the coins and the body lie over it.
        c.Shadow(Ellipse(O + Vec2(0, -14), {36, 18}), {0, 0}, 10, pal::kYellow.WithAlpha(0.9f));
        Coloured(c, RoundRect(O + Vec2(0, -30), {40, 14}, 8), wood.Shade(-0.15f));
        c.Fill(RoundRect(O + Vec2(0, -12), {36, 8}, 3), pal::kInk);
        for (int i = 0; i < 5; ++i) {
            DrawFlat(c, Circle(O + Vec2(-24.0f + 12.0f * i, -12 - (i % 2) * 4.0f), 7), pal::kGold,
                     2.5f);
        }
    } else {
        Coloured(c, RoundRect(O + Vec2(0, -12), {42, 18}, 14), wood.Shade(0.1f));
    }
    Coloured(c, RoundRect(O + Vec2(0, 18), {42, 20}, 5), wood);
    for (float x : {-26.0f, 26.0f}) {
        // RoundRect takes half sizes. Closed, a strap spans y = -30 to 38 and crosses lid and
        // body; open, it spans -2 to 38 and stays on the body alone.
        c.Fill(RoundRect(O + Vec2(x, open ? 18.0f : 4.0f), {5, open ? 20.0f : 34.0f}, 1),
               pal::kGold);
    }
    DrawPart(c, RoundRect(O + Vec2(0, open ? 4.0f : 0.0f), {9, 11}, 3), pal::kGold, 3.5f);
    c.Fill(Circle(O + Vec2(0, open ? 2.0f : -2.0f), 2.8f), pal::kInk);
}

void Target(Canvas& c, Rng&) {
    // Full discs are stacked from the largest to the smallest, each leaving a ring of the one
    // below. In another order the larger disc would hide the smaller ones.
    DrawPart(c, Circle(O, 42), pal::kWhite, kIconOutline);
    c.Fill(Circle(O, 34), pal::kRed);
    c.Fill(Circle(O, 25), pal::kWhite);
    c.Fill(Circle(O, 16), pal::kRed);
    c.Fill(Circle(O, 7), pal::kWhite);
}

void Heart(Canvas& c, Rng&) {
    Shape heart = Union({Circle(O + Vec2(-16, -10), 20), Circle(O + Vec2(16, -10), 20),
                         Expand(Polygon({O + Vec2(-33, 0), O + Vec2(33, 0), O + Vec2(0, 36)}), 3)});
    Coloured(c, heart, pal::kRed);
}

void Speed(Canvas& c, Rng&) {
    for (int i = 0; i < 3; ++i) {
        float y = -18.0f + 18.0f * i;
        // The middle line ends at x = -14 instead of -22. The bolt is painted afterwards and
        // covers whatever it meets.
        Glyph(c, Capsule(O + Vec2(-42, y), O + Vec2(-22 + (i == 1 ? 8.0f : 0.0f), y), 4.5f));
    }
    Shape bolt = Polygon({O + Vec2(14, -42), O + Vec2(-14, 6), O + Vec2(4, 6), O + Vec2(-6, 42),
                          O + Vec2(30, -10), O + Vec2(12, -10)});
    Coloured(c, Expand(bolt, 2), pal::kYellow);
}

void Energy(Canvas& c, Rng&) {
    // A bolt on a round cell: the wheel's energy prize.
    Coloured(c, Circle(O, 48), pal::kBlue);
    Shape bolt = Polygon({O + Vec2(10, -40), O + Vec2(-22, 6), O + Vec2(-2, 6), O + Vec2(-12, 40),
                          O + Vec2(22, -8), O + Vec2(2, -8)});
    Coloured(c, Expand(bolt, 2), pal::kYellow);
}

void StarIcon(Canvas& c, Rng&) {
    Coloured(c, Expand(Star(O + Vec2(0, 3), 42, 19, 5), 3), pal::kYellow);
}

void Check(Canvas& c, Rng&) {
    // Both strokes share the corner point (-8, 22), and the union keeps the outline from crossing
    // it.
    Shape tick = Union(Capsule(O + Vec2(-28, 2), O + Vec2(-8, 22), 8),
                       Capsule(O + Vec2(-8, 22), O + Vec2(30, -22), 8));
    Coloured(c, tick, pal::kGreen);
}

void Share(Canvas& c, Rng&) {
    Vec2 a = O + Vec2(-24, 0);
    Vec2 b = O + Vec2(22, -24);
    Vec2 d = O + Vec2(22, 24);
    // The links are drawn first, as one shape, so that the three outlined nodes hide their ends.
    Glyph(c, Union(Capsule(a, b, 4.5f), Capsule(a, d, 4.5f)));
    for (Vec2 p : {a, b, d}) {
        Glyph(c, Circle(p, 13));
    }
}

// Three arcs of a wireless signal over its dot, crossed out in red: no network.
void Offline(Canvas& c, Rng&) {
    const Vec2 base = O + Vec2(0, 30);
    // The wedge opens upwards from the dot, about 50 degrees to either side, and keeps only the
    // upper part of each ring.
    Shape wedge = Polygon({base, base + Vec2(-70, -58), base + Vec2(70, -58)});
    std::vector<Shape> arcs;
    for (float r : {20.0f, 40.0f, 60.0f}) {
        arcs.push_back(Intersect(Ring(base, r, 8), wedge));
    }
    arcs.push_back(Circle(base, 8));
    Glyph(c, Union(arcs));
    Coloured(c, Capsule(O + Vec2(-38, -38), O + Vec2(38, 38), 7), pal::kRed);
}

// A clock face at ten past ten: the cool-down of the withdrawal button.
void ClockIcon(Canvas& c, Rng&) {
    Coloured(c, Circle(O, 44), pal::kYellow);
    c.Fill(Circle(O, 34), pal::kWhite);
    for (int i = 0; i < 12; ++i) {
        // Radians here, because std::sin and std::cos need them, unlike the degrees given to
        // RotateVec. With sine as x and minus cosine as y, i = 0 points straight up and i = 3
        // points right, so the marks run clockwise.
        const float a = 6.2831853f * static_cast<float>(i) / 12.0f;
        const Vec2 dir(std::sin(a), -std::cos(a));
        c.Fill(Circle(O + dir * 28.0f, i % 3 == 0 ? 3.5f : 2.0f), pal::kInk);
    }
    // The hour hand is the shorter and thicker one, about 17 units against 24. The red hub comes
    // last and covers the joint of both hands.
    c.Fill(Capsule(O, O + Vec2(-14, -10), 4), pal::kInk);
    c.Fill(Capsule(O, O + Vec2(16, -18), 3), pal::kInk);
    c.Fill(Circle(O, 5), pal::kRed);
}

}  // namespace

// The sprite size must stay equal to the drawing grid: O is fixed at (64, 64) and is not taken
// from the canvas, so another size would put the icons off centre.
void AddIconArt(Catalogue& cat) {
    auto add = [&](const char* name, std::function<void(Canvas&, Rng&)> f) {
        cat.sprites.push_back(
            {std::string("Icons/") + name, 128, 128, {0.5f, 0.5f}, 128, {}, std::move(f)});
    };
    add("gem", [](Canvas& c, Rng&) { DrawGem(c, O, 46); });
    add("key", [](Canvas& c, Rng&) { DrawKey(c, O + Vec2(2, 2), 112, 35); });
    add("sound_on", SoundOn);
    add("sound_off", SoundOff);
    add("vibration_on", VibrateOn);
    add("vibration_off", VibrateOff);
    add("shop", Shop);
    add("wheel", Wheel);
    add("home", Home);
    add("play", Play);
    add("settings", Settings);
    add("close", Close);
    add("back", Back);
    add("lock", Lock);
    add("video", Video);
    add("sats", [](Canvas& c, Rng&) { DrawSatsCoin(c, O, 46); });
    add("token", [](Canvas& c, Rng&) { DrawTokenCoin(c, O, 46); });
    add("trophy", Trophy);
    add("gift", Gift);
    add("chest", [](Canvas& c, Rng&) { Chest(c, false); });
    add("chest_open", [](Canvas& c, Rng&) { Chest(c, true); });
    add("target", Target);
    add("heart", Heart);
    add("speed", Speed);
    add("star", StarIcon);
    add("energy", Energy);
    add("check", Check);
    add("share", Share);
    add("shield", [](Canvas& c, Rng&) { DrawShieldBadge(c, O, 104); });
    add("offline", Offline);
    add("clock", ClockIcon);
}

}  // namespace artgen
