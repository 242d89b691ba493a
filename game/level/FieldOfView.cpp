/*
 * Runs a guard's sight as two separate loops. A coroutine started in Start searches for targets,
 * narrowing the colliders in reach first by angle and then by a ray against the walls, and passes
 * the outcome to the Enemy above it. LateUpdate casts the fan's rays, has the edges refined and
 * writes the result to the mesh in the holder's local space. The loops share the eye's transform,
 * the sight settings and the mesh, whose colour belongs to the search and whose geometry belongs
 * to the drawing.
 */
#include "game/level/FieldOfView.h"

#include <cmath>

#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "game/level/Enemy.h"

namespace game {

namespace {
constexpr float kSearchDelay = 0.2f;  // [s] between two searches

// Taking x before z measures the angle from +z: (0, 0, 1) gives 0 and (1, 0, 0) gives 90. The
// vector's length does not matter.
float YawOf(const engine::Vec3& forward) {
    return glm::degrees(std::atan2(forward.x, forward.z));
}
}  // namespace

void FieldOfView::Start() {
    // The search for the guard begins at the parent. Without one the reference stays empty, and
    // sight then only tints the fan.
    if (engine::Transform* up = transform().parent()) {
        enemyScript = engine::Ref<Enemy>(up->gameObject().GetComponentInParent<Enemy>());
    }
    // The fan's holder: this object or a child turned to lie flat, as every picture is drawn in
    // its object's local x-y plane.
    viewMeshFilter = engine::Ref<engine::MeshRenderer>(
        gameObject().GetComponentInChildren<engine::MeshRenderer>());
    // Remembered before any search can tint the mesh, so that losing a target can restore it.
    if (engine::MeshRenderer* mesh = viewMeshFilter.Get()) {
        defaultColor = mesh->color;
    }
    StartCoroutine(FindTargetsWithDelay(kSearchDelay));
}

void FieldOfView::LateUpdate() {
    DrawFieldOfView();
}

engine::Coroutine FieldOfView::FindTargetsWithDelay(float delay) {
    for (;;) {
        // The wait comes first, so the first search runs one delay after Start. It counts real
        // time, so scaled game time does not change the pace of searches.
        co_await engine::WaitForSecondsRealtime(delay);
        FindVisibleTargets();
    }
}

void FieldOfView::FindVisibleTargets() {
    visibleTargets.clear();
    const engine::Vec3 eye = transform().position();
    engine::Vec3 forward = transform().forward();
    forward.y = 0;
    const std::vector<engine::Collider*> found =
        engine::Physics::OverlapSphere(eye, viewRadius, static_cast<std::uint32_t>(targetMask));
    for (engine::Collider* target : found) {
        engine::Transform& t = target->transform();
        // The sector lies in the ground plane: heights do not count.
        engine::Vec3 toTarget = t.position() - eye;
        toTarget.y = 0;
        const float distance = glm::length(toTarget);
        // A target straight above or below the eye has no direction in the plane, and dividing by
        // its distance would fail.
        if (distance <= 0) {
            continue;
        }
        const engine::Vec3 direction = toTarget / distance;
        // The opening is split evenly about the forward direction: with 90 degrees, a target 44
        // degrees off passes and one at exactly 45 does not.
        if (engine::math::Angle(forward, direction) >= viewAngle / 2) {
            continue;
        }
        engine::RaycastHit hit;
        // The ray ends at the target's distance, so a wall behind the target does not hide it.
        if (engine::Physics::Raycast(eye, direction, hit, distance,
                                     static_cast<std::uint32_t>(obstacleMask), false)) {
            continue;
        }
        SetColor(alertColor);
        justSawPlayer = true;
        visibleTargets.emplace_back(&t);
    }
    Enemy* enemy = enemyScript.Get();
    if (!visibleTargets.empty()) {
        if (enemy != nullptr) {
            enemy->ShootPlayer();
            // With several targets in view the guard turns towards the first one that passed the
            // tests, which need not be the nearest.
            enemy->StartCoroutine(enemy->RotateTowardsPlayer(visibleTargets.front()));
        }
    } else if (justSawPlayer) {
        // Clearing the flag makes the chase start once per lost sighting, on the first search that
        // finds nothing, rather than on each empty search after it.
        justSawPlayer = false;
        if (enemy != nullptr) {
            enemy->StartChasingPlayer();
        }
        SetColor(defaultColor);
    }
}

engine::Vec3 FieldOfView::DirFromAngle(float angleInDegrees, bool angleIsGlobal) const {
    if (!angleIsGlobal) {
        angleInDegrees += YawOf(transform().forward());
    }
    const float a = glm::radians(angleInDegrees);
    return {std::sin(a), 0, std::cos(a)};
}

ViewCastInfo FieldOfView::ViewCast(float globalAngle) const {
    const engine::Vec3 eye = transform().position();
    const engine::Vec3 dir = DirFromAngle(globalAngle, true);
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(eye, dir, hit, viewRadius,
                                 static_cast<std::uint32_t>(obstacleMask), false)) {
        return {true, hit.point, hit.distance, globalAngle};
    }
    // A ray that meets no wall ends on the sight radius, which gives the open part of the fan its
    // round rim.
    return {false, eye + dir * viewRadius, viewRadius, globalAngle};
}

