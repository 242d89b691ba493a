/*
 * Turns drawing requests into calls on the software rasteriser: Painter turns away work with no
 * target or no geometry, premultiplies fill colours and picks the route a quad or a text takes.
 * The clip set by SetClip goes with the target into the drawing calls, while scaled copies, text
 * images and scratch vectors come from the shared render system. The RenderTexture methods only
 * read a grid of bytes and map world positions onto its texels.
 */
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/render/Render.h"

namespace engine {

// ------------------------------------------------------------------------------- Painter

void Painter::Triangles(const Sprite* sprite, const std::vector<Vertex>& vertices,
                        const std::vector<int>& indices) {
    if (target.pixels == nullptr || vertices.empty()) {
        return;
    }
    // A sprite without pixels counts as no sprite, so its triangles are still drawn, in their
    // vertex colours.
    const raster::Image* texture =
        sprite != nullptr && !sprite->image.pixels.empty() ? &sprite->image : nullptr;
    raster::Triangles(target, clip, texture, vertices, indices);
}

void Painter::FillSpans(const std::vector<Vec4>& spans, const Color& color) {
    if (target.pixels == nullptr || spans.empty()) {
        return;
    }
    raster::FillSpans(target, clip, spans, raster::Premultiplied(color));
}

void Painter::FillTriangles(const std::vector<Vertex>& vertices, const std::vector<int>& indices,
                            const Color& color) {
    if (target.pixels == nullptr || vertices.empty()) {
        return;
    }
    // The scratch vectors live in the system and keep their capacity from one fill to the next.
    raster::FillTriangles(target, clip, vertices, indices, raster::Premultiplied(color),
                          system.fillScratch);
}

// `uv` holds two opposite corners, not an origin and a size: x, y belong to corners[0] and z, w to
// corners[2]. The corners run round the quad in order.
void Painter::Quad(const Sprite* sprite, const Vec2 corners[4], const Vec4& uv,
                   const Color& color) {
    if (target.pixels == nullptr || color.a <= 0) {
        return;
    }
    // Skip what lies wholly outside the clip.
    float minX = std::min({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
    float maxX = std::max({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
    float minY = std::min({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
    float maxY = std::max({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
    // Written as negations so that a bound that comes out as NaN also counts as outside; it must
    // not reach the conversions to int below.
    if (!(maxX > static_cast<float>(clip.x0)) || !(minX < static_cast<float>(clip.x1)) ||
        !(maxY > static_cast<float>(clip.y0)) || !(minY < static_cast<float>(clip.y1))) {
        return;
    }
    bool textured = sprite != nullptr && !sprite->image.pixels.empty();
    // An upright (possibly mirrored) picture is copied from a copy resampled to its size on
    // screen, several times faster than filtering it as it is drawn; anything turned goes
    // through textured triangles. (Filtering an upright picture as it is drawn gives the very
    // pixels of the copy; a mirrored one makes its copy at once.)
    const float eps = 0.01f;
    bool upright = std::abs(corners[0].y - corners[1].y) < eps &&
                   std::abs(corners[3].y - corners[2].y) < eps &&
                   std::abs(corners[0].x - corners[3].x) < eps &&
                   std::abs(corners[1].x - corners[2].x) < eps;
    if (textured && upright) {
        if (maxX - minX < eps || maxY - minY < eps) {
            return;
        }
        // Swapped corners and swapped uv cancel out: the picture is mirrored only when one of the
        // two is reversed.
        bool flipX = (corners[1].x < corners[0].x) != (uv.z < uv.x);
        bool flipY = (corners[3].y < corners[0].y) != (uv.w < uv.y);
        const raster::Image& image = sprite->image;
        float w = static_cast<float>(image.width);
        float h = static_cast<float>(image.height);
        // The region in whole picture pixels.
        float sx0 = std::round(std::min(uv.x, uv.z) * w);
        float sy0 = std::round(std::min(uv.y, uv.w) * h);
        // At least one texel wide, even where the rounded ends meet. For a picture 64 wide, uv
        // from 0.25 to 0.5 gives texels 16 to 32.
        float sx1 = std::max(sx0 + 1, std::round(std::max(uv.x, uv.z) * w));
        float sy1 = std::max(sy0 + 1, std::round(std::max(uv.y, uv.w) * h));
        Vec4 from(sx0, sy0, sx1 - sx0, sy1 - sy0);
        // Pixels whose centres the quad covers: neighbouring quads meet without a seam.
        int x0 = static_cast<int>(std::ceil(minX - 0.5f));
        int x1 = static_cast<int>(std::ceil(maxX - 0.5f));
        int y0 = static_cast<int>(std::ceil(minY - 0.5f));
        int y1 = static_cast<int>(std::ceil(maxY - 0.5f));
        if (x1 <= x0 || y1 <= y0) {
            return;
        }
        // The copy is asked for unmirrored; Blit does the flipping, so one copy can serve every
        // orientation. Without a copy, BlitScaled filters the same region into the same pixels.
        const raster::Image* copy = system.ScaledImage(*const_cast<Sprite*>(sprite), from, x1 - x0,
                                                       y1 - y0, flipX || flipY);
        if (copy != nullptr) {
            raster::Blit(target, clip, *copy, x0, y0, flipX, flipY, color);
        } else {
            raster::BlitScaled(target, clip, image, from,
                               {static_cast<float>(x0), static_cast<float>(y0),
                                static_cast<float>(x1 - x0), static_cast<float>(y1 - y0)},
                               flipX, flipY, color);
        }
        return;
    }
    std::vector<Vertex>& v = system.quadScratch;
    v.assign({{corners[0], color, {uv.x, uv.y}},
              {corners[1], color, {uv.z, uv.y}},
              {corners[2], color, {uv.z, uv.w}},
              {corners[3], color, {uv.x, uv.w}}});
    // Two triangles that share the diagonal from corner 0 to corner 2.
    static const std::vector<int> kQuad = {0, 1, 2, 0, 2, 3};
    Triangles(textured ? sprite : nullptr, v, kQuad);
}

Vec2 Painter::Text(const std::string& str, int pixelSize, bool bold, const Color& color,
                   Vec2 topLeft, int wrapWidth, int align) {
    Vec2 size;
    // Asked for before the early return, so the caller gets the size of the text even when there
    // is no target to draw on.
    const raster::Image* image = system.TextImage(str, pixelSize, bold, wrapWidth, align, size);
    if (target.pixels == nullptr || str.empty()) {
        return size;
    }
    if (image == nullptr) {
        // No font: outlined boxes where the letters would be, so the layout stays readable.
        size = MeasureText(str, pixelSize, bold, wrapWidth);
        raster::StrokeRect(target, clip, {topLeft.x, topLeft.y, size.x, size.y},
                           raster::Premultiplied(color));
        return size;
    }
    // Placed on whole pixels, so the letters are copied one to one and not blurred by filtering.
    raster::Blit(target, clip, *image, static_cast<int>(std::lround(topLeft.x)),
                 static_cast<int>(std::lround(topLeft.y)), false, false, color);
    return size;
}

Vec2 Painter::MeasureText(const std::string& str, int pixelSize, bool bold, int wrapWidth) const {
    if (str.empty() || pixelSize <= 0) {
        return {0, 0};
    }
    Vec2 measured;
    if (system.MeasureText(str, std::min(pixelSize, 512), bold, wrapWidth, measured)) {
        return measured;
    }
    // No font: an estimate, for boxes in place of the letters.
    float w = 0.6f * static_cast<float>(pixelSize) * static_cast<float>(str.size());
    float lines = 1;
    if (wrapWidth > 0 && w > static_cast<float>(wrapWidth)) {
        lines = std::ceil(w / static_cast<float>(wrapWidth));
        w = static_cast<float>(wrapWidth);
    }
    return {w, lines * static_cast<float>(pixelSize) * 1.2f};
}

// A null `rect` opens the whole target again. Otherwise x, y are the corner and z, w the size.
void Painter::SetClip(const Vec4* rect) {
    raster::Rect whole{0, 0, target.width, target.height};
    if (rect == nullptr) {
        clip = whole;
        return;
    }
    // The origin is rounded down and the size up, each on its own: x 10.6 with width 5.2 gives
    // columns 10 to 15. A negative size becomes an empty clip.
    raster::Rect r{static_cast<int>(std::floor(rect->x)), static_cast<int>(std::floor(rect->y)), 0,
                   0};
    r.x1 = r.x0 + std::max(0, static_cast<int>(std::ceil(rect->z)));
    r.y1 = r.y0 + std::max(0, static_cast<int>(std::ceil(rect->w)));
    clip = r.Intersect(whole);
}

Vec2 Painter::ScreenSize() const {
    return {static_cast<float>(target.width), static_cast<float>(target.height)};
}

// ------------------------------------------------------------------------------- RenderTexture

std::uint8_t RenderTexture::At(int x, int y, int channel) const {
    if (x < 0 || y < 0 || x >= def.width || y >= def.height || channel < 0 ||
        channel >= def.channels) {
        return 0;
    }
    // Rows from the top with channels side by side: at width 4 with 3 channels, channel 1 of (2,
    // 1) is byte (4 + 2) * 3 + 1 = 19.
    return bytes[(static_cast<size_t>(y) * def.width + x) * def.channels + channel];
}

float RenderTexture::Sample(Vec2 texel, int channel) const {
    // The sum is not finite if either coordinate is not, and such a value must not be converted to
    // int.
    if (channel < 0 || channel >= def.channels || !std::isfinite(texel.x + texel.y)) {
        return 0;
    }
    // Texel centres lie at halves: x = 2.25 becomes 1.75, a blend of texels 1 and 2 with weight
    // 0.75 on the second. Beyond the border the edge texel is repeated.
    float sx = std::clamp(texel.x - 0.5f, 0.0f, static_cast<float>(def.width - 1));
    float sy = std::clamp(texel.y - 0.5f, 0.0f, static_cast<float>(def.height - 1));
    int x0 = static_cast<int>(sx);
    int y0 = static_cast<int>(sy);
    int x1 = std::min(x0 + 1, def.width - 1);
    int y1 = std::min(y0 + 1, def.height - 1);
    float fx = sx - static_cast<float>(x0);
    float fy = sy - static_cast<float>(y0);
    auto at = [&](int x, int y) {
        return static_cast<float>(
            bytes[(static_cast<size_t>(y) * def.width + x) * def.channels + channel]);
    };
    float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
    float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
    return (top + (bottom - top) * fy) / 255.0f;
}

Vec2 RenderTexture::TexelOf(const Vec3& world) const {
    // World z points up the picture while rows count downwards, hence the minus; viewCentre.y
    // holds a world z. With width 200 and 10 pixels a unit, 3 units right of the centre is x =
    // 130.
    return {static_cast<float>(def.width) * 0.5f + (world.x - viewCentre.x) * viewPixelsPerUnit,
            static_cast<float>(def.height) * 0.5f - (world.z - viewCentre.y) * viewPixelsPerUnit};
}

std::pair<int, int> RenderTexture::LitColumns(int y) const {
    // Rows outside the texture report an empty range.
    if (y < 0 || y >= def.height) {
        return {0, 0};
    }
    return lit[static_cast<size_t>(y)];
}

}  // namespace engine
