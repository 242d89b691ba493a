/*
 * Rasterises shapes given as signed distance functions into a floating-point picture and saves it
 * as a PNG. The fill, stroke and shadow calls turn a shape into a variant, such as a band, a grown
 * copy or a moved copy, and end in FillWithCoverage, which clips to the canvas, turns distance
 * into coverage and hands pixels to Blend. Pixels stay premultiplied while layers pile up in call
 * order; ToRgba8 divides the alpha out again just before SavePng encodes the bytes.
 */
#include "tools/artgen/Canvas.h"

#include <SDL.h>
#include <SDL_image.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace artgen {

Color Color::Hex(uint32_t rgb, float alpha) {
    return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f,
            static_cast<float>((rgb >> 8) & 0xff) / 255.0f, static_cast<float>(rgb & 0xff) / 255.0f,
            alpha};
}

// The target takes this colour's alpha, so shading leaves opacity alone. Shade(-0.22f) scales the
// channels by 0.78; amounts beyond 1 either way would overshoot, as Lerp doesn't clamp.
Color Color::Shade(float amount) const {
    Color target = amount >= 0 ? Color{1, 1, 1, a} : Color{0, 0, 0, a};
    return Lerp(*this, target, std::abs(amount));
}

Color Color::Lerp(const Color& x, const Color& y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
}

Paint Paint::Linear(Vec2 a, Color ca, Vec2 b, Color cb) {
    Paint p;
    p.kind = Kind::Linear;
    p.from = ca;
    p.to = cb;
    p.p0 = a;
    p.p1 = b;
    return p;
}

Paint Paint::Radial(Vec2 centre, float radius, Color inner, Color outer) {
    Paint p;
    p.kind = Kind::Radial;
    p.from = inner;
    p.to = outer;
    p.p0 = centre;
    p.radius = radius;
    return p;
}

Color Paint::At(Vec2 p) const {
    switch (kind) {
        case Kind::Solid:
            return from;
        case Kind::Linear: {
            Vec2 d = p1 - p0;
            // Projects p onto the line from p0 to p1, 0 at the start and 1 at the end. The floor
            // keeps coincident points from dividing zero by zero; they give t = 0, the first
            // colour.
            float t = glm::dot(p - p0, d) / std::max(glm::dot(d, d), 1e-6f);
            return Color::Lerp(from, to, std::clamp(t, 0.0f, 1.0f));
        }
        case Kind::Radial: {
            float t = glm::length(p - p0) / std::max(radius, 1e-6f);
            return Color::Lerp(from, to, std::clamp(t, 0.0f, 1.0f));
        }
    }
    return from;
}

Canvas::Canvas(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w * h * 4), 0.0f) {}

// Source-over on premultiplied pixels: half-opaque red over opaque white gives (1, 0.5, 0.5, 1).
// There is no bounds check, so the caller must clip x and y first.
void Canvas::Blend(int x, int y, const Color& c, float coverage) {
    float a = c.a * coverage;
    if (a <= 0) {
        return;
    }
    float* px = &pixels[static_cast<size_t>((y * width + x) * 4)];
    float keep = 1.0f - a;
    px[0] = c.r * a + px[0] * keep;
    px[1] = c.g * a + px[1] * keep;
    px[2] = c.b * a + px[2] * keep;
    px[3] = a + px[3] * keep;
}

void Canvas::FillWithCoverage(const Shape& shape, const Paint& paint, float opacity, float soft) {
    Box box = shape.bounds.Grown(soft + 1.0f);
    int x0 = std::max(0, static_cast<int>(std::floor(box.min.x)));
    int y0 = std::max(0, static_cast<int>(std::floor(box.min.y)));
    int x1 = std::min(width - 1, static_cast<int>(std::ceil(box.max.x)));
    int y1 = std::min(height - 1, static_cast<int>(std::ceil(box.max.y)));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            Vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            float d = shape.distance(p);
            float coverage;
            if (soft <= 0.5f) {
                // Distance is negative inside, measured at the pixel centre: -0.5 or less is full
                // cover, 0 is half, 0.5 or more none.
                coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
            } else {
                // A smoothstep ramp from soft inside the edge to soft outside; with soft = 10, a
                // distance of 5 gives t = 0.75 and coverage 0.156.
                float t = std::clamp((d + soft) / (2.0f * soft), 0.0f, 1.0f);
                coverage = 1.0f - t * t * (3.0f - 2.0f * t);
            }
            if (coverage > 0) {
                Blend(x, y, paint.At(p), coverage * opacity);
            }
        }
    }
}

