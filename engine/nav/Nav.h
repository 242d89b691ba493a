#pragma once
// Navigation: a walkable mesh built with Recast from the level's ground minus its obstacles,
// queried with Detour, and an agent that moves along the path corners.
//
// World units are metres; the ground plane is (x, z) with y up. Angles are degrees; a yaw
// of 0 faces +z and 90 faces +x (direction (sin a, 0, cos a)).

#include "engine/core/Core.h"
#include "engine/core/Result.h"
#include "engine/nav/Fwd.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine::nav {

// How the mesh is cut from the ground. The defaults suit a character of radius 0.5 m.
struct NavBuildSettings {
    float cellSize = 0.2f;       // [m] horizontal voxel size
    float cellHeight = 0.1f;     // [m] vertical voxel size
    float agentRadius = 0.5f;    // [m] the walkable area is eroded by this much from every wall
    float agentHeight = 2.0f;    // [m] obstacles lower than this above the ground block it
    float agentMaxClimb = 0.4f;  // [m] step height the agent walks over
    float maxSlope = 45.0f;      // [deg]
    float maxEdgeError = 1.3f;   // [cells] how far a mesh edge may stray from the eroded outline
};

// A walkable ground piece: a simple polygon in the plane at height `y` (either winding).
struct NavGround {
    std::vector<glm::vec2> outline;  // (x, z) corners, at least 3
    float y = 0.0f;
    std::string name;  // named in error messages

    static NavGround Rect(glm::vec2 center, glm::vec2 size, float y = 0.0f, std::string name = {});
};

// An obstacle box, cut from the walkable area where it stands on or hangs low over the ground.
struct NavObstacle {
    glm::vec2 center{0.0f};    // (x, z)
    glm::vec2 halfSize{0.5f};  // (x, z) half extents before rotation
    float yaw = 0.0f;          // [deg]
    float yMin = 0.0f;         // vertical extent [m]
    float yMax = 2.0f;
    std::string name;
};

// Everything a mesh is made from; its hash decides whether a baked mesh is still current.
struct NavInputs {
    std::vector<NavGround> ground;
    std::vector<NavObstacle> obstacles;
    NavBuildSettings settings;
};

// A stable 64-bit hash of the inputs (geometry and settings, in order).
std::uint64_t HashInputs(const NavInputs& inputs);

enum class PathStatus {
    None,      // no path: start or end not on the mesh
    Complete,  // the corners end at the requested end point
    Partial,   // the end is unreachable; the corners end at the closest reachable point
};

struct NavPath {
    PathStatus status = PathStatus::None;
    // The string-pulled path: the start point, every turn, then the end point.
    std::vector<glm::vec3> corners;

    float Length() const;
};

struct NavRayHit {
    bool hit = false;        // true when the ray met the mesh boundary before its end
    glm::vec3 point{0.0f};   // where it stopped (the end point when nothing was hit)
    glm::vec3 normal{0.0f};  // the boundary's normal in the plane at the hit
    float distance = 0.0f;   // [m] from the start, in the plane
};

// A built or loaded navigation mesh. Moves, does not copy. Queries are const and cheap;
// the mesh owns its Detour data, query object and search scratch memory, so one thread at
// a time queries it.
class NavMesh {
  public:
    NavMesh();
    ~NavMesh();
    NavMesh(NavMesh&&) noexcept;
    NavMesh& operator=(NavMesh&&) noexcept;

    // Builds a mesh with Recast. A failure says why (for example a level without ground, or
    // ground that is all covered by obstacles).
    static Result<NavMesh> Build(const NavInputs& inputs);

    // Baked form: Detour's tile data behind a small header holding the inputs' hash.
    std::vector<std::uint8_t> Serialize() const;
    // Reads a baked blob; a failure when it is damaged or of another version.
    static Result<NavMesh> Deserialize(std::span<const std::uint8_t> bytes);
    Result<void> SaveBaked(const std::filesystem::path& file) const;
    static Result<NavMesh> LoadBaked(const std::filesystem::path& file);

    // The level's way in: loads `bakedFile` when it exists and was made from these inputs,
    // otherwise builds from the inputs with a warning naming the file (and `levelName`).
    // A failure, and an error line, when the build fails too.
    static Result<NavMesh> LoadOrBuild(const std::filesystem::path& bakedFile,
                                       const NavInputs& inputs, const std::string& levelName);

    bool IsValid() const;
    std::uint64_t InputsHash() const;  // hash of the inputs the mesh was made from
    int PolygonCount() const;

    // The nearest point on the mesh within `halfExtents` of `point`, or nullopt.
    std::optional<glm::vec3> NearestPoint(glm::vec3 point,
                                          glm::vec3 halfExtents = {2.0f, 4.0f, 2.0f}) const;
    // A path between two points, each first moved to the nearest point on the mesh.
    NavPath FindPath(glm::vec3 start, glm::vec3 end) const;
    // Walks a straight line over the mesh surface from `start` towards `end`.
    NavRayHit Raycast(glm::vec3 start, glm::vec3 end) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// Settings of an agent; every field may change later through the agent's setters.
struct AgentDef {
    float speed = 3.5f;             // [m/s] top speed along the path
    float angularSpeed = 120.0f;    // [deg/s] turning rate towards the direction of motion
    float acceleration = 8.0f;      // [m/s^2] used both to speed up and to brake
    float stoppingDistance = 0.0f;  // [m] the agent stops this far before the destination
    bool autoBraking = true;        // slow down so as to stop at the destination
    bool updateRotation = true;     // turn to face the direction of motion
};

// An agent moving over a mesh, without any scene object: the NavMeshAgent component wraps it.
// It moves along the path corners at a speed that rises and falls by at most `acceleration`
// per second, and turns towards its motion at `angularSpeed`.
class NavAgent {
  public:
    // `mesh` must outlive the agent; it may be null (every destination then fails).
    explicit NavAgent(const NavMesh* mesh, const AgentDef& def = {});

