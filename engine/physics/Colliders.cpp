// Collider and Rigidbody components: thin views of a body in the world's PhysicsWorld.
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Uses GetSystem, so enabling the first collider or rigid body can create the physics system. Null
// when the object is in no world.
PhysicsSystem* SystemOf(const Component& component) {
    World* world = component.gameObject().world();
    return world != nullptr ? &world->GetSystem<PhysicsSystem>() : nullptr;
}

// Fills what all shapes share; the caller adds the shape type and dimensions. The centre keeps the
// sign of the scale, so a mirrored object mirrors its offset: centre x 1 at scale -2 lands at -2.
physics::ColliderDef BaseDef(const Collider& collider, Vec3 lossyScale) {
    physics::ColliderDef def;
    def.isTrigger = collider.isTrigger;
    def.center = collider.center * lossyScale;
    def.layer = collider.gameObject().layer();
    def.name = collider.gameObject().Path();
    return def;
}

}  // namespace

// ------------------------------------------------------------------------------- Collider

void Collider::OnEnable() {
    if (PhysicsSystem* system = SystemOf(*this)) {
        system->AddCollider(*this);
    }
}

void Collider::OnDisable() {
    if (PhysicsSystem* system = SystemOf(*this)) {
        system->RemoveCollider(*this);
    }
}

void Collider::Rebuild() {
    if (!colliderId) {
        return;  // not in the world: the next OnEnable builds the new shape
    }
    if (PhysicsSystem* system = SystemOf(*this)) {
        // PhysicsWorld has no call to reshape a collider, so the old one is removed and a new one
        // added from the current fields.
        system->RemoveCollider(*this);
        system->AddCollider(*this);
    }
}

void Collider::SetIsTrigger(bool value) {
    // The field is stored before Rebuild so that the new shape is made from it. On a disabled
    // collider this just stores the value. The other setters follow the same order.
    isTrigger = value;
    Rebuild();
}

void Collider::SetCenter(Vec3 value) {
    center = value;
    Rebuild();
}

Rigidbody* Collider::attachedRigidbody() const {
    return gameObject().GetComponent<Rigidbody>();
}

physics::ColliderDef BoxCollider::Shape(Vec3 lossyScale) const {
    physics::ColliderDef def = BaseDef(*this, lossyScale);
    def.shape = physics::ShapeType::Box;
    // Edges must be positive, so the scale's sign is dropped: an edge of 1.5 at scale -2 becomes
    // 3. A zero scale gives a zero edge, which CreateCollider refuses.
    def.size = size * glm::abs(lossyScale);
    return def;
}

void BoxCollider::SetSize(Vec3 value) {
    size = value;
    Rebuild();
}

physics::ColliderDef SphereCollider::Shape(Vec3 lossyScale) const {
    physics::ColliderDef def = BaseDef(*this, lossyScale);
    const Vec3 s = glm::abs(lossyScale);
    def.shape = physics::ShapeType::Sphere;
    // A sphere can't stretch, so the largest axis scale wins: radius 0.5 at scale (1, 2, 3)
    // becomes 1.5.
    def.radius = radius * std::max({s.x, s.y, s.z});
    return def;
}

void SphereCollider::SetRadius(float value) {
    radius = value;
    Rebuild();
}

// The length scales with the capsule's own axis and the radius with the larger of the other two,
// keeping the cross-section round. Upright, with radius 0.5, height 2 and scale (2, 3, 1), it gets
// radius 1 and height 6.
physics::ColliderDef CapsuleCollider::Shape(Vec3 lossyScale) const {
    physics::ColliderDef def = BaseDef(*this, lossyScale);
    const Vec3 s = glm::abs(lossyScale);
    def.shape = physics::ShapeType::Capsule;
    switch (direction) {
        case 0:
            def.axis = physics::CapsuleAxis::X;
            def.radius = radius * std::max(s.y, s.z);
            def.height = height * s.x;
            break;
        case 2:
            def.axis = physics::CapsuleAxis::Z;
            def.radius = radius * std::max(s.x, s.y);
            def.height = height * s.z;
            break;
        // Takes 1 and any value outside 0 to 2, so a bad authored direction gives an upright
        // capsule.
        default:
            def.axis = physics::CapsuleAxis::Y;
            def.radius = radius * std::max(s.x, s.z);
            def.height = height * s.y;
            break;
    }
    return def;
}

