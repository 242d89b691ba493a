// The nearest-polygon half of MeshSearch: ranked nearest-point searches and islands. The
// path half (A* and corners) is in MeshPath.cpp.
#include "engine/nav/detail/MeshSearch.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

namespace engine::nav::detail {
namespace {

// A candidate is skipped only when its bound exceeds the best distance by more than this:
// the bounds come from the polygon's corners while Detour measures to its detail edges,
// which may stray from the corners' box by a rounding error.
float Slack(float bestSquared) {
    return bestSquared * 1e-3f + 1e-5f;
}

}  // namespace

class MeshSearch::Collector final : public dtPolyQuery {
  public:
    Collector(const MeshSearch& search, const float* point, int islandLabel)
        : search(search), x(point[0]), z(point[2]), islandLabel(islandLabel) {}

    void process(const dtMeshTile* tile, dtPoly** polys, dtPolyRef* refs, int count) override {
        if (tile != search.tile) {
            return;  // the searches cover the mesh's first tile only
        }
        for (int i = 0; i < count; ++i) {
            const int index = static_cast<int>(polys[i] - tile->polys);
            if (islandLabel >= 0 && search.island[index] != islandLabel) {
                continue;
            }
            const Bounds& b = search.bounds[index];
            const float dx = std::max({b.minX - x, 0.0f, x - b.maxX});
            const float dz = std::max({b.minZ - z, 0.0f, z - b.maxZ});
            const int order = islandLabel >= 0 ? index : visited++;
            search.candidates.push_back({dx * dx + dz * dz, order, refs[i]});
        }
    }

