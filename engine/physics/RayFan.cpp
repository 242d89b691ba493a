// The ray fan of PhysicsWorld: many ground-plane rays from one point, as a vision cone casts
// them, with the hits plain RayCast gives.
//
// Plain ray casts walk Box2D's tree once per ray. The fan instead gathers the footprints
// within reach once, sorts the rays by direction, and lets each footprint test only the
// rays whose directions pass through its bounding circle, nearest footprint first. The test
// of one ray against one fixture repeats Box2D's own arithmetic (same frame, same operation
// order), so each ray's fraction is the one Box2D computes.
#include "engine/physics/detail/WorldImpl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace engine::physics {

using detail::FanOutline;
using detail::FanScratch;
using detail::MakeSegment;
using detail::Segment;

namespace {

// Directions are sorted into this many equal sectors of the full turn.
constexpr int kSectors = 256;
// Angular slack of a footprint's sector range, in pseudo-angle units (about 1e-4 rad).
constexpr float kAngleSlack = 1e-4f;
// Bounding circles are this much larger than the footprint's box, so that rounding never
// puts a hit outside them.
constexpr float kRadiusSlack = 1e-3f;

// A monotonic stand-in for atan2 without trigonometry: 0 along +x, rising counter-clockwise
// to 4 for a full turn.
float PseudoAngle(b2Vec2 v) {
    const float p = v.x / (std::abs(v.x) + std::abs(v.y));  // -1..1
    return v.y < 0.0f ? 3.0f + p : 1.0f - p;
}

int SectorOf(float pseudoAngle) {
    const float s = pseudoAngle * (kSectors / 4.0f);
    if (!(s >= 0.0f)) {
        return 0;
    }
    return std::min(static_cast<int>(s), kSectors - 1);
}

// One ray of the fan, kept in sector order.
struct FanRay {
    b2Vec2 to;            // the segment's end (its start is the fan's origin)
    b2Vec2 d;             // to - origin
    float rr;             // |d|^2
    float best;           // the fraction of the nearest hit so far; 1 when clear
    int owner;            // candidate of that hit, -1 for none
    std::uint32_t index;  // in the caller's arrays
};

// A footprint near the origin, ready for its rays.
struct FanCandidate {
    float nearest;          // [m] from the origin to the bounding circle; <= 0 inside it
    float nearestFraction;  // the same as a fraction of the ray's length
    std::uint32_t collider;
    int count;  // polygon edges; 0 for a circle
    // Polygon: the body's transform and the origin in the shape's frame.
    // Circle: start is the origin minus the circle's centre.
    b2Transform xf;
    b2Vec2 start;
    float inside;  // circle: |start|^2 - r^2
    b2Vec2 normals[b2_maxPolygonVertices];
    float numerators[b2_maxPolygonVertices];  // normal . (vertex - start)
    // Up to two runs of sorted rays (two when the sectors wrap past a full turn).
    int runs;
    std::uint32_t begin[2], end[2];
};

}  // namespace

namespace detail {

struct FanScratch {
    std::vector<FanRay> rays;  // in sector order
    std::vector<FanRay> unsorted;
    std::vector<int> sectorOfRay;
    std::array<std::uint32_t, kSectors + 1> sectorStart{};  // first sorted ray of each sector
    std::array<std::uint32_t, kSectors + 1> next{};
    std::vector<FanCandidate> candidates;
    std::vector<std::pair<float, int>> order;
};

void FanScratchDeleter::operator()(FanScratch* scratch) const {
    delete scratch;
}

}  // namespace detail

