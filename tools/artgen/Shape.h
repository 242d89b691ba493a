#pragma once

#include <glm/vec2.hpp>

#include <functional>
#include <vector>

namespace artgen {

using Vec2 = glm::vec2;

// Axis-aligned box in pixel space; an empty box has min > max.
struct Box {
    Vec2 min{1e9f, 1e9f};
    Vec2 max{-1e9f, -1e9f};

    bool IsEmpty() const { return min.x > max.x || min.y > max.y; }
    Box Grown(float by) const { return {min - Vec2(by), max + Vec2(by)}; }
    static Box Merge(const Box& a, const Box& b);
    static Box Overlap(const Box& a, const Box& b);
};

// A 2D shape as a signed distance field in pixels (negative inside) with a conservative
// bounding box. Every drawing primitive of the generator is built from these, so one
// anti-aliasing rule (coverage from the distance) gives every edge the same softness.
struct Shape {
    std::function<float(Vec2)> distance;
    Box bounds;

    float operator()(Vec2 p) const { return distance(p); }
};

// Primitives. Angles are in degrees, counter-clockwise on screen (y points down, so a
// positive angle turns +x towards -y).
Shape Circle(Vec2 centre, float radius);
Shape Ellipse(Vec2 centre, Vec2 radii, float angle = 0);
Shape RoundRect(Vec2 centre, Vec2 halfSize, float cornerRadius, float angle = 0);
Shape Capsule(Vec2 a, Vec2 b, float radius);
// A capsule whose radius changes from ra at a to rb at b.
Shape TaperedCapsule(Vec2 a, Vec2 b, float ra, float rb);
Shape Polygon(std::vector<Vec2> points);
Shape Ring(Vec2 centre, float radius, float thickness);
Shape Star(Vec2 centre, float outerRadius, float innerRadius, int points, float angle = 0);
// A regular polygon with corners rounded by cornerRadius.
Shape RegularPolygon(Vec2 centre, float radius, int sides, float angle, float cornerRadius = 0);
// The half plane left of the directed line a -> b (as seen on screen).
Shape HalfPlane(Vec2 a, Vec2 b);

// Combinators.
Shape Union(const Shape& a, const Shape& b);
Shape Union(const std::vector<Shape>& shapes);
Shape Intersect(const Shape& a, const Shape& b);
Shape Subtract(const Shape& a, const Shape& b);
// Grows (positive) or shrinks (negative) a shape by a distance in pixels.
Shape Expand(const Shape& s, float by);
Shape Translate(const Shape& s, Vec2 offset);
Shape Rotate(const Shape& s, Vec2 pivot, float angle);
// Scales about a pivot; distances stay in pixels for uniform scale.
Shape Scale(const Shape& s, Vec2 pivot, float factor);
// Mirrors across the horizontal line y = axisY.
Shape MirrorY(const Shape& s, float axisY);

Vec2 RotateVec(Vec2 v, float angle);

}  // namespace artgen
