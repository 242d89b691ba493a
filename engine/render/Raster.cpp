/*
 * Draws shapes, pictures and triangles on the CPU into 32-bit buffers of premultiplied 0xAARRGGBB
 * pixels. The clipped drawing calls first cut the clip to the target, then work out runs of pixels
 * row by row and hand them to OverRow or OverSpan, which blend them over what is there. Triangles
 * and stretched pictures own the pixels whose centres they cover, so neighbours meet without a gap
 * or a double blend. SIMD loops take whole groups of pixels and a scalar loop finishes the row.
 * Row buffers are thread_local, reused between calls but not shared between threads.
 */
#include "engine/render/detail/Raster.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#endif

#include "engine/render/Render.h"

namespace engine::raster {

namespace {

constexpr std::uint32_t kLow = 0x00ff00ffu;  // the red and blue lanes of a pixel

// Rounds to the nearest step, so 0.5 gives 128; values outside [0, 1] are clamped first.
std::uint32_t Byte(float v) {
    return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Multipliers in [0, 256] for the channels of a premultiplied pixel: a straight tint (r, g, b,
// a) scales colour by r * a and alpha by a. 256 everywhere leaves a pixel unchanged.
struct Tint {
    std::uint32_t a = 256;
    std::uint32_t r = 256;
    std::uint32_t g = 256;
    std::uint32_t b = 256;

    // Colour is scaled by alpha as well because the pixels it meets are premultiplied: (1, 0.5, 0,
    // 0.5) gives a = 128, r = 128, g = 64, b = 0. Clamping means a tint can darken a picture but
    // never brighten it.
    explicit Tint(const Color& c) {
        float alpha = std::clamp(c.a, 0.0f, 1.0f);
        auto scale = [&](float v) {
            return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * alpha * 256));
        };
        a = static_cast<std::uint32_t>(std::lround(alpha * 256));
        r = scale(c.r);
        g = scale(c.g);
        b = scale(c.b);
    }
    // Lets callers skip the tinting pass, and with it a copy through a row buffer.
    bool IsIdentity() const { return a == 256 && r == 256 && g == 256 && b == 256; }
    std::uint32_t Apply(std::uint32_t p) const {
        // The 128 rounds the shift by 8. The largest product, 255 * 256 + 128 = 65408, still
        // shifts down to 255, so no channel spills into the next.
        std::uint32_t pa = ((p >> 24) * a + 128) >> 8;
        std::uint32_t pr = (((p >> 16) & 0xff) * r + 128) >> 8;
        std::uint32_t pg = (((p >> 8) & 0xff) * g + 128) >> 8;
        std::uint32_t pb = ((p & 0xff) * b + 128) >> 8;
        return (pa << 24) | (pr << 16) | (pg << 8) | pb;
    }
};

// out[i] = tint.Apply(in[i]) for i in [0, count) (in and out may be the same row).
void TintRow(std::uint32_t* out, const std::uint32_t* in, int count, const Tint& tint) {
    int i = 0;
#if defined(__SSE2__)
    // The same products on 16-bit lanes, two pixels a register half: a channel times at most
    // 256 plus the rounding half stays below 65536.
    const auto b = static_cast<short>(tint.b);
    const auto g = static_cast<short>(tint.g);
    const auto r = static_cast<short>(tint.r);
    const auto a = static_cast<short>(tint.a);
    // Multipliers in b, g, r, a order, which is how the bytes of 0xAARRGGBB lie in memory on x86;
    // two pixels fill a register.
    const __m128i scale = _mm_setr_epi16(b, g, r, a, b, g, r, a);
    const __m128i half = _mm_set1_epi16(128);
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= count; i += 4) {
        __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        // Interleaving with zero widens each byte to a 16-bit lane, which leaves room for the
        // product.
        __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), scale);
        __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), scale);
        lo = _mm_srli_epi16(_mm_add_epi16(lo, half), 8);
        hi = _mm_srli_epi16(_mm_add_epi16(hi, half), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
#endif
    // The last pixels that do not fill a group of four, or the whole row where SSE2 is not
    // available.
    for (; i < count; ++i) {
        out[i] = tint.Apply(in[i]);
    }
}

// (1 - w) * a + w * b per channel, w in [0, 256].
inline std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    // Two channels share each multiplication: 255 * 256 fits in 16 bits, so the lower lane cannot
    // carry into the upper. Alpha and green are shifted down before the product, which leaves
    // their results already in place. Channels of 100 and 200 with w = 64 give (100 * 192 + 200 *
    // 64) >> 8 = 125. As the weights add up to 256, blending a pixel with itself returns it
    // unchanged.
    std::uint32_t iw = 256 - w;
    std::uint32_t rb = (((a & kLow) * iw + (b & kLow) * w) >> 8) & kLow;
    std::uint32_t ag = (((a >> 8) & kLow) * iw + ((b >> 8) & kLow) * w) & ~kLow;
    return rb | ag;
}

// The first and one-past-last pixel whose centres lie in [lo, hi).
inline int FirstCentre(float lo) {
    // Pixel n has its centre at n + 0.5, and the same rounding serves for both ends: [2.5, 4.5)
    // starts at 2 and stops before 4, so it covers pixels 2 and 3.
    return static_cast<int>(std::ceil(lo - 0.5f));
}

struct Edge {
    Vec2 top;  // smaller y
    Vec2 bottom;
};

// ScanTriangle interpolates from `top`. Starting from the other end could round differently, which
// would leave a gap between two triangles or draw a pixel twice.
Edge Canonical(Vec2 a, Vec2 b) {
    // One orientation per edge, so triangles sharing it compute the same crossings.
    if (b.y < a.y || (b.y == a.y && b.x < a.x)) {
        std::swap(a, b);
    }
    return {a, b};
}

