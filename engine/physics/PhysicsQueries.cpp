// Ray casts and overlaps of PhysicsWorld.
#include "engine/physics/detail/WorldImpl.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::physics {

using detail::BodySlot;
using detail::ColliderSlot;
using detail::kLongestRay;
using detail::MakeSegment;
using detail::Segment;

namespace {

// Given as the height by RayCast3D and OverlapSphere, which compare against each collider's
// vertical extent themselves after the filter.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The plane's second axis is world z, so p.y lands in the z of the point. A fraction runs from 0
// at s.from to 1 at s.to: 0.25 on a segment of length 8 gives distance 2.
RayHit MakeHit(const detail::WorldImpl& impl, std::uint32_t slot, const Segment& s, float fraction,
               b2Vec2 normal, float y) {
    RayHit hit;
    hit.collider = impl.IdOf(slot);
    hit.userData = impl.colliders[slot].def.userData;
    const b2Vec2 p = s.from + fraction * (s.to - s.from);
    hit.point = {p.x, y, p.y};
    hit.normal = {normal.x, 0.0f, normal.y};
    hit.distance = fraction * s.length;
    return hit;
}

class ClosestCallback final : public b2RayCastCallback {
  public:
    ClosestCallback(const detail::WorldImpl& impl, const QueryFilter& filter, float y)
        : impl(impl), filter(filter), y(y) {}
    float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2& normal,
                        float fraction) override {
        const std::uint32_t slot = detail::WorldImpl::SlotOf(fixture);
        if (!impl.Passes(impl.colliders[slot], filter, y)) {
            return -1.0f;  // not seen: ignore and carry on
        }
        found = true;
        best = slot;
        bestFraction = fraction;
        bestNormal = normal;
        return fraction;  // clip the ray here: only nearer hits remain of interest
    }
    const detail::WorldImpl& impl;
    // Held by reference, so the caller's filter must outlive the callback; both users build it for
    // a single cast.
    const QueryFilter& filter;
    float y;
    bool found = false;
    // This and the two fields below mean something only once found is true.
    std::uint32_t best = 0;
    float bestFraction = 1.0f;
    b2Vec2 bestNormal{0, 0};
};

class AllCallback final : public b2RayCastCallback {
  public:
    AllCallback(const detail::WorldImpl& impl, const QueryFilter& filter, float y)
        : impl(impl), filter(filter), y(y) {}
    float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2& normal,
                        float fraction) override {
        const std::uint32_t slot = detail::WorldImpl::SlotOf(fixture);
        if (impl.Passes(impl.colliders[slot], filter, y)) {
            hits.push_back({slot, fraction, normal});
        }
        return 1.0f;  // keep going: every hit is wanted
    }
    struct Raw {
        std::uint32_t slot;
        float fraction;
        b2Vec2 normal;
    };
    const detail::WorldImpl& impl;
    const QueryFilter& filter;
    float y;
    // In report order, with a slot repeated when several of its fixtures are hit; RayCastAll sorts
    // and thins the list.
    std::vector<Raw> hits;
};

// Box2D's query works on bounding boxes, so the gathered fixtures are only candidates and the
// caller must run an exact test on each. The pointers still belong to the world.
class GatherCallback final : public b2QueryCallback {
  public:
    explicit GatherCallback(std::vector<b2Fixture*>& out) : out(out) {}
    bool ReportFixture(b2Fixture* fixture) override {
        out.push_back(fixture);
        return true;
    }
    std::vector<b2Fixture*>& out;
};

