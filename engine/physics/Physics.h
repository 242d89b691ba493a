#pragma once
// Physics in the ground plane on Box2D: trigger volumes, pushed bodies and queries.
//
// The world's ground plane (x, z) is Box2D's (x, y); y is up and every collider also has a
// vertical extent, so 3D rays and spheres can be tested against the upright prism it spans.
// Units are metres, seconds and kilograms; angles are degrees, and a yaw of 0 faces +z and
// 90 faces +x (turning clockwise seen from above).
//
// Everything the world owns is reached by a handle (slot index plus generation; zero is none)
// that every call checks, so a stale handle is harmless: lookups fail and setters do nothing.

#include "engine/core/Core.h"
#include "engine/physics/Fwd.h"

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine::physics {

namespace detail {
struct WorldImpl;  // the world's state, in detail/WorldImpl.h
}  // namespace detail

constexpr int kLayerCount = 32;
constexpr int kIgnoreRaycastLayer = 2;
constexpr LayerMask kAllLayers = 0xffffffffu;
// Queries that name no mask skip the "Ignore Raycast" layer.
constexpr LayerMask kDefaultRaycastLayers = kAllLayers & ~(1u << kIgnoreRaycastLayer);

constexpr LayerMask LayerBit(int layer) {
    return 1u << layer;
}

struct BodyId {
    std::uint32_t index = 0;  // slot + 1; zero is no body
    std::uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
    bool operator==(const BodyId&) const = default;
};

struct ColliderId {
    std::uint32_t index = 0;  // slot + 1; zero is no collider
    std::uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
    bool operator==(const ColliderId&) const = default;
    auto operator<=>(const ColliderId&) const = default;
};

enum class BodyType {
    Static,     // scenery: never moves by itself; may be placed with SetPose
    Dynamic,    // moved by velocity, forces and contacts
    Kinematic,  // moved only by SetPose; pushes nothing and is pushed by nothing
};

// How AddForce changes the velocity, with mass m and step h:
// Force v += f/m*h, Acceleration v += f*h, Impulse v += f/m, VelocityChange v += f.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Constraint bits (the same values as the common engine's flags).
enum Constraint : std::uint32_t {
    kFreezeNone = 0,
    kFreezePositionX = 1u << 1,
    kFreezePositionY = 1u << 2,  // always true in the ground plane
    kFreezePositionZ = 1u << 3,
    kFreezeRotationX = 1u << 4,  // always true in the ground plane
    kFreezeRotationY = 1u << 5,
    kFreezeRotationZ = 1u << 6,  // always true in the ground plane
};

struct BodyDef {
    BodyType type = BodyType::Static;
    glm::vec3 position{0.0f};
    float yaw = 0.0f;           // [deg]
    float mass = 1.0f;          // [kg] dynamic bodies
    float drag = 0.0f;          // [1/s] v *= max(0, 1 - drag*h) every step
    float angularDrag = 0.05f;  // [1/s] the same for the turn rate
    std::uint32_t constraints = kFreezeNone;
    std::uint64_t userData = 0;  // returned with hits and trigger events
    std::string name;            // named in error messages
};

enum class ShapeType { Box, Sphere, Capsule };
enum class CapsuleAxis { X, Y, Z };

// A collider on a body. Its footprint in the plane is a box, a circle or (capsules lying
// along x or z) a rounded box; its vertical extent is the height it spans.
struct ColliderDef {
    ShapeType shape = ShapeType::Box;
    glm::vec3 center{0.0f};  // [m] in the body's frame
    glm::vec3 size{1.0f};    // [m] box edges; all must be > 0
    float radius = 0.5f;     // [m] sphere and capsule; > 0
    float height = 2.0f;     // [m] capsule length along its axis, caps included
    CapsuleAxis axis = CapsuleAxis::Y;
    bool isTrigger = false;
    int layer = 0;  // 0..31
    std::uint64_t userData = 0;
    std::string name;
};

// What a query sees: colliders on `mask` layers, and triggers unless `hitTriggers` is off.
struct QueryFilter {
    LayerMask mask = kDefaultRaycastLayers;
    bool hitTriggers = true;
};

struct RayHit {
    ColliderId collider;
    std::uint64_t userData = 0;  // the collider's
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;  // [m] from the ray's origin
};

// One ray of a fan; `hit` false means it ran its full length.
struct FanHit {
    bool hit = false;
    ColliderId collider;
    glm::vec3 point{0.0f};
    float distance = 0.0f;
};

enum class TriggerPhase { Enter, Stay, Exit };

// A pair of colliders overlapping, at least one of them a trigger. Exit is also reported
// when one of the two was disabled or destroyed since the last step; its handle then fails
// IsValid or IsEnabled.
struct TriggerEvent {
    TriggerPhase phase = TriggerPhase::Enter;
    ColliderId a, b;
    std::uint64_t userDataA = 0, userDataB = 0;
};

class PhysicsWorld {
  public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Bodies. A bad definition (mass <= 0) is logged with its name and corrected.
    BodyId CreateBody(const BodyDef& def);
    void DestroyBody(BodyId body);  // and its colliders
    bool IsValid(BodyId body) const;

    // Colliders. A bad definition (size, radius or height not positive, layer out of range,
    // no such body) is logged with its name and gives the none handle.
    ColliderId CreateCollider(BodyId body, const ColliderDef& def);
    void DestroyCollider(ColliderId collider);
    bool IsValid(ColliderId collider) const;
    // A disabled collider touches nothing and no query sees it; its pairs exit next step.
    void SetEnabled(ColliderId collider, bool enabled);
    bool IsEnabled(ColliderId collider) const;
    void SetLayer(ColliderId collider, int layer);
    int Layer(ColliderId collider) const;
    bool IsTrigger(ColliderId collider) const;
    BodyId BodyOf(ColliderId collider) const;
    std::uint64_t UserData(ColliderId collider) const;

    // The layer collision matrix; every pair collides until told otherwise.
    void SetLayerCollision(int layerA, int layerB, bool collide);
    bool LayersCollide(int layerA, int layerB) const;

    // Body state. SetPose teleports (and wakes) the body; y only lifts its colliders.
    void SetPose(BodyId body, glm::vec3 position, float yaw);
    glm::vec3 Position(BodyId body) const;
    float Yaw(BodyId body) const;
    void SetType(BodyId body, BodyType type);
    BodyType Type(BodyId body) const;
    glm::vec3 Velocity(BodyId body) const;  // [m/s], y always 0
    void SetVelocity(BodyId body, glm::vec3 velocity);
    float AngularVelocity(BodyId body) const;  // [deg/s] about +y
    void SetAngularVelocity(BodyId body, float degreesPerSecond);
    // Queued and applied at the next step; wakes the body.
    void AddForce(BodyId body, glm::vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(BodyId body, float torqueY, ForceMode mode = ForceMode::Force);
    void SetMass(BodyId body, float mass);
    float Mass(BodyId body) const;
    void SetDrag(BodyId body, float drag);
    void SetAngularDrag(BodyId body, float angularDrag);
    void SetConstraints(BodyId body, std::uint32_t constraints);

    // Sleep: a dynamic body whose kinetic energy per unit mass stays below the threshold
    // for kTimeToSleep stops being simulated until woken by a force, a velocity, a pose or a
    // contact. Bodies with live trigger pairs stay awake.
    static constexpr float kTimeToSleep = 0.4f;   // [s]
    void SetSleepThreshold(float energyPerMass);  // default 0.005
    bool IsSleeping(BodyId body) const;
    void Sleep(BodyId body);
    void WakeUp(BodyId body);

    // One fixed step of `dt` seconds: forces and drag, Box2D, then the trigger pairs.
    void Step(float dt);
    // The trigger events of the last step: exits first, then enters and stays, each in
    // collider order. Valid until the next Step.
    const std::vector<TriggerEvent>& TriggerEvents() const;
    // Ends the live trigger pairs of a collider at once (before it is disabled or destroyed)
    // and returns them; the next step then reports no exit for them.
    std::vector<TriggerEvent> EndPairs(ColliderId collider);

    // A ray in the ground plane at the origin's height: the nearest collider (whose vertical
    // extent holds that height) that the ray enters, using Box2D's ray cast. A ray that
    // starts inside a collider does not hit it. `direction` needs no unit length; y is
    // ignored.
    std::optional<RayHit> RayCast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                  const QueryFilter& filter = {}) const;
    // Every collider the ray enters, nearest first.
    std::vector<RayHit> RayCastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                   const QueryFilter& filter = {}) const;
    // Many rays from one point (a vision cone): `out[i]` receives the hit of `directions[i]`,
    // the same hit RayCast gives (a ray with no direction gets an empty FanHit), for a
    // fraction of the cost of one RayCast per ray. Only min(directions, out) rays are cast.
    // The world keeps working memory and its static colliders' footprints between fans, so
    // fans on one world are cast from one thread at a time.
    void RayFan(glm::vec3 origin, std::span<const glm::vec2> directions, float maxDistance,
                const QueryFilter& filter, std::span<FanHit> out) const;

    // A ray in 3D against the upright prisms the colliders span: the first one entered. The
    // top-down camera casts straight down (direction (0, -1, 0)), so the highest collider
    // under the pointer is the one hit.
    std::optional<RayHit> RayCast3D(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                    const QueryFilter& filter = {}) const;
    // Every collider whose prism meets the sphere (its shape, not just its centre).
    std::vector<ColliderId> OverlapSphere(glm::vec3 center, float radius,
                                          const QueryFilter& filter = {}) const;

    int BodyCount() const;
    int ColliderCount() const;

  private:
    std::unique_ptr<detail::WorldImpl> impl;
};

}  // namespace engine::physics