// Calls row(y, x0, x1) for every pixel row a triangle covers, with its covered pixels
// [x0, x1) already cut to `clip`.
template <typename RowFn>
void ScanTriangle(Vec2 p0, Vec2 p1, Vec2 p2, const Rect& clip, RowFn&& row) {
    // One NaN or infinite coordinate makes the sum not finite, and such a triangle is dropped
    // before any conversion to int.
    if (!std::isfinite(p0.x + p0.y + p1.x + p1.y + p2.x + p2.y)) {
        return;
    }
    float ymin = std::min({p0.y, p1.y, p2.y});
    float ymax = std::max({p0.y, p1.y, p2.y});
    float xmin = std::min({p0.x, p1.x, p2.x});
    float xmax = std::max({p0.x, p1.x, p2.x});
    if (xmax < static_cast<float>(clip.x0) - 1 || xmin > static_cast<float>(clip.x1) + 1) {
        return;
    }
    // Limited to just around the clip while still a float, since converting a float too large for
    // an int is undefined. The margin of one pixel leaves the exact cut to the integer comparison.
    int r0 = std::max(clip.y0, FirstCentre(std::max(ymin, static_cast<float>(clip.y0) - 1)));
    int r1 = std::min(clip.y1, FirstCentre(std::min(ymax, static_cast<float>(clip.y1) + 1)));
    const Edge edges[3] = {Canonical(p0, p1), Canonical(p1, p2), Canonical(p2, p0)};
    for (int y = r0; y < r1; ++y) {
        float yc = static_cast<float>(y) + 0.5f;
        float xl = 0;
        float xr = 0;
        int found = 0;
        for (const Edge& e : edges) {
            // Half open, so a corner exactly on the centre line counts for one of two edges that
            // continue through it. Level edges never pass the test, which also keeps the division
            // below from dividing by zero.
            if (e.top.y <= yc && yc < e.bottom.y) {
                float x =
                    e.top.x + (yc - e.top.y) * (e.bottom.x - e.top.x) / (e.bottom.y - e.top.y);
                if (found == 0) {
                    xl = xr = x;
                } else {
                    xl = std::min(xl, x);
                    xr = std::max(xr, x);
                }
                ++found;
            }
        }
        if (found < 2) {
            continue;
        }
        // For the triangle (0, 0), (4, 0), (0, 4), row 0 is crossed at x = 0 and x = 3.5, which
        // gives pixels 0 to 2; the centre of pixel 3 lies on the excluded right end.
        int x0 = std::max(clip.x0, FirstCentre(std::max(xl, static_cast<float>(clip.x0) - 1)));
        int x1 = std::min(clip.x1, FirstCentre(std::min(xr, static_cast<float>(clip.x1) + 1)));
        if (x1 > x0) {
            row(y, x0, x1);
        }
    }
}

// An attribute that changes linearly over a triangle: value = base + dx * x + dy * y.
struct Plane {
    float base = 0;
    float dx = 0;
    float dy = 0;

    float At(float x, float y) const { return base + dx * x + dy * y; }
};

// `inverseArea` is one over twice the signed area, and the caller must have ruled out an area near
// zero. Its sign cancels that of the differences, so either winding works. With corners (0, 0),
// (4, 0), (0, 4) and values 0, 1, 0, dx is 1 * 4 / 16 = 0.25 and dy is 0.
Plane PlaneOf(Vec2 p0, Vec2 p1, Vec2 p2, float f0, float f1, float f2, float inverseArea) {
    Plane pl;
    pl.dx = ((f1 - f0) * (p2.y - p0.y) - (f2 - f0) * (p1.y - p0.y)) * inverseArea;
    pl.dy = ((f2 - f0) * (p1.x - p0.x) - (f1 - f0) * (p2.x - p0.x)) * inverseArea;
    pl.base = f0 - pl.dx * p0.x - pl.dy * p0.y;
    return pl;
}

// The caller's clip may reach beyond the target. Every row and column used later comes from this
// rectangle, which is what keeps the writes inside the buffer.
Rect Bounds(const Picture& target, const Rect& clip) {
    return clip.Intersect({0, 0, target.width, target.height});
}

}  // namespace

Image::Image(int w, int h, std::uint32_t fill) : width(std::max(w, 0)), height(std::max(h, 0)) {
    // Widened before multiplying, so the pixel count of a large picture does not overflow an int.
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (fill == 0) {
        pixels.resize(count);  // zeroed as a block of memory, several times faster
    } else {
        pixels.assign(count, fill);
    }
}

Rect Rect::Intersect(const Rect& o) const {
    // Rectangles that do not meet give an end before its start, such as x0 = 20 and x1 = 10, so
    // the result has to be tested with IsEmpty before it is used.
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

// Multiplies by alpha before rounding to bytes, so precision is lost only once: (1, 0.5, 0, 0.5)
// becomes 0x80804000.
std::uint32_t Premultiplied(const Color& c) {
    float a = std::clamp(c.a, 0.0f, 1.0f);
    return (Byte(a) << 24) | (Byte(c.r * a) << 16) | (Byte(c.g * a) << 8) | Byte(c.b * a);
}

// The result is laid out as 0xRRGGBBAA, not in the order of the input: 0x80402000 becomes
// 0x80400080. A clear pixel gives 0, and the minimum holds channels that exceed their alpha at
// 255.
std::uint32_t Unpremultiplied(std::uint32_t p) {
    std::uint32_t a = p >> 24;
    auto channel = [&](std::uint32_t v) {
        return a == 0 ? 0u : std::min(255u, (v * 255 + a / 2) / a);
    };
    return (channel((p >> 16) & 0xff) << 24) | (channel((p >> 8) & 0xff) << 16) |
           (channel(p & 0xff) << 8) | a;
}

#if defined(__SSE2__)
namespace {

// Four pixels of `s` over `d` (the same arithmetic as Over, eight channels at a time).
inline __m128i Over4(__m128i s, __m128i d) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i half = _mm_set1_epi16(128);
    __m128i slo = _mm_unpacklo_epi8(s, zero);
    __m128i shi = _mm_unpackhi_epi8(s, zero);
    // The shuffles copy lane 3 of each pixel, its alpha, over all four of its lanes; what remains
    // of 255 is the share of `d` that shows through.
    __m128i klo = _mm_sub_epi16(full, _mm_shufflehi_epi16(_mm_shufflelo_epi16(slo, 0xff), 0xff));
    __m128i khi = _mm_sub_epi16(full, _mm_shufflehi_epi16(_mm_shufflelo_epi16(shi, 0xff), 0xff));
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), klo), half);
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), khi), half);
    // Divides by 255 with rounding, using only shifts. For 200 under alpha 128: 200 * 127 + 128 =
    // 25528, plus its own high byte 99 is 25627, and that shifted by 8 is 100.
    lo = _mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8);
    hi = _mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8);
    // This addition wraps around instead of saturating, so it relies on premultiplied input: with
    // no channel of `s` above its alpha, the sum stays within 255.
    return _mm_add_epi8(_mm_packus_epi16(lo, hi), s);
}

