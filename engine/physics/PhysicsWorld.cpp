/*
 * Simulates bodies on the ground plane with Box2D: world x and z become Box2D's x and y, while
 * height is only a stored number used by queries. Bodies and colliders live in slots reached
 * through ids, and a stale id makes a call do nothing or return a neutral value. Setters and
 * AddForce only store or accumulate; Step turns the gathered forces into velocities, runs Box2D,
 * restores frozen axes, compares the touching trigger pairs with those of the step before, and
 * finally decides who falls asleep. Changes to colliders go through AttachFixtures and
 * DetachFixtures, which also renew mass and ray cache state.
 */
#include "engine/core/Assert.h"
#include "engine/log/Log.h"
#include "engine/physics/detail/WorldImpl.h"

#include <algorithm>
#include <cmath>

namespace engine::physics {

using detail::BodySlot;
using detail::ColliderSlot;

namespace {

// The replacement for a mass that is zero, negative or NaN. It keeps the 1 / mass in Step finite.
constexpr float kMinMass = 1e-7f;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

// Drops the height. Callers that need y keep it in BodySlot::y, since Box2D never sees it.
b2Vec2 Plane(glm::vec3 v) {
    return {v.x, v.z};
}

std::string Label(const std::string& name, const char* fallback) {
    return name.empty() ? std::string(fallback) : "'" + name + "'";
}

// Returns the reason a definition cannot be built, or empty.
std::string CheckCollider(const ColliderDef& def) {
    // The layer is later used as a row index and as a shift count in the 32-bit masks, so it has
    // to be in range before a collider is stored.
    if (def.layer < 0 || def.layer >= kLayerCount) {
        return "layer " + std::to_string(def.layer) + " is outside 0..31";
    }
    switch (def.shape) {
        case ShapeType::Box:
            // Written as a negated comparison so that NaN is refused as well: every comparison
            // with NaN is false.
            if (!(def.size.x > 0.0f && def.size.y > 0.0f && def.size.z > 0.0f)) {
                return "box size (" + std::to_string(def.size.x) + ", " +
                       std::to_string(def.size.y) + ", " + std::to_string(def.size.z) +
                       ") must be positive";
            }
            break;
        case ShapeType::Sphere:
            if (!(def.radius > 0.0f)) {
                return "sphere radius " + std::to_string(def.radius) + " must be positive";
            }
            break;
        case ShapeType::Capsule:
            // A height of 0 is accepted, unlike a radius of 0: a capsule shorter than twice its
            // radius is built as a plain circle.
            if (!(def.radius > 0.0f) || !(def.height >= 0.0f)) {
                return "capsule radius " + std::to_string(def.radius) + " and height " +
                       std::to_string(def.height) + " must be positive";
            }
            break;
    }
    return {};
}

}  // namespace

namespace detail {

// Box2D asks this before it keeps a contact between two fixtures. It reads one row only, that of
// the first collider's layer, which is enough because SetLayerCollision writes both (a, b) and (b,
// a). With layers 2 and 5 the test is bit 5 of row 2.
bool ContactFilter::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    const ColliderSlot& ca = impl.colliders[detail::WorldImpl::SlotOf(a)];
    const ColliderSlot& cb = impl.colliders[detail::WorldImpl::SlotOf(b)];
    return ((impl.layerMatrix[ca.def.layer] >> cb.def.layer) & 1u) != 0;
}

}  // namespace detail

detail::WorldImpl::WorldImpl() {
    // All bits set: every layer meets every other until SetLayerCollision clears a pair.
    layerMatrix.fill(0xffffffffu);
    world.SetContactFilter(&filter);
    // Sleep follows our own rule (energy per unit mass), decided in Step.
    world.SetAllowSleeping(false);
}

// The vertical span of a collider in world height, from the body's stored y. An upright capsule
// reaches half its height but never less than its radius: height 2 and radius 0.5 give a half span
// of 1, height 0.6 gives 0.5. A lying capsule reaches just its radius.
void detail::WorldImpl::Extent(const ColliderSlot& c, float* yMin, float* yMax) const {
    const float base = bodies[c.body].y + c.def.center.y;
    float half = 0.0f;
    switch (c.def.shape) {
        case ShapeType::Box:
            half = 0.5f * c.def.size.y;
            break;
        case ShapeType::Sphere:
            half = c.def.radius;
            break;
        case ShapeType::Capsule:
            half = c.def.axis == CapsuleAxis::Y ? std::max(0.5f * c.def.height, c.def.radius)
                                                : c.def.radius;
            break;
    }
    *yMin = base - half;
    *yMax = base + half;
}

