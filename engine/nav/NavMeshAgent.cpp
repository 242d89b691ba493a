// The scene side of navigation: the level's mesh and the NavMeshAgent component.
#include "engine/log/Log.h"
#include "engine/nav/Nav.h"
#include "engine/physics/Physics.h"

#include <cmath>

#include <glm/trigonometric.hpp>

namespace engine {
namespace {

// Heading in degrees of the rotated +Z axis seen in the ground plane: 0 faces +Z, and a forward of
// (1, 0, 0) gives atan2(1, 0) = 90. A forward pointing straight up or down has no heading, so it
// yields 0 instead of an angle made from rounding noise.
float YawOf(const Quat& rotation) {
    const Vec3 f = rotation * Vec3(0.0f, 0.0f, 1.0f);
    if (std::abs(f.x) < 1e-6f && std::abs(f.z) < 1e-6f) {
        return 0.0f;
    }
    return glm::degrees(std::atan2(f.x, f.z));
}

// Scenery: nothing on the object or above it moves it by itself.
bool IsScenery(const GameObject& object) {
    return object.GetComponentInParent<Rigidbody>() == nullptr &&
           object.GetComponentInParent<NavMeshAgent>() == nullptr;
}

// The world-space footprint of an object as an obstacle box.
nav::NavObstacle ObstacleOf(const GameObject& object, const Collider* collider) {
    // A null collider, or one that is not a box, sphere or capsule, keeps the defaults: a unit
    // cube around the object's origin, still scaled by the object.
    const Transform& t = object.transform();
    // Mirrored objects have negative scale; the absolute value keeps the half sizes positive and
    // yMin below yMax.
    const Vec3 scale = glm::abs(t.lossyScale());
    Vec3 center(0.0f), size(1.0f);
    if (const auto* box = dynamic_cast<const BoxCollider*>(collider)) {
        center = box->center;
        size = box->size;
    } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(collider)) {
        center = sphere->center;
        size = Vec3(2.0f * sphere->radius);
    } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(collider)) {
        center = capsule->center;
        size = Vec3(2.0f * capsule->radius);
        // The long axis follows `direction`, with Y for values other than 0 and 2. The height
        // cannot be less than the two end caps: radius 0.5 with height 2 gives (1, 2, 1), with
        // height 0.5 it gives (1, 1, 1).
        size[capsule->direction == 0   ? 0
             : capsule->direction == 2 ? 2
                                       : 1] = std::max(capsule->height, 2.0f * capsule->radius);
    }
    const Vec3 worldCenter = t.TransformPoint(center);
    const Vec3 worldSize = size * scale;
    nav::NavObstacle o;
    o.center = {worldCenter.x, worldCenter.z};
    o.halfSize = {0.5f * worldSize.x, 0.5f * worldSize.z};
    o.yaw = YawOf(t.rotation());
    o.yMin = worldCenter.y - 0.5f * worldSize.y;
    o.yMax = worldCenter.y + 0.5f * worldSize.y;
    o.name = object.Path();
    return o;
}

}  // namespace

// ------------------------------------------------------------------------------ NavSystem

NavSystem::NavSystem(World& world) : owner(world) {}

// Works in two passes: objects tagged Ground become walkable outlines, then the other active
// objects contribute obstacle boxes.
nav::NavInputs NavSystem::CollectInputs(World& world, const nav::NavBuildSettings& settings) {
    nav::NavInputs inputs;
    inputs.settings = settings;
    for (GameObject* ground : world.FindGameObjectsWithTag("Ground")) {
        const Transform& t = ground->transform();
        // Without a BoxCollider the ground counts as a flat 1 by 1 square in local space, so its
        // scale alone sets its extent.
        Vec3 center(0.0f), size(1.0f, 0.0f, 1.0f);
        if (const auto* box = ground->GetComponent<BoxCollider>()) {
            center = box->center;
            size = box->size;
        }
        const float top = center.y + 0.5f * size.y;
        nav::NavGround piece;
        piece.name = ground->Path();
        float y = 0.0f;
        // The corners go round the rectangle in order, so the outline is a proper loop. The height
        // is the mean of the four: corners at 0, 0, 1 and 1 give 0.5.
        for (const Vec2 corner : {Vec2(-1, -1), Vec2(1, -1), Vec2(1, 1), Vec2(-1, 1)}) {
            const Vec3 p = t.TransformPoint(Vec3(center.x + 0.5f * size.x * corner.x, top,
                                                 center.z + 0.5f * size.z * corner.y));
            piece.outline.emplace_back(p.x, p.z);
            y += 0.25f * p.y;
        }
        piece.y = y;
        const Vec3 scale = t.lossyScale();
        // Written as a negated comparison so that a NaN size is rejected along with a zero one.
        if (!(std::abs(size.x * scale.x) > 0.0f) || !(std::abs(size.z * scale.z) > 0.0f)) {
            log::Error("[Nav] ground " + piece.name + " has no area; it is left out");
            continue;
        }
        inputs.ground.push_back(std::move(piece));
    }
    for (const auto& owned : world.objects()) {
        GameObject* object = owned.get();
        if (object == nullptr || !object->activeInHierarchy() || object->CompareTag("Ground")) {
            continue;
        }
        const bool tagged = object->CompareTag("Obstacle");
        const std::vector<Collider*> colliders = object->GetComponents<Collider>();
        if (tagged && colliders.empty()) {
            inputs.obstacles.push_back(ObstacleOf(*object, nullptr));
            continue;
        }
        for (const Collider* c : colliders) {
            if (!c->enabled()) {
                continue;
            }
            // The Obstacle tag lets triggers and moving objects count as well; untagged objects
            // count only with solid colliders on scenery. Each enabled collider adds its own box.
            if (tagged || (!c->isTrigger && IsScenery(*object))) {
                inputs.obstacles.push_back(ObstacleOf(*object, c));
            }
        }
    }
    return inputs;
}

