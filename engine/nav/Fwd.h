#pragma once
// Forward declarations of the navigation module.

namespace engine::nav {

struct NavBuildSettings;
struct NavGround;
struct NavObstacle;
struct NavInputs;
struct NavPath;
struct NavRayHit;
struct AgentDef;
class NavMesh;
class NavAgent;

}  // namespace engine::nav
