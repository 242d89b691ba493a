/*
 * Paints repeating floor and wall textures and registers them in the catalogue as deferred
 * painters. Each painter covers the canvas with a base colour, then lays tiles, planks or stones
 * over it, so the base shows through as the gaps. Edge light and shade come from subtracting a
 * shifted copy of a shape from itself. Random tones and positions come from the Rng passed in, so
 * adding or moving a draw changes the values used after it in that tile.
 */
#include "tools/artgen/Catalogue.h"
#include "tools/artgen/Palette.h"

#include <cmath>

namespace artgen {

namespace {

// Every tile is seamless: details that cross an edge are drawn again on the far side.

void Speckles(Canvas& c, Rng& rng, int count, Color color, float maxRadius, float opacity) {
    // Each speckle takes four random numbers, so a new count also alters what is drawn later from
    // the same stream.
    for (int i = 0; i < count; ++i) {
        Vec2 at(rng.Range(0, static_cast<float>(c.Width())),
                rng.Range(0, static_cast<float>(c.Height())));
        c.FillWrapped(Circle(at, rng.Range(0.6f, maxRadius)), color,
                      opacity * rng.Range(0.4f, 1.0f));
    }
}

void FloorPlain(Canvas& c, Rng& rng) {
    // The half size is one pixel larger than the canvas needs, which keeps the soft edge of the
    // fill outside the picture.
    c.Fill(RoundRect(c.Centre(), c.Centre() + Vec2(1), 0), pal::kFloorLight);
    Speckles(c, rng, 60, pal::kFloorDark, 1.6f, 0.5f);
    Speckles(c, rng, 25, pal::kWhite, 1.4f, 0.6f);
}

void FloorTiles(Canvas& c, Rng& rng) {
    const float cell = 64;
    c.Fill(RoundRect(c.Centre(), c.Centre() + Vec2(1), 0), pal::kFloorDark);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            Vec2 centre((x + 0.5f) * cell, (y + 0.5f) * cell);
            Color tone = Color::Lerp(pal::kFloorLight, pal::kFloorMid, rng.Range(0.0f, 0.6f));
            // Each tile is 59 pixels wide in a 64-pixel cell, leaving 2.5 on every side. The gap
            // is therefore 5 both between tiles and across the repeat, and plain Fill is enough
            // because nothing crosses an edge.
            Shape tile = RoundRect(centre, Vec2(cell * 0.5f - 2.5f), 6);
            c.Fill(tile, tone);
            // Subtracting a copy moved up and left leaves a dark strip at the lower right; the
            // next fill does the reverse for the light.
            c.Fill(Subtract(tile, Translate(tile, {-2, -2})), pal::kFloorDark, 0.6f);
            c.Fill(Subtract(Expand(tile, -1), Translate(tile, {2, 2})), pal::kWhite, 0.5f);
        }
    }
    Speckles(c, rng, 30, pal::kFloorDark, 1.2f, 0.4f);
}

void FloorPlanks(Canvas& c, Rng& rng) {
    const Color wood = Color::Hex(0xe3c08f);
    const int rows = 4;
    float h = static_cast<float>(c.Height()) / rows;
    c.Fill(RoundRect(c.Centre(), c.Centre() + Vec2(1), 0), wood.Shade(-0.35f));
    for (int r = 0; r < rows; ++r) {
        float y = (r + 0.5f) * h;
        float seam = rng.Range(0, static_cast<float>(c.Width()));
        // Two planks per row, the seam at a random place; wrapped so the row tiles.
        for (int k = 0; k < 2; ++k) {
            // x0 can pass the 128-pixel width, for example seam 120 plus 64 gives 184, so
            // everything placed from it must go through FillWrapped.
            float x0 = seam + k * 64.0f;
            Color tone = Color::Lerp(wood, wood.Shade(-0.12f), rng.Range(0.0f, 1.0f));
            Shape plank = RoundRect({x0 + 32, y}, {30.5f, h * 0.5f - 1.5f}, 3);
            c.FillWrapped(plank, tone);
            c.FillWrapped(Subtract(Expand(plank, -1), Translate(plank, {0, 2})), pal::kWhite,
                          0.25f);
            for (int g = 0; g < 2; ++g) {
                float gy = y + rng.Range(-h * 0.3f, h * 0.3f);
                c.FillWrapped(
                    Capsule({x0 + rng.Range(4, 14), gy}, {x0 + rng.Range(36, 58), gy}, 0.7f),
                    wood.Shade(-0.3f), 0.45f);
            }
            c.FillWrapped(Circle({x0 + 5, y - 5}, 1.3f), wood.Shade(-0.5f), 0.8f);
            c.FillWrapped(Circle({x0 + 5, y + 5}, 1.3f), wood.Shade(-0.5f), 0.8f);
        }
    }
}

void FloorMat(Canvas& c, Rng& rng) {
    const Color base = Color::Hex(0xcfe3df);
    c.Fill(RoundRect(c.Centre(), c.Centre() + Vec2(1), 0), base);
    for (int i = 0; i < 4; ++i) {
        // Lines fall at 16, 48, 80 and 112; the next tile's first line is at 144, so the spacing
        // of 32 holds across the seam. Their ends at -10 and 138 keep the round caps out of sight.
        float x = 16.0f + 32.0f * i;
        c.FillWrapped(Capsule({x, -10}, {x, 138}, 1.0f), base.Shade(-0.12f));
        c.FillWrapped(Capsule({-10, x}, {138, x}, 1.0f), base.Shade(-0.12f));
    }
    Speckles(c, rng, 40, base.Shade(-0.2f), 1.2f, 0.5f);
}