// ------------------------------------------------------------------------------------------
// Components: colliders and rigid bodies on scene objects, and the world's physics system.
//
// Every object with an enabled collider or rigid body has one body in the world's
// PhysicsWorld. Its type follows the object: a non-kinematic Rigidbody makes it dynamic, a
// kinematic one kinematic, none static; a static collider whose transform moves becomes
// kinematic, since it can move. Before each fixed step the bodies take their objects' poses
// (a transform moved by the game teleports its body); after the step dynamic bodies write
// their poses back. Trigger enter, stay and exit then go to every component of both objects
// (disabled components too, inactive objects never). When a collider is disabled, deactivated
// or destroyed its live pairs exit at once, while both objects still exist: the other object
// gets OnTriggerExit; an object being destroyed or deactivated gets nothing.

namespace engine {

class Rigidbody;

// What Physics::Raycast reports.
struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;  // [m]
};

class Collider : public Component {
  public:
    // Authored fields. At run time change them through the setters, which rebuild the shape.
    bool isTrigger = false;
    Vec3 center{0.0f};  // in the object's frame, scaled with it

    void SetIsTrigger(bool value);
    void SetCenter(Vec3 value);
    // The rigid body on this object, or nullptr.
    Rigidbody* attachedRigidbody() const;
    // The collider's handle in the world's PhysicsWorld (none while disabled).
    physics::ColliderId id() const { return colliderId; }

