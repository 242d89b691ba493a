// The world's physics system: bodies for scene objects, pose sync around the fixed step,
// and trigger callbacks; plus the Physics scene queries.
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"

#include <cmath>

#include <glm/trigonometric.hpp>

namespace engine {
namespace {

// Compared with direction.y as the caller passed it, before any normalising, so the length of the
// vector matters.
constexpr float kNoVertical = 1e-6f;

// Yaw of a rotation: the heading of its forward vector in the ground plane [deg].
float YawOf(const Quat& rotation) {
    // atan2 takes x first, so yaw is 0 along +z and 90 along +x.
    const Vec3 f = rotation * Vec3(0.0f, 0.0f, 1.0f);
    // Looking straight up or down leaves no heading in the plane, so yaw falls back to 0.
    if (std::abs(f.x) < 1e-6f && std::abs(f.z) < 1e-6f) {
        return 0.0f;
    }
    return glm::degrees(std::atan2(f.x, f.z));
}

PhysicsSystem* CurrentSystem() {
    World* world = World::Current();
    return world != nullptr ? world->FindSystem<PhysicsSystem>() : nullptr;
}

enum class Hook { Enter, Stay, Exit };

// Sends one trigger hook to every live component of `self`'s object (enabled or not), unless
// that object is inactive. Components being destroyed get nothing.
void Send(Collider& self, Collider& other, Hook hook) {
    // A hook may destroy either collider, so both are watched through Refs from before the first
    // call.
    Ref<Collider> selfRef(&self);
    Ref<Collider> otherRef(&other);
    GameObject& object = self.gameObject();
    if (!object.activeInHierarchy()) {
        return;
    }
    // The receivers are copied first because a hook may add or remove components while the loop
    // runs; one destroyed meanwhile reads as null and is skipped.
    std::vector<Ref<Component>> receivers;
    for (Component* c : object.GetComponents<Component>()) {
        receivers.emplace_back(c);
    }
    for (const Ref<Component>& ref : receivers) {
        Component* c = ref.Get();
        if (c == nullptr) {
            continue;
        }
        // The Refs are tested first so that self is not touched once it is gone.
        if (!selfRef || !otherRef || !self.gameObject().activeInHierarchy()) {
            return;  // a callback destroyed or deactivated one side: the rest is moot
        }
        switch (hook) {
            case Hook::Enter:
                c->OnTriggerEnter(*otherRef);
                break;
            case Hook::Stay:
                c->OnTriggerStay(*otherRef);
                break;
            case Hook::Exit:
                c->OnTriggerExit(*otherRef);
                break;
        }
    }
}

// A component on its way out is no longer listed by its object.
bool IsBeingDestroyed(const Component& component) {
    for (const Component* c : component.gameObject().GetComponents<Component>()) {
        if (c == &component) {
            return false;
        }
    }
    return true;
}

}  // namespace

PhysicsSystem::PhysicsSystem(World& world) : owner(world) {}
PhysicsSystem::~PhysicsSystem() = default;

// Id indices start at 1, so index 1 lives in element 0. The entry must also still carry this very
// id: a collider whose id was cleared, or replaced by a newer one, gives null for the old id.
Collider* PhysicsSystem::ColliderOf(physics::ColliderId id) const {
    if (!id || id.index > colliderOf.size()) {
        return nullptr;
    }
    Collider* c = colliderOf[id.index - 1].Get();
    return c != nullptr && c->colliderId == id ? c : nullptr;
}

// An object without a record gives an empty id.
physics::BodyId PhysicsSystem::BodyOf(const GameObject& object) const {
    auto it = records.find(object.InstanceId());
    return it == records.end() ? physics::BodyId{} : it->second.body;
}

PhysicsSystem::BodyRecord* PhysicsSystem::Record(const GameObject& object) {
    auto it = records.find(object.InstanceId());
    return it == records.end() ? nullptr : &it->second;
}

// Creates the body at the object's present pose. A new record has neither collider nor rigidbody,
// so the caller must add one or call DropIfUnused, or the body stays behind with no user.
PhysicsSystem::BodyRecord& PhysicsSystem::EnsureRecord(GameObject& object) {
    if (BodyRecord* existing = Record(object)) {
        return *existing;
    }
    BodyRecord& record = records[object.InstanceId()];
    record.object = &object;
    physics::BodyDef def;
    def.position = object.transform().position();
    def.yaw = YawOf(object.transform().rotation());
    def.name = object.Path();
    record.body = physicsWorld.CreateBody(def);
    // Storing the starting pose keeps the next SyncIn from taking it for a move.
    record.syncedPosition = def.position;
    record.syncedYaw = def.yaw;
    return record;
}

// A record and its body live as long as a collider or a rigidbody needs them. The reference passed
// in may dangle after this call, so callers must make it their last use of the record.
void PhysicsSystem::DropIfUnused(BodyRecord& record) {
    if (record.colliders > 0 || record.rigidbody) {
        return;
    }
    physicsWorld.DestroyBody(record.body);
    // The record does not hold its key, so it is found by address. The erase invalidates the
    // iterator, hence the immediate return.
    for (auto it = records.begin(); it != records.end(); ++it) {
        if (&it->second == &record) {
            records.erase(it);
            return;
        }
    }
}

// A rigidbody outranks movable. The flag itself is kept, so an object that once moved without a
// rigidbody returns to Kinematic, not Static, when a rigidbody is detached.
void PhysicsSystem::UpdateType(BodyRecord& record) {
    physics::BodyType type =
        record.movable ? physics::BodyType::Kinematic : physics::BodyType::Static;
    if (const Rigidbody* rb = record.rigidbody.Get()) {
        type = rb->isKinematic ? physics::BodyType::Kinematic : physics::BodyType::Dynamic;
    }
    physicsWorld.SetType(record.body, type);
}

// Does nothing for a collider that already holds an id, so the count in the record stays right.
void PhysicsSystem::AddCollider(Collider& collider) {
    if (collider.colliderId) {
        return;
    }
    GameObject& object = collider.gameObject();
    BodyRecord& record = EnsureRecord(object);
    // The scale is read at this moment; SyncIn follows position, yaw and layer, but not scale.
    physics::ColliderDef def = collider.Shape(object.transform().lossyScale());
    const physics::ColliderId id = physicsWorld.CreateCollider(record.body, def);
    if (!id) {
        // EnsureRecord may have made the body just for this collider, in which case it goes again.
        DropIfUnused(record);  // the world logged what was wrong, naming the object
        return;
    }
    collider.colliderId = id;
    // Grows the table to reach the new index: index 5 with three entries resizes it to 5 and fills
    // element 4.
    if (colliderOf.size() < id.index) {
        colliderOf.resize(id.index);
    }
    colliderOf[id.index - 1] = &collider;
    ++record.colliders;
}

void PhysicsSystem::RemoveCollider(Collider& collider) {
    const physics::ColliderId id = collider.colliderId;
    if (!id) {
        return;
    }
    // With the id cleared, ColliderOf no longer finds this collider, and a second removal, even
    // from within a callback, returns at once.
    collider.colliderId = {};
    // The pairs end now, while both objects still exist. The bookkeeping is finished before
    // any callback runs, since a callback may destroy either side.
    const std::vector<physics::TriggerEvent> ended = physicsWorld.EndPairs(id);
    std::vector<Ref<Collider>> others;
    for (const physics::TriggerEvent& pair : ended) {
        // The removed collider can be on either side of a pair, so the other one is picked by
        // comparison. Sides that no longer resolve are left out.
        if (Collider* other = ColliderOf(pair.a == id ? pair.b : pair.a)) {
            others.emplace_back(other);
        }
    }
    // Must come after EndPairs, which needs the id of a collider that still exists.
    physicsWorld.DestroyCollider(id);
    if (id.index <= colliderOf.size()) {
        colliderOf[id.index - 1].Reset();
    }
    if (BodyRecord* record = Record(collider.gameObject())) {
        // DropIfUnused may erase the record, so the pointer is not used after it.
        --record->colliders;
        DropIfUnused(*record);
    }
    // A collider being destroyed (alone or with its object) tells only the other side.
    const bool tellSelf = !IsBeingDestroyed(collider);
    // Hooks can destroy this collider too. From here on, collider may be touched only after self
    // has been checked.
    Ref<Collider> self(&collider);
    for (const Ref<Collider>& otherRef : others) {
        Collider* other = otherRef.Get();
        if (!self) {
            return;
        }
        if (other == nullptr) {
            continue;
        }
        // The other side hears first. Its hooks may destroy either collider, so both are checked
        // again before this side is told.
        Send(*other, collider, Hook::Exit);
        if (tellSelf && self && otherRef) {
            Send(collider, *otherRef, Hook::Exit);
        }
    }
}

void PhysicsSystem::AttachRigidbody(Rigidbody& body) {
    BodyRecord& record = EnsureRecord(body.gameObject());
    record.rigidbody = &body;
    // -1 marks the settings as not yet handed to the body. The next SyncIn sees a difference, for
    // instance drag 0 against -1, and pushes the value. Without this reset, a new rigidbody could
    // match the cached values of a former one and be skipped.
    record.mass = record.drag = record.angularDrag = -1.0f;
    record.constraints = -1;
    UpdateType(record);
}

void PhysicsSystem::DetachRigidbody(Rigidbody& body) {
    BodyRecord* record = Record(body.gameObject());
    if (record == nullptr) {
        return;
    }
    // The order matters: UpdateType has to see the rigidbody gone to pick the fallback type, and
    // DropIfUnused comes last because it may erase the record.
    record->rigidbody.Reset();
    UpdateType(*record);
    DropIfUnused(*record);
}

// Carries the game's changes into the world before a step. Rigidbody settings are plain fields
// that can change unannounced, so each is compared with the last value pushed and sent only when
// it differs.
void PhysicsSystem::SyncIn() {
    for (auto& [instance, record] : records) {
        GameObject* object = record.object.Get();
        if (object == nullptr) {
            continue;
        }
        if (Rigidbody* rb = record.rigidbody.Get()) {
            const physics::BodyType wanted =
                rb->isKinematic ? physics::BodyType::Kinematic : physics::BodyType::Dynamic;
            if (physicsWorld.Type(record.body) != wanted) {
                UpdateType(record);
            }
            if (rb->mass != record.mass) {
                physicsWorld.SetMass(record.body, rb->mass);
                record.mass = rb->mass;
            }
            if (rb->drag != record.drag) {
                physicsWorld.SetDrag(record.body, rb->drag);
                record.drag = rb->drag;
            }
            if (rb->angularDrag != record.angularDrag) {
                physicsWorld.SetAngularDrag(record.body, rb->angularDrag);
                record.angularDrag = rb->angularDrag;
            }
            if (rb->constraints != record.constraints) {
                physicsWorld.SetConstraints(record.body,
                                            static_cast<std::uint32_t>(rb->constraints));
                record.constraints = rb->constraints;
            }
        }
        const Vec3 position = object->transform().position();
        const float yaw = YawOf(object->transform().rotation());
        // Exact comparison works because the stored pose was read from the transform in the same
        // way. A change of height alone counts as a move too.
        if (position != record.syncedPosition || yaw != record.syncedYaw) {
            // Moved by the game since the last step: the body follows at once.
            physicsWorld.SetPose(record.body, position, yaw);
            record.syncedPosition = position;
            record.syncedYaw = yaw;
            if (!record.movable && !record.rigidbody) {
                record.movable = true;  // it can move: from now on it reports like a mover
                UpdateType(record);
            }
        }
    }
    // Layers are polled per collider, since one object's record may cover several. Entries without
    // a live collider or id are passed over.
    for (const Ref<Collider>& ref : colliderOf) {
        if (Collider* c = ref.Get(); c != nullptr && c->colliderId) {
            const int layer = c->gameObject().layer();
            if (physicsWorld.Layer(c->colliderId) != layer) {
                physicsWorld.SetLayer(c->colliderId, layer);
            }
        }
    }
}

// Only dynamic bodies write back to their objects. For static and kinematic ones the transform
// leads and SyncIn carries it over.
void PhysicsSystem::SyncOut() {
    for (auto& [instance, record] : records) {
        GameObject* object = record.object.Get();
        if (object == nullptr || physicsWorld.Type(record.body) != physics::BodyType::Dynamic) {
            continue;
        }
        Transform& t = object->transform();
        const Vec3 p = physicsWorld.Position(record.body);
        const float yaw = physicsWorld.Yaw(record.body);
        // The simulation is planar, so the height stays whatever the transform holds.
        const Vec3 position(p.x, t.position().y, p.z);
        const float turn = math::DeltaAngle(record.syncedYaw, yaw);
        if (position != record.syncedPosition) {
            t.SetPosition(position);
        }
        if (turn != 0.0f) {
            // Only the change in yaw is applied, as a turn about the vertical multiplied from the
            // left, so the object's pitch and roll survive. Setting the yaw outright would flatten
            // them.
            t.SetRotation(math::Euler(Vec3(0.0f, turn, 0.0f)) * t.rotation());
        }
        // Read back from the transform instead of taken from the body. Rounding on the way through
        // could make the two differ, and the next SyncIn would mistake that for a move by the game
        // and reset the pose.
        record.syncedPosition = t.position();
        record.syncedYaw = YawOf(t.rotation());
    }
}

// Tells both sides, a first. Ids are resolved at delivery because an earlier event's hooks may
// have removed a collider.
void PhysicsSystem::Deliver(const physics::TriggerEvent& e) {
    Collider* a = ColliderOf(e.a);
    Collider* b = ColliderOf(e.b);
    if (a == nullptr || b == nullptr) {
        return;  // one side left during this delivery; its exit was sent then
    }
    const Hook hook = e.phase == physics::TriggerPhase::Enter  ? Hook::Enter
                      : e.phase == physics::TriggerPhase::Stay ? Hook::Stay
                                                               : Hook::Exit;
    Ref<Collider> bRef(b);
    Send(*a, *b, hook);
    // The first Send may have destroyed or removed either side, so a is looked up afresh and the
    // old pointer is not reused.
    if (bRef && ColliderOf(e.a) != nullptr) {
        Send(*bRef, *ColliderOf(e.a), hook);
    }
}

// Hooks run last, so they see transforms that already hold the result of this step.
void PhysicsSystem::PhysicsStep(float dt) {
    SyncIn();
    physicsWorld.Step(dt);
    SyncOut();
    // Callbacks may add or remove colliders, which changes the world's event list.
    const std::vector<physics::TriggerEvent> events = physicsWorld.TriggerEvents();
    for (const physics::TriggerEvent& e : events) {
        Deliver(e);
    }
}

// -------------------------------------------------------------------------------- Physics

bool Physics::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                      physics::LayerMask mask, bool hitTriggers) {
    PhysicsSystem* system = CurrentSystem();
    if (system == nullptr) {
        return false;
    }
    // A level direction takes the cast at constant height, any other the prism test. A miss leaves
    // hit untouched.
    const physics::QueryFilter filter{mask, hitTriggers};
    std::optional<physics::RayHit> found =
        std::abs(direction.y) < kNoVertical
            ? system->world().RayCast(origin, direction, maxDistance, filter)
            : system->world().RayCast3D(origin, direction, maxDistance, filter);
    if (!found) {
        return false;
    }
    hit.collider = system->ColliderOf(found->collider);
    hit.point = found->point;
    hit.normal = found->normal;
    hit.distance = found->distance;
    // A hit whose id resolves to no collider counts as a miss, although the fields of hit have
    // been written by then.
    return hit.collider != nullptr;
}