void WallBricks(Canvas& c, Rng& rng) {
    const int rows = 4;
    float h = static_cast<float>(c.Height()) / rows;
    c.Fill(RoundRect(c.Centre(), c.Centre() + Vec2(1), 0), pal::kWall.Shade(-0.3f));
    for (int r = 0; r < rows; ++r) {
        // Odd rows shift by half a brick, which puts their second brick at x = 128, astride the
        // right edge. The number of rows must stay even, or two rows with the same offset would
        // meet where the tile repeats.
        float offset = (r % 2) * 32.0f;
        for (int k = 0; k < 2; ++k) {
            Vec2 centre(offset + k * 64.0f + 32.0f, (r + 0.5f) * h);
            Color tone = Color::Lerp(pal::kWallTop, pal::kWall, rng.Range(0.1f, 0.7f));
            Shape brick = RoundRect(centre, {29.5f, h * 0.5f - 2.5f}, 5);
            c.FillWrapped(brick, tone);
            c.FillWrapped(Subtract(brick, Translate(brick, {-2.5f, -3})), pal::kInk, 0.25f);
            c.FillWrapped(Subtract(Expand(brick, -1), Translate(brick, {2.5f, 3})), pal::kWhite,
                          0.25f);
        }
    }
}

void WallStone(Canvas& c, Rng& rng) {
    c.Fill(RoundRect(c.Centre(), c.Centre() + Vec2(1), 0), pal::kWall.Shade(-0.3f));
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            // The jitter can push a stone over the border: the first centre is at 21.3, and 21.3 -
            // 3 - 19 is about -0.7, hence the wrapped fills.
            Vec2 centre((x + 0.5f) * 128.0f / 3 + rng.Range(-3, 3),
                        (y + 0.5f) * 128.0f / 3 + rng.Range(-3, 3));
            Vec2 half(rng.Range(16, 19), rng.Range(15, 18));
            Color tone = Color::Lerp(pal::kWallTop, pal::kWall, rng.Range(0.0f, 0.8f));
            Shape stone = RoundRect(centre, half, rng.Range(7, 11), rng.Range(-6, 6));
            c.FillWrapped(stone, tone);
            c.FillWrapped(Subtract(stone, Translate(stone, {-3, -3})), pal::kInk, 0.25f);
            c.FillWrapped(Subtract(Expand(stone, -1), Translate(stone, {3, 3})), pal::kWhite,
                          0.22f);
        }
    }
}

void WallPanel(Canvas& c, Rng& rng) {
    const Color metal = Color::Hex(0x7d8fb0);
    c.Fill(RoundRect(c.Centre(), c.Centre() + Vec2(1), 0), metal.Shade(-0.35f));
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            Vec2 centre((x + 0.5f) * 64.0f, (y + 0.5f) * 64.0f);
            Shape plate = RoundRect(centre, Vec2(29.5f), 6);
            c.Fill(plate, Color::Lerp(metal, metal.Shade(0.1f), rng.Range(0.0f, 1.0f)));
            c.Fill(Subtract(plate, Translate(plate, {-2.5f, -3})), pal::kInk, 0.25f);
            c.Fill(Subtract(Expand(plate, -1), Translate(plate, {2.5f, 3})), pal::kWhite, 0.3f);
            // Four rivets sit 22 pixels from the plate's centre each way, with a small highlight
            // set up and left to match the plate's light.
            for (Vec2 d : {Vec2(-22, -22), Vec2(22, -22), Vec2(-22, 22), Vec2(22, 22)}) {
                c.Fill(Circle(centre + d, 2.4f), metal.Shade(-0.4f));
                c.Fill(Circle(centre + d - Vec2(0.7f), 1.0f), pal::kWhite, 0.6f);
            }
        }
    }
}

// The lit face along a wall's lower edge, drawn where a wall meets the floor below it.
void WallEdge(Canvas& c, Rng&) {
    float w = static_cast<float>(c.Width());
    float h = static_cast<float>(c.Height());
    // Only the width is overdrawn, since this strip repeats sideways. At height 32 the light band
    // covers y 0 to 4 and the dark one 26 to 32.
    c.Fill(RoundRect({w * 0.5f, h * 0.5f}, {w * 0.5f + 1, h * 0.5f}, 0),
           Paint::Linear({0, 0}, pal::kWall, {0, h}, pal::kWall.Shade(-0.35f)));
    c.Fill(RoundRect({w * 0.5f, 2}, {w * 0.5f + 1, 2}, 0), pal::kWallTop.Shade(0.2f));
    c.Fill(RoundRect({w * 0.5f, h - 3}, {w * 0.5f + 1, 3}, 0), pal::kInk, 0.6f);
}

}  // namespace

void AddTileArt(Catalogue& cat) {
    // Painters use fixed measures such as 64, 128 and 138, so another size here needs matching
    // changes in them.
    auto add = [&](std::string name, std::function<void(Canvas&, Rng&)> f, int h = 128) {
        cat.sprites.push_back({std::move(name), 128, h, {0.5f, 0.5f}, 128, {}, std::move(f)});
    };
    add("Tiles/floor_0", FloorPlain);
    add("Tiles/floor_1", FloorTiles);
    add("Tiles/floor_2", FloorPlanks);
    add("Tiles/floor_3", FloorMat);
    add("Tiles/wall_0", WallBricks);
    add("Tiles/wall_1", WallStone);
    add("Tiles/wall_2", WallPanel);
    add("Tiles/wall_edge", WallEdge, 32);
}

}  // namespace artgen