#if defined(__x86_64__) && defined(__GNUC__)
// Defined only where a single function can be compiled for AVX2 and the processor asked about it;
// elsewhere the SSE2 or scalar loops do the work.
#define VANTREL_RASTER_AVX2 1
// The same arithmetic eight pixels at a time, on processors with AVX2 (chosen when the program
// runs; the build targets plain x86-64). Lanes are unpacked and packed within each half, so
// the pixels keep their order.
__attribute__((target("avx2"))) inline __m256i Over8(__m256i s, __m256i d) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i half = _mm256_set1_epi16(128);
    // `slo` receives pixels 0, 1, 4, 5 and `shi` pixels 2, 3, 6, 7; the pack at the end puts them
    // back in order.
    __m256i slo = _mm256_unpacklo_epi8(s, zero);
    __m256i shi = _mm256_unpackhi_epi8(s, zero);
    __m256i klo =
        _mm256_sub_epi16(full, _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(slo, 0xff), 0xff));
    __m256i khi =
        _mm256_sub_epi16(full, _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(shi, 0xff), 0xff));
    __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), klo), half);
    __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), khi), half);
    lo = _mm256_srli_epi16(_mm256_add_epi16(lo, _mm256_srli_epi16(lo, 8)), 8);
    hi = _mm256_srli_epi16(_mm256_add_epi16(hi, _mm256_srli_epi16(hi, 8)), 8);
    return _mm256_add_epi8(_mm256_packus_epi16(lo, hi), s);
}

// OverRow's loop over whole groups of eight from `i` on; returns where it stopped. A group of
// four that is wholly clear keeps what is under it and a wholly opaque one is copied, as in the
// four-pixel loop.
__attribute__((target("avx2"))) int OverRow8(std::uint32_t* dst, const std::uint32_t* src,
                                             int count, int i) {
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const __m256i zero = _mm256_setzero_si256();
    for (; i + 8 <= count; i += 8) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i a = _mm256_and_si256(s, alpha);
        const auto clear =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi32(a, zero)));
        // The mask has four bits a pixel, so all ones means eight clear pixels and its low 16 bits
        // stand for the first four.
        if (clear == 0xffffffffu) {
            continue;
        }
        const auto opaque =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi32(a, alpha)));
        if (opaque == 0xffffffffu) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s);
            continue;
        }
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        __m256i out = Over8(s, d);  // exactly `s` where it is opaque
        // Over8 would still add the colour bytes of a clear pixel if they were not zero, while the
        // four-pixel loop skips such a group. Taking `d` back for this half makes both loops leave
        // the same pixels.
        if ((clear & 0xffffu) == 0xffffu) {
            out = _mm256_blend_epi32(out, d, 0x0f);
        }
        if ((clear >> 16) == 0xffffu) {
            out = _mm256_blend_epi32(out, d, 0xf0);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
    }
    return i;
}

// Has no shortcut for opaque pixels because OverSpan deals with an opaque colour before calling
// it. As with OverRow8, the return value tells the next loop where to go on.
__attribute__((target("avx2"))) int OverSpan8(std::uint32_t* dst, std::uint32_t pixel, int count,
                                              int i) {
    const __m256i s = _mm256_set1_epi32(static_cast<int>(pixel));
    for (; i + 8 <= count; i += 8) {
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), Over8(s, d));
    }
    return i;
}

bool HasAvx2() {
    // A local static, so the processor is asked once and later calls only read the answer.
    static const bool has = __builtin_cpu_supports("avx2") != 0;
    return has;
}
#endif

}  // namespace
#endif

// Each loop goes on from the `i` the one before it left. With AVX2 a row of 23 pixels is done as
// 16 in eights, 4 in a group and 3 singly. Loads and stores are unaligned, so a row may begin at
// any pixel.
void OverRow(std::uint32_t* dst, const std::uint32_t* src, int count) {
    int i = 0;
#if defined(VANTREL_RASTER_AVX2)
    if (HasAvx2()) {
        i = OverRow8(dst, src, count, i);
    }
#endif
#if defined(__SSE2__)
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= count; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i a = _mm_and_si128(s, alpha);
        // Pictures are mostly clear or opaque: skip or copy four pixels at once there.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xffff) {
            continue;
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, alpha)) == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
            continue;
        }
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), Over4(s, d));
    }
#endif
    for (; i < count; ++i) {
        dst[i] = Over(src[i], dst[i]);
    }
}

