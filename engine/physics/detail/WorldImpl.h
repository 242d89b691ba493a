#pragma once
// The inside of PhysicsWorld, shared by its .cpp files. Not for callers.

#include "engine/core/HandleTable.h"
#include "engine/physics/Physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine::physics::detail {

// Box2D works in the plane: world (x, z) is b2 (x, y), and b2's counter-clockwise angle is
// the negative of our clockwise yaw.
inline b2Vec2 ToB2(glm::vec3 p) {
    return {p.x, p.z};
}
inline float YawToAngle(float yawDegrees) {
    return -yawDegrees * (b2_pi / 180.0f);
}
inline float AngleToYaw(float angle) {
    return -angle * (180.0f / b2_pi);
}

// Rays longer than this lose too much float precision in Box2D's segment arithmetic.
constexpr float kLongestRay = 10000.0f;

// The segment Box2D is asked about for a ground-plane ray. RayCast and RayFan build it the
// same way so that both see bit-identical segments.
struct Segment {
    b2Vec2 from, to;
    float length = 0.0f;
    b2Vec2 unit{0, 0};
};

// False for a ray with no direction (zero, infinite or not a number) or no length.
inline bool MakeSegment(glm::vec3 origin, glm::vec2 direction, float maxDistance, Segment* s) {
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    if (!(length > 0.0f) || !std::isfinite(length) || !(maxDistance > 0.0f)) {
        return false;
    }
    s->length = std::min(maxDistance, kLongestRay);
    s->unit = b2Vec2(direction.x / length, direction.y / length);
    s->from = b2Vec2(origin.x, origin.z);
    s->to = s->from + s->length * s->unit;
    return true;
}

// One Box2D fixture as the ray fan sees it: its bounding circle in the world and what a
// query filter asks about.
struct FanOutline {
    b2Vec2 center{0, 0};
    float radius = 0.0f;  // covers the footprint with a millimetre to spare
    float yMin = 0.0f, yMax = 0.0f;
    LayerMask layerBit = 0;
    bool isTrigger = false;
    std::uint32_t collider = 0;  // slot
    const b2Fixture* fixture = nullptr;
};

// What the ray fan keeps between queries. Static outlines only change when a static
// collider is attached, detached, re-layered or moved, which bumps
// detail::WorldImpl::staticRevision; colliders of moving bodies are listed here (the list
// changes with moverRevision) but their poses are read at each query.
struct FanCache {
    std::uint64_t staticRevision = ~std::uint64_t{0};
    std::uint64_t moverRevision = ~std::uint64_t{0};
    std::vector<FanOutline> statics;  // ordered by center.x
    std::vector<float> staticX;       // statics[i].center.x, for the range search
    float staticRadius = 0.0f;        // the largest radius among the statics
    std::vector<const b2Fixture*> movers;
};

// The ray fan's working memory, kept so that a fan allocates nothing in the steady state.
struct FanScratch;
struct FanScratchDeleter {
    void operator()(FanScratch* scratch) const;
};

struct ColliderSlot {
    bool enabled = true;
    std::uint32_t body = 0;  // body slot
    ColliderDef def;
    // A capsule lying down is one box and two circles; other shapes use one fixture.
    std::array<b2Fixture*, 3> fixtures{};
    int fixtureCount = 0;
};

struct BodySlot {
    b2Body* body = nullptr;
    BodyType type = BodyType::Static;
    float y = 0.0f;  // the height the plane does not hold
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    std::uint32_t constraints = 0;
    std::uint64_t userData = 0;
    std::string name;
    std::vector<std::uint32_t> colliders;  // collider slots
    // Queued by AddForce / AddTorque, applied at the next step.
    b2Vec2 force{0, 0}, acceleration{0, 0}, impulse{0, 0}, velocityChange{0, 0};
    float torque = 0, angularAcceleration = 0, angularImpulse = 0, angularVelocityChange = 0;
    float lowEnergyTime = 0.0f;
    bool sleeping = false;
};

// Lets fixtures touch only when the layer collision matrix allows their layers to meet.
class ContactFilter final : public b2ContactFilter {
  public:
    explicit ContactFilter(const detail::WorldImpl& impl) : impl(impl) {}
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;

  private:
    const detail::WorldImpl& impl;
};

}  // namespace engine::physics::detail

namespace engine::physics {

struct detail::WorldImpl {
    b2World world{b2Vec2(0.0f, 0.0f)};
    detail::ContactFilter filter{*this};
    // By slot; a slot's handle index is the slot + 1.
    HandleTable<detail::BodySlot, BodyId> bodies;
    HandleTable<detail::ColliderSlot, ColliderId> colliders;
    std::array<std::uint32_t, kLayerCount> layerMatrix{};  // bit b of row a: a and b collide
    std::vector<TriggerEvent> pairs;                       // live trigger pairs, sorted by (a, b)
    std::vector<TriggerEvent> events;
    float sleepThreshold = 0.005f;
    // Bumped by every change the ray fan's cache depends on (see detail::FanCache).
    std::uint64_t staticRevision = 0, moverRevision = 0;
    // Refreshed by RayFan when a revision moved on. Queries of one world come from one
    // thread (the frame loop's), so a const query may update it.
    detail::FanCache fanCache;
    std::unique_ptr<detail::FanScratch, detail::FanScratchDeleter> fanScratch;

    WorldImpl();

    // The slot of a live handle, or nullptr (a stale handle is harmless).
    detail::BodySlot* Body(BodyId id) { return bodies.Find(id); }
    const detail::BodySlot* Body(BodyId id) const { return bodies.Find(id); }
    detail::ColliderSlot* Collider(ColliderId id) { return colliders.Find(id); }
    const detail::ColliderSlot* Collider(ColliderId id) const { return colliders.Find(id); }
    ColliderId IdOf(std::uint32_t colliderSlot) const { return colliders.HandleOf(colliderSlot); }
    static std::uint32_t SlotOf(const b2Fixture* fixture) {
        // Box2D 2.4 offers no const accessor; the user data is only read here.
        return static_cast<std::uint32_t>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer -
                                          1);
    }

    // The vertical extent of a collider in world space.
    void Extent(const detail::ColliderSlot& c, float* yMin, float* yMax) const;
    // Whether a query with `filter` at height `y` (NaN: any height) sees this collider.
    bool Passes(const detail::ColliderSlot& c, const QueryFilter& filter, float y) const;

    // Records that a collider of this body changed shape, place, layer or presence.
    void Changed(const detail::BodySlot& b) {
        ++(b.type == BodyType::Static ? staticRevision : moverRevision);
    }
    void RefreshFanCache();

    void AttachFixtures(std::uint32_t colliderSlot);
    void DetachFixtures(std::uint32_t colliderSlot);
    void ApplyMass(detail::BodySlot& b);
    void Refilter(detail::BodySlot& b);
};

}  // namespace engine::physics
