// The ray fan of PhysicsWorld: many ground-plane rays from one point, as a vision cone casts
// them, with the hits plain RayCast gives.
//
// Plain ray casts walk Box2D's tree once per ray. The fan instead gathers the footprints
// within reach once (static ones from a cache), sorts the rays by direction, and lets each
// footprint test only the run of rays whose directions can meet it, nearest footprint
// first. The test of one ray against one fixture repeats Box2D's own arithmetic (same frame,
// same operation order), so each ray's fraction is the one Box2D computes; only which of two
// colliders entered at exactly the same fraction is reported may differ.
#include "engine/physics/detail/WorldImpl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace engine::physics {

using detail::FanOutline;
using detail::FanScratch;
using detail::MakeSegment;
using detail::Segment;

namespace {

// The direction key of a full turn (see DirectionKey).
constexpr float kFullTurn = 8.0f * 0.70710678f;
// Angular slack of a footprint's range of directions, in key units (about 1e-4 rad).
constexpr float kAngleSlack = 1e-4f;
// Bounding circles are this much larger than the footprint's box, so that rounding never
// puts a hit outside them.
constexpr float kRadiusSlack = 1e-3f;

// A stand-in for atan2 of a unit vector, without trigonometry or division: 0 along +x,
// rising counter-clockwise to kFullTurn, within 30% of proportional to the angle. Each
// quarter turn is taken to the first quadrant, where the key is the sine up to 45 degrees
// and 2 sin 45 - cos beyond.
float DirectionKey(b2Vec2 u) {
    float quarter, a, b;
    if (u.y >= 0.0f) {
        quarter = u.x > 0.0f ? 0.0f : 1.0f;
        a = u.x > 0.0f ? u.x : u.y;
        b = u.x > 0.0f ? u.y : -u.x;
    } else {
        quarter = u.x < 0.0f ? 2.0f : 3.0f;
        a = u.x < 0.0f ? -u.x : -u.y;
        b = u.x < 0.0f ? -u.y : u.x;
    }
    return quarter * (0.25f * kFullTurn) + (b <= a ? b : 2.0f * 0.70710678f - a);
}

b2Vec2 Unit(b2Vec2 v) {
    return (1.0f / v.Length()) * v;
}

// One ray of the fan, kept in the order of its direction key.
struct FanRay {
    b2Vec2 to;            // the segment's end (its start is the fan's origin)
    b2Vec2 d;             // to - origin
    float key;            // DirectionKey of the direction
    float best;           // the fraction of the nearest hit so far; 1 when clear
    int owner;            // candidate of that hit, -1 for none
    std::uint32_t index;  // in the caller's arrays
};

// A footprint near the origin, ready for its rays.
struct FanCandidate {
    float nearest;           // [m] from the origin to the bounding circle; <= 0 inside it
    float nearestFraction;   // the same as a fraction of the ray's length
    std::uint32_t collider;  // slot
    ColliderId id;
    int count;   // polygon edges; 0 for a circle
    bool isBox;  // a polygon whose edge normals are -y, +x, +y, -x in its own frame
    // Polygon: the body's transform and the origin in the shape's frame.
    // Circle: start is the origin minus the circle's centre.
    b2Transform xf;
    b2Vec2 start;
    float inside;  // circle: |start|^2 - r^2
    b2Vec2 normals[b2_maxPolygonVertices];
    float numerators[b2_maxPolygonVertices];  // normal . (vertex - start)
    // Up to two runs of sorted rays (two when the range wraps past a full turn).
    int runs;
    std::uint32_t begin[2], end[2];
};

}  // namespace

namespace detail {

struct FanScratch {
    std::vector<FanRay> rays;  // by key
    std::vector<FanRay> unsorted;
    // When the rays span less than half a turn: the most clockwise and counter-clockwise of
    // them (their d), between which every ray lies.
    bool isWedge = false;
    b2Vec2 clockwise{0, 0}, counterClockwise{0, 0};
    std::vector<FanCandidate> candidates;
    std::vector<std::pair<float, int>> order;
};

void FanScratchDeleter::operator()(FanScratch* scratch) const {
    delete scratch;
}

}  // namespace detail

