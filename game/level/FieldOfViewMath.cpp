// The geometry of the vision fan, apart from any scene: ray yaws, edge bisection, rim points.
#include <cmath>

#include "game/level/FieldOfView.h"

namespace game {

namespace {
bool IsZero(const engine::Vec3& v) {
    return v.x == 0 && v.y == 0 && v.z == 0;
}
}  // namespace

int ViewFanShape::StepCount() const {
    // An opening of 45 degrees at 0.5 rays per degree gives 22.5, which rounds to 22 steps.
    return engine::math::RoundToInt(viewAngle * meshResolution);
}

// Needs a step count other than zero, which DrawFieldOfView checks first. With the eye at 90, an
// opening of 60 and 30 steps, ray 0 lies at 60 and ray 30 at 120.
float ViewFanShape::RayAngle(int i) const {
    const float stepAngleSize = viewAngle / static_cast<float>(StepCount());
    return eyeYaw - viewAngle / 2 + stepAngleSize * static_cast<float>(i);
}

EdgeInfo FindEdge(const ViewFanShape& shape, const ViewCastInfo& minViewCast,
                  const ViewCastInfo& maxViewCast, const ViewCaster& cast) {
    float minAngle = minViewCast.angle;
    float maxAngle = maxViewCast.angle;
    EdgeInfo edge;
    // Each pass halves the gap: rays 2 degrees apart are narrowed to 0.125 degrees after four
    // passes. With no passes both points stay zero and the rim gets no extra point.
    for (int i = 0; i < shape.edgeResolveIterations; ++i) {
        const float angle = (minAngle + maxAngle) / 2;
        const ViewCastInfo next = cast(angle);
        // A ray counts as the first side only if it agrees on hitting and its length is within the
        // threshold, so a jump from a near wall to a far one also separates the sides.
        const bool sameSide = next.hit == minViewCast.hit &&
                              std::abs(minViewCast.dst - next.dst) <= shape.edgeDstThreshold;
        if (sameSide) {
            minAngle = angle;
            edge.pointA = next.point;
        } else {
            maxAngle = angle;
            edge.pointB = next.point;
        }
    }
    return edge;
}

void BuildViewPoints(const ViewFanShape& shape, std::span<const ViewCastInfo> rays,
                     const ViewCaster& cast, std::vector<engine::Vec3>& out) {
    out.clear();
    for (std::size_t i = 0; i < rays.size(); ++i) {
        const ViewCastInfo& next = rays[i];
        if (i > 0) {
            const ViewCastInfo& old = rays[i - 1];
            const bool edgeExceeded =
                old.hit && next.hit && std::abs(old.dst - next.dst) > shape.edgeDstThreshold;
            if (old.hit != next.hit || edgeExceeded) {
                const EdgeInfo edge = FindEdge(shape, old, next, cast);
                // The first side's point goes in before the second's, which keeps the rim in order
                // of yaw for the triangles.
                if (!IsZero(edge.pointA)) {
                    out.push_back(edge.pointA);
                }
                if (!IsZero(edge.pointB)) {
                    out.push_back(edge.pointB);
                }
            }
        }
        out.push_back(next.point);
    }
}

void BuildFanTriangles(int pointCount, std::vector<int>& out) {
    out.clear();
    const int vertexCount = pointCount + 1;
    // Four rim points make five vertices and three triangles: (0, 1, 2), (0, 2, 3) and (0, 3, 4).
    // Fewer than two points make none.
    for (int i = 0; i < vertexCount - 2; ++i) {
        out.push_back(0);
        out.push_back(i + 1);
        out.push_back(i + 2);
    }
}

}  // namespace game