namespace {

FanOutline MakeOutline(const PhysicsWorld::Impl& impl, std::uint32_t slot,
                       const b2Fixture* fixture) {
    const detail::ColliderSlot& c = impl.colliders[slot];
    b2AABB box;
    fixture->GetShape()->ComputeAABB(&box, fixture->GetBody()->GetTransform(), 0);
    FanOutline outline;
    outline.center = box.GetCenter();
    outline.radius = box.GetExtents().Length() + kRadiusSlack;
    impl.Extent(c, &outline.yMin, &outline.yMax);
    outline.layerBit = LayerBit(c.def.layer);
    outline.isTrigger = c.def.isTrigger;
    outline.collider = slot;
    outline.fixture = fixture;
    return outline;
}

bool Passes(const FanOutline& outline, const QueryFilter& filter, float y) {
    if ((filter.mask & outline.layerBit) == 0 || (outline.isTrigger && !filter.hitTriggers)) {
        return false;
    }
    return std::isnan(y) || (y >= outline.yMin && y <= outline.yMax);
}

void AllRuns(const FanScratch& scratch, FanCandidate* c) {
    c->runs = 1;
    c->begin[0] = 0;
    c->end[0] = static_cast<std::uint32_t>(scratch.rays.size());
}

// The sorted rays whose directions lie between `clockwise` and `counterClockwise` (less than
// half a turn apart), with some slack for rounding.
void FindRuns(const FanScratch& scratch, b2Vec2 clockwise, b2Vec2 counterClockwise,
              FanCandidate* c) {
    float low = PseudoAngle(clockwise) - kAngleSlack;
    float high = PseudoAngle(counterClockwise) + kAngleSlack;
    if (low < 0.0f) {
        low += 4.0f;
    }
    if (high >= 4.0f) {
        high -= 4.0f;
    }
    const int first = SectorOf(low);
    const int last = SectorOf(high);
    if (low <= high) {
        c->runs = 1;
        c->begin[0] = scratch.sectorStart[first];
        c->end[0] = scratch.sectorStart[last + 1];
    } else {
        c->runs = 2;
        c->begin[0] = scratch.sectorStart[first];
        c->end[0] = static_cast<std::uint32_t>(scratch.rays.size());
        c->begin[1] = 0;
        c->end[1] = scratch.sectorStart[last + 1];
    }
}

// Fills in a circle's ray arithmetic and the rays that can meet it.
void PrepareCircle(const FanScratch& scratch, const b2CircleShape& circle, b2Vec2 origin,
                   FanCandidate* c) {
    const b2Vec2 position = c->xf.p + b2Mul(c->xf.q, circle.m_p);
    c->count = 0;
    c->start = origin - position;
    c->inside = b2Dot(c->start, c->start) - circle.m_radius * circle.m_radius;
    // The tangents from the origin to a slightly larger circle, each the offset turned by
    // the circle's half angle and scaled by the distance. From inside or just beside it,
    // every ray is a candidate (Box2D may report a hit at fraction 0 there).
    const float radius = circle.m_radius + kRadiusSlack;
    const b2Vec2 offset = -c->start;
    const float outside = b2Dot(offset, offset) - radius * radius;
    if (!(outside > 0.0f)) {
        AllRuns(scratch, c);
        return;
    }
    const float k = std::sqrt(outside);
    const b2Vec2 across(-offset.y * radius, offset.x * radius);
    FindRuns(scratch, k * offset - across, k * offset + across, c);
}

// Fills in a polygon's ray arithmetic and the rays that can meet it; false when no ray can,
// because the origin lies inside or on the polygon.
bool PreparePolygon(const FanScratch& scratch, const b2PolygonShape& polygon, b2Vec2 origin,
                    FanCandidate* c) {
    c->count = polygon.m_count;
    c->start = b2MulT(c->xf.q, origin - c->xf.p);
    float outside = 0.0f;  // [m] beyond the farthest edge line the origin lies outside of
    for (int i = 0; i < polygon.m_count; ++i) {
        c->normals[i] = polygon.m_normals[i];
        c->numerators[i] = b2Dot(polygon.m_normals[i], polygon.m_vertices[i] - c->start);
        outside = std::max(outside, -c->numerators[i]);
    }
    // A ray enters an edge only from outside its line (a negative numerator), so from
    // inside or on the outline it enters none: Box2D reports no hit.
    if (!(outside > 0.0f)) {
        return false;
    }
    // Well outside an edge line, the polygon lies within half a turn as seen from the
    // origin, between its most clockwise and most counter-clockwise corners. Closer than
    // that, rounding could misjudge which corners those are: every ray is a candidate.
    const float distance = std::abs(c->start.x) + std::abs(c->start.y);
    if (outside < kRadiusSlack + 1e-5f * distance) {
        AllRuns(scratch, c);
        return true;
    }
    b2Vec2 clockwise = polygon.m_vertices[0] - c->start;
    b2Vec2 counterClockwise = clockwise;
    for (int i = 1; i < polygon.m_count; ++i) {
        const b2Vec2 corner = polygon.m_vertices[i] - c->start;
        if (b2Cross(clockwise, corner) < 0.0f) {
            clockwise = corner;
        }
        if (b2Cross(counterClockwise, corner) > 0.0f) {
            counterClockwise = corner;
        }
    }
    FindRuns(scratch, b2Mul(c->xf.q, clockwise), b2Mul(c->xf.q, counterClockwise), c);
    return true;
}

void AddCandidate(FanScratch& scratch, const FanOutline& outline, b2Vec2 origin, float reach,
                  float length) {
    const b2Vec2 offset = outline.center - origin;
    const float limit = reach + outline.radius;
    if (b2Dot(offset, offset) > limit * limit) {
        return;
    }
    FanCandidate& c = scratch.candidates.emplace_back();
    c.nearest = offset.Length() - outline.radius;
    c.nearestFraction = c.nearest > 0.0f ? c.nearest / length : 0.0f;
    c.collider = outline.collider;
    c.xf = outline.fixture->GetBody()->GetTransform();
    const b2Shape* shape = outline.fixture->GetShape();
    if (shape->GetType() == b2Shape::e_circle) {
        PrepareCircle(scratch, *static_cast<const b2CircleShape*>(shape), origin, &c);
    } else if (!PreparePolygon(scratch, *static_cast<const b2PolygonShape*>(shape), origin, &c)) {
        scratch.candidates.pop_back();
        return;
    }
    if (c.runs == 1 && c.begin[0] == c.end[0]) {
        scratch.candidates.pop_back();  // no ray points its way
        return;
    }
    scratch.order.emplace_back(c.nearest, static_cast<int>(scratch.candidates.size() - 1));
}

// b2CircleShape::RayCast for a ray from the fan's origin, clipped at ray.best.
bool CircleHit(const FanCandidate& c, const FanRay& ray, float* fraction) {
    const float along = b2Dot(c.start, ray.d);
    const float sigma = along * along - ray.rr * c.inside;
    if (sigma < 0.0f || ray.rr < b2_epsilon) {
        return false;
    }
    const float a = -(along + std::sqrt(sigma));
    if (0.0f <= a && a <= ray.best * ray.rr) {
        *fraction = a / ray.rr;
        return true;
    }
    return false;
}

// b2PolygonShape::RayCast for a ray from the fan's origin, clipped at ray.best. A ray that
// starts inside (or on the outline and points inwards) enters no edge and misses.
bool PolygonHit(const FanCandidate& c, const FanRay& ray, float* fraction) {
    const b2Vec2 end = b2MulT(c.xf.q, ray.to - c.xf.p);
    const b2Vec2 d = end - c.start;
    float lower = 0.0f;
    float upper = ray.best;
    int index = -1;
    for (int i = 0; i < c.count; ++i) {
        const float numerator = c.numerators[i];
        const float denominator = b2Dot(c.normals[i], d);
        if (denominator == 0.0f) {
            if (numerator < 0.0f) {
                return false;  // parallel to the edge and outside it
            }
        } else if (denominator < 0.0f && numerator < lower * denominator) {
            lower = numerator / denominator;  // enters this edge's half-plane later
            index = i;
        } else if (denominator > 0.0f && numerator < upper * denominator) {
            upper = numerator / denominator;  // leaves this edge's half-plane sooner
        }
        if (upper < lower) {
            return false;
        }
    }
    if (index < 0) {
        return false;
    }
    *fraction = lower;
    return true;
}

}  // namespace

