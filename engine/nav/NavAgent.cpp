/*
 * Moves an agent along a polyline of corners planned on a navigation mesh. SetDestination snaps
 * the target to the mesh and stores the corners ahead of the agent; Update then picks a speed,
 * walks those corners, erasing the ones it passes, and turns the yaw towards the motion. The route
 * is position followed by corners, so placing the agent elsewhere has to replan or drop the path.
 * Distances are flat, in x and z, while height is carried along.
 */
#include "engine/nav/Nav.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

namespace engine::nav {
namespace {

// Closer than this to the destination counts as arrived: the path is then cleared.
constexpr float kArrivedEpsilon = 1e-3f;

float FlatDistance(glm::vec3 a, glm::vec3 b) {
    return glm::length(glm::vec2(b.x - a.x, b.z - a.z));
}

// Signed shortest turn from `from` to `to` in degrees, in (-180, 180].
float DeltaAngle(float from, float to) {
    // fmod keeps the sign of its first operand, so a negative remainder is lifted by 360 before
    // the longer way round is folded back. From 350 to 10, -340 becomes 20; from 10 to 350, 340
    // becomes -20.
    float delta = std::fmod(to - from, 360.0f);
    if (delta < 0.0f) {
        delta += 360.0f;
    }
    return delta > 180.0f ? delta - 360.0f : delta;
}

}  // namespace

NavAgent::NavAgent(const NavMesh* mesh, const AgentDef& def) : mesh(mesh), def(def) {}

void NavAgent::SetMesh(const NavMesh* newMesh) {
    mesh = newMesh;
    ResetPath();
}

// Each failure returns before a member is written, so the agent keeps following its earlier path.
bool NavAgent::SetDestination(glm::vec3 target) {
    if (mesh == nullptr || !mesh->IsValid()) {
        return false;
    }
    std::optional<glm::vec3> onMesh = mesh->NearestPoint(target, {5.0f, 10.0f, 5.0f});
    if (!onMesh) {
        return false;
    }
    const NavPath path = mesh->FindPath(position, *onMesh);
    if (path.status == PathStatus::None) {
        return false;
    }
    destination = *onMesh;
    pathStatus = path.status;
    // The first corner is the agent's own position; keep only what lies ahead.
    corners.assign(path.corners.begin() + 1, path.corners.end());
    // A path of one corner has nothing ahead of it; that corner is kept so that back() below has
    // an element.
    if (corners.empty()) {
        corners.push_back(path.corners.front());
    }
    // For a partial path this is the reachable end, not the requested target. Update tests arrival
    // against it, so the agent can finish there.
    destination = corners.back();
    hasPath = true;
    distanceKnown = true;
    return true;
}

void NavAgent::ResetPath() {
    corners.clear();
    hasPath = false;
    distanceKnown = false;
    pathStatus = PathStatus::None;
}

void NavAgent::Replan() {
    if (hasPath) {
        const glm::vec3 goal = destination;
        // A failed SetDestination leaves the old corners, which were planned from a position the
        // agent may have left, so they are dropped.
        if (!SetDestination(goal)) {
            ResetPath();
        }
    }
}

bool NavAgent::Warp(glm::vec3 point) {
    glm::vec3 target = point;
    if (mesh != nullptr && mesh->IsValid()) {
        std::optional<glm::vec3> onMesh = mesh->NearestPoint(point, {5.0f, 10.0f, 5.0f});
        if (!onMesh) {
            return false;
        }
        target = *onMesh;
    }
    position = target;
    velocity = glm::vec3(0.0f);
    speedAlongPath = 0.0f;
    ResetPath();
    return true;
}

void NavAgent::SetPosition(glm::vec3 point) {
    position = point;
    Replan();
}

std::vector<glm::vec3> NavAgent::Corners() const {
    std::vector<glm::vec3> result;
    if (!hasPath) {
        return result;
    }
    result.reserve(corners.size() + 1);
    result.push_back(position);
    result.insert(result.end(), corners.begin(), corners.end());
    return result;
}

// Infinite while no destination is known. After arrival hasPath is false but the distance stays
// known, measured straight to the destination.
float NavAgent::RemainingDistance() const {
    if (!distanceKnown) {
        return std::numeric_limits<float>::infinity();
    }
    if (!hasPath) {
        return FlatDistance(position, destination);
    }
    float distance = 0.0f;
    glm::vec3 from = position;
    for (glm::vec3 corner : corners) {
        distance += FlatDistance(from, corner);
        from = corner;
    }
    return distance;
}

void NavAgent::Update(float dt) {
    if (dt <= 0.0f) {
        return;
    }
    const float remaining = hasPath ? RemainingDistance() : 0.0f;

    // The speed along the path rises or falls by at most acceleration * dt towards the
    // desired speed. Braking aims to stop at the stopping distance, using the same
    // acceleration as a deceleration (v^2 = 2 a d).
    float desired = 0.0f;
    if (hasPath && !isStopped) {
        const float toStop = remaining - def.stoppingDistance;
        if (toStop > 0.0f) {
            desired = def.speed;
            if (def.autoBraking) {
                // With acceleration 8 and 1 unit to go the limit is sqrt(16) = 4; with 0.25 to go
                // it is 2.
                desired = std::min(desired, std::sqrt(2.0f * def.acceleration * toStop));
            }
        }
    }
    const float step = def.acceleration * dt;
    if (speedAlongPath < desired) {
        speedAlongPath = std::min(desired, speedAlongPath + step);
    } else {
        speedAlongPath = std::max(desired, speedAlongPath - step);
    }

    glm::vec3 direction(0.0f);
    if (hasPath && speedAlongPath > 0.0f) {
        // Walk the polyline, turning at corners, never past the destination nor, when
        // braking, past the stopping point (reaching it ends the motion).
        float travel = speedAlongPath * dt;
        bool reachedStop = false;
        if (def.autoBraking) {
            // An agent already inside the stopping distance gets room 0 and halts at once instead
            // of slowing down over several updates.
            const float room = std::max(0.0f, remaining - def.stoppingDistance);
            if (travel >= room) {
                travel = room;
                reachedStop = true;
            }
        }
        const glm::vec3 start = position;
        // Travel left over at a corner is spent on the next leg: with 3 to travel and a corner 1
        // away, 2 remain. In the else branch toCorner > travel > 0, so it cannot divide by zero.
        while (travel > 0.0f && !corners.empty()) {
            const float toCorner = FlatDistance(position, corners.front());
            if (toCorner <= travel) {
                travel -= toCorner;
                position = corners.front();
                if (corners.size() == 1) {
                    break;  // at the destination
                }
                corners.erase(corners.begin());
            } else {
                const glm::vec3 delta = corners.front() - position;
                position += delta * (travel / toCorner);
                travel = 0.0f;
            }
        }
        const glm::vec3 moved = position - start;
        const float movedFlat = glm::length(glm::vec2(moved.x, moved.z));
        if (movedFlat > 1e-6f) {
            // Dividing the net move by its flat length makes the horizontal speed equal
            // speedAlongPath, while y carries the slope.
            direction = moved / movedFlat;
        }
        if (reachedStop) {
            speedAlongPath = 0.0f;
        }
        velocity = direction * speedAlongPath;
        if (FlatDistance(position, destination) <= kArrivedEpsilon) {
            position = destination;
            speedAlongPath = 0.0f;
            velocity = glm::vec3(0.0f);
            corners.clear();
            hasPath = false;  // arrived: the distance stays known (zero)
        }
    } else if (!hasPath || speedAlongPath == 0.0f) {
        velocity = glm::vec3(0.0f);
    }
    if (hasPath && speedAlongPath == 0.0f) {
        velocity = glm::vec3(0.0f);
    }

    if (def.updateRotation && (direction.x != 0.0f || direction.z != 0.0f)) {
        // atan2(x, z) puts yaw 0 along +z and yaw 90 along +x.
        const float wanted = glm::degrees(std::atan2(direction.x, direction.z));
        const float delta = DeltaAngle(yaw, wanted);
        const float maxTurn = def.angularSpeed * dt;
        yaw += std::clamp(delta, -maxTurn, maxTurn);
        // Brings the yaw back to 0 up to 360, so -10 becomes 350.
        yaw = std::fmod(yaw + 360.0f, 360.0f);
    }
}

}  // namespace engine::nav
