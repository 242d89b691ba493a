/*
 * Builds signed distance fields as closures, each paired with a box. Primitives compute a distance
 * directly, while combinators wrap the closures of their inputs, so sampling the outermost shape
 * runs down the whole chain. Captures are by value, so a result stays usable after its inputs are
 * gone. Transforms apply the inverse to the sample point and the forward move to the box; the two
 * must change together or the box stops covering the shape.
 */
#include "tools/artgen/Shape.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace artgen {

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;

Box BoxOf(Vec2 centre, Vec2 half) {
    return {centre - half, centre + half};
}

Box BoxOfPoints(const std::vector<Vec2>& points) {
    Box b;
    for (Vec2 p : points) {
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    return b;
}

Box RotatedBox(const Box& b, Vec2 pivot, float angle) {
    // Refitting the inverted corners of an empty box would turn it into a huge valid one, so it is
    // returned as it is.
    if (b.IsEmpty()) {
        return b;
    }
    std::vector<Vec2> corners = {b.min, {b.max.x, b.min.y}, b.max, {b.min.x, b.max.y}};
    for (Vec2& c : corners) {
        c = pivot + RotateVec(c - pivot, angle);
    }
    return BoxOfPoints(corners);
}

float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 pa = p - a;
    Vec2 ba = b - a;
    float len2 = glm::dot(ba, ba);
    // The clamp keeps the nearest point on the segment, and a zero-length segment falls back to a.
    // With a = (0, 0), b = (10, 0) and p = (13, 4), h is 1.3 cut to 1 and the result is 5.
    float h = len2 > 0 ? std::clamp(glm::dot(pa, ba) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(pa - ba * h);
}

}  // namespace

Box Box::Merge(const Box& a, const Box& b) {
    return {glm::min(a.min, b.min), glm::max(a.max, b.max)};
}

// Boxes that do not meet come out with min above max, which IsEmpty reports.
Box Box::Overlap(const Box& a, const Box& b) {
    return {glm::max(a.min, b.min), glm::min(a.max, b.max)};
}

Vec2 RotateVec(Vec2 v, float angle) {
    // Screen y points down, so a counter-clockwise turn on screen uses -angle.
    float a = -angle * kDegToRad;
    float c = std::cos(a);
    float s = std::sin(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

Shape Circle(Vec2 centre, float radius) {
    return {[=](Vec2 p) { return glm::length(p - centre) - radius; }, BoxOf(centre, Vec2(radius))};
}

Shape Ellipse(Vec2 centre, Vec2 radii, float angle) {
    // Distance estimate of an ellipse (first order): exact on the axes, close enough
    // elsewhere for a one-pixel anti-aliased edge.
    auto local = [=](Vec2 p) {
        Vec2 q = RotateVec(p - centre, -angle);
        float k0 = glm::length(q / radii);
        float k1 = glm::length(q / (radii * radii));
        // At the centre k1 is 0 and the quotient is undefined, so the smaller radius serves as the
        // depth.
        if (k1 <= 1e-6f) {
            return -std::min(radii.x, radii.y);
        }
        return k0 * (k0 - 1.0f) / k1;
    };
    return {local, RotatedBox(BoxOf(centre, radii), centre, angle).Grown(0.5f)};
}

Shape RoundRect(Vec2 centre, Vec2 halfSize, float cornerRadius, float angle) {
    float r = std::min({cornerRadius, halfSize.x, halfSize.y});
    auto d = [=](Vec2 p) {
        // q is measured from the rectangle shrunk by r. Half size (10, 5), r = 2 and a local point
        // (13, 0) give q = (5, -3), so the result is 5 + 0 - 2 = 3.
        Vec2 q = glm::abs(RotateVec(p - centre, -angle)) - halfSize + Vec2(r);
        return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - r;
    };
    return {d, RotatedBox(BoxOf(centre, halfSize), centre, angle)};
}

Shape Capsule(Vec2 a, Vec2 b, float radius) {
    Box box = BoxOfPoints({a, b}).Grown(radius);
    return {[=](Vec2 p) { return SegmentDistance(p, a, b) - radius; }, box};
}

Shape TaperedCapsule(Vec2 a, Vec2 b, float ra, float rb) {
    // Exact distance to the convex hull of two discs.
    auto d = [=](Vec2 p) {
        Vec2 pb = b - a;
        p -= a;
        float h = glm::dot(pb, pb);
        if (h < 1e-6f) {
            return glm::length(p) - std::max(ra, rb);
        }
        // q.y runs from 0 at a to 1 at b, and q.x is the sideways offset in the same unit.
        Vec2 q = Vec2(glm::dot(p, Vec2(pb.y, -pb.x)), glm::dot(p, pb)) / h;
        q.x = std::abs(q.x);
        float dr = ra - rb;
        Vec2 c(std::sqrt(std::max(h - dr * dr, 0.0f)), dr);
        float k = c.x * q.y - c.y * q.x;
        float m = glm::dot(c, q);
        float n = glm::dot(q, q);
        // k picks the nearest part: below 0 the disc at a, above c.x the disc at b, otherwise the
        // slanted side.
        if (k < 0.0f) {
            return std::sqrt(h * n) - ra;
        }
        if (k > c.x) {
            return std::sqrt(h * (n + 1.0f - 2.0f * q.y)) - rb;
        }
        return m - ra;
    };
    Box box = Box::Merge(BoxOf(a, Vec2(ra)), BoxOf(b, Vec2(rb)));
    return {d, box};
}

// Needs at least one point, and neighbouring points must differ because dot(e, e) is a divisor.
// The outline closes itself from the last point to the first.
Shape Polygon(std::vector<Vec2> points) {
    Box box = BoxOfPoints(points);
    auto d = [pts = std::move(points)](Vec2 p) {
        float best = glm::dot(p - pts[0], p - pts[0]);
        float sign = 1.0f;
        size_t n = pts.size();
        for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
            Vec2 e = pts[j] - pts[i];
            Vec2 w = p - pts[i];
            Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
            best = std::min(best, glm::dot(b, b));
            bool c1 = p.y >= pts[i].y;
            bool c2 = p.y < pts[j].y;
            bool c3 = e.x * w.y > e.y * w.x;
            // Each edge that crosses the sample's row on one side flips the sign, so either
            // winding works. The mixed >= and < count a vertex shared by two edges consistently.
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) {
                sign = -sign;
            }
        }
        return sign * std::sqrt(best);
    };
    return {d, box};
}

