#pragma once
// A guard's sight: every 0.2 s it looks for targets inside the sector in front of its eye that
// no wall hides, and tells its guard to shoot, turn and, once the target is lost, to chase.
// Every frame, after all per-frame updates, it rebuilds the fan drawn on the floor: the same
// sector clipped by the walls, tinted with the alert colour while a target is seen.
//
// The component sits on a child of the guard; its transform is the eye. Angles are yaws in
// degrees about +y (0 along +z, 90 along +x).

#include <functional>
#include <span>
#include <vector>

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"

namespace engine {
class MeshRenderer;
}

namespace game {

class Enemy;

// One ray of the fan: whether it met a wall, where it ended, its length and its yaw.
struct ViewCastInfo {
    bool hit = false;
    engine::Vec3 point{0};
    float dst = 0;
    float angle = 0;
};

// The last ray end on each side of an edge found by bisection; zero means none on that side.
struct EdgeInfo {
    engine::Vec3 pointA{0};
    engine::Vec3 pointB{0};
};

// The numbers that shape a fan.
struct ViewFanShape {
    float eyeYaw = 0;          // [deg]
    float viewAngle = 0;       // [deg] full opening
    float meshResolution = 0;  // rays per degree
    int edgeResolveIterations = 0;
    float edgeDstThreshold = 0;  // [m]

    // viewAngle * meshResolution rounded half to even.
    int StepCount() const;
    // Yaw of ray i, for i in 0..StepCount().
    float RayAngle(int i) const;
};

using ViewCaster = std::function<ViewCastInfo(float globalAngle)>;

// Bisects between two casts for the yaw where the wall's outline changes. The test is always
// made against `minViewCast`, the first cast passed in.
EdgeInfo FindEdge(const ViewFanShape& shape, const ViewCastInfo& minViewCast,
                  const ViewCastInfo& maxViewCast, const ViewCaster& cast);

// The points of the fan's rim in world space, from the StepCount() + 1 casts of the sector's
// rays (`rays[i]` along RayAngle(i)), with up to two points inserted at every edge.
void BuildViewPoints(const ViewFanShape& shape, std::span<const ViewCastInfo> rays,
                     const ViewCaster& cast, std::vector<engine::Vec3>& out);

// The fan's triangles over `pointCount` rim points and the eye (vertex 0): (0, i + 1, i + 2).
void BuildFanTriangles(int pointCount, std::vector<int>& out);

class FieldOfView : public engine::Component {
  public:
    // One search: fills `visibleTargets` and tells the guard what it sees.
    void FindVisibleTargets();
    ViewCastInfo ViewCast(float globalAngle) const;
    // The unit direction of a yaw; a local yaw is relative to the eye's.
    engine::Vec3 DirFromAngle(float angleInDegrees, bool angleIsGlobal) const;
    // Rebuilds the fan mesh from the eye's current pose.
    void DrawFieldOfView();
    ViewFanShape Shape() const;

    const std::vector<engine::Ref<engine::Transform>>& VisibleTargets() const {
        return visibleTargets;
    }
    // The fan as last drawn, in the local space of its mesh holder: vertex 0 is the eye.
    const std::vector<engine::Vec3>& FanVertices() const { return vertices; }
    const std::vector<int>& FanTriangles() const { return triangles; }
    // The fan's rim as last drawn, in world space.
    const std::vector<engine::Vec3>& FanPoints() const { return viewPoints; }
    engine::Color CurrentColor() const;

    void Start() override;
    void LateUpdate() override;

    // Authored.
    engine::Color alertColor{1, 0, 0, 0.5f};
    float viewRadius = 0;
    float viewAngle = 0;
    int targetMask = 0;    // layers searched for targets
    int obstacleMask = 0;  // layers that block sight
    float meshResolution = 0;
    int edgeResolveIterations = 0;
    float edgeDstThreshold = 0;

    bool justSawPlayer = false;
    std::vector<engine::Ref<engine::Transform>> visibleTargets;

  private:
    engine::Coroutine FindTargetsWithDelay(float delay);
    void SetColor(const engine::Color& color);

    engine::Ref<engine::MeshRenderer> viewMeshFilter;
    engine::Color defaultColor{1, 1, 1, 1};
    engine::Ref<Enemy> enemyScript;
    // Scratch and result buffers, kept between frames.
    std::vector<engine::Vec3> viewPoints;
    std::vector<engine::Vec3> vertices;
    std::vector<int> triangles;
    std::vector<ViewCastInfo> rays;
    std::vector<engine::Vec2> directions;
    std::vector<engine::physics::FanHit> hits;
};

}  // namespace game