// Decides whether a query may report this collider: it must be enabled, on a layer in the mask,
// and not a trigger unless triggers are asked for.
bool detail::WorldImpl::Passes(const ColliderSlot& c, const QueryFilter& query, float y) const {
    if (!c.enabled || (query.mask & LayerBit(c.def.layer)) == 0 ||
        (c.def.isTrigger && !query.hitTriggers)) {
        return false;
    }
    // A NaN height stands for a query without a height test. This has to come before the
    // comparison below, which NaN would always fail.
    if (std::isnan(y)) {
        return true;
    }
    float yMin, yMax;
    Extent(c, &yMin, &yMax);
    return y >= yMin && y <= yMax;
}

// Builds the Box2D fixtures of one collider from its definition. It expects none to be attached,
// because it restarts the count at 0 without destroying anything. The collider must already name
// its body and be in that body's list, since ApplyMass reads the list at the end.
void detail::WorldImpl::AttachFixtures(std::uint32_t slot) {
    ColliderSlot& c = colliders[slot];
    BodySlot& b = bodies[c.body];
    b2FixtureDef fd;
    fd.density = 0.0f;  // the body's mass is set as a whole
    fd.friction = 0.0f;
    fd.restitution = 0.0f;
    // Triggers, and everything on a kinematic body, only report overlaps.
    fd.isSensor = c.def.isTrigger || b.type == BodyType::Kinematic;
    // Slot plus one, the same offset the ids use for their index, so that slot 0 does not look
    // like an unset pointer.
    fd.userData.pointer = slot + 1;
    const b2Vec2 center(c.def.center.x, c.def.center.z);
    c.fixtureCount = 0;
    // Box2D copies the shape inside CreateFixture, so a local shape that dies with the lambda is
    // enough.
    auto addCircle = [&](b2Vec2 at, float r) {
        b2CircleShape circle;
        circle.m_p = at;
        circle.m_radius = r;
        fd.shape = &circle;
        c.fixtures[c.fixtureCount++] = b.body->CreateFixture(&fd);
    };
    auto addBox = [&](b2Vec2 at, float hx, float hy) {
        b2PolygonShape box;
        box.SetAsBox(hx, hy, at, 0.0f);
        fd.shape = &box;
        c.fixtures[c.fixtureCount++] = b.body->CreateFixture(&fd);
    };
    switch (c.def.shape) {
        case ShapeType::Box:
            addBox(center, 0.5f * c.def.size.x, 0.5f * c.def.size.z);
            break;
        case ShapeType::Sphere:
            addCircle(center, c.def.radius);
            break;
        case ShapeType::Capsule: {
            const float r = c.def.radius;
            // Half the length of the capsule's straight part, without its round ends. Lying along
            // x with height 2 and radius 0.5 it is 0.5: a box of half extents 0.5 by 0.5 and
            // circles at -0.5 and +0.5, 2 long in all. An upright capsule seen from above is only
            // a circle, so it gets 0.
            const float straight =
                c.def.axis == CapsuleAxis::Y ? 0.0f : std::max(0.0f, 0.5f * c.def.height - r);
            if (straight <= 0.0f) {
                addCircle(center, r);
                break;
            }
            const b2Vec2 along =
                c.def.axis == CapsuleAxis::X ? b2Vec2(straight, 0.0f) : b2Vec2(0.0f, straight);
            if (c.def.axis == CapsuleAxis::X) {
                addBox(center, straight, r);
            } else {
                addBox(center, r, straight);
            }
            addCircle(center + along, r);
            addCircle(center - along, r);
            break;
        }
    }
    ApplyMass(b);
    Changed(b);
}

// Removes the fixtures but keeps the collider's slot, definition and place in the body's list, so
// that AttachFixtures can build them again. With no fixtures attached the loop does nothing.
void detail::WorldImpl::DetachFixtures(std::uint32_t slot) {
    ColliderSlot& c = colliders[slot];
    BodySlot& b = bodies[c.body];
    for (int i = 0; i < c.fixtureCount; ++i) {
        b.body->DestroyFixture(c.fixtures[i]);
        c.fixtures[i] = nullptr;
    }
    c.fixtureCount = 0;
    ApplyMass(b);
    Changed(b);
}