void OverSpan(std::uint32_t* dst, std::uint32_t pixel, int count) {
    // An opaque colour hides what is under it, so it is stored without reading the target. A
    // negative count draws nothing on either path.
    if ((pixel >> 24) == 255) {
        std::fill_n(dst, std::max(count, 0), pixel);
        return;
    }
    int i = 0;
#if defined(VANTREL_RASTER_AVX2)
    if (HasAvx2()) {
        i = OverSpan8(dst, pixel, count, i);
    }
#endif
#if defined(__SSE2__)
    const __m128i s = _mm_set1_epi32(static_cast<int>(pixel));
    for (; i + 4 <= count; i += 4) {
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), Over4(s, d));
    }
#endif
    for (; i < count; ++i) {
        dst[i] = Over(pixel, dst[i]);
    }
}

// Stores the pixel instead of blending it, so a clear one erases what was there. No clip applies.
void Clear(const Picture& target, std::uint32_t pixel) {
    for (int y = 0; y < target.height; ++y) {
        std::fill_n(target.Row(y), target.width, pixel);
    }
}

// A span is x, y and width in x, y, z; its w is not read. Overlapping spans are blended once each,
// so a translucent colour grows denser where they cross.
void FillSpans(const Picture& target, const Rect& clipRect, const std::vector<Vec4>& spans,
               std::uint32_t pixel) {
    Rect clip = Bounds(target, clipRect);
    if (clip.IsEmpty() || (pixel >> 24) == 0) {
        return;
    }
    for (const Vec4& s : spans) {
        // The negated test also drops a NaN width.
        if (!(s.z > 0) || !std::isfinite(s.x + s.y + s.z)) {
            continue;
        }
        int y = static_cast<int>(s.y);
        if (y < clip.y0 || y >= clip.y1) {
            continue;
        }
        // Cut to the clip before the conversion to int, so very long spans are no trouble. Ends
        // are truncated: x = 2.7 with width 3 covers pixels 2 to 4, and a span starting at 5.7
        // goes on from pixel 5.
        int x0 = static_cast<int>(std::max(s.x, static_cast<float>(clip.x0)));
        int x1 = static_cast<int>(std::min(s.x + s.z, static_cast<float>(clip.x1)));
        x0 = std::max(x0, clip.x0);
        if (x1 > x0) {
            OverSpan(target.Row(y) + x0, pixel, x1 - x0);
        }
    }
}

// The outline is one pixel thick and lies inside the rounded rectangle. The top and bottom rows
// include the corners and the sides run between them, so a translucent corner is blended once: a 4
// by 3 box has full rows 0 and 2, and columns 0 and 3 in row 1.
void StrokeRect(const Picture& target, const Rect& clip, const Vec4& r, std::uint32_t pixel) {
    float x0 = std::round(r.x);
    float y0 = std::round(r.y);
    float x1 = std::round(r.x + r.z);
    float y1 = std::round(r.y + r.w);
    if (x1 <= x0 || y1 <= y0) {
        return;
    }
    std::vector<Vec4> spans = {{x0, y0, x1 - x0, 0}};
    for (float y = y0 + 1; y < y1 - 1; ++y) {
        spans.push_back({x0, y, 1, 0});
        spans.push_back({x1 - 1, y, 1, 0});
    }
    // In a box one pixel high the bottom row is the top row, which must not be drawn again.
    if (y1 - 1 > y0) {
        spans.push_back({x0, y1 - 1, x1 - x0, 0});
    }
    FillSpans(target, clip, spans, pixel);
}

void Blit(const Picture& target, const Rect& clipRect, const Image& source, int x, int y,
          bool flipX, bool flipY, const Color& tintColor) {
    // Cutting to the picture's own rectangle as well keeps every source row and column computed
    // below inside the picture.
    Rect clip = Bounds(target, clipRect).Intersect({x, y, x + source.width, y + source.height});
    if (clip.IsEmpty()) {
        return;
    }
    Tint tint(tintColor);
    if (tint.a == 0) {
        return;
    }
    bool plain = tint.IsIdentity();
    const int count = clip.x1 - clip.x0;
    // Holds a row while it is mirrored or tinted, and keeps its capacity between calls.
    thread_local std::vector<std::uint32_t> line;
    line.resize(static_cast<size_t>(count));
    for (int ty = clip.y0; ty < clip.y1; ++ty) {
        // Mirrored rows count from the bottom: in a picture 10 high, the first row drawn is source
        // row 9.
        int sy = flipY ? source.height - 1 - (ty - y) : ty - y;
        const std::uint32_t* src = source.Row(sy);
        std::uint32_t* dst = target.Row(ty) + clip.x0;
        // Only an untinted row in its own direction can be blended straight from the source; the
        // others pass through `line`.
        if (plain && !flipX) {
            OverRow(dst, src + (clip.x0 - x), count);
            continue;
        }
        if (!flipX) {
            TintRow(line.data(), src + (clip.x0 - x), count, tint);
            OverRow(dst, line.data(), count);
            continue;
        }
        for (int i = 0; i < count; ++i) {
            int tx = clip.x0 + i;
            // Reversed into `line` first because OverRow reads forwards. For a picture 8 wide at x
            // = 100, target column 100 takes source column 7.
            line[static_cast<size_t>(i)] = src[source.width - 1 - (tx - x)];
        }
        if (!plain) {
            TintRow(line.data(), line.data(), count, tint);
        }
        OverRow(dst, line.data(), count);
    }
}

