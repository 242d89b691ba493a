/*
 * Draws a top-down cartoon figure facing +x by painting outlined parts from the floor up, so that
 * later parts cover earlier ones. DrawFigure works out scale, body size and the positions of feet
 * and hands from the Look and Pose, then paints shadow, back items, feet, arms, torso, weapon,
 * hands and shield, with the head near the end. The parts go through one Painter, which maps the
 * figure's own frame to the canvas and adds outline, shade and fade. DrawPistol uses the same
 * Painter and pistol shape to make a separate picture of the weapon.
 */
#include "tools/artgen/Figure.h"

#include "tools/artgen/Palette.h"

#include <cmath>

namespace artgen {

namespace {

// In canvas pixels: Part grows the shape after placing it, so the line keeps this width at any
// figure scale, and a 96-pixel icon gets a relatively heavier outline than a 128-pixel sprite.
constexpr float kOutline = 3.2f;

// Half sizes in figure units: x runs front to back, y across the shoulders, so the bodies are
// wider than they are deep. Hands, arms, capes and shields are placed from these values and follow
// a change here.
Vec2 BodyRadii(BodyType type) {
    switch (type) {
        case BodyType::Slim:
            return {13, 25};
        case BodyType::Regular:
            return {15, 28};
        case BodyType::Broad:
            return {17, 32};
        case BodyType::Round:
            return {21, 30};
        case BodyType::Boxy:
            return {15, 29};
    }
    return {15, 28};
}

// Draws parts given in the figure's own frame (origin between the shoulders, facing +x)
// through the pose's placement, with the outline and light shared by the whole picture:
// light comes from the top-left of the screen whatever way the figure is turned.
class Painter {
  public:
    Painter(Canvas& canvas, Vec2 origin, float scale, float angle, float fade)
        : canvas(canvas), origin(origin), scale(scale), angle(angle), fade(fade) {}

    // The shape is first moved so that its origin lands on the canvas origin, then scaled and
    // turned about that same point. With origin (62, 64), scale 1.15 and no rotation, local (10,
    // 0) ends at (73.5, 64).
    Shape At(const Shape& local) const {
        return Rotate(Scale(Translate(local, origin), origin, scale), origin, angle);
    }

    Color Tone(const Color& c) const { return Color::Lerp(c, pal::kGrey.WithAlpha(c.a), fade); }

    // An outlined part with a shaded rim on the far side from the light and a soft gloss.
    void Part(const Shape& local, const Color& base, bool gloss = true) const {
        Shape s = At(local);
        Color b = Tone(base);
        // Ink, base, shade and gloss go down in this order; the later layers lie within the base
        // shape, so just the grown rim stays ink.
        canvas.Fill(Expand(s, kOutline), pal::kInk);
        canvas.Fill(s, b);
        // The shape minus a copy moved up and left leaves a crescent along the lower right edge.
        // The move is in canvas pixels after rotation, which keeps the light fixed while the
        // figure turns.
        canvas.Fill(Subtract(s, Translate(s, Vec2(-2.5f, -3.0f))), b.Shade(-0.22f));
        if (gloss) {
            Shape inner = Expand(s, -2.0f);
            canvas.Fill(Subtract(inner, Translate(s, Vec2(2.5f, 3.0f))), b.Shade(0.35f), 0.8f);
        }
    }

    // A flat detail without outline (eyes, stitches, stripes).
    void Flat(const Shape& local, const Color& color, float opacity = 1.0f) const {
        canvas.Fill(At(local), Tone(color), opacity);
    }

    // Not passed through Tone, so crossed eyes stay fully dark on a faded figure, like the
    // outlines.
    void Ink(const Shape& local) const { canvas.Fill(At(local), pal::kInk); }

    void Stroke(const Shape& local, float width, const Color& color) const {
        canvas.Stroke(At(local), width * scale, Tone(color));
    }