void CapsuleCollider::SetRadius(float value) {
    radius = value;
    Rebuild();
}

void CapsuleCollider::SetHeight(float value) {
    height = value;
    Rebuild();
}

// ------------------------------------------------------------------------------ Rigidbody

namespace {

// Uses FindSystem, so asking about a body doesn't create the physics system. The none handle it
// may return is harmless: PhysicsWorld checks each handle, and its setters ignore a bad one.
physics::BodyId BodyOf(const Rigidbody& rb) {
    World* world = rb.gameObject().world();
    if (world == nullptr) {
        return {};
    }
    const PhysicsSystem* system = world->FindSystem<PhysicsSystem>();
    return system != nullptr ? system->BodyOf(rb.gameObject()) : physics::BodyId{};
}

// Null without a world or a physics system; the accessors below then return zero or false, or do
// nothing.
physics::PhysicsWorld* WorldOf(const Rigidbody& rb) {
    World* world = rb.gameObject().world();
    if (world == nullptr) {
        return nullptr;
    }
    PhysicsSystem* system = world->FindSystem<PhysicsSystem>();
    return system != nullptr ? &system->world() : nullptr;
}

}  // namespace

void Rigidbody::OnEnable() {
    if (PhysicsSystem* system = SystemOf(*this)) {
        system->AttachRigidbody(*this);
    }
}

void Rigidbody::OnDisable() {
    if (PhysicsSystem* system = SystemOf(*this)) {
        system->DetachRigidbody(*this);
    }
}

Vec3 Rigidbody::velocity() const {
    physics::PhysicsWorld* w = WorldOf(*this);
    return w != nullptr ? w->Velocity(BodyOf(*this)) : Vec3(0.0f);
}

void Rigidbody::SetVelocity(Vec3 value) {
    if (physics::PhysicsWorld* w = WorldOf(*this)) {
        w->SetVelocity(BodyOf(*this), value);
    }
}

Vec3 Rigidbody::angularVelocity() const {
    physics::PhysicsWorld* w = WorldOf(*this);
    // Bodies turn about y alone, so the world's single rate in degrees per second becomes the y
    // component.
    return Vec3(0.0f, w != nullptr ? w->AngularVelocity(BodyOf(*this)) : 0.0f, 0.0f);
}

void Rigidbody::SetAngularVelocity(Vec3 value) {
    if (physics::PhysicsWorld* w = WorldOf(*this)) {
        // The x and z parts are dropped, as they are for AddTorque.
        w->SetAngularVelocity(BodyOf(*this), value.y);
    }
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    if (physics::PhysicsWorld* w = WorldOf(*this)) {
        // The force is queued in the world and changes the velocity at the next step, so
        // velocity() read right after this call doesn't show it yet.
        w->AddForce(BodyOf(*this), force, mode);
    }
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
    if (physics::PhysicsWorld* w = WorldOf(*this)) {
        w->AddTorque(BodyOf(*this), torque.y, mode);
    }
}

void Rigidbody::MovePosition(Vec3 position) {
    // Moves the transform, not the body. The physics system copies the pose to the body before the
    // next fixed step, so until then physics queries still see the old place.
    transform().SetPosition(position);
}

bool Rigidbody::IsSleeping() const {
    physics::PhysicsWorld* w = WorldOf(*this);
    // False also covers a rigid body with no physics system, so it doesn't prove that the body is
    // being simulated.
    return w != nullptr && w->IsSleeping(BodyOf(*this));
}

void Rigidbody::Sleep() {
    if (physics::PhysicsWorld* w = WorldOf(*this)) {
        w->Sleep(BodyOf(*this));
    }
}

void Rigidbody::WakeUp() {
    if (physics::PhysicsWorld* w = WorldOf(*this)) {
        w->WakeUp(BodyOf(*this));
    }
}

// Registered by their plain names, as templates spell them ("BoxCollider").

}  // namespace engine