namespace {

// The target pixels a stretched picture covers, cut to the clip; false when nothing shows.
bool ScaledArea(const Picture& target, const Rect& clipRect, const Image& source, const Vec4& from,
                const Vec4& to, const Tint& tint, Rect& clip) {
    // The negated comparisons turn away NaN along with zero and negative sizes. ScaledRows divides
    // by `to.z` and `to.w`, so this check has to pass before its Start is called.
    if (source.width <= 0 || source.height <= 0 || !(to.z > 0) || !(to.w > 0) || !(from.z > 0) ||
        !(from.w > 0) || !std::isfinite(to.x + to.y + to.z + to.w)) {
        return false;
    }
    Rect area{FirstCentre(to.x), FirstCentre(to.y), FirstCentre(to.x + to.z),
              FirstCentre(to.y + to.w)};
    clip = Bounds(target, clipRect).Intersect(area);
    return !clip.IsEmpty() && tint.a != 0;
}

// The two texels a target pixel's centre falls between along one axis, and the weight of the
// second in [0, 256).
struct Tap {
    int i0;
    int i1;
    std::uint32_t w;
};

Tap TapAt(float s, int lo, int hi) {
    float f = std::floor(s);
    int i = static_cast<int>(f);
    // Rounding can bring the weight to 256: s = 3.999 gives 0.999 * 256, rounded to 256. That is
    // the next texel exactly, so the index moves to 4 with weight 0 and the weight stays below
    // 256.
    auto w = static_cast<std::uint32_t>(std::lround((s - f) * 256.0f));
    if (w >= 256) {
        ++i;
        w = 0;
    }
    // At the borders both indices clamp to the same texel, which repeats the edge: s = -0.5 with
    // lo = 0 gives texel 0 twice, so the weight no longer matters.
    return {std::clamp(i, lo, hi), std::clamp(i + 1, lo, hi), w};
}

#if defined(VANTREL_RASTER_AVX2)
// Eight pixels of Lerp(a, b, w) with a weight of their own each (the same arithmetic on 16-bit
// lanes: a channel times at most 256 stays below 65536).
__attribute__((target("avx2"))) inline __m256i Lerp8(__m256i a, __m256i b, __m256i w) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i whole = _mm256_set1_epi16(256);
    // Puts the weight in both 16-bit halves of its pixel; the unpacking below doubles that to four
    // copies, one for each channel.
    const __m256i w16 = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
    const __m256i wlo = _mm256_unpacklo_epi32(w16, w16);  // pixels 0, 1 (4, 5)
    const __m256i whi = _mm256_unpackhi_epi32(w16, w16);  // pixels 2, 3 (6, 7)
    __m256i lo = _mm256_add_epi16(
        _mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero), _mm256_sub_epi16(whole, wlo)),
        _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), wlo));
    __m256i hi = _mm256_add_epi16(
        _mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero), _mm256_sub_epi16(whole, whi)),
        _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), whi));
    return _mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8));
}

// out[i] = Lerp(src[i0[i]], src[i1[i]], w[i]) for whole groups of eight from `i`; returns
// where it stopped.
__attribute__((target("avx2"))) int ColumnsRow8(std::uint32_t* out, const std::uint32_t* src,
                                                const int* i0, const int* i1,
                                                const std::uint32_t* w, int count, int i) {
    // The gathers do not check their indices. They come from TapAt, clamped to the columns of the
    // picture.
    const auto* base = reinterpret_cast<const int*>(src);
    for (; i + 8 <= count; i += 8) {
        __m256i a = _mm256_i32gather_epi32(
            base, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(i0 + i)), 4);
        __m256i b = _mm256_i32gather_epi32(
            base, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(i1 + i)), 4);
        __m256i wv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), Lerp8(a, b, wv));
    }
    return i;
}

// out[i] = Lerp(a[i], b[i], w) for whole groups of eight from `i`; returns where it stopped.
__attribute__((target("avx2"))) int RowsLerp8(std::uint32_t* out, const std::uint32_t* a,
                                              const std::uint32_t* b, std::uint32_t w, int count,
                                              int i) {
    // One weight serves the whole row, since all its pixels lie at the same height between the two
    // texel rows.
    const __m256i wv = _mm256_set1_epi32(static_cast<int>(w));
    for (; i + 8 <= count; i += 8) {
        __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), Lerp8(x, y, wv));
    }
    return i;
}
#endif

// Bilinear filtering done in two passes with the very arithmetic of filtering each pixel from
// its four texels (each texel row is first filtered along x, then two such rows are blended
// along y): a filtered texel row serves every target row that reads it, so a picture drawn
// larger than it is filters each of its rows once rather than once a target row.
class ScaledRows {
  public:
    // Has to run before Row, for each picture drawn. It keeps a pointer to `image`, which must
    // therefore outlive the Row calls. The column taps depend only on x, so they are worked out
    // once here and used for each texel row.
    void Start(const Image& image, const Vec4& from, const Vec4& to, const Rect& area, bool mirrorX,
               bool mirrorY) {
        source = &image;
        region = from;
        target = to;
        flipY = mirrorY;
        ky = from.w / to.w;
        // Texels the filter may read: the region, never its neighbours in the picture.
        const int sx0 = std::clamp(static_cast<int>(std::floor(from.x)), 0, image.width - 1);
        sy0 = std::clamp(static_cast<int>(std::floor(from.y)), 0, image.height - 1);
        // The last texel included, hence the minus one: a region from 16 with width 16 ends at
        // texel 31.
        const int sx1 =
            std::clamp(static_cast<int>(std::ceil(from.x + from.z)) - 1, sx0, image.width - 1);
        sy1 = std::clamp(static_cast<int>(std::ceil(from.y + from.w)) - 1, sy0, image.height - 1);
        count = area.x1 - area.x0;
        const auto n = static_cast<size_t>(count);
        first.resize(n);
        second.resize(n);
        weight.resize(n);
        const float kx = from.z / to.z;
        for (int tx = area.x0; tx < area.x1; ++tx) {
            // Maps the centre of a target column into the region; the half taken off on the next
            // line is there because texel centres lie at halves. With 8 texels over 16 columns,
            // column 1 gives along = 0.75 and s = 0.25: texels 0 and 1, with weight 64 on the
            // second.
            const float along = (static_cast<float>(tx) + 0.5f - to.x) * kx;
            const float s = (mirrorX ? from.x + from.z - along : from.x + along) - 0.5f;
            const Tap t = TapAt(s, sx0, sx1);
            const auto i = static_cast<size_t>(tx - area.x0);
            first[i] = t.i0;
            second[i] = t.i1;
            weight[i] = t.w;
        }
        for (int k = 0; k < 2; ++k) {
            filtered[k].resize(n);
            // Drops the rows left from the picture before. No texel row is negative, so -1 never
            // matches a request.
            filteredRow[k] = -1;
        }
    }