// On failure the previous mesh is dropped too, so agents do not go on walking the mesh of another
// level.
bool NavSystem::LoadForScene(const std::filesystem::path& bakedFile, const std::string& levelName,
                             const nav::NavBuildSettings& settings) {
    Result<nav::NavMesh> loaded =
        nav::NavMesh::LoadOrBuild(bakedFile, CollectInputs(owner, settings), levelName);
    if (!loaded) {
        ClearMesh();
        return false;
    }
    SetMesh(std::move(*loaded));
    return true;
}

void NavSystem::SetMesh(nav::NavMesh mesh) {
    current = std::move(mesh);
    // Agents compare this number with the one they last bound to, so each change of mesh has to
    // raise it or they would keep the old one.
    ++meshGeneration;
}

void NavSystem::ClearMesh() {
    current.reset();
    ++meshGeneration;
}

// --------------------------------------------------------------------------- NavMeshAgent

void NavMeshAgent::Bind() {
    World* world = gameObject().world();
    if (world == nullptr) {
        return;
    }
    const NavSystem& system = world->GetSystem<NavSystem>();
    if (system.generation() == boundGeneration) {
        return;
    }
    // Recorded before the placement is tried, so an agent too far from the mesh warns once per
    // mesh or enabling, not every frame.
    boundGeneration = system.generation();
    agent.SetMesh(system.mesh());
    const Vec3 position = transform().position();
    onMesh = system.mesh() != nullptr && agent.Warp(position);
    if (!onMesh) {
        agent.SetPosition(position);
        if (system.mesh() != nullptr) {
            log::Warning("[Nav] NavMeshAgent on " + gameObject().Path() +
                         " is not close enough to the navigation mesh");
        }
    }
    agent.SetYaw(YawOf(transform().rotation()));
    // The object's own position, not the agent's, which Warp may have shifted: the next comparison
    // then sees no move by the game.
    writtenPosition = position;
}

// Copies the public fields into the agent's definition before each use, so a value changed by the
// game at run time takes effect without a setter.
void NavMeshAgent::PushSettings() {
    nav::AgentDef& def = agent.Def();
    def.speed = speed;
    def.angularSpeed = angularSpeed;
    def.acceleration = acceleration;
    def.stoppingDistance = stoppingDistance;
    def.autoBraking = autoBraking;
    def.updateRotation = updateRotation;
}

void NavMeshAgent::OnEnable() {
    boundGeneration = -1;  // re-place on the mesh wherever the object now is
    Bind();
}

bool NavMeshAgent::SetDestination(Vec3 target) {
    Bind();
    PushSettings();
    // If the game moved the object since the last write, the path must start at the new place, so
    // the agent is moved there first.
    if (transform().position() != writtenPosition) {
        agent.SetPosition(transform().position());
        writtenPosition = transform().position();
    }
    return agent.SetDestination(target);
}

bool NavMeshAgent::Warp(Vec3 position) {
    Bind();
    const bool placed = agent.Warp(position);
    if (placed) {
        onMesh = true;
        // Writes the position the agent ended up at, not the one asked for. A failed warp leaves
        // the object where it was.
        transform().SetPosition(agent.Position());
        writtenPosition = transform().position();
    }
    return placed;
}

void NavMeshAgent::Update() {
    Bind();
    PushSettings();
    if (transform().position() != writtenPosition) {
        agent.SetPosition(transform().position());  // moved by the game: carry on from there
    }
    // The game may have turned the object: turn on from its present heading.
    const float previousYaw = YawOf(transform().rotation());
    agent.SetYaw(previousYaw);
    agent.Update(Time::deltaTime());
    WriteTransform(previousYaw);
}

// `previousYaw` has to be the object's heading from before the agent's step, because the rotation
// is applied as a difference from it.
void NavMeshAgent::WriteTransform(float previousYaw) {
    if (updatePosition) {
        transform().SetPosition(agent.Position());
    }
    // Read back from the transform rather than taken from the agent, so rounding in the transform
    // does not pass for a move by the game. With updatePosition off this is the unmoved object's
    // position, and the agent goes on from its own.
    writtenPosition = transform().position();
    if (updateRotation) {
        const float turn = math::DeltaAngle(previousYaw, agent.Yaw());
        if (turn != 0.0f) {
            // Turns about the world's up axis on top of the present rotation, so any tilt of the
            // object survives: from 30 to 45 degrees only 15 are added.
            transform().SetRotation(math::Euler(Vec3(0.0f, turn, 0.0f)) * transform().rotation());
        }
    }
}

}  // namespace engine
