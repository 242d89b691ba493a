/*
 * Layers a shape onto the canvas as ink, paint, dark rim and gloss, in that order because later
 * fills cover earlier ones. Each rim is what remains after subtracting a shifted copy.
 */
#include "tools/artgen/Style.h"

#include "tools/artgen/Palette.h"

namespace artgen {

void DrawPart(Canvas& canvas, const Shape& shape, const Paint& paint, float outline, bool gloss) {
    if (outline > 0) {
        canvas.Fill(Expand(shape, outline), pal::kInk);
    }
    canvas.Fill(shape, paint);
    // Shifts follow the outline width: an outline of 1.75 gives k = 0.5.
    float k = outline > 0 ? outline / kPropOutline : 1.0f;
    canvas.Fill(Subtract(shape, Translate(shape, Vec2(-2.5f, -3.0f) * k)), pal::kInk, 0.2f);
    if (gloss) {
        Shape inner = Expand(shape, -2.0f * k);
        canvas.Fill(Subtract(inner, Translate(shape, Vec2(2.5f, 3.0f) * k)), pal::kWhite, 0.35f);
    }
}

void DrawFlat(Canvas& canvas, const Shape& shape, const Paint& paint, float outline) {
    if (outline > 0) {
        canvas.Fill(Expand(shape, outline), pal::kInk);
    }
    canvas.Fill(shape, paint);
}

void DrawDropShadow(Canvas& canvas, const Shape& shape, float size) {
    canvas.Shadow(shape, {size * 0.06f, size * 0.09f}, size * 0.06f, pal::kShadow);
}

}  // namespace artgen