    void SetMesh(const NavMesh* mesh);
    AgentDef& Def() { return def; }
    const AgentDef& Def() const { return def; }

    // Moves the destination to the nearest point on the mesh and plans a path to it. Returns
    // false, keeping the old path, when no mesh point is near. An unreachable destination
    // gives a partial path to the closest reachable point.
    bool SetDestination(glm::vec3 target);
    void ResetPath();

    // Advances by `dt` seconds.
    void Update(float dt);

    // Teleports to the nearest mesh point; clears the path and the velocity.
    bool Warp(glm::vec3 point);
    // Places the agent without clearing its path (the owner moved it); the path is replanned.
    void SetPosition(glm::vec3 point);

    bool IsStopped() const { return isStopped; }
    // A stopped agent brakes to a halt and keeps its path; clearing the flag resumes.
    void SetStopped(bool stopped) { isStopped = stopped; }

    glm::vec3 Position() const { return position; }
    float Yaw() const { return yaw; }  // [deg]
    void SetYaw(float degrees) { yaw = degrees; }
    glm::vec3 Velocity() const { return velocity; }
    glm::vec3 Destination() const { return destination; }
    bool HasPath() const { return hasPath; }
    PathStatus Status() const { return pathStatus; }
    // The remaining corners: the agent's position first, the destination last.
    std::vector<glm::vec3> Corners() const;
    // [m] along the remaining path; infinity while no path is known.
    float RemainingDistance() const;

  private:
    void Replan();

    const NavMesh* mesh;
    AgentDef def;
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    glm::vec3 destination{0.0f};
    float yaw = 0.0f;
    float speedAlongPath = 0.0f;
    std::vector<glm::vec3> corners;  // corners still ahead, the destination last
    PathStatus pathStatus = PathStatus::None;
    bool hasPath = false;
    bool distanceKnown = false;
    bool isStopped = false;
};

}  // namespace engine::nav

// ------------------------------------------------------------------------------------------
// Scene side: the level's mesh and the NavMeshAgent component.

namespace engine {

// The current level's navigation mesh: created on first use by World::GetSystem<NavSystem>().
class NavSystem final : public WorldSystem {
  public:
    explicit NavSystem(World& world);

    // What a mesh for the current scene is made from: the objects tagged "Ground" (their box
    // collider's top face, or a unit square under their transform) minus the objects tagged
    // "Obstacle" and every solid collider of scenery (objects with neither a Rigidbody nor a
    // NavMeshAgent, here or above). A ground object without a usable footprint is logged.
    static nav::NavInputs CollectInputs(World& world, const nav::NavBuildSettings& settings = {});

    // The level's way in: the baked file when it is current, else a build with a warning.
    // False (with an error naming the level) when there is no mesh to be had.
    bool LoadForScene(const std::filesystem::path& bakedFile, const std::string& levelName,
                      const nav::NavBuildSettings& settings = {});
    void SetMesh(nav::NavMesh mesh);
    void ClearMesh();
    // Valid until the mesh is replaced or cleared; nullptr while there is none.
    const nav::NavMesh* mesh() const { return current ? &*current : nullptr; }
    // Changes whenever the mesh does, so agents know to re-place themselves.
    int generation() const { return meshGeneration; }

    void OnSceneUnloaded() override { ClearMesh(); }

  private:
    World& owner;
    std::optional<nav::NavMesh> current;
    int meshGeneration = 0;
};

// Moves its object over the level's navigation mesh along planned paths (see nav::NavAgent).
// Position and rotation are written to the transform every Update; moving the transform from
// game code re-places the agent there.
class NavMeshAgent final : public Component {
  public:
    // Authored fields; changes take effect at the next Update.
    float speed = 3.5f;             // [m/s]
    float angularSpeed = 120.0f;    // [deg/s]
    float acceleration = 8.0f;      // [m/s^2]
    float stoppingDistance = 0.0f;  // [m]
    bool autoBraking = true;
    bool updatePosition = true;
    bool updateRotation = true;
    float radius = 0.5f;  // [m] kept for templates: the mesh is eroded by its build radius
    float height = 2.0f;  // [m] likewise

    // Plans a path to the nearest mesh point; false (keeping the old path) when there is none.
    bool SetDestination(Vec3 target);
    Vec3 destination() const { return agent.Destination(); }
    bool hasPath() const { return agent.HasPath(); }
    bool pathPending() const { return false; }  // paths are planned at once
    // [m] along the path; infinity while no path is known.
    float remainingDistance() const { return agent.RemainingDistance(); }
    Vec3 velocity() const { return agent.Velocity(); }
    bool isStopped() const { return agent.IsStopped(); }
    void SetIsStopped(bool value) { agent.SetStopped(value); }
    bool isOnNavMesh() const { return onMesh; }
    // The remaining corners, the agent's position first and the destination last.
    std::vector<Vec3> pathCorners() const { return agent.Corners(); }
    void ResetPath() { agent.ResetPath(); }
    // Teleports to the nearest mesh point, clearing the path and the velocity.
    bool Warp(Vec3 position);

    void OnEnable() override;
    void Update() override;

  private:
    void Bind();
    void PushSettings();
    void WriteTransform(float previousYaw);

    nav::NavAgent agent{nullptr};
    int boundGeneration = -1;
    bool onMesh = false;
    Vec3 writtenPosition{0.0f};
};

// Registers the module's component (NavMeshAgent) with the template loader. The app, the tools and
// the test programs call it once before loading templates; calling it again does nothing.
void RegisterNavTypes();

}  // namespace engine
