/*
 * Draws the interface pieces and registers each one in the catalogue with its size and border.
 * Shared painters such as Button, Panel, Pill and Card take colours, and small lambdas bind those
 * colours to named sprites. Pieces are built from back to front: ink first, then the edge or body,
 * then gradients and highlights. Margins are worked out from the canvas size, so a thicker outline
 * or deeper lip needs a smaller body to stay within the picture.
 */
#include "tools/artgen/Catalogue.h"
#include "tools/artgen/Palette.h"
#include "tools/artgen/Style.h"

namespace artgen {

namespace {

// A chunky button face: a darker lip below, a vertical gradient and a gloss band on top.
void Button(Canvas& c, Color base) {
    float w = static_cast<float>(c.Width());
    float h = static_cast<float>(c.Height());
    float r = h * 0.32f;
    // The margins leave room for the lip and ink. At height 112 the face covers y 6 to 100, the
    // lip reaches 106 and the 4-pixel ink ends at 110.
    Vec2 half(w * 0.5f - 5, h * 0.5f - 9);
    Vec2 centre(w * 0.5f, h * 0.5f - 3);
    Shape lip = RoundRect(centre + Vec2(0, 6), half, r);
    Shape face = RoundRect(centre, half, r);
    // Outlining the union gives one contour around both parts, with no ink line between face and
    // lip.
    c.Fill(Expand(Union(face, lip), 4), pal::kInk);
    c.Fill(lip, base.Shade(-0.35f));
    c.Fill(face, Paint::Linear(centre - Vec2(0, half.y), base.Shade(0.15f),
                               centre + Vec2(0, half.y), base.Shade(-0.08f)));
    Shape gloss = RoundRect(centre + Vec2(0, -half.y * 0.45f), {half.x - r * 0.6f, half.y * 0.32f},
                            half.y * 0.3f);
    c.Fill(gloss, pal::kWhite, 0.28f);
    c.Fill(Circle(centre + Vec2(-half.x + r * 0.7f, -half.y + r * 0.55f), 4), pal::kWhite, 0.7f);
}

void Panel(Canvas& c, Color fill, Color edge) {
    float w = static_cast<float>(c.Width());
    float h = static_cast<float>(c.Height());
    Vec2 centre(w * 0.5f, h * 0.5f - 2);
    Vec2 half(w * 0.5f - 8, h * 0.5f - 10);
    Shape body = RoundRect(centre, half, 36);
    // The lowered ink copy makes the base look thicker than the sides. At height 192 the body
    // spans 8 to 180 and this copy ends at 191, so a larger drop would be cut off.
    c.Fill(Expand(Translate(body, {0, 6}), 5), pal::kInk);
    c.Fill(Expand(body, 5), pal::kInk);
    c.Fill(body, edge);
    c.Fill(
        RoundRect(centre + Vec2(0, -2), half - Vec2(9), 28),
        Paint::Linear(centre - Vec2(0, half.y), fill.Shade(0.1f), centre + Vec2(0, half.y), fill));
}

// A mission row of the home screen: an indigo panel, a little lighter than the dark panels, with
// a thin highlight along its top edge.
void MissionRow(Canvas& c, Rng&) {
    Panel(c, Color::Hex(0x4a5190), pal::kCharcoal);
    const float w = static_cast<float>(c.Width());
    // The strip covers y 19 to 25 and stops 40 pixels short of each side, clear of the panel's
    // rounded corners.
    c.Fill(RoundRect({w * 0.5f, 22}, {w * 0.5f - 40, 3}, 3), pal::kWhite, 0.22f);
}

void Pill(Canvas& c, const Paint& paint, float outline, bool gloss) {
    float w = static_cast<float>(c.Width());
    float h = static_cast<float>(c.Height());
    Vec2 centre(w * 0.5f, h * 0.5f);
    // One spare pixel remains outside the outline for the soft edge. Using half.y as the radius
    // makes the ends full half circles as long as the piece is wider than it is high.
    Vec2 half(w * 0.5f - outline - 1, h * 0.5f - outline - 1);
    Shape pill = RoundRect(centre, half, half.y);
    if (outline > 0) {
        c.Fill(Expand(pill, outline), pal::kInk);
    }
    c.Fill(pill, paint);
    if (gloss) {
        c.Fill(RoundRect(centre + Vec2(0, -half.y * 0.4f), {half.x - half.y * 0.8f, half.y * 0.28f},
                         half.y * 0.25f),
               pal::kWhite, 0.35f);
    }
}

void Track(Canvas& c, Rng&) {
    float h = static_cast<float>(c.Height());
    Pill(c, pal::kCharcoal, 3, false);
    Vec2 centre = c.Centre();
    // The inset of 4 equals Pill's outline of 3 plus its spare pixel, so this shape matches the
    // body just drawn. Change the two together, or the shade will miss the edge.
    Vec2 half(c.Width() * 0.5f - 4, h * 0.5f - 4);
    Shape inner = RoundRect(centre, half, half.y);
    // Subtracting a copy moved down leaves a dark band along the top, which makes the track look
    // sunken.
    c.Fill(Subtract(inner, Translate(inner, {0, 4})), pal::kInk, 0.6f);
}

void Fill(Canvas& c, Color base) {
    float h = static_cast<float>(c.Height());
    // With no outline the body is 38 pixels high at height 40, just under the 40-pixel channel
    // inside the 48-pixel track.
    Pill(c, Paint::Linear({0, 0}, base.Shade(0.2f), {0, h}, base.Shade(-0.15f)), 0, true);
}

void Card(Canvas& c, Color fill, Color edge, bool glow) {
    float w = static_cast<float>(c.Width());
    float h = static_cast<float>(c.Height());
    Vec2 centre(w * 0.5f, h * 0.5f - 2);
    Vec2 half(w * 0.5f - 9, h * 0.5f - 11);
    Shape card = RoundRect(centre, half, 24);
    // The glow goes first so that the ink and card cover its middle and only the rim of light
    // shows.
    if (glow) {
        c.Shadow(card, {0, 0}, 6, pal::kYellow.WithAlpha(0.9f));
    }
    c.Fill(Expand(Translate(card, {0, 5}), 4), pal::kInk);
    c.Fill(Expand(card, 4), pal::kInk);
    c.Fill(card, edge);
    c.Fill(
        RoundRect(centre + Vec2(0, -2), half - Vec2(7), 18),
        Paint::Linear(centre - Vec2(0, half.y), fill.Shade(0.15f), centre + Vec2(0, half.y), fill));
}

void Badge(Canvas& c, Rng&) {
    Vec2 o = c.Centre();
    // At width 64, r is 28: ink reaches 31, white 28 and red 23, which leaves a white ring 5
    // pixels wide.
    float r = c.Width() * 0.5f - 4;
    c.Fill(Circle(o, r + 3), pal::kInk);
    c.Fill(Circle(o, r), pal::kWhite);
    c.Fill(Circle(o, r - 5),
           Paint::Linear(o - Vec2(0, r), pal::kRed.Shade(0.2f), o + Vec2(0, r), pal::kRedDark));
    c.Fill(Ellipse(o + Vec2(-r * 0.25f, -r * 0.4f), {r * 0.35f, r * 0.18f}, 20), pal::kWhite, 0.4f);
}

void Knob(Canvas& c, Rng&) {
    Vec2 o = c.Centre();
    // The 4-pixel outline that DrawPart adds outside the circle fits in this margin of 5.
    float r = c.Width() * 0.5f - 5;
    DrawPart(c, Circle(o, r),
             Paint::Linear(o - Vec2(0, r), pal::kWhite, o + Vec2(0, r), pal::kSteel), 4);
}

void ElectricPanel(Canvas& c, Rng&) {
    // The fuse box of the power cut: a steel box with a warning sign.
    Vec2 o = c.Centre();
    Shape box = RoundRect(o, {c.Width() * 0.5f - 10, c.Height() * 0.5f - 10}, 22);
    // The lowered ink must come before the box, which then hides all but its bottom edge.
    c.Fill(Expand(Translate(box, {0, 6}), 5), pal::kInk);
    DrawPart(c, box, Paint::Linear(o - Vec2(0, 90), pal::kSteel, o + Vec2(0, 90), pal::kGrey), 5);
    // Expanding the triangle by 8 rounds its corners, so the tip ends at -66 instead of -58.
    Shape sign = Expand(Polygon({o + Vec2(0, -58), o + Vec2(52, 30), o + Vec2(-52, 30)}), 8);
    DrawPart(c, sign, pal::kYellow, 5);
    Shape bolt = Polygon({o + Vec2(6, -36), o + Vec2(-14, 2), o + Vec2(0, 2), o + Vec2(-6, 26),
                          o + Vec2(16, -8), o + Vec2(2, -8)});
    c.Fill(Expand(bolt, 1.5f), pal::kInk);
    for (float x : {-1.0f, 1.0f}) {
        for (float y : {-1.0f, 1.0f}) {
            c.Fill(
                Circle(o + Vec2(x * (c.Width() * 0.5f - 26), y * (c.Height() * 0.5f - 26)), 4.5f),
                pal::kGreyDark);
        }
    }
}

void Cable(Canvas& c, Color color, bool plugRight) {
    float w = static_cast<float>(c.Width());
    float h = static_cast<float>(c.Height());
    float y = h * 0.5f;
    float plugX = plugRight ? w - 22 : 22;
    // The wire starts exactly on the edge opposite the plug, so its round cap falls outside and
    // the cable seems to run on beyond the picture.
    float wireFrom = plugRight ? 0 : w;
    DrawPart(c, Capsule({wireFrom, y}, {plugX, y}, 6), color, 3.5f);
    Vec2 plug(plugX, y);
    float dir = plugRight ? 1.0f : -1.0f;
    // Prongs are drawn before the plug body so that it covers their inner ends: they span 10 to 22
    // from the plug's centre, and the body reaches 12.
    for (float py : {-6.0f, 6.0f}) {
        DrawPart(c, RoundRect(plug + Vec2(dir * 16, py), {6, 2.5f}, 1), pal::kGold, 2.5f, false);
    }
    DrawPart(c, RoundRect(plug, {12, 13}, 5), color.Shade(-0.1f), 3.5f);
}

void WheelSlice(Canvas& c, Rng&) {
    // One of eight equal slices, pointing up from the wheel's centre at the bottom middle;
    // white so the wheel tints each slice with its piece's colour.
    float w = static_cast<float>(c.Width());
    float h = static_cast<float>(c.Height());
    Vec2 centre(w * 0.5f, h - 2);
    float r = h - 4;
    // The wedge's far edge must lie beyond the circle so that the arc forms the slice's outer
    // side. Its middle is at 1.2 * cos(22.5), about 1.11 times r; without the 1.2 it would be 0.92
    // and cut the arc flat.
    Shape wedge = Polygon({centre, centre + RotateVec({r * 1.2f, 0}, 90 - 22.5f),
                           centre + RotateVec({r * 1.2f, 0}, 90 + 22.5f)});
    Shape slice = Intersect(Circle(centre, r), wedge);
    c.Fill(slice, Paint::Radial(centre, r, pal::kWhite, Color::Hex(0xe8e4f0)));
    c.Stroke(slice, 3, pal::kInk);
}

void WheelRim(Canvas& c, Rng&) {
    Vec2 o = c.Centre();
    float r = c.Width() * 0.5f - 8;
    // At width 420, r is 202 and the gold band runs from 182 to 202, with ink from 178 to 206.
    c.Fill(Expand(Ring(o, r - 10, 20), 4), pal::kInk);
    c.Fill(Ring(o, r - 10, 20),
           Paint::Linear(o - Vec2(r), pal::kYellow, o + Vec2(r), pal::kGoldDark));
    // Sixteen studs at 22.5 degrees give two per 45-degree slice; the white ones fall on multiples
    // of 45.
    for (int i = 0; i < 16; ++i) {
        Vec2 at = o + RotateVec({r - 10, 0}, 22.5f * i);
        c.Fill(Circle(at, 5.5f), pal::kInk);
        c.Fill(Circle(at, 4), i % 2 == 0 ? pal::kWhite : pal::kCream.Shade(-0.1f));
    }
}

void WheelPointer(Canvas& c, Rng&) {
    Vec2 o = c.Centre();
    Shape pointer =
        Union(Circle(o + Vec2(0, -14), 22),
              Expand(Polygon({o + Vec2(-16, -6), o + Vec2(16, -6), o + Vec2(0, 40)}), 3));
    DrawPart(c, pointer, pal::kRed, 4.5f);
    DrawPart(c, Circle(o + Vec2(0, -14), 8), pal::kCream, 3);
}

}  // namespace

void AddUiArt(Catalogue& cat) {
    // The painter is stored rather than run here, and an empty border becomes four zeros.
    auto add = [&](std::string name, int w, int h, std::array<int, 4> border,
                   std::function<void(Canvas&, Rng&)> f) {
        cat.sprites.push_back({"UI/" + name, w, h, {0.5f, 0.5f}, 100, border, std::move(f)});
    };
    struct Hue {
        const char* name;
        Color color;
    };
    for (const Hue& hue :
         {Hue{"green", pal::kGreen}, Hue{"blue", pal::kBlue}, Hue{"orange", pal::kOrange},
          Hue{"red", pal::kRed}, Hue{"purple", pal::kPurple}, Hue{"yellow", pal::kYellow},
          Hue{"grey", pal::kGrey}}) {
        // Captured by value because the stored painter outlives both the loop variable and the
        // temporary list.
        Color color = hue.color;
        add(std::string("button_") + hue.name, 192, 112, {44, 40, 44, 48},
            [color](Canvas& c, Rng&) { Button(c, color); });
    }
    add("button_round", 112, 112, {}, [](Canvas& c, Rng&) { Button(c, pal::kBlue); });
    add("panel", 192, 192, {60, 60, 60, 64},
        [](Canvas& c, Rng&) { Panel(c, pal::kCream, pal::kTan); });
    add("panel_blue", 192, 192, {60, 60, 60, 64},
        [](Canvas& c, Rng&) { Panel(c, Color::Hex(0x5d8fe0), pal::kBlueDark); });
    add("panel_dark", 192, 192, {60, 60, 60, 64},
        [](Canvas& c, Rng&) { Panel(c, pal::kNavy, pal::kCharcoal); });
    add("panel_mission", 256, 128, {48, 44, 48, 48}, MissionRow);
    add("panel_header", 256, 96, {48, 40, 48, 48},
        [](Canvas& c, Rng&) { Button(c, pal::kPurple); });
    add("progress_track", 192, 48, {24, 22, 24, 22}, Track);
    add("progress_fill", 192, 40, {20, 18, 20, 18}, [](Canvas& c, Rng&) { Fill(c, pal::kGreen); });
    add("progress_fill_gold", 192, 40, {20, 18, 20, 18},
        [](Canvas& c, Rng&) { Fill(c, pal::kGold); });
    add("toast", 256, 80, {40, 38, 40, 38}, [](Canvas& c, Rng&) {
        Pill(c, pal::kInk.WithAlpha(0.88f), 0, false);
        // The line is inset by 3 pixels from the canvas edge, and RoundRect cuts its radius to the
        // half height if the toast is made lower than 78.
        c.Stroke(RoundRect(c.Centre(), c.Centre() - Vec2(3), 36), 2.5f,
                 pal::kWhite.WithAlpha(0.3f));
    });
    add("badge", 64, 64, {}, Badge);
    add("slider_knob", 64, 64, {}, Knob);
    add("card_locked", 160, 200, {44, 44, 44, 48},
        [](Canvas& c, Rng&) { Card(c, pal::kGrey, pal::kGreyDark, false); });
    add("card_unlocked", 160, 200, {44, 44, 44, 48},
        [](Canvas& c, Rng&) { Card(c, pal::kCream, pal::kTan, false); });
    add("card_current", 160, 200, {44, 44, 44, 48},
        [](Canvas& c, Rng&) { Card(c, pal::kLime, pal::kGreenDark, true); });
    add("electric_panel", 256, 192, {}, ElectricPanel);
    add("cable_blue", 160, 40, {}, [](Canvas& c, Rng&) { Cable(c, pal::kBlue, false); });
    add("cable_red", 160, 40, {}, [](Canvas& c, Rng&) { Cable(c, pal::kRed, true); });
    add("wheel_slice", 160, 196, {}, WheelSlice);
    add("wheel_rim", 420, 420, {}, WheelRim);
    add("wheel_pointer", 96, 112, {}, WheelPointer);
}

}  // namespace artgen
