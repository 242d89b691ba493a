#pragma once
// The software rasteriser every backend draws with: 32-bit pictures of premultiplied ARGB
// (0xAARRGGBB, the colour channels already multiplied by alpha), blended "over" as
// dst = src + dst * (1 - src alpha). The window uploads the finished picture and the
// offscreen backend keeps it, so both show the same pixels on every machine.
//
// Coverage follows pixel centres: a pixel (x, y) is inside a shape when its centre
// (x + 0.5, y + 0.5) is, with left and top edges inclusive and right and bottom edges
// exclusive, so shapes that share an edge neither overlap nor leave a gap.

#include <cstdint>
#include <vector>

#include "engine/core/Core.h"

namespace engine {
struct Vertex;
}

namespace engine::raster {

// Pixels owned by someone else; `stride` counts pixels from one row to the next.
struct Picture {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;

    std::uint32_t* Row(int y) const { return pixels + static_cast<std::ptrdiff_t>(y) * stride; }
};

// A picture that owns its pixels.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    Image() = default;
    Image(int w, int h, std::uint32_t fill = 0);
    Picture View() { return {pixels.data(), width, height, width}; }
    const std::uint32_t* Row(int y) const {
        return pixels.data() + static_cast<std::ptrdiff_t>(y) * width;
    }
};

// A pixel rectangle, x1 and y1 exclusive.
struct Rect {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;

    bool IsEmpty() const { return x1 <= x0 || y1 <= y0; }
    Rect Intersect(const Rect& o) const;
};

// The premultiplied pixel of a straight colour with channels in [0, 1].
std::uint32_t Premultiplied(const Color& straight);
// Straight RGBA bytes (0xRRGGBBAA) of a premultiplied pixel.
std::uint32_t Unpremultiplied(std::uint32_t pixel);
// `src` over `dst`, both premultiplied (inline: it runs once a pixel).
inline std::uint32_t Over(std::uint32_t src, std::uint32_t dst) {
    constexpr std::uint32_t kLanes = 0x00ff00ffu;
    std::uint32_t keep = 255 - (src >> 24);
    std::uint32_t rb = (dst & kLanes) * keep;
    std::uint32_t ag = ((dst >> 8) & kLanes) * keep;
    // x / 255, rounded exactly, on two 16-bit lanes at once.
    rb += 0x00800080u;
    ag += 0x00800080u;
    rb = ((rb + ((rb >> 8) & kLanes)) >> 8) & kLanes;
    ag = (ag + ((ag >> 8) & kLanes)) & ~kLanes;
    return src + rb + ag;
}

// dst[i] = src[i] over dst[i] for i in [0, count), and the same with one colour.
void OverRow(std::uint32_t* dst, const std::uint32_t* src, int count);
void OverSpan(std::uint32_t* dst, std::uint32_t pixel, int count);

void Clear(const Picture& target, std::uint32_t pixel);

// Rows of one colour: (x, y, width) spans one pixel high, cut to `clip`.
void FillSpans(const Picture& target, const Rect& clip, const std::vector<Vec4>& spans,
               std::uint32_t pixel);

// The outline of a rectangle, one pixel wide, inside (x, y, w, h).
void StrokeRect(const Picture& target, const Rect& clip, const Vec4& rect, std::uint32_t pixel);

// `source` at its own size with its top-left at (x, y), mirrored on request and tinted by a
// straight colour (white and opaque leaves it as it is).
void Blit(const Picture& target, const Rect& clip, const Image& source, int x, int y, bool flipX,
          bool flipY, const Color& tint);

// The region `from` (x, y, w, h in source pixels) stretched onto `to` (x, y, w, h in target
// pixels) with bilinear filtering that never reads outside `from`, mirrored and tinted.
void BlitScaled(const Picture& target, const Rect& clip, const Image& source, const Vec4& from,
                const Vec4& to, bool flipX, bool flipY, const Color& tint);

// The region `from` of `source` resampled to a new picture of width x height.
Image Resampled(const Image& source, const Vec4& from, int width, int height);

// Triangles with the vertex colours interpolated across them, multiplied by `texture` sampled
// at the interpolated uv (nearest texel, uv clamped to [0, 1]) when one is given. Each
// triangle blends on its own: overlapping triangles cover their overlap twice.
void Triangles(const Picture& target, const Rect& clip, const Image* texture,
               const std::vector<Vertex>& vertices, const std::vector<int>& indices);

// Triangles of one colour whose union is covered once, however they overlap: they are filled
// as one outline (every triangle turned the same way, so a point is inside the union exactly
// where the winding number of their edges is not zero). `scratch` is kept by the caller from
// call to call.
struct FillScratch {
    struct Edge {
        Vec2 top;
        Vec2 bottom;
        float slope;  // dx / dy
        int direction;
    };
    std::vector<Edge> edges;
    std::vector<std::pair<std::uint64_t, int>> keys;
    std::vector<std::pair<float, int>> crossings;
    std::vector<size_t> active;
};
void FillTriangles(const Picture& target, const Rect& clip, const std::vector<Vertex>& vertices,
                   const std::vector<int>& indices, std::uint32_t pixel, FillScratch& scratch);

}  // namespace engine::raster