    // The filtered pixels of target row `ty`: a row kept here, or `scratch` (count pixels)
    // when two rows had to be blended.
    const std::uint32_t* Row(int ty, std::uint32_t* scratch) {
        const float along = (static_cast<float>(ty) + 0.5f - target.y) * ky;
        const Tap r =
            TapAt((flipY ? region.y + region.w - along : region.y + along) - 0.5f, sy0, sy1);
        // Names the other row as the one to keep, so if that one is already filtered it is not
        // thrown out to make room.
        const std::uint32_t* top = AlongX(r.i0, r.i1);
        if (r.w == 0 || r.i1 == r.i0) {
            return top;  // Lerp(a, b, 0) and Lerp(a, a, w) are a
        }
        // Here keeping r.i0 is essential: `top` points into that buffer and is still to be read.
        const std::uint32_t* bottom = AlongX(r.i1, r.i0);
        int i = 0;
#if defined(VANTREL_RASTER_AVX2)
        if (HasAvx2()) {
            i = RowsLerp8(scratch, top, bottom, r.w, count, i);
        }
#endif
        for (; i < count; ++i) {
            scratch[i] = Lerp(top[i], bottom[i], r.w);
        }
        return scratch;
    }

  private:
    // Texel row `sy` filtered along x, kept in one of two rows; the one holding `keep` stays.
    const std::uint32_t* AlongX(int sy, int keep) {
        // Target rows next to each other often need the same texel rows; a row already filtered is
        // returned as it is.
        for (int k = 0; k < 2; ++k) {
            if (filteredRow[k] == sy) {
                return filtered[k].data();
            }
        }
        // With texel rows 3 and 4 held, a target row between 4 and 5 finds 4 ready and filters 5
        // over 3.
        const int k = filteredRow[0] == keep ? 1 : 0;
        std::uint32_t* out = filtered[k].data();
        const std::uint32_t* src = source->Row(sy);
        int i = 0;
#if defined(VANTREL_RASTER_AVX2)
        if (HasAvx2()) {
            i = ColumnsRow8(out, src, first.data(), second.data(), weight.data(), count, i);
        }
#endif
        for (; i < count; ++i) {
            const auto c = static_cast<size_t>(i);
            out[i] = Lerp(src[first[c]], src[second[c]], weight[c]);
        }
        filteredRow[k] = sy;
        return out;
    }

    // Borrowed from the caller of Start, not owned.
    const Image* source = nullptr;
    // The part of the picture to draw, in texels; `target` is where it goes, in target pixels.
    Vec4 region{0};
    Vec4 target{0};
    bool flipY = false;
    // Texel rows per target row: 8 rows stretched over 16 give 0.5.
    float ky = 1;
    int sy0 = 0;
    int sy1 = 0;
    int count = 0;
    std::vector<int> first;  // per target column: its two texels and the second's weight
    std::vector<int> second;
    std::vector<std::uint32_t> weight;
    // Two texel rows are all a target row can need; filteredRow[k] tells which one filtered[k]
    // holds.
    std::vector<std::uint32_t> filtered[2];
    int filteredRow[2] = {-1, -1};
};

}  // namespace

void BlitScaled(const Picture& target, const Rect& clipRect, const Image& source, const Vec4& from,
                const Vec4& to, bool flipX, bool flipY, const Color& tintColor) {
    const Tint tint(tintColor);
    Rect clip;
    if (!ScaledArea(target, clipRect, source, from, to, tint, clip)) {
        return;
    }
    const bool plain = tint.IsIdentity();
    const int count = clip.x1 - clip.x0;
    thread_local ScaledRows rows;
    rows.Start(source, from, to, clip, flipX, flipY);
    thread_local std::vector<std::uint32_t> line;
    line.resize(static_cast<size_t>(count));
    for (int ty = clip.y0; ty < clip.y1; ++ty) {
        // Points either at a row kept inside `rows` or at `line`, so the pixels behind it must not
        // be changed in place.
        const std::uint32_t* filtered = rows.Row(ty, line.data());
        if (!plain) {
            // The tint is written to `line` even when the input is a kept row. Tinting that row
            // itself would tint it again for the next target row that reads it.
            TintRow(line.data(), filtered, count, tint);
            filtered = line.data();
        }
        OverRow(target.Row(ty) + clip.x0, filtered, count);
    }
}

// `from` is in texels of the source. If there is nothing to draw, the picture comes back clear in
// the size asked for.
Image Resampled(const Image& source, const Vec4& from, int width, int height) {
    Image out(width, height, 0);
    const Vec4 to(0, 0, static_cast<float>(width), static_cast<float>(height));
    const Tint plain(Color(1, 1, 1, 1));
    Rect clip;
    if (!ScaledArea(out.View(), {0, 0, width, height}, source, from, to, plain, clip)) {
        return out;
    }
    // The copy is the filtered picture "over" nothing, which is the filtered pixels themselves
    // (a premultiplied pixel without alpha has no colour either), so its rows are written as
    // they come.
    thread_local ScaledRows rows;
    rows.Start(source, from, to, clip, false, false);
    const int count = clip.x1 - clip.x0;
    const Picture view = out.View();
    for (int ty = clip.y0; ty < clip.y1; ++ty) {
        std::uint32_t* dst = view.Row(ty) + clip.x0;
        // The destination row doubles as scratch, so blended rows are written straight into the
        // picture and only rows kept inside `rows` need copying.
        const std::uint32_t* filtered = rows.Row(ty, dst);
        if (filtered != dst) {
            std::copy_n(filtered, count, dst);
        }
    }
    return out;
}

