/*
 * Draws a Painter's shapes, text and software-drawn pixels in a window through SDL's renderer.
 * Triangles and quads meet in Geometry, which converts the vertices and makes one SDL call, while
 * spans and text go to SDL directly. Direct pixel work is bracketed by BeginPixels and EndPixels:
 * the first clears the clip's part of the render system's shared layer, the second uploads that
 * part and copies it to the window. The base class's clip is shared by all of these steps, and
 * SetClip keeps SDL's own clip rectangle equal to it.
 */
#include "engine/render/detail/WindowPainter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Clamping comes first because a value outside 0 to 255 would wrap in the byte; 1.2 gives 255, and
// 0.5 gives 127.5, rounded to 128.
Uint8 Byte(float c) {
    return static_cast<Uint8>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
}

SDL_Color ToSdl(const Color& c) {
    return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
}

// The Painter's picture on the window: no pixels, only the screen's size.
raster::Picture ScreenOf(const RenderSystem& system) {
    Vec2 size = system.ScreenSize();
    return {nullptr, static_cast<int>(size.x), static_cast<int>(size.y), 0};
}

}  // namespace

WindowPainter::WindowPainter(RenderSystem& system, SDL_Renderer* renderer)
    : Painter(system, ScreenOf(system)), renderer(renderer) {
    // The clip belongs to the renderer and outlives a painter, so a rectangle left by earlier
    // drawing would still cut this one's output.
    SDL_RenderSetClipRect(renderer, nullptr);
}

WindowPainter::~WindowPainter() {
    // Pixels still open when the painter goes are shown all the same, as if the caller had ended
    // them.
    if (pixelsOpen) {
        EndPixels();
    }
}

void WindowPainter::Geometry(SDL_Texture* texture, const std::vector<Vertex>& vertices,
                             const std::vector<int>& indices, const Color* color) {
    if (vertices.empty() || indices.size() < 3 || clip.IsEmpty()) {
        return;
    }
    std::vector<SDL_Vertex> out(vertices.size());
    // A single colour is converted once and replaces the vertices' own colours.
    SDL_Color one = color != nullptr ? ToSdl(*color) : SDL_Color{};
    for (size_t i = 0; i < vertices.size(); ++i) {
        const Vertex& v = vertices[i];
        out[i].position = {v.position.x, v.position.y};
        out[i].color = color != nullptr ? one : ToSdl(v.color);
        out[i].tex_coord = {std::clamp(v.uv.x, 0.0f, 1.0f), std::clamp(v.uv.y, 0.0f, 1.0f)};
    }
    // SDL refuses the whole call for one index out of range: keep the valid triangles.
    const int n = static_cast<int>(vertices.size());
    std::vector<int> valid;
    valid.reserve(indices.size());
    // One or two indices left over at the end form no triangle and are dropped: with seven
    // indices, i takes 0 and 3 and the seventh is never read.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        if (indices[i] >= 0 && indices[i] < n && indices[i + 1] >= 0 && indices[i + 1] < n &&
            indices[i + 2] >= 0 && indices[i + 2] < n) {
            valid.insert(valid.end(), {indices[i], indices[i + 1], indices[i + 2]});
        }
    }
    if (valid.empty()) {
        return;
    }
    // The whole vertex array is passed, used or not, because the kept indices still count from its
    // start.
    SDL_RenderGeometry(renderer, texture, out.data(), n, valid.data(),
                       static_cast<int>(valid.size()));
}

void WindowPainter::FillTriangles(const std::vector<Vertex>& vertices,
                                  const std::vector<int>& indices, const Color& color) {
    if (color.a <= 0) {
        return;
    }
    Geometry(nullptr, vertices, indices, &color);
}

void WindowPainter::FillSpans(const std::vector<Vec4>& spans, const Color& color) {
    if (spans.empty() || color.a <= 0 || clip.IsEmpty()) {
        return;
    }
    std::vector<SDL_FRect> rects;
    rects.reserve(spans.size());
    for (const Vec4& s : spans) {
        // Whole pixels, cut as the rasteriser cuts them.
        if (!(s.z > 0) || !std::isfinite(s.x + s.y + s.z)) {
            continue;
        }
        // Both ends are truncated, not the width: x 2.6 and width 1.5 cover 2 to 4, two pixels,
        // while x 2.2 and width 0.5 start and end in pixel 2 and draw nothing.
        float x0 = std::trunc(s.x);
        float x1 = std::trunc(s.x + s.z);
        if (x1 > x0) {
            rects.push_back({x0, std::trunc(s.y), x1 - x0, 1});
        }
    }
    if (rects.empty()) {
        return;
    }
    SDL_Color c = ToSdl(color);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectsF(renderer, rects.data(), static_cast<int>(rects.size()));
}

void WindowPainter::Triangles(const Sprite* sprite, const std::vector<Vertex>& vertices,
                              const std::vector<int>& indices) {
    // Without a sprite the texture is null, and SDL then fills with the vertex colours alone.
    SDL_Texture* texture = sprite != nullptr ? system.TextureOf(*sprite) : nullptr;
    Geometry(texture, vertices, indices, nullptr);
}