Shape Ring(Vec2 centre, float radius, float thickness) {
    float half = thickness * 0.5f;
    return {[=](Vec2 p) { return std::abs(glm::length(p - centre) - radius) - half; },
            BoxOf(centre, Vec2(radius + half))};
}

Shape Star(Vec2 centre, float outerRadius, float innerRadius, int points, float angle) {
    std::vector<Vec2> pts;
    for (int i = 0; i < points * 2; ++i) {
        float r = (i % 2 == 0) ? outerRadius : innerRadius;
        float a = angle + 90.0f + 180.0f * static_cast<float>(i) / static_cast<float>(points);
        pts.push_back(centre + RotateVec({r, 0}, a));
    }
    return Polygon(std::move(pts));
}

Shape RegularPolygon(Vec2 centre, float radius, int sides, float angle, float cornerRadius) {
    std::vector<Vec2> pts;
    // The corners start at radius - cornerRadius, and Expand then rounds them outwards: radius 20
    // with corner 4 places them at 16 and brings the tips back to 20. cornerRadius must stay below
    // radius.
    float inner = radius - cornerRadius;
    for (int i = 0; i < sides; ++i) {
        float a = angle + 90.0f + 360.0f * static_cast<float>(i) / static_cast<float>(sides);
        pts.push_back(centre + RotateVec({inner, 0}, a));
    }
    return Expand(Polygon(std::move(pts)), cornerRadius);
}

Shape HalfPlane(Vec2 a, Vec2 b) {
    Vec2 dir = glm::normalize(b - a);
    Vec2 n(dir.y, -dir.x);  // points to the right of a -> b on screen (y down)
    Box everything{{-1e6f, -1e6f}, {1e6f, 1e6f}};
    return {[=](Vec2 p) { return -glm::dot(p - a, n); }, everything};
}

Shape Union(const Shape& a, const Shape& b) {
    return {[da = a.distance, db = b.distance](Vec2 p) { return std::min(da(p), db(p)); },
            Box::Merge(a.bounds, b.bounds)};
}

Shape Union(const std::vector<Shape>& shapes) {
    // An empty list leaves an empty box and a distance of 1e9 everywhere.
    Box box;
    for (const Shape& s : shapes) {
        box = Box::Merge(box, s.bounds);
    }
    return {[shapes](Vec2 p) {
                float d = 1e9f;
                for (const Shape& s : shapes) {
                    d = std::min(d, s.distance(p));
                }
                return d;
            },
            box};
}

Shape Intersect(const Shape& a, const Shape& b) {
    return {[da = a.distance, db = b.distance](Vec2 p) { return std::max(da(p), db(p)); },
            Box::Overlap(a.bounds, b.bounds)};
}

Shape Subtract(const Shape& a, const Shape& b) {
    return {[da = a.distance, db = b.distance](Vec2 p) { return std::max(da(p), -db(p)); },
            a.bounds};
}

Shape Expand(const Shape& s, float by) {
    // Shrinking keeps the old box, which is larger than needed but still covers the shape.
    return {[d = s.distance, by](Vec2 p) { return d(p) - by; }, s.bounds.Grown(std::max(by, 0.0f))};
}

Shape Translate(const Shape& s, Vec2 offset) {
    return {[d = s.distance, offset](Vec2 p) { return d(p - offset); },
            {s.bounds.min + offset, s.bounds.max + offset}};
}

Shape Rotate(const Shape& s, Vec2 pivot, float angle) {
    return {
        [d = s.distance, pivot, angle](Vec2 p) { return d(pivot + RotateVec(p - pivot, -angle)); },
        RotatedBox(s.bounds, pivot, angle)};
}

Shape Scale(const Shape& s, Vec2 pivot, float factor) {
    return {[d = s.distance, pivot, factor](Vec2 p) {
                // Multiplying back by factor keeps the result in pixels; factor must be positive,
                // or the box would turn inside out.
                return d(pivot + (p - pivot) / factor) * factor;
            },
            {pivot + (s.bounds.min - pivot) * factor, pivot + (s.bounds.max - pivot) * factor}};
}

Shape MirrorY(const Shape& s, float axisY) {
    return {[d = s.distance, axisY](Vec2 p) {
                return d({p.x, 2 * axisY - p.y});
            },
            {{s.bounds.min.x, 2 * axisY - s.bounds.max.y},
             {s.bounds.max.x, 2 * axisY - s.bounds.min.y}}};
}

}  // namespace artgen