    void OnEnable() override;
    void OnDisable() override;

  protected:
    // The shape in world units, with the object's scale applied.
    virtual physics::ColliderDef Shape(Vec3 lossyScale) const = 0;
    void Rebuild();

  private:
    friend class PhysicsSystem;
    physics::ColliderId colliderId;
};

class BoxCollider final : public Collider {
  public:
    Vec3 size{1.0f};  // [m] every edge > 0
    void SetSize(Vec3 value);

  protected:
    physics::ColliderDef Shape(Vec3 lossyScale) const override;
};

class SphereCollider final : public Collider {
  public:
    float radius = 0.5f;  // [m] > 0
    void SetRadius(float value);

  protected:
    physics::ColliderDef Shape(Vec3 lossyScale) const override;
};

class CapsuleCollider final : public Collider {
  public:
    float radius = 0.5f;  // [m] > 0
    float height = 2.0f;  // [m] along the axis, caps included
    int direction = 1;    // axis: 0 x, 1 y, 2 z
    void SetRadius(float value);
    void SetHeight(float value);

  protected:
    physics::ColliderDef Shape(Vec3 lossyScale) const override;
};

using ForceMode = physics::ForceMode;

class Rigidbody final : public Component {
  public:
    // Authored fields; changes take effect at the next fixed step.
    float mass = 1.0f;          // [kg] > 0
    float drag = 0.0f;          // [1/s]
    float angularDrag = 0.05f;  // [1/s]
    bool isKinematic = false;   // moved only through its transform; pushes nothing
    bool useGravity = true;     // kept for templates: the ground plane has no gravity
    int constraints = 0;        // physics::Constraint bits