// Sets mass and inertia by hand, because the fixtures have density 0 and Box2D would derive no
// mass from them. It must run again after anything that makes Box2D recompute mass, such as a
// change of type or of fixed rotation. Kinematic bodies pass the test too, being dynamic to Box2D.
void detail::WorldImpl::ApplyMass(BodySlot& b) {
    if (b.body->GetType() != b2_dynamicBody) {
        return;
    }
    // Rotational inertia of the first collider's footprint, as a solid of the body's mass.
    float inertia = b.mass * 0.125f;
    // Uses the first collider in the list and stops, falling back to the value above when the list
    // is empty. A 1 by 1 box with mass 2 gives 2 * (1 + 1) / 12 = 0.333; with its centre 1 m off
    // the body's origin, shift adds 2 * 1 and the result is 2.333.
    for (std::uint32_t slot : b.colliders) {
        const ColliderSlot& c = colliders[slot];
        const glm::vec2 offset(c.def.center.x, c.def.center.z);
        const float shift = b.mass * (offset.x * offset.x + offset.y * offset.y);
        if (c.def.shape == ShapeType::Box) {
            inertia = b.mass * (c.def.size.x * c.def.size.x + c.def.size.z * c.def.size.z) / 12.0f;
        } else {
            inertia = 0.5f * b.mass * c.def.radius * c.def.radius;
        }
        inertia += shift;
        break;
    }
    b2MassData data;
    data.mass = b.mass;
    // The centre of mass stays at the body's origin, so the body turns about the point Position
    // reports, wherever its colliders sit.
    data.center.SetZero();
    data.I = inertia;
    b.body->SetMassData(&data);
}

// Makes Box2D ask ContactFilter again about existing contacts and look for new pairs, on the next
// world step.
void detail::WorldImpl::Refilter(BodySlot& b) {
    for (b2Fixture* f = b.body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
        f->Refilter();
    }
}