namespace {

FanOutline MakeOutline(const detail::WorldImpl& impl, std::uint32_t slot,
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

// Finds the widest gap between neighbouring rays; they span less than half a turn when the
// two rays beside it, the outermost ones, do.
void FindWedge(FanScratch& scratch) {
    const std::vector<FanRay>& rays = scratch.rays;
    std::size_t after = 0;  // the first ray counter-clockwise of the widest gap
    float widest = rays.front().key + kFullTurn - rays.back().key;
    for (std::size_t i = 1; i < rays.size(); ++i) {
        const float gap = rays[i].key - rays[i - 1].key;
        if (gap > widest) {
            widest = gap;
            after = i;
        }
    }
    scratch.clockwise = rays[after].d;
    scratch.counterClockwise = rays[after == 0 ? rays.size() - 1 : after - 1].d;
    const float turn = b2Cross(scratch.clockwise, scratch.counterClockwise);
    scratch.isWedge =
        turn > 0.0f || (turn == 0.0f && b2Dot(scratch.clockwise, scratch.counterClockwise) > 0.0f);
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
    float low = DirectionKey(Unit(clockwise)) - kAngleSlack;
    float high = DirectionKey(Unit(counterClockwise)) + kAngleSlack;
    if (low < 0.0f) {
        low += kFullTurn;
    }
    if (high >= kFullTurn) {
        high -= kFullTurn;
    }
    const auto below = [](const FanRay& ray, float key) { return ray.key < key; };
    const auto above = [](float key, const FanRay& ray) { return key < ray.key; };
    const auto begin = scratch.rays.begin();
    const auto end = scratch.rays.end();
    const auto index = [&](auto it) { return static_cast<std::uint32_t>(it - begin); };
    if (low <= high) {
        const auto from = std::lower_bound(begin, end, low, below);
        c->runs = 1;
        c->begin[0] = index(from);
        c->end[0] = index(std::upper_bound(from, end, high, above));
    } else {
        c->runs = 2;
        c->begin[0] = index(std::lower_bound(begin, end, low, below));
        c->end[0] = index(end);
        c->begin[1] = 0;
        c->end[1] = index(std::upper_bound(begin, end, high, above));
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
    const b2Vec2* n = polygon.m_normals;
    c->isBox = polygon.m_count == 4 && n[0] == b2Vec2(0, -1) && n[1] == b2Vec2(1, 0) &&
               n[2] == b2Vec2(0, 1) && n[3] == b2Vec2(-1, 0);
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

void AddCandidate(const detail::WorldImpl& impl, FanScratch& scratch, const FanOutline& outline,
                  b2Vec2 origin, float reach, float length) {
    const b2Vec2 offset = outline.center - origin;
    const float limit = reach + outline.radius;
    if (b2Dot(offset, offset) > limit * limit) {
        return;
    }
    if (scratch.isWedge) {
        // Wholly clockwise of the first ray or counter-clockwise of the last: no ray meets it.
        const float side =
            (outline.radius + 1e-4f * (std::abs(offset.x) + std::abs(offset.y))) * length;
        if (b2Cross(scratch.clockwise, offset) < -side ||
            b2Cross(scratch.counterClockwise, offset) > side) {
            return;
        }
    }
    FanCandidate& c = scratch.candidates.emplace_back();
    c.nearest = offset.Length() - outline.radius;
    c.nearestFraction = c.nearest > 0.0f ? c.nearest / length : 0.0f;
    c.collider = outline.collider;
    c.id = impl.IdOf(outline.collider);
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
    const float rr = b2Dot(ray.d, ray.d);
    const float sigma = along * along - rr * c.inside;
    if (sigma < 0.0f || rr < b2_epsilon) {
        return false;
    }
    const float a = -(along + std::sqrt(sigma));
    if (0.0f <= a && a <= ray.best * rr) {
        *fraction = a / rr;
        return true;
    }
    return false;
}

// b2PolygonShape::RayCast for a ray from the fan's origin, clipped at ray.best, given each
// edge's normal . d. A ray that starts inside (or on the outline and points inwards) enters
// no edge and misses.
bool EdgesHit(const FanCandidate& c, const float* denominators, float best, float* fraction) {
    float lower = 0.0f;
    float upper = best;
    int index = -1;
    for (int i = 0; i < c.count; ++i) {
        const float numerator = c.numerators[i];
        const float denominator = denominators[i];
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

bool PolygonHit(const FanCandidate& c, const FanRay& ray, float* fraction) {
    const b2Vec2 end = b2MulT(c.xf.q, ray.to - c.xf.p);
    const b2Vec2 d = end - c.start;
    float denominators[b2_maxPolygonVertices];
    if (c.isBox) {
        // The dot products with the axis normals, exactly as Box2D's would come out (a
        // zero term changes nothing but the sign of a zero, which no test below sees).
        denominators[0] = -d.y;
        denominators[1] = d.x;
        denominators[2] = d.y;
        denominators[3] = -d.x;
    } else {
        for (int i = 0; i < c.count; ++i) {
            denominators[i] = b2Dot(c.normals[i], d);
        }
    }
    return EdgesHit(c, denominators, ray.best, fraction);
}

}  // namespace

void detail::WorldImpl::RefreshFanCache() {
    detail::FanCache& cache = fanCache;
    if (cache.staticRevision != staticRevision) {
        cache.staticRevision = staticRevision;
        cache.statics.clear();
        for (std::uint32_t slot = 0; slot < colliders.SlotCount(); ++slot) {
            const detail::ColliderSlot& c = colliders[slot];
            if (!colliders.IsLiveSlot(slot) || bodies[c.body].type != BodyType::Static) {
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
        for (std::uint32_t slot = 0; slot < colliders.SlotCount(); ++slot) {
            const detail::ColliderSlot& c = colliders[slot];
            if (!colliders.IsLiveSlot(slot) || bodies[c.body].type == BodyType::Static) {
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

    // The rays, sorted by direction key. A cone's rays come in order, turning one way or
    // the other and perhaps passing key 0 once; anything else is sorted.
    scratch.unsorted.resize(count);
    std::size_t cast = 0;
    float length = 0.0f;
    std::size_t rises = 0, falls = 0;  // neighbours whose keys go up, down
    std::size_t rise = 0, fall = 0;    // the last of each
    for (std::size_t i = 0; i < count; ++i) {
        Segment s;
        if (!MakeSegment(origin, directions[i], maxDistance, &s)) {
            continue;
        }
        length = s.length;
        FanRay& ray = scratch.unsorted[cast];
        ray.to = s.to;
        ray.d = s.to - s.from;
        ray.key = DirectionKey(s.unit);
        ray.best = 1.0f;
        ray.owner = -1;
        ray.index = static_cast<std::uint32_t>(i);
        if (cast > 0) {
            const float previous = scratch.unsorted[cast - 1].key;
            if (ray.key > previous) {
                ++rises;
                rise = cast;
            } else if (ray.key < previous) {
                ++falls;
                fall = cast;
            }
        }
        ++cast;
    }
    if (cast == 0) {
        return;
    }
    const auto from = scratch.unsorted.begin();
    const auto to = from + static_cast<std::ptrdiff_t>(cast);
    scratch.rays.resize(cast);
    if (falls == 0) {
        std::copy(from, to, scratch.rays.begin());
    } else if (rises == 0) {
        std::reverse_copy(from, to, scratch.rays.begin());
    } else if (falls == 1 && scratch.unsorted[cast - 1].key <= scratch.unsorted[0].key) {
        std::rotate_copy(from, from + static_cast<std::ptrdiff_t>(fall), to, scratch.rays.begin());
    } else if (rises == 1 && scratch.unsorted[cast - 1].key >= scratch.unsorted[0].key) {
        std::reverse_copy(from, to, scratch.rays.begin());
        std::rotate(scratch.rays.begin(),
                    scratch.rays.begin() + static_cast<std::ptrdiff_t>(cast - rise),
                    scratch.rays.end());
    } else {
        std::copy(from, to, scratch.rays.begin());
        std::sort(scratch.rays.begin(), scratch.rays.end(),
                  [](const FanRay& a, const FanRay& b) { return a.key < b.key; });
    }
    FindWedge(scratch);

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
            AddCandidate(*impl, scratch, outline, o, reach, length);
        }
    }
    for (const b2Fixture* fixture : cache.movers) {
        const std::uint32_t slot = detail::WorldImpl::SlotOf(fixture);
        if (!impl->Passes(impl->colliders[slot], filter, origin.y)) {
            continue;
        }
        AddCandidate(*impl, scratch, MakeOutline(*impl, slot, fixture), o, reach, length);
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
        hit.collider = c.id;
        hit.point = {p.x, origin.y, p.y};
        hit.distance = ray.best * length;
    }
}

}  // namespace engine::physics
