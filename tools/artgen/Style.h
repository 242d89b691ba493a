#pragma once

#include "tools/artgen/Canvas.h"

// The shared look of props, icons and UI pieces: a dark ink outline, a shaded rim away
// from the top-left light and a soft gloss towards it.
namespace artgen {

constexpr float kPropOutline = 3.5f;

void DrawPart(Canvas& canvas, const Shape& shape, const Paint& paint, float outline = kPropOutline,
              bool gloss = true);
// A flat fill with the ink outline and no shading (glyph details).
void DrawFlat(Canvas& canvas, const Shape& shape, const Paint& paint, float outline = kPropOutline);
// The soft floor shadow under a prop.
void DrawDropShadow(Canvas& canvas, const Shape& shape, float size);

}  // namespace artgen
