#pragma once

#include "tools/artgen/Shape.h"

#include <cstdint>
#include <string>
#include <vector>

namespace artgen {

// A colour with straight (not premultiplied) alpha, channels in [0, 1], sRGB.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    static Color Hex(uint32_t rgb, float alpha = 1.0f);
    Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    // Mixes towards white (amount > 0) or black (amount < 0).
    Color Shade(float amount) const;
    static Color Lerp(const Color& a, const Color& b, float t);
};

// What a shape is filled with: one colour, or a two-stop linear or radial gradient.
struct Paint {
    enum class Kind { Solid, Linear, Radial };
    Kind kind = Kind::Solid;
    Color from;
    Color to;
    Vec2 p0{0, 0};  // linear: start point; radial: centre
    Vec2 p1{0, 0};  // linear: end point
    float radius = 1;

    Paint() = default;
    Paint(Color c) : from(c), to(c) {}  // NOLINT: a colour is a solid paint
    static Paint Linear(Vec2 a, Color ca, Vec2 b, Color cb);
    static Paint Radial(Vec2 centre, float radius, Color inner, Color outer);
    Color At(Vec2 p) const;
};

// An RGBA picture being drawn, origin at the top-left pixel corner, y down. Pixels are
// stored premultiplied in floats so layered translucent shapes blend without banding.
class Canvas {
  public:
    Canvas(int width, int height);

    int Width() const { return width; }
    int Height() const { return height; }
    Vec2 Centre() const { return {width * 0.5f, height * 0.5f}; }

    // Draws a shape over the picture; its edge is anti-aliased over one pixel.
    void Fill(const Shape& shape, const Paint& paint, float opacity = 1.0f);
    // Draws the shape's band of the given width centred on its edge.
    void Stroke(const Shape& shape, float width, const Paint& paint);
    // Fill with an outline of the given width around it (outline drawn first, outside).
    void FillOutlined(const Shape& shape, const Paint& paint, float outline, const Color& ink);
    // A soft shadow: the shape offset and blurred over `blur` pixels.
    void Shadow(const Shape& shape, Vec2 offset, float blur, const Color& color);
    // Fill repeated on the neighbouring tiles, so a texture stays seamless when tiled.
    void FillWrapped(const Shape& shape, const Paint& paint, float opacity = 1.0f);
    // Draws another canvas on top at an integer offset.
    void Blit(const Canvas& other, int x, int y);
    // Multiplies every pixel's alpha (used for faded variants).
    void MultiplyAlpha(float factor);

    // 8-bit straight-alpha RGBA, row by row.
    std::vector<uint8_t> ToRgba8() const;
    // Writes a PNG; returns false with a message in `error` on failure.
    bool SavePng(const std::string& path, std::string& error) const;

  private:
    void Blend(int x, int y, const Color& c, float coverage);
    void FillWithCoverage(const Shape& shape, const Paint& paint, float opacity, float soft);

    int width;
    int height;
    std::vector<float> pixels;  // premultiplied r, g, b, a
};

}  // namespace artgen