std::vector<RaycastHit> Physics::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                            physics::LayerMask mask, bool hitTriggers) {
    std::vector<RaycastHit> result;
    PhysicsSystem* system = CurrentSystem();
    if (system == nullptr) {
        return result;
    }
    const physics::QueryFilter filter{mask, hitTriggers};
    std::vector<physics::RayHit> hits;
    // Level rays return every collider along the way, nearest first. A sloped ray yields one entry
    // at most, since RayCast3D reports only the nearest.
    if (std::abs(direction.y) < kNoVertical) {
        hits = system->world().RayCastAll(origin, direction, maxDistance, filter);
    } else if (std::optional<physics::RayHit> one =
                   system->world().RayCast3D(origin, direction, maxDistance, filter)) {
        hits.push_back(*one);
    }
    for (const physics::RayHit& h : hits) {
        if (Collider* c = system->ColliderOf(h.collider)) {
            result.push_back({c, h.point, h.normal, h.distance});
        }
    }
    return result;
}

std::vector<Collider*> Physics::OverlapSphere(Vec3 center, float radius, physics::LayerMask mask,
                                              bool hitTriggers) {
    std::vector<Collider*> result;
    if (PhysicsSystem* system = CurrentSystem()) {
        for (physics::ColliderId id :
             system->world().OverlapSphere(center, radius, {mask, hitTriggers})) {
            // Ids that no longer resolve are dropped, so the returned pointers are never null.
            if (Collider* c = system->ColliderOf(id)) {
                result.push_back(c);
            }
        }
    }
    return result;
}

void Physics::RayFan(Vec3 origin, std::span<const Vec2> directions, float maxDistance,
                     physics::LayerMask mask, std::span<physics::FanHit> out, bool hitTriggers) {
    if (PhysicsSystem* system = CurrentSystem()) {
        system->world().RayFan(origin, directions, maxDistance, {mask, hitTriggers}, out);
        return;
    }
    // With no system, every ray reads as reaching maxDistance. The shorter span sets the limit: 8
    // directions and room for 5 results fill 5.
    for (std::size_t i = 0; i < std::min(directions.size(), out.size()); ++i) {
        out[i] = physics::FanHit{};
        out[i].distance = maxDistance;
    }
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (World* world = World::Current()) {
        // The sense is inverted because the world stores whether two layers do collide. The
        // setting goes to the current world's system; with no current world the call has no
        // effect.
        world->GetSystem<PhysicsSystem>().world().SetLayerCollision(layerA, layerB, !ignore);
    }
}

}  // namespace engine