void PhysicsWorld::Impl::RefreshFanCache() {
    detail::FanCache& cache = fanCache;
    if (cache.staticRevision != staticRevision) {
        cache.staticRevision = staticRevision;
        cache.statics.clear();
        for (std::uint32_t slot = 0; slot < colliders.size(); ++slot) {
            const detail::ColliderSlot& c = colliders[slot];
            if (!c.alive || bodies[c.body].type != BodyType::Static) {
                continue;
            }
            for (int i = 0; i < c.fixtureCount; ++i) {
                cache.statics.push_back(MakeOutline(*this, slot, c.fixtures[i]));
            }
        }
        std::sort(cache.statics.begin(), cache.statics.end(),
                  [](const FanOutline& a, const FanOutline& b) { return a.center.x < b.center.x; });
        cache.staticX.clear();
        cache.staticRadius = 0.0f;
        for (const FanOutline& outline : cache.statics) {
            cache.staticX.push_back(outline.center.x);
            cache.staticRadius = std::max(cache.staticRadius, outline.radius);
        }
    }
    if (cache.moverRevision != moverRevision) {
        cache.moverRevision = moverRevision;
        cache.movers.clear();
        for (const detail::ColliderSlot& c : colliders) {
            if (!c.alive || bodies[c.body].type == BodyType::Static) {
                continue;
            }
            for (int i = 0; i < c.fixtureCount; ++i) {
                cache.movers.push_back(c.fixtures[i]);
            }
        }
    }
}