// The parameter interval [lower, upper] over which the line p + t*d lies inside the
// fixture's footprint; false when it misses. Works in the shape's own frame as Box2D does.
bool FootprintInterval(const b2Fixture* fixture, b2Vec2 p, b2Vec2 d, float* lower, float* upper,
                       b2Vec2* normal) {
    const b2Transform& xf = fixture->GetBody()->GetTransform();
    const b2Shape* shape = fixture->GetShape();
    // The point is moved and turned into the body's frame, the direction only turned. Rotation
    // keeps lengths, so t means the same here as in the world.
    const b2Vec2 lp = b2MulT(xf.q, p - xf.p);
    const b2Vec2 ld = b2MulT(xf.q, d);
    if (shape->GetType() == b2Shape::e_circle) {
        const auto* circle = static_cast<const b2CircleShape*>(shape);
        // Solves |s + t*ld|² = r² as a*t² + 2*b*t + c = 0, where the halved b cancels the usual
        // factors of 4 and 2. With s = (-5, 0), ld = (1, 0) and r = 1: a = 1, b = -5, c = 24, disc
        // = 1, giving the interval [4, 6].
        const b2Vec2 s = lp - circle->m_p;
        const float a = b2Dot(ld, ld);
        const float b = b2Dot(s, ld);
        const float c = b2Dot(s, s) - circle->m_radius * circle->m_radius;
        // A vertical ray shrinks to a point in the plane: it is inside for every t or for none.
        // normal is left as the caller set it.
        if (a < b2_epsilon) {
            if (c > 0.0f) {
                return false;
            }
            *lower = -std::numeric_limits<float>::infinity();
            *upper = std::numeric_limits<float>::infinity();
            return true;
        }
        const float disc = b * b - a * c;
        if (disc < 0.0f) {
            return false;
        }
        const float root = std::sqrt(disc);
        *lower = (-b - root) / a;
        *upper = (-b + root) / a;
        // Measured from the centre, the entry point already points along the outward normal.
        const b2Vec2 entry = s + *lower * ld;
        *normal = b2Mul(xf.q, entry);
        normal->Normalize();
        return true;
    }
    const auto* polygon = static_cast<const b2PolygonShape*>(shape);
    // Clips the line against each edge's half-plane: edges it enters raise lo, edges it leaves
    // lower hi. For a box of half-width 1 at the origin, lp = (-5, 0) and ld = (1, 0), the left
    // edge gives -4 / -1 = 4 and the right edge 6 / 1 = 6.
    float lo = -std::numeric_limits<float>::infinity();
    float hi = std::numeric_limits<float>::infinity();
    int index = -1;
    for (int i = 0; i < polygon->m_count; ++i) {
        const float numerator = b2Dot(polygon->m_normals[i], polygon->m_vertices[i] - lp);
        const float denominator = b2Dot(polygon->m_normals[i], ld);
        // Parallel to this edge, so t cannot change the side: a start outside is a miss. A zero d
        // takes this branch for every edge and leaves the interval infinite.
        if (denominator == 0.0f) {
            if (numerator < 0.0f) {
                return false;
            }
        } else if (denominator < 0.0f) {
            const float t = numerator / denominator;
            if (t > lo) {
                lo = t;
                index = i;
            }
        } else {
            hi = std::min(hi, numerator / denominator);
        }
        if (hi < lo) {
            return false;
        }
    }
    *lower = lo;
    *upper = hi;
    // Without an entered edge index stays -1 and normal keeps the caller's value.
    if (index >= 0) {
        *normal = b2Mul(xf.q, polygon->m_normals[index]);
    }
    return true;
}

// Distance in the plane from a point to a fixture's footprint; 0 inside.
float FootprintDistance(const b2Fixture* fixture, b2Vec2 point) {
    const b2Transform& xf = fixture->GetBody()->GetTransform();
    const b2Shape* shape = fixture->GetShape();
    const b2Vec2 lp = b2MulT(xf, point);
    if (shape->GetType() == b2Shape::e_circle) {
        const auto* circle = static_cast<const b2CircleShape*>(shape);
        return std::max(0.0f, b2Distance(lp, circle->m_p) - circle->m_radius);
    }
    const auto* polygon = static_cast<const b2PolygonShape*>(shape);
    // The polygon is convex with outward normals, so a point is inside when it lies beyond no
    // edge.
    bool inside = true;
    float best = std::numeric_limits<float>::infinity();
    for (int i = 0; i < polygon->m_count; ++i) {
        const b2Vec2 a = polygon->m_vertices[i];
        const b2Vec2 b = polygon->m_vertices[(i + 1) % polygon->m_count];
        if (b2Dot(polygon->m_normals[i], lp - a) > 0.0f) {
            inside = false;
        }
        const b2Vec2 ab = b - a;
        // Projects the point onto the edge and clamps to its ends. With a = (0, 0), b = (4, 0) and
        // lp = (6, 3), 24 / 16 = 1.5 becomes 1, so the distance is taken to b.
        const float t = b2Clamp(b2Dot(lp - a, ab) / b2Dot(ab, ab), 0.0f, 1.0f);
        best = std::min(best, b2Distance(lp, a + t * ab));
    }
    // best is the distance to the nearest edge even from within, so inside has to override it.
    return inside ? 0.0f : best;
}

}  // namespace