    Vec3 velocity() const;  // [m/s]
    void SetVelocity(Vec3 value);
    Vec3 angularVelocity() const;  // [deg/s] about y
    void SetAngularVelocity(Vec3 value);
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    // Places the body (and its object) at the next step, as a teleport.
    void MovePosition(Vec3 position);
    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    void OnEnable() override;
    void OnDisable() override;
};

// The world's physics: created on first use by World::GetSystem<PhysicsSystem>().
class PhysicsSystem final : public WorldSystem {
  public:
    explicit PhysicsSystem(World& world);
    ~PhysicsSystem() override;

    physics::PhysicsWorld& world() { return physicsWorld; }
    const physics::PhysicsWorld& world() const { return physicsWorld; }
    // The collider a handle names, or nullptr.
    Collider* ColliderOf(physics::ColliderId id) const;

    // Syncs poses, steps, writes poses back, delivers trigger callbacks.
    void PhysicsStep(float dt) override;

    // Used by the components.
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void AttachRigidbody(Rigidbody& body);
    void DetachRigidbody(Rigidbody& body);
    physics::BodyId BodyOf(const GameObject& object) const;

  private:
    struct BodyRecord {
        Ref<GameObject> object;
        physics::BodyId body;
        Ref<Rigidbody> rigidbody;
        int colliders = 0;
        Vec3 syncedPosition{0.0f};
        float syncedYaw = 0.0f;
        bool movable = false;  // a static collider that has moved since
        // Rigidbody settings last sent to the world.
        float mass = -1.0f, drag = -1.0f, angularDrag = -1.0f;
        int constraints = -1;
    };
    BodyRecord* Record(const GameObject& object);
    BodyRecord& EnsureRecord(GameObject& object);
    void DropIfUnused(BodyRecord& record);
    void UpdateType(BodyRecord& record);
    void SyncIn();
    void SyncOut();
    void Deliver(const physics::TriggerEvent& event);

    World& owner;
    physics::PhysicsWorld physicsWorld;
    std::map<std::uint64_t, BodyRecord> records;  // by object instance id: creation order
    std::vector<Ref<Collider>> colliderOf;        // by collider slot
};

// Scene queries on the current world, in the common engine's shape. Layer masks use
// physics::LayerBit; the default skips the "Ignore Raycast" layer.
class Physics {
  public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // A ray with no vertical part is a ground-plane ray (Box2D's ray cast at the origin's
    // height); any other ray is tested in 3D against the collider prisms, so a ray from the
    // top-down camera hits the highest collider under the pointer.
    static bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                        physics::LayerMask mask = physics::kDefaultRaycastLayers,
                        bool hitTriggers = true);
    static std::vector<RaycastHit> RaycastAll(
        Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
        physics::LayerMask mask = physics::kDefaultRaycastLayers, bool hitTriggers = true);
    static std::vector<Collider*> OverlapSphere(Vec3 center, float radius,
                                                physics::LayerMask mask = physics::kAllLayers,
                                                bool hitTriggers = true);
    // The rays of a vision cone: see PhysicsWorld::RayFan.
    static void RayFan(Vec3 origin, std::span<const Vec2> directions, float maxDistance,
                       physics::LayerMask mask, std::span<physics::FanHit> out,
                       bool hitTriggers = false);
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
};

// Registers the module's components (colliders, Rigidbody) with the template loader. The app, the
// tools and the test programs call it once before loading templates; calling it again does nothing.
void RegisterPhysicsTypes();

}  // namespace engine