void Triangles(const Picture& target, const Rect& clipRect, const Image* texture,
               const std::vector<Vertex>& vertices, const std::vector<int>& indices) {
    Rect clip = Bounds(target, clipRect);
    if (clip.IsEmpty()) {
        return;
    }
    // An empty texture counts as none, so the triangles fall back to their vertex colours.
    if (texture != nullptr && (texture->width <= 0 || texture->height <= 0)) {
        texture = nullptr;
    }
    const int n = static_cast<int>(vertices.size());
    // Three indices make a triangle; one or two left at the end are ignored, and a triangle with
    // an index out of range is skipped on its own.
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        int i0 = indices[t];
        int i1 = indices[t + 1];
        int i2 = indices[t + 2];
        if (i0 < 0 || i0 >= n || i1 < 0 || i1 >= n || i2 < 0 || i2 >= n) {
            continue;
        }
        const Vertex& v0 = vertices[static_cast<size_t>(i0)];
        const Vertex& v1 = vertices[static_cast<size_t>(i1)];
        const Vertex& v2 = vertices[static_cast<size_t>(i2)];
        Vec2 p0 = v0.position;
        Vec2 p1 = v1.position;
        Vec2 p2 = v2.position;
        // Twice the signed area. Either winding is drawn, but a sliver near zero is skipped
        // because its inverse would blow up the slopes of the planes.
        float area = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
        if (std::abs(area) < 1e-6f) {
            continue;
        }
        float inv = 1.0f / area;
        bool flat = v0.color == v1.color && v1.color == v2.color;
        // One colour and no texture needs no interpolation: the pixel is worked out once and whole
        // runs are filled with it.
        if (flat && texture == nullptr) {
            std::uint32_t pixel = Premultiplied(v0.color);
            if ((pixel >> 24) == 0) {
                continue;
            }
            ScanTriangle(p0, p1, p2, clip, [&](int y, int x0, int x1) {
                OverSpan(target.Row(y) + x0, pixel, x1 - x0);
            });
            continue;
        }
        Plane u;
        Plane v;
        if (texture != nullptr) {
            u = PlaneOf(p0, p1, p2, v0.uv.x, v1.uv.x, v2.uv.x, inv);
            v = PlaneOf(p0, p1, p2, v0.uv.y, v1.uv.y, v2.uv.y, inv);
        }
        Plane channel[4];
        for (int c = 0; c < 4; ++c) {
            // Straight colours are interpolated; alpha is multiplied in later, pixel by pixel.
            channel[c] = PlaneOf(p0, p1, p2, v0.color[c], v1.color[c], v2.color[c], inv);
        }
        // Used only when the three corners share one colour, so taking the first is enough.
        const Tint flatTint(v0.color);
        const float tw = texture != nullptr ? static_cast<float>(texture->width) : 0;
        const float th = texture != nullptr ? static_cast<float>(texture->height) : 0;
        thread_local std::vector<std::uint32_t> line;
        ScanTriangle(p0, p1, p2, clip, [&](int y, int x0, int x1) {
            line.resize(static_cast<size_t>(x1 - x0));
            float yc = static_cast<float>(y) + 0.5f;
            float xc = static_cast<float>(x0) + 0.5f;
            if (texture != nullptr && flat) {
                // Stepped along the row: uv changes by the same amount every pixel.
                float uu = u.At(xc, yc) * tw;
                float vv = v.At(xc, yc) * th;
                const float du = u.dx * tw;
                const float dv = v.dx * th;
                const int maxX = texture->width - 1;
                const int maxY = texture->height - 1;
                for (int i = 0; i < x1 - x0; ++i, uu += du, vv += dv) {
                    // Picks the nearest texel without filtering. The clamp repeats the edge for uv
                    // beyond the picture and absorbs the small error that builds up while
                    // stepping.
                    int tx = std::clamp(static_cast<int>(uu), 0, maxX);
                    int ty = std::clamp(static_cast<int>(vv), 0, maxY);
                    line[static_cast<size_t>(i)] = texture->Row(ty)[tx];
                }
                if (!flatTint.IsIdentity()) {
                    TintRow(line.data(), line.data(), x1 - x0, flatTint);
                }
                OverRow(target.Row(y) + x0, line.data(), x1 - x0);
                return;
            }
            for (int i = 0; i < x1 - x0; ++i, xc += 1) {
                Color c(channel[0].At(xc, yc), channel[1].At(xc, yc), channel[2].At(xc, yc),
                        channel[3].At(xc, yc));
                std::uint32_t p;
                if (texture != nullptr) {
                    // A u of exactly 1 gives the texture's width, one past its last column, which
                    // is why the lookup below takes the minimum: on a texture 64 wide, 64 becomes
                    // 63.
                    int tx = static_cast<int>(std::clamp(u.At(xc, yc), 0.0f, 1.0f) * tw);
                    int ty = static_cast<int>(std::clamp(v.At(xc, yc), 0.0f, 1.0f) * th);
                    p = Tint(c).Apply(texture->Row(
                        std::min(ty, texture->height - 1))[std::min(tx, texture->width - 1)]);
                } else {
                    p = Premultiplied(c);
                }
                line[static_cast<size_t>(i)] = p;
            }
            OverRow(target.Row(y) + x0, line.data(), x1 - x0);
        });
    }
}