// Works at the constant height origin.y and ignores direction.y.
std::optional<RayHit> PhysicsWorld::RayCast(glm::vec3 origin, glm::vec3 direction,
                                            float maxDistance, const QueryFilter& filter) const {
    Segment s;
    if (!MakeSegment(origin, {direction.x, direction.z}, maxDistance, &s)) {
        return std::nullopt;
    }
    ClosestCallback callback(*impl, filter, origin.y);
    impl->world.RayCast(&callback, s.from, s.to);
    if (!callback.found) {
        return std::nullopt;
    }
    return MakeHit(*impl, callback.best, s, callback.bestFraction, callback.bestNormal, origin.y);
}

std::vector<RayHit> PhysicsWorld::RayCastAll(glm::vec3 origin, glm::vec3 direction,
                                             float maxDistance, const QueryFilter& filter) const {
    std::vector<RayHit> result;
    Segment s;
    if (!MakeSegment(origin, {direction.x, direction.z}, maxDistance, &s)) {
        return result;
    }
    AllCallback callback(*impl, filter, origin.y);
    impl->world.RayCast(&callback, s.from, s.to);
    // A lying capsule has several fixtures: keep each collider's nearest entry only.
    std::sort(callback.hits.begin(), callback.hits.end(),
              [](const AllCallback::Raw& a, const AllCallback::Raw& b) {
                  return a.fraction < b.fraction;
              });
    // Hits are sorted by now, so a slot's first appearance is its nearest: 7 at 0.2, 3 at 0.4, 7
    // at 0.5 yields 7, then 3.
    std::vector<std::uint32_t> seen;
    for (const AllCallback::Raw& raw : callback.hits) {
        if (std::find(seen.begin(), seen.end(), raw.slot) != seen.end()) {
            continue;
        }
        seen.push_back(raw.slot);
        result.push_back(MakeHit(*impl, raw.slot, s, raw.fraction, raw.normal, origin.y));
    }
    return result;
}