void Canvas::Fill(const Shape& shape, const Paint& paint, float opacity) {
    FillWithCoverage(shape, paint, opacity, 0.0f);
}

void Canvas::Stroke(const Shape& shape, float w, const Paint& paint) {
    float half = w * 0.5f;
    Shape band{[d = shape.distance, half](Vec2 p) { return std::abs(d(p)) - half; },
               shape.bounds.Grown(half)};
    Fill(band, paint);
}

void Canvas::FillOutlined(const Shape& shape, const Paint& paint, float outline, const Color& ink) {
    // The grown copy goes down first, so the fill hides its inner part and ink remains just
    // outside the edge; a translucent paint would let it show through.
    Fill(Expand(shape, outline), ink);
    Fill(shape, paint);
}

void Canvas::Shadow(const Shape& shape, Vec2 offset, float blur, const Color& color) {
    FillWithCoverage(Translate(shape, offset), color, 1.0f, std::max(blur, 0.5f));
}

void Canvas::FillWrapped(const Shape& shape, const Paint& paint, float opacity) {
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            Vec2 offset(static_cast<float>(dx * width), static_cast<float>(dy * height));
            // Gradient points are in canvas coordinates and must move with the shape, or the
            // copies would take other colours and the seam would show.
            Paint moved = paint;
            moved.p0 += offset;
            moved.p1 += offset;
            Fill(Translate(shape, offset), moved, opacity);
        }
    }
}

void Canvas::Blit(const Canvas& other, int ox, int oy) {
    for (int y = 0; y < other.height; ++y) {
        int ty = y + oy;
        if (ty < 0 || ty >= height) {
            continue;
        }
        for (int x = 0; x < other.width; ++x) {
            int tx = x + ox;
            if (tx < 0 || tx >= width) {
                continue;
            }
            const float* s = &other.pixels[static_cast<size_t>((y * other.width + x) * 4)];
            float* d = &pixels[static_cast<size_t>((ty * width + tx) * 4)];
            float keep = 1.0f - s[3];
            for (int c = 0; c < 4; ++c) {
                d[c] = s[c] + d[c] * keep;
            }
        }
    }
}

void Canvas::MultiplyAlpha(float factor) {
    // Colour is scaled with alpha because it is premultiplied; scaling alpha alone would brighten
    // the result in ToRgba8.
    for (float& v : pixels) {
        v *= factor;
    }
}

std::vector<uint8_t> Canvas::ToRgba8() const {
    std::vector<uint8_t> out(pixels.size());
    auto toByte = [](float v) {
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    for (size_t i = 0; i < pixels.size(); i += 4) {
        float a = pixels[i + 3];
        if (a <= 1.0f / 512.0f) {
            // Fully transparent pixels carry no colour, which keeps the files small.
            out[i] = out[i + 1] = out[i + 2] = out[i + 3] = 0;
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            out[i + static_cast<size_t>(c)] = toByte(pixels[i + static_cast<size_t>(c)] / a);
        }
        out[i + 3] = toByte(a);
    }
    return out;
}

bool Canvas::SavePng(const std::string& path, std::string& error) const {
    std::vector<uint8_t> rgba = ToRgba8();
    // The surface borrows the vector's memory without copying it, so rgba has to outlive it;
    // freeing the surface leaves the bytes to the vector.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        error = SDL_GetError();
        return false;
    }
    int rc = IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
    if (rc != 0) {
        error = IMG_GetError();
        return false;
    }
    return true;
}

}  // namespace artgen