// Fills all the triangles as one shape, so a translucent colour is blended once a pixel even where
// they overlap or touch. It finds the outer edges, then sweeps down the rows and fills wherever
// the winding number is not zero. Only vertex positions matter; colours and uv are not read.
void FillTriangles(const Picture& target, const Rect& clipRect, const std::vector<Vertex>& vertices,
                   const std::vector<int>& indices, std::uint32_t pixel, FillScratch& scratch) {
    Rect clip = Bounds(target, clipRect);
    if (clip.IsEmpty() || (pixel >> 24) == 0) {
        return;
    }
    // Directed edges of every triangle turned the same way; an edge two triangles share in
    // opposite directions cancels out, which leaves the outline of a triangulated shape.
    auto& keys = scratch.keys;
    keys.clear();
    const auto n = static_cast<int>(vertices.size());
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        int i[3] = {indices[t], indices[t + 1], indices[t + 2]};
        if (i[0] < 0 || i[0] >= n || i[1] < 0 || i[1] >= n || i[2] < 0 || i[2] >= n) {
            continue;
        }
        Vec2 p0 = vertices[static_cast<size_t>(i[0])].position;
        Vec2 p1 = vertices[static_cast<size_t>(i[1])].position;
        Vec2 p2 = vertices[static_cast<size_t>(i[2])].position;
        float area = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
        // Also turns away a NaN area, for which the comparison is false.
        if (!(std::abs(area) > 1e-9f) || !std::isfinite(area)) {
            continue;
        }
        // Swapping two corners gives all triangles a positive area, which the cancelling of shared
        // edges depends on.
        if (area < 0) {
            std::swap(i[1], i[2]);
        }
        for (int e = 0; e < 3; ++e) {
            int from = i[e];
            int to = i[(e + 1) % 3];
            auto lo = static_cast<std::uint64_t>(std::min(from, to));
            auto hi = static_cast<std::uint64_t>(std::max(from, to));
            // Both directions of an edge get the same key, smaller index in the upper half, and
            // differ in sign: 2 to 5 counts +1 and 5 to 2 counts -1. Edges cancel by index, so
            // corners at the same place but with different indices are not merged.
            keys.push_back({(lo << 32) | hi, from < to ? 1 : -1});
        }
    }
    // Brings equal keys together, so the loop below can add up each edge in a single pass.
    std::sort(keys.begin(), keys.end());
    auto& edges = scratch.edges;
    edges.clear();
    for (size_t k = 0; k < keys.size();) {
        size_t end = k;
        int net = 0;
        while (end < keys.size() && keys[end].first == keys[k].first) {
            net += keys[end].second;
            ++end;
        }
        if (net != 0) {
            auto lo = static_cast<size_t>(keys[k].first >> 32);
            auto hi = static_cast<size_t>(keys[k].first & 0xffffffffu);
            Vec2 a = vertices[lo].position;
            Vec2 b = vertices[hi].position;
            // Going from lo to hi counts `net` times; its sign says which way it winds.
            int direction = net;
            // The sweep wants the smaller y on top; turning the edge round also reverses the way
            // it winds.
            if (b.y < a.y) {
                std::swap(a, b);
                direction = -direction;
            }
            // Level edges are left out: they bound no row of centres, and their slope would divide
            // by zero.
            if (b.y > a.y) {
                edges.push_back({a, b, (b.x - a.x) / (b.y - a.y), direction});
            }
        }
        k = end;
    }
    if (edges.empty()) {
        return;
    }
    // Ordered by top, so the sweep can take in new edges with one index that only moves forward.
    std::sort(
        edges.begin(), edges.end(),
        [](const FillScratch::Edge& a, const FillScratch::Edge& b) { return a.top.y < b.top.y; });
    float ymin = edges.front().top.y;
    float ymax = ymin;
    for (const auto& e : edges) {
        ymax = std::max(ymax, e.bottom.y);
    }
    int r0 = std::max(clip.y0, FirstCentre(std::max(ymin, static_cast<float>(clip.y0) - 1)));
    int r1 = std::min(clip.y1, FirstCentre(std::min(ymax, static_cast<float>(clip.y1) + 1)));
    auto& crossings = scratch.crossings;
    auto& active = scratch.active;
    // The scratch still holds the indices of the last fill, which would point at the wrong edges.
    active.clear();
    size_t next = 0;  // the first edge not yet active
    for (int y = r0; y < r1; ++y) {
        float yc = static_cast<float>(y) + 0.5f;
        // When the clip starts below the top of the shape, the first row takes in all edges that
        // began above it, and the erase that follows removes those already over. An edge thus
        // counts for centres from its top up to, but not including, its bottom.
        while (next < edges.size() && edges[next].top.y <= yc) {
            active.push_back(next++);
        }
        std::erase_if(active, [&](size_t k) { return edges[k].bottom.y <= yc; });
        crossings.clear();
        for (size_t k : active) {
            const auto& e = edges[k];
            // Worked out from the top of the edge on each row instead of stepped, so rounding
            // errors do not build up and the sweep can begin at any row.
            crossings.push_back({e.top.x + (yc - e.top.y) * e.slope, e.direction});
        }
        if (crossings.size() < 2) {
            continue;
        }
        std::sort(crossings.begin(), crossings.end());
        std::uint32_t* row = target.Row(y);
        int winding = 0;
        float start = 0;
        // A run opens when the winding leaves zero and closes when it returns. Crossings at 2 and
        // 5 going one way and at 7 and 9 going the other make a single run from 2 to 9, not two
        // that overlap.
        for (const auto& [x, direction] : crossings) {
            int before = winding;
            winding += direction;
            if (before == 0 && winding != 0) {
                start = x;
            } else if (before != 0 && winding == 0) {
                // The run is held close to the clip as a float and then cut exactly, as in
                // ScanTriangle.
                int x0 = std::max(clip.x0,
                                  FirstCentre(std::max(start, static_cast<float>(clip.x0) - 1)));
                int x1 =
                    std::min(clip.x1, FirstCentre(std::min(x, static_cast<float>(clip.x1) + 1)));
                if (x1 > x0) {
                    OverSpan(row + x0, pixel, x1 - x0);
                }
            }
        }
    }
}

}  // namespace engine::raster