    Canvas& canvas;
    Vec2 origin;
    float scale;
    float angle;
    float fade;
};

// For the usual head at (3, 0) with radius 17.5 the eyes sit at (15.5, 6.5) and (15.5, -6.5). Call
// it after the skin and hair are painted, or they would cover the eyes.
void Eyes(const Painter& p, Vec2 head, float radius, bool dead) {
    for (float side : {-1.0f, 1.0f}) {
        Vec2 at = head + Vec2(radius - 5.0f, side * 6.5f);
        if (dead) {
            p.Ink(Capsule(at + Vec2(-2.5f, -2.5f), at + Vec2(2.5f, 2.5f), 1.2f));
            p.Ink(Capsule(at + Vec2(-2.5f, 2.5f), at + Vec2(2.5f, -2.5f), 1.2f));
        } else {
            p.Ink(Ellipse(at, {2.6f, 2.2f}));
            p.Flat(Circle(at + Vec2(0.6f, -0.8f), 0.9f), pal::kWhite);
        }
    }
}

// Hair or a hood that covers the back of the head and leaves the face at the front.
Shape BackCover(Vec2 head, float radius, float frontGap) {
    // The second circle is shifted back and cuts the front off the first. With radius 17.5 and
    // frontGap 11 the cover ends 19 - 11 = 8 units ahead of the head's centre, so the face shows
    // from there to 17.5.
    return Intersect(Circle(head, radius + 1.0f), Circle(head + Vec2(-frontGap, 0), radius + 1.5f));
}

// Everything in front of (x greater than) the given x.
Shape FrontOf(float x) {
    // Signed distance of a half-plane, negative where p.x exceeds x. The 1e6 bounds stand in for
    // infinity, so it suits cutting other shapes with Intersect rather than filling.
    return {[x](Vec2 p) { return x - p.x; }, {{x, -1e6f}, {1e6f, 1e6f}}};
}

// depth counts back from the full radius while the circle is 1 unit smaller, so the strip is depth
// - 1 deep: radius 17.5 and depth 8 cover 9.5 to 16.5 ahead of the centre.
Shape FaceCrescent(Vec2 head, float radius, float depth) {
    return Intersect(Circle(head, radius - 1.0f), FrontOf(head.x + radius - depth));
}

// Back items that lie beneath the body: DrawFigure calls this before the torso and head, which
// hide the inner ends. Other kinds belong to DrawBackOver; an item handled by neither switch draws
// nothing.
void DrawBackUnder(const Painter& p, const Look& look, Vec2 body, Vec2 head, float headR) {
    switch (look.back) {
        case BackItem::Cape: {
            std::vector<Vec2> pts = {
                {-2, -body.y + 4}, {-body.x - 14, -body.y - 3},    {-body.x - 21, -body.y * 0.35f},
                {-body.x - 22, 0}, {-body.x - 21, body.y * 0.35f}, {-body.x - 14, body.y + 3},
                {-2, body.y - 4}};
            p.Part(Expand(Polygon(pts), 2.0f), look.trim);
            p.Flat(Capsule({-body.x - 6, -body.y * 0.5f}, {-body.x - 14, -body.y * 0.6f}, 1.2f),
                   look.trim.Shade(-0.3f), 0.7f);
            p.Flat(Capsule({-body.x - 6, body.y * 0.5f}, {-body.x - 14, body.y * 0.6f}, 1.2f),
                   look.trim.Shade(-0.3f), 0.7f);
            break;
        }
        case BackItem::Braid: {
            // From the tail to the head, so that each bead overlaps the one behind it. Radii
            // shrink from 6.5 at the head to 4.7 at the tail.
            for (int i = 3; i >= 0; --i) {
                float fi = static_cast<float>(i);
                Vec2 at = head + Vec2(-headR - 2.0f - fi * 7.5f, std::sin(fi * 1.3f) * 2.5f);
                p.Part(Circle(at, 6.5f - fi * 0.6f), look.hair, false);
            }
            // 3.9 is 3 * 1.3, the angle of the last bead, which keeps the bow in line with it; 31
            // puts it 6.5 units behind that bead's centre.
            Vec2 bow = head + Vec2(-headR - 31.0f, std::sin(3.9f) * 2.5f);
            p.Part(Union(Ellipse(bow + Vec2(0, -4), {3, 5}), Ellipse(bow + Vec2(0, 4), {3, 5})),
                   look.trim);
            break;
        }
        default:
            break;
    }
}

void DrawBackOver(const Painter& p, const Look& look, Vec2 body) {
    switch (look.back) {
        case BackItem::Backpack: {
            Vec2 c(-body.x + 1.0f, 0);
            p.Part(RoundRect(c, {9, body.y - 9}, 5), look.trim);
            p.Part(RoundRect(c + Vec2(-3, 0), {5, body.y - 14}, 3), look.trim.Shade(-0.12f), false);
            if (look.trim.r > 0.9f && look.trim.g > 0.6f && look.trim.b < 0.4f) {
                p.Part(Circle(c + Vec2(-2, 0), 4), pal::kYellow, false);  // a coin badge on gold
            }
            break;
        }
        case BackItem::Scarf: {
            p.Part(TaperedCapsule({-2, 6}, {-body.x - 20, 14}, 6.0f, 4.0f), look.trim);
            p.Flat(Capsule({-body.x - 10, 6}, {-body.x - 10, 16}, 1.2f), look.trim.Shade(-0.3f));
            break;
        }
        case BackItem::Spikes: {
            for (int i = 0; i < 4; ++i) {
                float x = -6.0f - static_cast<float>(i) * 7.5f;
                p.Part(RegularPolygon({x, 0}, 6.5f - static_cast<float>(i) * 0.6f, 3, -90, 1.5f),
                       look.trim, false);
            }
            break;
        }
        default:
            break;
    }
}

// A pistol held at `grip`, pointing along +x.
void DrawPistolAt(const Painter& p, Vec2 grip) {
    // The body is centred 10 units ahead of the grip, so the gun reaches forward from the hand,
    // which DrawFigure paints afterwards over its rear end.
    p.Part(RoundRect(grip + Vec2(10, 0), {11, 3.6f}, 2), pal::kCharcoal);
    p.Flat(Capsule(grip + Vec2(4, -1), grip + Vec2(18, -1), 0.9f), pal::kGreyDark);
}

void DrawHead(const Painter& p, const Look& look, Vec2 h, float r, bool dead) {
    const Color& a = look.accent;
    // The nose pokes out in front of every head, so the facing reads even under a hat.
    auto nose = [&] { p.Part(Circle(h + Vec2(r - 0.5f, 0), 4.0f), look.skin, false); };
    // Cases with a nose paint it first: its centre lies 0.5 inside the rim, so a head of radius r
    // painted next leaves about 3.5 units showing. dead matters in the cases that draw eyes;
    // closed helmets and broad hats leave the knocked-out look to the rotation, fade and stars
    // from DrawFigure.
    switch (look.head) {
        case Headwear::ShortHair:
            nose();
            p.Part(Circle(h, r), look.skin);
            p.Part(BackCover(h, r, 11.0f), look.hair);
            p.Flat(Capsule(h + Vec2(-10, -4), h + Vec2(-3, -9), 1.3f), look.hair.Shade(-0.3f),
                   0.6f);
            Eyes(p, h, r, dead);
            break;
        case Headwear::Cap:
            nose();
            p.Part(Circle(h, r), look.skin);
            p.Part(Intersect(Ellipse(h + Vec2(r - 3, 0), {13, r - 2}), FrontOf(h.x + r - 8)),
                   a.Shade(-0.15f));
            p.Part(Circle(h + Vec2(-2, 0), r), a);
            p.Part(Circle(h + Vec2(-2, 0), 3.5f), look.trim, false);
            p.Flat(Capsule(h + Vec2(-2, 0), h + Vec2(r - 4, 0), 1.2f), a.Shade(-0.3f), 0.6f);
            break;
        case Headwear::Ninja:
            p.Part(Circle(h + Vec2(-r - 2, 0), 4.5f), look.trim);
            p.Part(TaperedCapsule(h + Vec2(-r - 2, -1), h + Vec2(-r - 20, -9), 4.0f, 2.0f),
                   look.trim);
            p.Part(TaperedCapsule(h + Vec2(-r - 2, 1), h + Vec2(-r - 18, 7), 4.0f, 2.0f),
                   look.trim);
            p.Part(Circle(h, r), a);
            p.Flat(Intersect(FaceCrescent(h, r, 8.0f), RoundRect(h + Vec2(r, 0), {12, 11}, 4)),
                   look.skin);
            p.Flat(Ring(h, r - 1.6f, 4.0f), look.trim);
            Eyes(p, h, r, dead);
            break;
        case Headwear::Cowboy:
            nose();
            p.Part(Ellipse(h + Vec2(-1, 0), {r + 13, r + 10}), a);
            p.Flat(Ring(h + Vec2(-1, 0), r + 5, 1.4f), a.Shade(-0.2f), 0.7f);
            p.Part(RoundRect(h + Vec2(-2, 0), {r - 5, r - 7}, 9), a.Shade(-0.08f));
            p.Flat(Capsule(h + Vec2(-r + 6, 0), h + Vec2(r - 10, 0), 2.0f), a.Shade(-0.35f));
            p.Stroke(RoundRect(h + Vec2(-2, 0), {r - 5, r - 7}, 9), 3.0f, look.trim);
            break;
        case Headwear::Mohawk:
            nose();
            p.Part(Circle(h, r), look.skin.Shade(-0.05f));
            p.Flat(BackCover(h, r - 1, 9.0f), look.hair.Shade(-0.5f), 0.25f);
            for (int i = 0; i < 4; ++i) {
                float x = h.x + 9.0f - static_cast<float>(i) * 8.0f;
                p.Part(Polygon({{x + 7, 0}, {x, -5.5f}, {x - 8, 0}, {x, 5.5f}}), look.hair, false);
            }
            Eyes(p, h, r, dead);
            break;
        case Headwear::Chef: {
            nose();
            p.Part(Circle(h, r), look.skin);
            std::vector<Shape> puffs = {Circle(h + Vec2(-3, 0), 15)};
            for (int i = 0; i < 6; ++i) {
                // Six puffs 60 degrees apart, joined with the middle one into one shape, so a
                // single outline runs around the hat instead of one around each puff.
                puffs.push_back(Circle(h + Vec2(-3, 0) + RotateVec({13, 0}, 30.0f + 60.0f * i), 9));
            }
            p.Part(Union(puffs), a);
            p.Flat(Circle(h + Vec2(-3, 0), 6), a.Shade(-0.12f));
            break;
        }
        case Headwear::Viking:
            // Each horn is two tapered pieces that share the width 4.5 at their joint, which makes
            // the bend. The helmet painted later hides the roots.
            for (float side : {-1.0f, 1.0f}) {
                p.Part(TaperedCapsule(h + Vec2(-2, side * (r - 3)), h + Vec2(3, side * (r + 8)),
                                      6.0f, 4.5f),
                       pal::kCream);
                p.Part(TaperedCapsule(h + Vec2(3, side * (r + 8)), h + Vec2(12, side * (r + 15)),
                                      4.5f, 1.8f),
                       pal::kCream, false);
            }
            p.Part(Union({Circle(h + Vec2(r - 1, 0), 10), Circle(h + Vec2(r + 2, -7), 6.5f),
                          Circle(h + Vec2(r + 2, 7), 6.5f), Circle(h + Vec2(r + 7, 0), 6)}),
                   look.hair);
            p.Part(Circle(h, r + 1), a);
            p.Part(Capsule(h + Vec2(-r + 2, 0), h + Vec2(r - 3, 0), 3.2f), a.Shade(-0.18f), false);
            for (float side : {-1.0f, 1.0f}) {
                p.Flat(Circle(h + Vec2(-2, side * (r - 5)), 1.8f), a.Shade(-0.4f));
            }
            break;
        case Headwear::Wizard: {
            nose();
            Vec2 c = h + Vec2(-1, 0);
            p.Part(Circle(c, r + 10), a);
            // A cone seen from above: discs of radius 15.5, 8.5 and 3.5 for r = 17.5, each shifted
            // further back and lighter, make the tip lean backwards. r has to stay above 14 for
            // the smallest one to exist.
            p.Part(Circle(c + Vec2(-3, 0), r - 2), a.Shade(0.05f));
            p.Part(Circle(c + Vec2(-7, 0), r - 9), a.Shade(0.1f));
            p.Part(Circle(c + Vec2(-11, 0), r - 14), a.Shade(0.15f), false);
            p.Part(Circle(c + Vec2(-14, 0), 2.5f), look.trim, false);
            for (int i = 0; i < 5; ++i) {
                Vec2 at = c + RotateVec({r + 5, 0}, 20.0f + 72.0f * i);
                p.Part(Star(at, 4.2f, 1.9f, 5, 72.0f * i), look.trim, false);
            }
            break;
        }
        case Headwear::Tricorn: {
            nose();
            p.Part(Circle(h, r), look.skin);
            Vec2 c = h + Vec2(-1, 0);
            p.Part(RegularPolygon(c, r + 10, 3, -90, 6), a);
            p.Stroke(RegularPolygon(c, r + 6, 3, -90, 5), 2.5f, look.trim);
            p.Part(Circle(c, r - 7), a.Shade(0.08f), false);
            p.Part(Circle(c + Vec2(r - 2, 0), 4.5f), pal::kWhite, false);
            p.Ink(Circle(c + Vec2(r - 1, -1.5f), 1.0f));
            p.Ink(Circle(c + Vec2(r - 1, 1.5f), 1.0f));
            break;
        }
        case Headwear::Robot:
            p.Part(Circle(h + Vec2(0, -r + 1), 4.5f), pal::kGreyDark, false);
            p.Part(Circle(h + Vec2(0, r - 1), 4.5f), pal::kGreyDark, false);
            p.Part(RoundRect(h, {r - 2, r - 1}, 7), a);
            p.Flat(RoundRect(h + Vec2(-4, 0), {r - 9, r - 7}, 4), a.Shade(-0.08f));
            p.Part(RoundRect(h + Vec2(r - 6, 0), {4, r - 6}, 3), pal::kCyan);
            p.Flat(RoundRect(h + Vec2(r - 5, -4), {1.5f, 4}, 1), pal::kWhite, 0.9f);
            p.Flat(Capsule(h + Vec2(-2, 0), h + Vec2(-8, 0), 1.8f), pal::kGreyDark);
            p.Part(Circle(h + Vec2(-9, 0), 5), look.trim);
            break;
        case Headwear::Bunny:
            for (float side : {-1.0f, 1.0f}) {
                p.Part(Ellipse(h + Vec2(-r - 6, side * 9), {16, 6.5f}, side * 12), a);
                p.Flat(Ellipse(h + Vec2(-r - 7, side * 9), {11, 3}, side * 12), pal::kPink);
            }
            p.Part(Circle(h, r + 2), a);
            p.Part(Intersect(Circle(h + Vec2(3, 0), r - 3), FrontOf(h.x + 6)), look.skin, false);
            Eyes(p, h, r, dead);
            p.Part(Circle(h + Vec2(r + 1, 0), 3.5f), pal::kPink, false);
            break;
        case Headwear::Astronaut:
            p.Part(Circle(h, r + 3), a);
            // Overlapping the head circle with one set 13 units ahead gives a visor that starts
            // 2.5 units behind the centre and follows the helmet's front curve.
            p.Part(Intersect(Circle(h, r), Circle(h + Vec2(13, 0), r - 2)), pal::kBlueDark, false);
            p.Flat(Intersect(Circle(h, r - 2), Circle(h + Vec2(15, -2), r - 6)), pal::kCyan, 0.55f);
            p.Flat(Ellipse(h + Vec2(r - 6, -7), {2, 4}, -20), pal::kWhite, 0.9f);
            p.Flat(Ring(h, r + 1, 2.0f), a.Shade(-0.15f));
            break;
        case Headwear::Knight:
            // The plume is painted twice: the long trail before the helmet, so it emerges from
            // beneath the back, and a shorter crest after it, so it runs over the top.
            p.Part(Union({Circle(h + Vec2(4, 0), 6), Circle(h + Vec2(-6, 0), 6.5f),
                          Circle(h + Vec2(-16, 0), 6.5f), Circle(h + Vec2(-r - 4, 0), 6),
                          Circle(h + Vec2(-r - 11, 0), 4.5f)}),
                   look.trim);
            p.Part(Circle(h, r + 1), a);
            p.Flat(FaceCrescent(h, r + 1, 8), a.Shade(-0.2f));
            for (float y : {-6.0f, 0.0f, 6.0f}) {
                p.Ink(Capsule(h + Vec2(r - 4, y - 2), h + Vec2(r - 4, y + 2), 1.1f));
            }
            p.Part(Union({Circle(h + Vec2(2, 0), 6), Circle(h + Vec2(-7, 0), 6.5f),
                          Circle(h + Vec2(-r + 3, 0), 5.5f)}),
                   look.trim, false);
            break;
        case Headwear::Crown: {
            nose();
            p.Part(Circle(h + Vec2(-3, 0), r + 3), look.hair);
            p.Part(FaceCrescent(h, r, 7), look.skin, false);
            Eyes(p, h, r, dead);
            Vec2 c = h + Vec2(-4, 0);
            p.Part(Subtract(Star(c, 15, 10, 5, 90), Circle(c, 6.5f)), a);
            for (int i = 0; i < 5; ++i) {
                Vec2 at = c + RotateVec({13, 0}, 72.0f * i);
                p.Flat(Circle(at, 2.2f), i % 2 == 0 ? pal::kRed : pal::kCyan);
            }
            break;
        }
        case Headwear::Afro: {
            nose();
            std::vector<Shape> puffs = {Circle(h + Vec2(-2, 0), r + 1)};
            for (int i = 0; i < 9; ++i) {
                puffs.push_back(Circle(h + Vec2(-2, 0) + RotateVec({r - 1, 0}, 40.0f * i), 8.5f));
            }
            Shape afro = Union(puffs);
            p.Part(afro, look.hair);
            p.Part(FaceCrescent(h + Vec2(3, 0), r, 4), look.skin, false);
            p.Part(Capsule(h + Vec2(-3, -r - 4), h + Vec2(-3, r + 4), 3.5f), pal::kCharcoal, false);
            for (float side : {-1.0f, 1.0f}) {
                p.Part(RoundRect(h + Vec2(-2, side * (r + 6)), {8, 4.5f}, 3.5f), a);
            }
            break;
        }
        case Headwear::FrogHood:
            p.Part(Circle(h, r + 2), a);
            p.Flat(Intersect(Circle(h, r + 2), Circle(h + Vec2(-24, 0), r + 3)), a.Shade(-0.12f));
            p.Part(FaceCrescent(h, r, 6), look.skin, false);
            for (float side : {-1.0f, 1.0f}) {
                // The eyes stand on the hood rather than on the face, so Eyes doesn't fit and the
                // crosses for dead are drawn here, a little larger.
                p.Part(Circle(h + Vec2(6, side * 10), 7.5f), pal::kWhite);
                if (dead) {
                    Vec2 at = h + Vec2(7, side * 10);
                    p.Ink(Capsule(at + Vec2(-3, -3), at + Vec2(3, 3), 1.2f));
                    p.Ink(Capsule(at + Vec2(-3, 3), at + Vec2(3, -3), 1.2f));
                } else {
                    p.Ink(Circle(h + Vec2(9, side * 10), 3.3f));
                }
            }
            break;
        case Headwear::GuardCap:
            nose();
            p.Part(Circle(h, r), look.skin);
            p.Part(Intersect(Ellipse(h + Vec2(r - 4, 0), {10, r - 1}), FrontOf(h.x + r - 9)),
                   pal::kCharcoal);
            p.Part(Circle(h + Vec2(-2, 0), r + 1), a);
            p.Flat(Ring(h + Vec2(-2, 0), r - 2, 2.0f), look.trim.Shade(-0.1f), 0.9f);
            p.Part(Star(h + Vec2(r - 9, 0), 5, 2.4f, 5, -90), pal::kGold, false);
            break;
        case Headwear::GuardHelmet:
            nose();
            p.Part(Circle(h, r + 2), a);
            p.Part(Intersect(Circle(h, r), Circle(h + Vec2(12, 0), r - 3)), pal::kCharcoal, false);
            p.Flat(Ellipse(h + Vec2(r - 6, -6), {1.6f, 4}, -15), pal::kWhite, 0.7f);
            p.Flat(Ring(h, r - 2, 2.5f), a.Shade(-0.25f));
            break;
        case Headwear::BonusHat:
            nose();
            p.Part(Circle(h, r + 8), a.Shade(-0.15f));
            p.Part(Circle(h + Vec2(-1, 0), r - 3), a);
            p.Stroke(Circle(h + Vec2(-1, 0), r - 3), 3.5f, look.trim);
            p.Part(Star(h + Vec2(-1, 0), 7, 3.2f, 5, 90), pal::kYellow, false);
            break;
        case Headwear::Dummy:
            p.Part(Circle(h, r), a);
            // A painted target on the sack head marks the practice dummy.
            p.Flat(Circle(h + Vec2(-3, 0), 10.5f), pal::kWhite);
            p.Flat(Circle(h + Vec2(-3, 0), 7.5f), pal::kRed);
            p.Flat(Circle(h + Vec2(-3, 0), 4.5f), pal::kWhite);
            p.Flat(Circle(h + Vec2(-3, 0), 2.0f), pal::kRed);
            for (int i = 0; i < 6; ++i) {
                Vec2 d = RotateVec({1, 0}, 60.0f * i);
                p.Flat(Capsule(h + d * (r - 6), h + d * (r - 2), 1.1f), a.Shade(-0.4f));
            }
            if (dead) {
                Eyes(p, h, r, true);
            } else {
                for (float side : {-1.0f, 1.0f}) {
                    Vec2 at = h + Vec2(r - 6, side * 6.5f);
                    p.Ink(Capsule(at + Vec2(-2, -2), at + Vec2(2, 2), 1.1f));
                    p.Ink(Capsule(at + Vec2(-2, 2), at + Vec2(2, -2), 1.1f));
                }
            }
            break;
    }
}

}  // namespace

// Gives the weapon its own picture for poses with pistolApart set, where DrawFigure leaves it off.
// The grip offset of -10 cancels the 10 units in DrawPistolAt, so the gun is centred; angle and
// fade are 0, and the scale is fixed instead of following the canvas width.
void DrawPistol(Canvas& canvas) {
    // The figure's scale for a 128-pixel picture; the grip sits 10 units behind the centre.
    Painter p(canvas, canvas.Centre(), 1.15f, 0.0f, 0.0f);
    DrawPistolAt(p, Vec2(-10, 0));
}

void DrawFigure(Canvas& canvas, const Look& look, const Pose& pose) {
    Vec2 centre = canvas.Centre();
    // 1.15 on a 128-pixel canvas, 0.8625 on a 96-pixel one; a walk frame with lift 1.03 reaches
    // about 1.18.
    float scale = canvas.Width() / 128.0f * 1.15f * pose.lift;
    // Breathing widens the shoulders alone: at breathe 1 a Regular body goes from 28 to 29.12.
    Vec2 body = BodyRadii(look.body) * Vec2(1.0f, 1.0f + pose.breathe * 0.04f);
    float headR = look.body == BodyType::Slim ? 16.5f : 17.5f;
    Vec2 head(3.0f, 0.0f);
    float angle = pose.dead ? 90.0f : 0.0f;
    Painter p(canvas, centre + Vec2(-2.0f, 0.0f), scale, angle, pose.dead ? 0.25f : 0.0f);

    // Where feet and hands go for this pose, in the figure's frame.
    Vec2 feet[2];
    Vec2 hands[2];
    for (int i = 0; i < 2; ++i) {
        float side = i == 0 ? -1.0f : 1.0f;
        if (pose.dead) {
            feet[i] = {-body.x - 7.0f, side * 15.0f};
            hands[i] = {10.0f, side * (body.y + 11.0f)};
            continue;
        }
        // Feet and hands use opposite signs of stride, so the arms swing against the legs: stride
        // 1 puts the feet at x = -15 and 15 and the hands at 9 and -9.
        feet[i] = {side * pose.stride * 15.0f, side * body.y * 0.45f};
        if (pose.aim) {
            hands[i] = {21.0f, side * 5.5f};
        } else {
            hands[i] = {-side * pose.stride * 9.0f + pose.breathe * 1.5f, side * (body.y + 3.0f)};
        }
    }
    // Replaces both hand positions after the loop, so a shield overrides aiming and walking;
    // hands[0] is on the shield side and hands[1] takes the pistol.
    if (look.hands == HandItem::Shield && !pose.dead) {
        hands[0] = {22.0f, -12.0f};
        hands[1] = {21.0f, 9.0f};
    }

    // Soft shadow of the whole figure on the floor.
    Shape footprint = p.At(Union({Ellipse({0, 0}, body + Vec2(4, 4)), Circle(head, headR + 2)}));
    // The offset is in canvas directions and isn't turned with the figure: it falls down and
    // right, away from the light that Part assumes. Painted first so that it stays beneath the
    // parts.
    canvas.Shadow(footprint, {3.0f * scale, 5.0f * scale}, 5.0f * scale, pal::kShadow);

    DrawBackUnder(p, look, body, head, headR);
    for (Vec2 f : feet) {
        p.Part(Ellipse(f, {10.0f, 7.0f}), look.shoes);
    }
    for (int i = 0; i < 2; ++i) {
        float side = i == 0 ? -1.0f : 1.0f;
        // Arms start 7 units inside the shoulder line and are painted before the torso, which
        // hides that end.
        p.Part(Capsule({0, side * (body.y - 7.0f)}, hands[i], 5.5f), look.top.Shade(-0.05f), false);
    }
    if (look.body == BodyType::Boxy) {
        p.Part(RoundRect({0, 0}, body, 8), look.top);
        p.Flat(RoundRect({-3, 0}, body - Vec2(8, 9), 4), look.top.Shade(-0.07f));
    } else {
        p.Part(Ellipse({0, 0}, body), look.top);
    }
    DrawBackOver(p, look, body);
    if (look.head == Headwear::Knight) {
        for (float side : {-1.0f, 1.0f}) {
            p.Part(Ellipse({-1, side * (body.y - 6)}, {10, 8}), look.accent);
        }
    }

    bool holdsPistol = look.hands == HandItem::Pistol || look.hands == HandItem::Shield;
    if (holdsPistol && !pose.dead && !pose.pistolApart) {
        // The shield bearer shoots from hands[1]; otherwise the grip lies midway between the
        // aiming hands at y = -5.5 and 5.5.
        Vec2 grip = look.hands == HandItem::Shield ? hands[1] : Vec2(21, 0);
        DrawPistolAt(p, grip);
    }
    for (Vec2 hnd : hands) {
        // After the pistol, so that the hands close over the grip.
        p.Part(Circle(hnd, 6.0f), look.head == Headwear::Robot ? pal::kGreyDark : look.skin, false);
    }
    if (pose.dead && holdsPistol) {
        // A knocked-out holder drops the pistol near a hand, turned by 35 degrees; pistolApart has
        // no effect here, and the shield isn't drawn.
        p.Part(RoundRect({28, body.y + 6}, {10, 3.5f}, 2, 35), pal::kCharcoal);
    }
    if (look.hands == HandItem::Shield && !pose.dead) {
        // Painted after hands and pistol, so they are partly behind it. It reaches from 11 units
        // past one shoulder to 3 past the other, following the body's width.
        Shape shield = Ellipse({27, -4}, {8, body.y + 7});
        p.Part(shield, pal::kSteel);
        p.Flat(Ellipse({28, -4}, {4, body.y}), pal::kBlue);
        p.Part(Star({28, -4}, 5.5f, 2.5f, 5, 0), pal::kYellow, false);
    }

    DrawHead(p, look, head, headR, pose.dead);
    if (pose.dead) {
        // Dizzy stars over the knocked-out head.
        for (int i = 0; i < 3; ++i) {
            // Three stars at -50, 0 and 50 degrees, 6 units outside the head's radius; being in
            // the figure's frame they turn with the body.
            Vec2 at = head + RotateVec({headR + 6.0f, 0}, -50.0f + 50.0f * i);
            p.Part(Star(at, 4.5f, 2.0f, 5, 10.0f * i), pal::kYellow, false);
        }
    }
}

}  // namespace artgen