PhysicsWorld::PhysicsWorld() : impl(std::make_unique<detail::WorldImpl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

// Takes a slot and fills in every field, since the slot may have belonged to an earlier body. A
// mass that is not positive is reported and replaced, not refused, so the call always yields a
// body.
BodyId PhysicsWorld::CreateBody(const BodyDef& def) {
    const BodyId id = impl->bodies.Allocate();
    const std::uint32_t slot = id.index - 1;
    BodySlot& b = impl->bodies[slot];
    b.type = def.type;
    b.y = def.position.y;
    b.mass = def.mass;
    if (!(def.mass > 0.0f)) {
        log::Error("[Physics] rigid body " + Label(def.name, "(unnamed)") + ": mass " +
                   std::to_string(def.mass) + " must be positive; using " +
                   std::to_string(kMinMass));
        b.mass = kMinMass;
    }
    b.drag = std::max(0.0f, def.drag);
    b.angularDrag = std::max(0.0f, def.angularDrag);
    b.constraints = def.constraints;
    b.userData = def.userData;
    b.name = def.name;
    b.colliders.clear();
    b.force = b.acceleration = b.impulse = b.velocityChange = b2Vec2(0, 0);
    b.torque = b.angularAcceleration = b.angularImpulse = b.angularVelocityChange = 0.0f;
    b.lowEnergyTime = 0.0f;
    b.sleeping = false;

    b2BodyDef bd;
    // Kinematic bodies are dynamic to Box2D, which makes contacts only where at least one body is
    // dynamic; as Box2D kinematics they would never meet a static trigger. Sensor fixtures and the
    // velocities zeroed in Step keep them from being pushed.
    bd.type = def.type == BodyType::Static ? b2_staticBody : b2_dynamicBody;
    bd.position = Plane(def.position);
    bd.angle = detail::YawToAngle(def.yaw);
    bd.gravityScale = 0.0f;
    bd.fixedRotation = def.type == BodyType::Kinematic || (def.constraints & kFreezeRotationY);
    bd.userData.pointer = slot + 1;
    b.body = impl->world.CreateBody(&bd);
    impl->ApplyMass(b);
    return id;
}

void PhysicsWorld::DestroyBody(BodyId id) {
    BodySlot* b = impl->Body(id);
    if (b == nullptr) {
        return;
    }
    // The colliders go first, while the Box2D body still exists for DetachFixtures to work on.
    // DestroyCollider takes the slot out of this list, which is what ends the loop.
    while (!b->colliders.empty()) {
        const std::uint32_t slot = b->colliders.back();
        DestroyCollider(impl->IdOf(slot));
    }
    impl->world.DestroyBody(b->body);
    b->body = nullptr;
    impl->bodies.Free(id);
}

bool PhysicsWorld::IsValid(BodyId id) const {
    return impl->Body(id) != nullptr;
}

// Checks body and definition before taking a slot, so a refused collider leaves nothing behind and
// returns an empty id.
ColliderId PhysicsWorld::CreateCollider(BodyId bodyId, const ColliderDef& def) {
    BodySlot* b = impl->Body(bodyId);
    const std::string label = Label(def.name, "(unnamed)");
    if (b == nullptr) {
        log::Error("[Physics] collider " + label + ": its body does not exist");
        return {};
    }
    if (const std::string problem = CheckCollider(def); !problem.empty()) {
        log::Error("[Physics] collider " + label + ": " + problem + "; the collider is left out");
        return {};
    }
    const ColliderId id = impl->colliders.Allocate();
    const std::uint32_t slot = id.index - 1;
    ColliderSlot& c = impl->colliders[slot];
    c.enabled = true;
    c.body = bodyId.index - 1;
    c.def = def;
    // Listed before the fixtures are made, so that ApplyMass inside AttachFixtures already counts
    // this collider.
    b->colliders.push_back(slot);
    impl->AttachFixtures(slot);
    return id;
}

void PhysicsWorld::DestroyCollider(ColliderId id) {
    ColliderSlot* c = impl->Collider(id);
    if (c == nullptr) {
        return;
    }
    const std::uint32_t slot = id.index - 1;
    BodySlot& b = impl->bodies[c->body];
    // Taken off the list before detaching, so that ApplyMass works from the colliders that remain.
    // A trigger pair it was in stays in the pair list until the next Step reports the Exit, unless
    // EndPairs takes it first.
    std::erase(b.colliders, slot);
    impl->DetachFixtures(slot);
    impl->colliders.Free(id);
}

bool PhysicsWorld::IsValid(ColliderId id) const {
    return impl->Collider(id) != nullptr;
}

// A disabled collider loses its fixtures but stays in its body's list. The early return on an
// unchanged state matters: attaching twice would lose track of the first set of fixtures.
void PhysicsWorld::SetEnabled(ColliderId id, bool enabled) {
    ColliderSlot* c = impl->Collider(id);
    if (c == nullptr || c->enabled == enabled) {
        return;
    }
    c->enabled = enabled;
    if (enabled) {
        impl->AttachFixtures(id.index - 1);
    } else {
        impl->DetachFixtures(id.index - 1);
    }
}

bool PhysicsWorld::IsEnabled(ColliderId id) const {
    const ColliderSlot* c = impl->Collider(id);
    return c != nullptr && c->enabled;
}

void PhysicsWorld::SetLayer(ColliderId id, int layer) {
    ColliderSlot* c = impl->Collider(id);
    if (c == nullptr || c->def.layer == layer) {
        return;
    }
    if (layer < 0 || layer >= kLayerCount) {
        log::Error("[Physics] collider " + Label(c->def.name, "(unnamed)") + ": layer " +
                   std::to_string(layer) + " is outside 0..31");
        return;
    }
    c->def.layer = layer;
    for (int i = 0; i < c->fixtureCount; ++i) {
        c->fixtures[i]->Refilter();
    }
    // The ray fan's cache holds the layer bit of static colliders, so a new layer has to be
    // announced as a change.
    impl->Changed(impl->bodies[c->body]);
}

int PhysicsWorld::Layer(ColliderId id) const {
    const ColliderSlot* c = impl->Collider(id);
    return c != nullptr ? c->def.layer : -1;
}

bool PhysicsWorld::IsTrigger(ColliderId id) const {
    const ColliderSlot* c = impl->Collider(id);
    return c != nullptr && c->def.isTrigger;
}

BodyId PhysicsWorld::BodyOf(ColliderId id) const {
    const ColliderSlot* c = impl->Collider(id);
    if (c == nullptr) {
        return {};
    }
    return impl->bodies.HandleOf(c->body);
}

std::uint64_t PhysicsWorld::UserData(ColliderId id) const {
    const ColliderSlot* c = impl->Collider(id);
    return c != nullptr ? c->def.userData : 0;
}

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount) {
        log::Error("[Physics] layer collision: layers " + std::to_string(layerA) + " and " +
                   std::to_string(layerB) + " must be within 0..31");
        return;
    }
    auto set = [&](int row, int column) {
        if (collide) {
            impl->layerMatrix[row] |= LayerBit(column);
        } else {
            impl->layerMatrix[row] &= ~LayerBit(column);
        }
    };
    set(layerA, layerB);
    set(layerB, layerA);
    // Contacts made under the old rule persist until refiltered, so every live body is visited,
    // whatever its layers.
    for (std::uint32_t slot = 0; slot < impl->bodies.SlotCount(); ++slot) {
        if (impl->bodies.IsLiveSlot(slot)) {
            impl->Refilter(impl->bodies[slot]);
        }
    }
}