  private:
    const MeshSearch& search;
    const float x, z;
    const int islandLabel;
    int visited = 0;
};

void MeshSearch::Init(const dtNavMesh& navMesh, const dtNavMeshQuery& navQuery, int maxNodes) {
    mesh = &navMesh;
    query = &navQuery;
    tile = navMesh.getTile(0);
    refBase = tile != nullptr ? navMesh.getPolyRefBase(tile) : 0;
    const int count = tile != nullptr && tile->header != nullptr ? tile->header->polyCount : 0;
    polyCount = count;

    bounds.resize(count);
    for (int i = 0; i < count; ++i) {
        const dtPoly& poly = tile->polys[i];
        Bounds b{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
        for (int v = 0; v < poly.vertCount; ++v) {
            const float* p = &tile->verts[poly.verts[v] * 3];
            b = {std::min(b.minX, p[0]), std::min(b.minZ, p[2]), std::max(b.maxX, p[0]),
                 std::max(b.maxZ, p[2])};
        }
        bounds[i] = b;
    }

    // Flood fill over the links, so that a path to another island can aim straight at the
    // closest reachable polygon instead of searching the whole start island for it.
    island.assign(count, -1);
    std::vector<int> stack;
    int label = 0;
    for (int seed = 0; seed < count; ++seed) {
        if (island[seed] >= 0) {
            continue;
        }
        island[seed] = label;
        stack.push_back(seed);
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            for (unsigned k = tile->polys[i].firstLink; k != DT_NULL_LINK;
                 k = tile->links[k].next) {
                const int j = static_cast<int>(mesh->decodePolyIdPoly(tile->links[k].ref));
                if (j >= 0 && j < count && island[j] < 0) {
                    island[j] = label;
                    stack.push_back(j);
                }
            }
        }
        ++label;
    }
    candidates.reserve(count);

    // The ways out of every polygon, in link order. The middle of an edge is worked out as
    // Detour does, from the first link to that neighbour. The own search covers one tile
    // without off-mesh links (no clipped portals), with a node for every polygon.
    ownPaths = tile != nullptr && count > 0 && count <= maxNodes;
    firstStep.assign(count + 1, 0);
    steps.clear();
    for (int i = 0; i < count && ownPaths; ++i) {
        const dtPoly& poly = tile->polys[i];
        firstStep[i] = static_cast<int>(steps.size());
        if (poly.getType() != DT_POLYTYPE_GROUND) {
            ownPaths = false;
        }
        for (unsigned k = poly.firstLink; k != DT_NULL_LINK; k = tile->links[k].next) {
            const dtLink& link = tile->links[k];
            if (link.ref == 0) {
                continue;
            }
            const unsigned j = mesh->decodePolyIdPoly(link.ref);
            if (link.side != 0xff || j >= static_cast<unsigned>(count) ||
                mesh->decodePolyIdTile(link.ref) != mesh->decodePolyIdTile(refBase)) {
                ownPaths = false;
                break;
            }
            const dtLink* first = &link;
            for (unsigned f = poly.firstLink; f != DT_NULL_LINK; f = tile->links[f].next) {
                if (tile->links[f].ref == link.ref) {
                    first = &tile->links[f];
                    break;
                }
            }
            const float* left = &tile->verts[poly.verts[first->edge] * 3];
            const float* right = &tile->verts[poly.verts[(first->edge + 1) % poly.vertCount] * 3];
            const dtPoly& neighbour = tile->polys[j];
            Step step{static_cast<int>(j), neighbour.flags, neighbour.getArea(), {}, {}, {}};
            dtVcopy(step.left, left);
            dtVcopy(step.right, right);
            for (int a = 0; a < 3; ++a) {
                step.middle[a] = (left[a] + right[a]) * 0.5f;
            }
            steps.push_back(step);
        }
    }
    firstStep[count] = static_cast<int>(steps.size());
    areas.clear();
    if (ownPaths) {
        for (int i = 0; i < count; ++i) {
            areas.push_back(tile->polys[i].getArea());
        }
    } else {
        firstStep.clear();
        steps.clear();
    }
    nodes.assign(ownPaths ? count : 0, Node{});
    // One spare entry past the last node keeps the step down free of a bounds test.
    heap.assign(nodes.size() + 1, HeapEntry{});
    heapSize = 0;
    portals.reserve(nodes.size());
    searchStamp = 0;
}

int MeshSearch::IndexOf(dtPolyRef ref) const {
    // A tile's references are its base plus the polygon index.
    const dtPolyRef index = ref - refBase;
    return tile != nullptr && ref >= refBase && index < static_cast<dtPolyRef>(polyCount)
               ? static_cast<int>(index)
               : -1;
}

const MeshSearch::Step* MeshSearch::StepBetween(int from, int to) const {
    for (int k = firstStep[from]; k < firstStep[from + 1]; ++k) {
        if (steps[k].to == to) {
            return &steps[k];
        }
    }
    return nullptr;
}

void MeshSearch::Collect(const float* center, const float* halfExtents, const dtQueryFilter& filter,
                         int islandLabel) const {
    candidates.clear();
    Collector collector(*this, center, islandLabel);
    query->queryPolygons(center, halfExtents, &filter, &collector);
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.lowerBound < b.lowerBound || (a.lowerBound == b.lowerBound && a.order < b.order);
    });
}

dtPolyRef MeshSearch::Nearest(const float* center, const float* halfExtents,
                              const dtQueryFilter& filter, float* nearest) const {
    if (tile == nullptr || !dtVisfinite(center) || !dtVisfinite(halfExtents)) {
        return 0;
    }
    // Most points lie on or right beside the mesh, and most others inside an obstacle near
    // its edge: growing boxes find their polygon, and a polygon nearer than a box's half size
    // is the answer of the whole box too, since any polygon nearer still reaches into it.
    for (const float half : {0.25f, 2.0f}) {
        if (halfExtents[0] <= half && halfExtents[2] <= half) {
            break;
        }
        const float box[3] = {std::min(halfExtents[0], half), halfExtents[1],
                              std::min(halfExtents[2], half)};
        float found[3];
        float distance = 0.0f;
        const dtPolyRef ref = NearestInBox(center, box, filter, found, &distance);
        if (ref != 0 && distance < half * half) {
            dtVcopy(nearest, found);
            return ref;
        }
    }
    float distance = 0.0f;
    return NearestInBox(center, halfExtents, filter, nearest, &distance);
}