void WindowPainter::Quad(const Sprite* sprite, const Vec2 corners[4], const Vec4& uv,
                         const Color& color) {
    if (color.a <= 0) {
        return;
    }
    // `uv` holds two opposite corners, (x, y) for corners[0] and (z, w) for corners[2]. The
    // corners must run round the quad, since the two triangles share the diagonal from 0 to 2.
    std::vector<Vertex> v = {{corners[0], color, {uv.x, uv.y}},
                             {corners[1], color, {uv.z, uv.y}},
                             {corners[2], color, {uv.z, uv.w}},
                             {corners[3], color, {uv.x, uv.w}}};
    static const std::vector<int> kQuad = {0, 1, 2, 0, 2, 3};
    SDL_Texture* texture = sprite != nullptr ? system.TextureOf(*sprite) : nullptr;
    Geometry(texture, v, kQuad, &color);
}

Vec2 WindowPainter::Text(const std::string& str, int pixelSize, bool bold, const Color& color,
                         Vec2 topLeft, int wrapWidth, int align) {
    Vec2 size;
    // This comes before the test for an empty text because the size it fills in is returned in
    // that case too.
    SDL_Texture* texture = system.TextTexture(str, pixelSize, bold, wrapWidth, align, size);
    if (str.empty()) {
        return size;
    }
    SDL_Color c = ToSdl(color);
    if (texture == nullptr) {
        // No font: outlined boxes where the letters would be, so the layout stays readable.
        size = MeasureText(str, pixelSize, bold, wrapWidth);
        SDL_FRect box{std::round(topLeft.x), std::round(topLeft.y), std::round(size.x),
                      std::round(size.y)};
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
        SDL_RenderDrawRectF(renderer, &box);
        return size;
    }
    // Invisible text still returns its size, so layout does not depend on alpha. The test is on
    // the rounded byte: an alpha of 0.001 counts as zero.
    if (c.a == 0) {
        return size;
    }
    // TextTexture is not given the colour; it is applied here, and set before every copy because
    // SDL keeps it on the texture.
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
    SDL_FRect to{static_cast<float>(std::lround(topLeft.x)),
                 static_cast<float>(std::lround(topLeft.y)), size.x, size.y};
    SDL_RenderCopyF(renderer, texture, nullptr, &to);
    return size;
}

void WindowPainter::SetClip(const Vec4* rect) {
    // The base class goes first: the rectangle for SDL is built from the `clip` it leaves behind.
    Painter::SetClip(rect);
    if (rect == nullptr) {
        SDL_RenderSetClipRect(renderer, nullptr);
        return;
    }
    SDL_Rect r{clip.x0, clip.y0, std::max(0, clip.x1 - clip.x0), std::max(0, clip.y1 - clip.y0)};
    SDL_RenderSetClipRect(renderer, &r);
}

raster::Picture WindowPainter::BeginPixels() {
    raster::Image& layer = system.layer;
    // Null pixels tell the caller there is nothing to draw into. `pixelsOpen` stays false, so a
    // following EndPixels does nothing.
    if (layer.pixels.empty() || clip.IsEmpty()) {
        return {nullptr, target.width, target.height, 0};
    }
    // Only the clip is drawn into and shown.
    for (int y = clip.y0; y < clip.y1; ++y) {
        std::fill_n(layer.pixels.data() + static_cast<size_t>(y) * layer.width + clip.x0,
                    clip.x1 - clip.x0, 0u);
    }
    pixelsOpen = true;
    return layer.View();
}

void WindowPainter::EndPixels() {
    if (!pixelsOpen) {
        return;
    }
    pixelsOpen = false;
    raster::Image& layer = system.layer;
    // The area is read from `clip` again, so the clip must not change between BeginPixels and
    // here, or the part shown would differ from the part cleared.
    SDL_Rect area{clip.x0, clip.y0, clip.x1 - clip.x0, clip.y1 - clip.y0};
    if (area.w <= 0 || area.h <= 0) {
        return;
    }
    const std::uint32_t* upload =
        layer.pixels.data() + static_cast<size_t>(area.y) * layer.width + area.x;
    if (!system.layerPremultiplied) {
        // This renderer blends straight alpha only: hand it the layer unpremultiplied.
        raster::Image& straight = system.layerStraight;
        if (straight.width != layer.width || straight.height != layer.height) {
            straight = raster::Image(layer.width, layer.height);
        }
        for (int y = area.y; y < area.y + area.h; ++y) {
            const std::uint32_t* from = layer.Row(y);
            std::uint32_t* to = straight.pixels.data() + static_cast<size_t>(y) * straight.width;
            for (int x = area.x; x < area.x + area.w; ++x) {
                std::uint32_t p = from[x];
                std::uint32_t a = p >> 24;
                // At alpha 0 and 255 the pixel is passed on as it is, which saves the conversion
                // for empty and solid areas.
                if (a == 0 || a == 255) {
                    to[x] = p;
                } else {
                    std::uint32_t rgba = raster::Unpremultiplied(p);
                    // Turns RGBA back into the layer's ARGB by moving alpha from the lowest byte
                    // to the highest: 0x11223380 becomes 0x80112233.
                    to[x] = (rgba >> 8) | (rgba << 24);
                }
            }
        }
        upload = straight.pixels.data() + static_cast<size_t>(area.y) * straight.width + area.x;
    }
    // The pitch is a full layer row in bytes, 3200 for a width of 800, so SDL steps over the
    // pixels beside the area. It fits both sources, as they have the same width.
    SDL_UpdateTexture(system.layerTexture, &area, upload,
                      layer.width * static_cast<int>(sizeof(std::uint32_t)));
    SDL_RenderCopy(renderer, system.layerTexture, &area, &area);
}

}  // namespace engine