bool PhysicsWorld::LayersCollide(int layerA, int layerB) const {
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount) {
        return false;
    }
    return ((impl->layerMatrix[layerA] >> layerB) & 1u) != 0;
}

// Teleports the body without touching its velocity. Height goes to the slot, the rest to Box2D.
void PhysicsWorld::SetPose(BodyId id, glm::vec3 position, float yaw) {
    BodySlot* b = impl->Body(id);
    if (b == nullptr) {
        return;
    }
    b->y = position.y;
    b->body->SetTransform(Plane(position), detail::YawToAngle(yaw));
    if (b->type == BodyType::Static) {
        ++impl->staticRevision;  // moving bodies are read afresh by every query anyway
    }
    if (b->type == BodyType::Dynamic) {
        WakeUp(id);
    }
}

glm::vec3 PhysicsWorld::Position(BodyId id) const {
    const BodySlot* b = impl->Body(id);
    if (b == nullptr) {
        return glm::vec3(0.0f);
    }
    const b2Vec2 p = b->body->GetPosition();
    return {p.x, b->y, p.y};
}

float PhysicsWorld::Yaw(BodyId id) const {
    const BodySlot* b = impl->Body(id);
    if (b == nullptr) {
        return 0.0f;
    }
    // fmod keeps the sign of its input, so -450 first becomes -90 and then 270.
    float yaw = std::fmod(detail::AngleToYaw(b->body->GetAngle()), 360.0f);
    if (yaw < 0.0f) {
        yaw += 360.0f;
    }
    return yaw;
}

void PhysicsWorld::SetType(BodyId id, BodyType type) {
    BodySlot* b = impl->Body(id);
    if (b == nullptr || b->type == type) {
        return;
    }
    // The body's colliders move from one list of the ray fan's cache to the other.
    ++impl->staticRevision;
    ++impl->moverRevision;
    b->type = type;
    // Static or dynamic only, as in CreateBody. Box2D recomputes the mass here from densities of
    // 0, which is why ApplyMass comes last.
    b->body->SetType(type == BodyType::Static ? b2_staticBody : b2_dynamicBody);
    b->body->SetFixedRotation(type == BodyType::Kinematic || (b->constraints & kFreezeRotationY));
    b->body->SetLinearVelocity(b2Vec2(0, 0));
    b->body->SetAngularVelocity(0.0f);
    b->sleeping = false;
    // Whether fixtures are sensors depends on the type: rebuild them.
    for (std::uint32_t slot : b->colliders) {
        // Disabled colliders have no fixtures and must not gain any here; SetEnabled builds them
        // for the type the body has by then.
        if (impl->colliders[slot].enabled) {
            impl->DetachFixtures(slot);
            impl->AttachFixtures(slot);
        }
    }
    impl->ApplyMass(*b);
}

BodyType PhysicsWorld::Type(BodyId id) const {
    const BodySlot* b = impl->Body(id);
    return b != nullptr ? b->type : BodyType::Static;
}

glm::vec3 PhysicsWorld::Velocity(BodyId id) const {
    const BodySlot* b = impl->Body(id);
    if (b == nullptr) {
        return glm::vec3(0.0f);
    }
    const b2Vec2 v = b->body->GetLinearVelocity();
    return {v.x, 0.0f, v.y};
}

void PhysicsWorld::SetVelocity(BodyId id, glm::vec3 velocity) {
    BodySlot* b = impl->Body(id);
    if (b == nullptr || b->type != BodyType::Dynamic) {
        return;
    }
    // Also restarts the low energy time, so a slow body is not put to sleep right after being set
    // in motion.
    WakeUp(id);
    b->body->SetLinearVelocity(Plane(velocity));
}

float PhysicsWorld::AngularVelocity(BodyId id) const {
    const BodySlot* b = impl->Body(id);
    return b != nullptr ? detail::AngleToYaw(b->body->GetAngularVelocity()) : 0.0f;
}

void PhysicsWorld::SetAngularVelocity(BodyId id, float degreesPerSecond) {
    BodySlot* b = impl->Body(id);
    if (b == nullptr || b->type != BodyType::Dynamic) {
        return;
    }
    WakeUp(id);
    b->body->SetAngularVelocity(detail::YawToAngle(degreesPerSecond));
}