// Treats each fixture as an upright prism, its footprint stretched from yMin to yMax. The ray's t
// interval over the footprint is intersected with its interval within the height range.
std::optional<RayHit> PhysicsWorld::RayCast3D(glm::vec3 origin, glm::vec3 direction,
                                              float maxDistance, const QueryFilter& filter) const {
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y +
                                   direction.z * direction.z);
    // Written as negated comparisons so that NaN is refused as well.
    if (!(length > 0.0f) || !(maxDistance > 0.0f)) {
        return std::nullopt;
    }
    const glm::vec3 d = direction / length;
    const float reach = std::min(maxDistance, kLongestRay);
    const b2Vec2 p(origin.x, origin.z);
    // Deliberately not normalised again, which keeps t a distance along the 3D ray. Direction (3,
    // -4, 0) gives d = (0.6, -0.8, 0), so t = 5 covers 3 in the plane and 4 downwards.
    const b2Vec2 flat(d.x, d.z);
    const b2Vec2 end = p + reach * flat;
    b2AABB box;
    // The margin gives the box some area even when the ray is vertical or runs along an axis.
    box.lowerBound = b2Min(p, end) - b2Vec2(1e-3f, 1e-3f);
    box.upperBound = b2Max(p, end) + b2Vec2(1e-3f, 1e-3f);
    std::vector<b2Fixture*> gathered;
    GatherCallback gather(gathered);
    impl->world.QueryAABB(&gather, box);

    std::optional<RayHit> best;
    for (const b2Fixture* f : gathered) {
        const std::uint32_t slot = detail::WorldImpl::SlotOf(f);
        const ColliderSlot& c = impl->colliders[slot];
        if (!impl->Passes(c, filter, kNaN)) {
            continue;
        }
        float lower, upper;
        b2Vec2 sideNormal(0, 0);
        if (!FootprintInterval(f, p, flat, &lower, &upper, &sideNormal)) {
            continue;
        }
        float yMin, yMax;
        impl->Extent(c, &yMin, &yMax);
        float yLower, yUpper;
        glm::vec3 capNormal(0.0f);
        // A level ray never crosses a cap, and dividing by d.y would blow up. It is within the
        // height range for every t or for none.
        if (std::abs(d.y) < 1e-9f) {
            if (origin.y < yMin || origin.y > yMax) {
                continue;
            }
            yLower = -std::numeric_limits<float>::infinity();
            yUpper = std::numeric_limits<float>::infinity();
        } else {
            const float t0 = (yMin - origin.y) / d.y;
            const float t1 = (yMax - origin.y) / d.y;
            // A falling ray meets yMax first, hence the min and max. From height 10 with d.y =
            // -0.8 and a range of 0 to 2, t0 = 12.5 and t1 = 10.
            yLower = std::min(t0, t1);
            yUpper = std::max(t0, t1);
            capNormal = glm::vec3(0.0f, d.y < 0.0f ? 1.0f : -1.0f, 0.0f);
        }
        const float enter = std::max(lower, yLower);
        const float exit = std::min(upper, yUpper);
        // A ray that starts inside the prism does not hit it.
        if (enter > exit || enter < 0.0f || enter > reach) {
            continue;
        }
        if (best && enter >= best->distance) {
            continue;
        }
        RayHit hit;
        hit.collider = impl->IdOf(slot);
        hit.userData = c.def.userData;
        hit.distance = enter;
        hit.point = origin + d * enter;
        // The interval entered last decides which face was struck; a tie goes to the cap. Heights
        // entered at 10 and a footprint at 8 mean the cap, at t = 10.
        hit.normal = yLower >= lower ? capNormal : glm::vec3(sideNormal.x, 0.0f, sideNormal.y);
        best = hit;
    }
    return best;
}

std::vector<ColliderId> PhysicsWorld::OverlapSphere(glm::vec3 center, float radius,
                                                    const QueryFilter& filter) const {
    std::vector<ColliderId> result;
    // Refuses negative and NaN radii; zero passes and tests a single point.
    if (!(radius >= 0.0f)) {
        return result;
    }
    const b2Vec2 p(center.x, center.z);
    b2AABB box;
    box.lowerBound = p - b2Vec2(radius, radius);
    box.upperBound = p + b2Vec2(radius, radius);
    std::vector<b2Fixture*> gathered;
    GatherCallback gather(gathered);
    impl->world.QueryAABB(&gather, box);
    for (const b2Fixture* f : gathered) {
        const std::uint32_t slot = detail::WorldImpl::SlotOf(f);
        const ColliderSlot& c = impl->colliders[slot];
        if (!impl->Passes(c, filter, kNaN)) {
            continue;
        }
        float yMin, yMax;
        impl->Extent(c, &yMin, &yMax);
        // Vertical and planar distances to the prism are perpendicular, so their squares add up.
        // With radius 5, flat = 3 and gap = 4 give 25, which just counts as touching.
        const float gap = std::max({0.0f, yMin - center.y, center.y - yMax});
        const float flat = FootprintDistance(f, p);
        if (flat * flat + gap * gap > radius * radius) {
            continue;
        }
        const ColliderId id = impl->IdOf(slot);
        // A collider with several fixtures is listed once. The order is that of the box query, not
        // of distance.
        if (std::find(result.begin(), result.end(), id) == result.end()) {
            result.push_back(id);
        }
    }
    return result;
}

}  // namespace engine::physics
