#pragma once

#include "tools/artgen/Canvas.h"

// Pictures used both as level props and as icons, drawn at any size around a centre.
namespace artgen {

void DrawGem(Canvas& canvas, Vec2 centre, float radius);
void DrawKey(Canvas& canvas, Vec2 centre, float size, float angle);
// The maker's token: a purple coin with a gold rim and a K mark.
void DrawTokenCoin(Canvas& canvas, Vec2 centre, float radius);
// Points shown as satoshis: an orange coin with a lightning bolt.
void DrawSatsCoin(Canvas& canvas, Vec2 centre, float radius);
void DrawShieldBadge(Canvas& canvas, Vec2 centre, float size);

}  // namespace artgen