// Only adds to one of four sums, which the next Step applies and clears. For mass 2, a push of 10
// and dt 0.02, Force changes the velocity by 10 / 2 * 0.02 = 0.1, Acceleration by 0.2, Impulse by
// 5 and VelocityChange by 10.
void PhysicsWorld::AddForce(BodyId id, glm::vec3 force, ForceMode mode) {
    BodySlot* b = impl->Body(id);
    if (b == nullptr || b->type != BodyType::Dynamic) {
        return;
    }
    const b2Vec2 f = Plane(force);
    switch (mode) {
        case ForceMode::Force:
            b->force += f;
            break;
        case ForceMode::Acceleration:
            b->acceleration += f;
            break;
        case ForceMode::Impulse:
            b->impulse += f;
            break;
        case ForceMode::VelocityChange:
            b->velocityChange += f;
            break;
    }
    WakeUp(id);
}

void PhysicsWorld::AddTorque(BodyId id, float torqueY, ForceMode mode) {
    BodySlot* b = impl->Body(id);
    if (b == nullptr || b->type != BodyType::Dynamic) {
        return;
    }
    // Torque about +y in degrees: Box2D's angle runs the other way.
    const float t = detail::YawToAngle(torqueY);
    switch (mode) {
        case ForceMode::Force:
            b->torque += t;
            break;
        case ForceMode::Acceleration:
            b->angularAcceleration += t;
            break;
        case ForceMode::Impulse:
            b->angularImpulse += t;
            break;
        case ForceMode::VelocityChange:
            b->angularVelocityChange += t;
            break;
    }
    WakeUp(id);
}

// On a static body the value is only stored; it takes effect when SetType makes the body a moving
// one.
void PhysicsWorld::SetMass(BodyId id, float mass) {
    BodySlot* b = impl->Body(id);
    if (b == nullptr) {
        return;
    }
    if (!(mass > 0.0f)) {
        log::Error("[Physics] rigid body " + Label(b->name, "(unnamed)") + ": mass " +
                   std::to_string(mass) + " must be positive; using " + std::to_string(kMinMass));
        mass = kMinMass;
    }
    b->mass = mass;
    impl->ApplyMass(*b);
}

float PhysicsWorld::Mass(BodyId id) const {
    const BodySlot* b = impl->Body(id);
    return b != nullptr ? b->mass : 0.0f;
}

void PhysicsWorld::SetDrag(BodyId id, float drag) {
    if (BodySlot* b = impl->Body(id)) {
        // With 0 as the first argument, std::max also turns NaN into 0.
        b->drag = std::max(0.0f, drag);
    }
}

void PhysicsWorld::SetAngularDrag(BodyId id, float angularDrag) {
    if (BodySlot* b = impl->Body(id)) {
        b->angularDrag = std::max(0.0f, angularDrag);
    }
}

void PhysicsWorld::SetConstraints(BodyId id, std::uint32_t constraints) {
    BodySlot* b = impl->Body(id);
    if (b == nullptr) {
        return;
    }
    b->constraints = constraints;
    // Changing this flag makes Box2D recompute the mass from the fixtures, so ApplyMass has to
    // follow.
    b->body->SetFixedRotation(b->type == BodyType::Kinematic || (constraints & kFreezeRotationY));
    impl->ApplyMass(*b);
}

// At 0 no body falls asleep by itself, because energy is never below it; Sleep still works.
void PhysicsWorld::SetSleepThreshold(float energyPerMass) {
    impl->sleepThreshold = std::max(0.0f, energyPerMass);
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
    const BodySlot* b = impl->Body(id);
    return b != nullptr && b->sleeping;
}

void PhysicsWorld::Sleep(BodyId id) {
    BodySlot* b = impl->Body(id);
    if (b == nullptr || b->type != BodyType::Dynamic) {
        return;
    }
    b->sleeping = true;
    b->body->SetAwake(false);  // also zeroes its velocity
}

// Accepts kinematic bodies as well, since the test is on Box2D's type. Every call that moves or
// pushes a dynamic body comes through here, so the time towards sleep starts again from 0.
void PhysicsWorld::WakeUp(BodyId id) {
    BodySlot* b = impl->Body(id);
    if (b == nullptr || b->body->GetType() == b2_staticBody) {
        return;
    }
    b->sleeping = false;
    b->lowEnergyTime = 0.0f;
    b->body->SetAwake(true);
}