dtPolyRef MeshSearch::NearestInBox(const float* center, const float* halfExtents,
                                   const dtQueryFilter& filter, float* nearest,
                                   float* distance) const {
    Collect(center, halfExtents, filter, -1);

    // Detour's measure: a point over a polygon is as near as its height above it, less the
    // climb height; any other point by its squared straight distance. Of equal ones the
    // first visited wins. A polygon's distance is never below the plane distance to its
    // bounds, which ranks the candidates.
    const float climb = tile->header->walkableClimb;
    float best = FLT_MAX;
    int bestOrder = INT_MAX;
    dtPolyRef bestRef = 0;
    for (const Candidate& c : candidates) {
        if (c.lowerBound > best + Slack(best)) {
            break;
        }
        float closest[3];
        bool over = false;
        if (dtStatusFailed(query->closestPointOnPoly(c.ref, center, closest, &over))) {
            continue;
        }
        float diff[3];
        dtVsub(diff, center, closest);
        float d;
        if (over) {
            d = std::abs(diff[1]) - climb;
            d = d > 0.0f ? d * d : 0.0f;
        } else {
            d = dtVlenSqr(diff);
        }
        if (d < best || (bestRef != 0 && d == best && c.order < bestOrder)) {
            best = d;
            bestOrder = c.order;
            bestRef = c.ref;
            dtVcopy(nearest, closest);
        }
    }
    *distance = best;
    return bestRef;
}

int MeshSearch::Island(dtPolyRef ref) const {
    if (tile == nullptr || !mesh->isValidPolyRef(ref)) {
        return -1;
    }
    return island[mesh->decodePolyIdPoly(ref)];
}

dtPolyRef MeshSearch::NearestInIsland(int label, const float* point,
                                      const dtQueryFilter& filter) const {
    if (tile == nullptr || !dtVisfinite(point)) {
        return 0;
    }
    const dtMeshHeader& header = *tile->header;
    // The box half size at which the search box holds the whole tile.
    const float reach = std::max({point[0] - header.bmin[0], header.bmax[0] - point[0],
                                  point[2] - header.bmin[2], header.bmax[2] - point[2], 0.0f});
    const float height =
        std::max(std::abs(header.bmax[1] - point[1]), std::abs(point[1] - header.bmin[1])) + 1.0f;
    const dtPolyRef base = mesh->getPolyRefBase(tile);

    // Grow a box round the point until the nearest polygon found in it is nearer than the
    // box's half size: any polygon nearer still then lies in the box too.
    for (float half = 1.0f;; half *= 2.0f) {
        const bool whole = half >= reach;
        const float extents[3] = {whole ? reach + 1.0f : half, height, whole ? reach + 1.0f : half};
        Collect(point, extents, filter, label);
        float best = FLT_MAX;
        int bestIndex = -1;
        float verts[DT_VERTS_PER_POLYGON * 3];
        for (const Candidate& c : candidates) {
            if (c.lowerBound > best + Slack(best)) {
                break;
            }
            const dtPoly& poly = tile->polys[c.order];
            for (int v = 0; v < poly.vertCount; ++v) {
                dtVcopy(&verts[v * 3], &tile->verts[poly.verts[v] * 3]);
            }
            float d = 0.0f;
            if (!dtPointInPolygon(point, verts, poly.vertCount)) {
                d = FLT_MAX;
                for (int v = 0, w = poly.vertCount - 1; v < poly.vertCount; w = v++) {
                    float t;
                    d = std::min(d, dtDistancePtSegSqr2D(point, &verts[w * 3], &verts[v * 3], t));
                }
            }
            if (d < best || (d == best && c.order < bestIndex)) {
                best = d;
                bestIndex = c.order;
            }
        }
        if (bestIndex >= 0 && (whole || best < half * half)) {
            return base | static_cast<dtPolyRef>(bestIndex);
        }
        if (whole) {
            return 0;
        }
    }
}

}  // namespace engine::nav::detail