ViewFanShape FieldOfView::Shape() const {
    ViewFanShape shape;
    shape.eyeYaw = YawOf(transform().forward());
    shape.viewAngle = viewAngle;
    shape.meshResolution = meshResolution;
    shape.edgeResolveIterations = edgeResolveIterations;
    shape.edgeDstThreshold = edgeDstThreshold;
    return shape;
}

void FieldOfView::DrawFieldOfView() {
    const ViewFanShape shape = Shape();
    const int stepCount = shape.StepCount();
    if (stepCount <= 0) {
        // No ray to cast (an opening or resolution of zero): nothing to draw.
        vertices.clear();
        triangles.clear();
        viewPoints.clear();
    } else {
        const engine::Vec3 eye = transform().position();
        // The steps are the gaps between rays, so 30 steps need 31 rays to include both borders of
        // the sector.
        const auto count = static_cast<std::size_t>(stepCount) + 1;
        const float first = shape.RayAngle(0);
        // Gives the same yaws as RayAngle(i), with the step worked out once instead of for each
        // ray.
        const float step = shape.viewAngle / static_cast<float>(stepCount);
        directions.resize(count);
        hits.resize(count);
        rays.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            const float angle = first + step * static_cast<float>(i);
            const float a = glm::radians(angle);
            // The two components are world x and z; the second becomes z again where the end of a
            // missed ray is built.
            directions[i] = {std::sin(a), std::cos(a)};
            rays[i].angle = angle;
        }
        engine::Physics::RayFan(eye, directions, viewRadius,
                                static_cast<std::uint32_t>(obstacleMask), hits, false);
        for (std::size_t i = 0; i < count; ++i) {
            ViewCastInfo& ray = rays[i];
            ray.hit = hits[i].hit;
            if (ray.hit) {
                ray.point = hits[i].point;
                ray.dst = hits[i].distance;
            } else {
                ray.point = eye + engine::Vec3(directions[i].x, 0, directions[i].y) * viewRadius;
                ray.dst = viewRadius;
            }
        }
        // The regular rays were cast together above; only the extra rays that refine an edge go
        // through ViewCast one by one.
        BuildViewPoints(
            shape, rays, [this](float angle) { return ViewCast(angle); }, viewPoints);
        const engine::MeshRenderer* mesh = viewMeshFilter.Get();
        const engine::Transform& holder = mesh != nullptr ? mesh->transform() : transform();
        // World to the holder's local space, worked out once for the whole fan (the holder is a
        // plain rotation, position and scale, as every scene object is).
        const engine::Quat toLocal = glm::conjugate(holder.rotation());
        const engine::Vec3 origin = holder.position();
        const engine::Vec3 scale = holder.lossyScale();
        const auto local = [&](const engine::Vec3& p) { return (toLocal * (p - origin)) / scale; };
        vertices.resize(viewPoints.size() + 1);
        vertices[0] = local(eye);
        for (std::size_t i = 0; i < viewPoints.size(); ++i) {
            vertices[i + 1] = local(viewPoints[i]);
        }
        BuildFanTriangles(static_cast<int>(viewPoints.size()), triangles);
    }
    // Also reached with empty buffers, so a fan without rays replaces the one drawn before.
    if (engine::MeshRenderer* mesh = viewMeshFilter.Get()) {
        mesh->vertices = vertices;
        mesh->indices = triangles;
    }
}

void FieldOfView::SetColor(const engine::Color& color) {
    if (engine::MeshRenderer* mesh = viewMeshFilter.Get()) {
        mesh->color = color;
    }
}

engine::Color FieldOfView::CurrentColor() const {
    const engine::MeshRenderer* mesh = viewMeshFilter.Get();
    return mesh != nullptr ? mesh->color : defaultColor;
}

}  // namespace game