void PhysicsWorld::Step(float dt) {
    VANTREL_ASSERT_MAIN_THREAD("PhysicsWorld::Step");
    impl->events.clear();
    // Zero, negative or NaN time moves nothing. The events of the previous step are gone by then,
    // but the pairs and gathered forces are kept for the next real step.
    if (!(dt > 0.0f)) {
        return;
    }
    struct Frozen {
        BodySlot* body;
        b2Vec2 position;
    };
    std::vector<Frozen> frozen;
    for (std::uint32_t slot = 0; slot < impl->bodies.SlotCount(); ++slot) {
        BodySlot& b = impl->bodies[slot];
        if (!impl->bodies.IsLiveSlot(slot) || b.type == BodyType::Static) {
            continue;
        }
        if (b.type == BodyType::Kinematic) {
            // A kinematic body moves by SetPose alone. It is kept awake because Box2D does not
            // update a contact whose bodies are both asleep or static, and its trigger overlaps
            // would go stale.
            b.body->SetLinearVelocity(b2Vec2(0, 0));
            b.body->SetAngularVelocity(0.0f);
            b.body->SetAwake(true);
            continue;
        }
        if (!b.body->IsAwake()) {
            b.sleeping = true;  // put to sleep by Box2D's island or by Sleep
            continue;
        }
        b.sleeping = false;
        // Forces first, then drag, as a fixed-step integrator of the common engine does.
        const float invMass = 1.0f / b.mass;
        b2Vec2 v = b.body->GetLinearVelocity();
        v += dt * (invMass * b.force + b.acceleration);
        v += invMass * b.impulse + b.velocityChange;
        // Drag 2 at dt 0.02 keeps 0.96 of the speed. The lower bound stops the body when drag * dt
        // exceeds 1, where the factor would otherwise reverse it.
        v *= std::max(0.0f, 1.0f - b.drag * dt);
        float w = b.body->GetAngularVelocity();
        const float inertia = b.body->GetInertia();
        // Box2D reports no inertia for a body of fixed rotation; 0 here makes torque and angular
        // impulse do nothing instead of dividing by zero.
        const float invInertia = inertia > 0.0f ? 1.0f / inertia : 0.0f;
        w += dt * (invInertia * b.torque + b.angularAcceleration);
        w += invInertia * b.angularImpulse + b.angularVelocityChange;
        w *= std::max(0.0f, 1.0f - b.angularDrag * dt);
        // Frozen axes are cleared after all forces and drag, so that nothing gathered above gets
        // through.
        if (b.constraints & kFreezePositionX) {
            v.x = 0.0f;
        }
        if (b.constraints & kFreezePositionZ) {
            v.y = 0.0f;
        }
        if (b.constraints & kFreezeRotationY) {
            w = 0.0f;
        }
        b.body->SetLinearVelocity(v);
        b.body->SetAngularVelocity(w);
        b.force = b.acceleration = b.impulse = b.velocityChange = b2Vec2(0, 0);
        b.torque = b.angularAcceleration = b.angularImpulse = b.angularVelocityChange = 0.0f;
        // Clearing the velocity is not enough: contacts solved in the world step can still push
        // the body along a frozen axis. The position is noted here and put back afterwards.
        if (b.constraints & (kFreezePositionX | kFreezePositionZ)) {
            frozen.push_back({&b, b.body->GetPosition()});
        }
    }

    impl->world.Step(dt, kVelocityIterations, kPositionIterations);
    // A second pass with no time refreshes the contacts at the positions just reached, so
    // the trigger pairs below describe the end of this step rather than its start.
    impl->world.Step(0.0f, kVelocityIterations, kPositionIterations);

    for (const Frozen& f : frozen) {
        b2Vec2 p = f.body->body->GetPosition();
        if (f.body->constraints & kFreezePositionX) {
            p.x = f.position.x;
        }
        if (f.body->constraints & kFreezePositionZ) {
            p.y = f.position.y;
        }
        f.body->body->SetTransform(p, f.body->body->GetAngle());
    }

    // Trigger pairs: every touching contact where at least one collider is a trigger.
    std::vector<TriggerEvent> current;
    for (b2Contact* c = impl->world.GetContactList(); c != nullptr; c = c->GetNext()) {
        if (!c->IsTouching()) {
            continue;
        }
        const std::uint32_t sa = detail::WorldImpl::SlotOf(c->GetFixtureA());
        const std::uint32_t sb = detail::WorldImpl::SlotOf(c->GetFixtureB());
        const ColliderSlot& ca = impl->colliders[sa];
        const ColliderSlot& cb = impl->colliders[sb];
        // Asks the definition, not the fixture: the fixtures of a kinematic body are sensors even
        // when its collider is no trigger, and such contacts give no event.
        if (!ca.def.isTrigger && !cb.def.isTrigger) {
            continue;
        }
        TriggerEvent e;
        // The lower slot always comes first, so a pair looks the same whichever way round Box2D
        // holds the contact.
        e.a = impl->IdOf(std::min(sa, sb));
        e.b = impl->IdOf(std::max(sa, sb));
        e.userDataA = impl->colliders[e.a.index - 1].def.userData;
        e.userDataB = impl->colliders[e.b.index - 1].def.userData;
        current.push_back(e);
    }
    const auto byPair = [](const TriggerEvent& x, const TriggerEvent& y) {
        return std::tie(x.a, x.b) < std::tie(y.a, y.b);
    };
    const auto samePair = [](const TriggerEvent& x, const TriggerEvent& y) {
        return x.a == y.a && x.b == y.b;
    };
    std::sort(current.begin(), current.end(), byPair);
    // A capsule can have three fixtures, so one overlap may yield several contacts. Sorting puts
    // the copies side by side and unique leaves a single event per pair.
    current.erase(std::unique(current.begin(), current.end(), samePair), current.end());

    // Both lists are sorted by pair, which the binary searches rely on. A pair in the old list
    // only gives Exit, in both Stay, in the new one only Enter; the exits are reported first.
    for (const TriggerEvent& old : impl->pairs) {
        if (!std::binary_search(current.begin(), current.end(), old, byPair)) {
            TriggerEvent e = old;
            e.phase = TriggerPhase::Exit;
            impl->events.push_back(e);
        }
    }
    for (TriggerEvent& e : current) {
        const bool existed = std::binary_search(impl->pairs.begin(), impl->pairs.end(), e, byPair);
        e.phase = existed ? TriggerPhase::Stay : TriggerPhase::Enter;
        impl->events.push_back(e);
        // Bodies inside a trigger stay awake so that their pairs keep being tested.
        for (ColliderId id : {e.a, e.b}) {
            const std::uint32_t bodySlot = impl->colliders[id.index - 1].body;
            BodySlot& b = impl->bodies[bodySlot];
            b.lowEnergyTime = 0.0f;
            if (b.type == BodyType::Dynamic && b.sleeping) {
                WakeUp(impl->bodies.HandleOf(bodySlot));
            }
        }
    }
    impl->pairs = std::move(current);

    for (std::uint32_t slot = 0; slot < impl->bodies.SlotCount(); ++slot) {
        BodySlot& b = impl->bodies[slot];
        if (!impl->bodies.IsLiveSlot(slot) || b.type != BodyType::Dynamic || b.sleeping) {
            continue;
        }
        const b2Vec2 v = b.body->GetLinearVelocity();
        const float w = b.body->GetAngularVelocity();
        // Kinetic energy divided by mass, so heavy and light bodies sleep at the same speed: 0.1
        // m/s without spin gives 0.005.
        const float energy = 0.5f * (b2Dot(v, v) + w * w * b.body->GetInertia() / b.mass);
        if (energy < impl->sleepThreshold) {
            b.lowEnergyTime += dt;
            // The small allowance keeps rounding in the summed dt from costing an extra step.
            if (b.lowEnergyTime >= kTimeToSleep - 1e-6f) {
                b.sleeping = true;
                b.body->SetAwake(false);
            }
        } else {
            b.lowEnergyTime = 0.0f;
        }
    }
}

// The reference stays valid, but the next Step replaces its contents.
const std::vector<TriggerEvent>& PhysicsWorld::TriggerEvents() const {
    return impl->events;
}

// Ends the collider's pairs at once and hands them to the caller as Exit events, without adding
// them to TriggerEvents. As they leave the list, the next Step does not report the same Exit
// again; a collider that still overlaps then gets a new Enter. Removal keeps the remaining pairs
// in order, as Step's searches need.
std::vector<TriggerEvent> PhysicsWorld::EndPairs(ColliderId collider) {
    std::vector<TriggerEvent> ended;
    std::erase_if(impl->pairs, [&](const TriggerEvent& pair) {
        if (pair.a != collider && pair.b != collider) {
            return false;
        }
        ended.push_back(pair);
        ended.back().phase = TriggerPhase::Exit;
        return true;
    });
    return ended;
}

int PhysicsWorld::BodyCount() const {
    return impl->bodies.LiveCount();
}

// Disabled colliders count too, as they keep their slots.
int PhysicsWorld::ColliderCount() const {
    return impl->colliders.LiveCount();
}

}  // namespace engine::physics