void PhysicsWorld::RayFan(glm::vec3 origin, std::span<const glm::vec2> directions,
                          float maxDistance, const QueryFilter& filter,
                          std::span<FanHit> out) const {
    const std::size_t count = std::min(directions.size(), out.size());
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = FanHit{};
    }
    const b2Vec2 o(origin.x, origin.z);
    if (count == 0 || !o.IsValid()) {
        return;
    }
    if (!impl->fanScratch) {
        impl->fanScratch.reset(new FanScratch);
    }
    FanScratch& scratch = *impl->fanScratch;

    // The rays, sorted by direction into sectors (a counting sort: a cone's rays usually
    // come in order already, but nothing relies on it).
    scratch.unsorted.resize(count);
    scratch.sectorOfRay.resize(count);
    scratch.sectorStart.fill(0);
    std::size_t cast = 0;
    float length = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        Segment s;
        if (!MakeSegment(origin, directions[i], maxDistance, &s)) {
            continue;
        }
        length = s.length;
        FanRay& ray = scratch.unsorted[cast];
        ray.to = s.to;
        ray.d = s.to - s.from;
        ray.rr = b2Dot(ray.d, ray.d);
        ray.best = 1.0f;
        ray.owner = -1;
        ray.index = static_cast<std::uint32_t>(i);
        const int sector = SectorOf(PseudoAngle(s.unit));
        scratch.sectorOfRay[cast] = sector;
        ++scratch.sectorStart[sector + 1];
        ++cast;
    }
    if (cast == 0) {
        return;
    }
    std::uint32_t total = 0;
    for (int s = 1; s <= kSectors; ++s) {
        total += scratch.sectorStart[s];
        scratch.sectorStart[s] = total;
    }
    scratch.rays.resize(cast);
    std::array<std::uint32_t, kSectors + 1>& next = scratch.next;
    next = scratch.sectorStart;
    for (std::size_t i = 0; i < cast; ++i) {
        scratch.rays[next[scratch.sectorOfRay[i]]++] = scratch.unsorted[i];
    }

    // The footprints within reach: statics from the cache by a range search on x, movers
    // at their current poses.
    impl->RefreshFanCache();
    const detail::FanCache& cache = impl->fanCache;
    scratch.candidates.clear();
    scratch.order.clear();
    const float reach = length;
    const float margin = reach + cache.staticRadius;
    const auto first = std::lower_bound(cache.staticX.begin(), cache.staticX.end(), o.x - margin);
    const auto last = std::upper_bound(first, cache.staticX.end(), o.x + margin);
    for (auto it = first; it != last; ++it) {
        const FanOutline& outline =
            cache.statics[static_cast<std::size_t>(it - cache.staticX.begin())];
        if (Passes(outline, filter, origin.y)) {
            AddCandidate(scratch, outline, o, reach, length);
        }
    }
    for (const b2Fixture* fixture : cache.movers) {
        const std::uint32_t slot = Impl::SlotOf(fixture);
        if (!impl->Passes(impl->colliders[slot], filter, origin.y)) {
            continue;
        }
        AddCandidate(scratch, MakeOutline(*impl, slot, fixture), o, reach, length);
    }
    // Nearest first: a ray already blocked closer than a footprint's circle skips it.
    std::sort(scratch.order.begin(), scratch.order.end());

    for (const auto& [nearest, index] : scratch.order) {
        const FanCandidate& c = scratch.candidates[static_cast<std::size_t>(index)];
        for (int run = 0; run < c.runs; ++run) {
            for (std::uint32_t r = c.begin[run]; r < c.end[run]; ++r) {
                FanRay& ray = scratch.rays[r];
                if (ray.best < c.nearestFraction) {
                    continue;
                }
                float fraction;
                if (c.count == 0 ? CircleHit(c, ray, &fraction) : PolygonHit(c, ray, &fraction)) {
                    ray.best = fraction;
                    ray.owner = index;
                }
            }
        }
    }

    for (const FanRay& ray : scratch.rays) {
        FanHit& hit = out[ray.index];
        if (ray.owner < 0) {
            hit.point = {ray.to.x, origin.y, ray.to.y};
            hit.distance = length;
            continue;
        }
        const FanCandidate& c = scratch.candidates[static_cast<std::size_t>(ray.owner)];
        const b2Vec2 p = o + ray.best * ray.d;
        hit.hit = true;
        hit.collider = impl->IdOf(c.collider);
        hit.point = {p.x, origin.y, p.y};
        hit.distance = ray.best * length;
    }
}

}  // namespace engine::physics
