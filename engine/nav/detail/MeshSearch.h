#pragma once
// Polygon searches over a built one-tile Detour mesh that answer exactly as Detour's own
// searches do while looking at far fewer polygons: the cost of a path query is mostly these
// searches, so they decide how long a game waits for a new destination.
//
// Internal to the navigation module: callers use NavMesh.

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <vector>

namespace engine::nav::detail {

class MeshSearch {
  public:
    // Reads the mesh's single tile: polygon bounds and connected islands. `mesh` and `query`
    // must outlive the search and keep their data. The searches reuse scratch memory, so
    // one search object serves one thread at a time (as a dtNavMeshQuery does).
    // `maxNodes` is the query's node pool size.
    void Init(const dtNavMesh& mesh, const dtNavMeshQuery& query, int maxNodes);

    // The polygon and point dtNavMeshQuery::findNearestPoly gives for the same box: every
    // polygon the box touches is ranked by how near its bounds lie, and only those that
    // could still beat the best so far are measured exactly. 0 when the box holds none.
    dtPolyRef Nearest(const float* center, const float* halfExtents, const dtQueryFilter& filter,
                      float* nearest) const;

    // The connected part of the mesh `ref` belongs to (polygons joined by links).
    int Island(dtPolyRef ref) const;

    // Of the polygons of island `label` that pass `filter`, the one nearest to `point` in
    // the ground plane (distance 0 when the point lies over it; the lowest polygon index
    // among equals). 0 when the island has no such polygon.
    dtPolyRef NearestInIsland(int label, const float* point, const dtQueryFilter& filter) const;

    // The polygon corridor and status dtNavMeshQuery::findPath gives for the same arguments:
    // the same A* over the same costs (polygon to polygon through the middle of the edge
    // first crossed), on arrays indexed by polygon and precomputed edge middles instead of
    // Detour's node hash. Hands the query to Detour itself on meshes it was not set up for.
    dtStatus FindPath(dtPolyRef startRef, dtPolyRef endRef, const float* startPos,
                      const float* endPos, const dtQueryFilter& filter, dtPolyRef* path,
                      int* pathCount, int maxPath) const;

    // The corners dtNavMeshQuery::findStraightPath gives for a corridor (no options, points
    // only): the same funnel over the same portals, read from the precomputed ways out
    // instead of a link walk per portal. Hands corridors it does not know to Detour.
    dtStatus StraightPath(const float* startPos, const float* endPos, const dtPolyRef* path,
                          int pathSize, float* straightPath, int* straightPathCount,
                          int maxStraightPath) const;

  private:
    struct Bounds {
        float minX, minZ, maxX, maxZ;
    };
    struct Candidate {
        float lowerBound;  // squared plane distance from the point to the polygon's bounds
        int order;         // rank among equals: Detour's visiting order or the polygon index
        dtPolyRef ref;
    };
    class Collector;
    // A way out of a polygon: the neighbour (with its flags and area, kept here so that the
    // search reads no polygon) and the edge crossed, its ends as seen from inside this
    // polygon (the portal's left and right) and its middle.
    struct Step {
        int to;
        unsigned short toFlags;
        unsigned char toArea;
        float left[3];
        float right[3];
        float middle[3];
    };
    // A* state of one polygon; `stamp` tells whether it belongs to the current search.
    struct Node {
        float cost;
        float total;
        float pos[3];
        int parent;
        int heapIndex;
        unsigned stamp;
        unsigned char flags;
    };

    // The open list: a binary heap on `total` that moves entries exactly as Detour's does,
    // so that equal totals leave it in the same order.
    struct HeapEntry {
        float total;
        int node;
    };
    void HeapPush(int node) const;
    int HeapPop() const;
    void HeapUp(int position, HeapEntry entry) const;
    void HeapDown(int position, HeapEntry entry) const;

    // The polygon index of a reference into this mesh's tile, or -1.
    int IndexOf(dtPolyRef ref) const;
    const Step* StepBetween(int from, int to) const;
    // Detour's nearest polygon in one box; `distance` is its measure (a squared length).
    dtPolyRef NearestInBox(const float* center, const float* halfExtents,
                           const dtQueryFilter& filter, float* nearest, float* distance) const;
    // Fills `candidates` with the polygons Detour's box query visits, in its order.
    void Collect(const float* center, const float* halfExtents, const dtQueryFilter& filter,
                 int islandLabel) const;

    const dtNavMesh* mesh = nullptr;
    const dtNavMeshQuery* query = nullptr;
    const dtMeshTile* tile = nullptr;
    dtPolyRef refBase = 0;  // reference of the tile's polygon 0
    int polyCount = 0;
    std::vector<Bounds> bounds;  // by polygon index
    std::vector<int> island;     // by polygon index
    mutable std::vector<Candidate> candidates;
    bool ownPaths = false;             // whether FindPath runs its own search on this mesh
    std::vector<int> firstStep;        // by polygon index, into `steps`, one past the end last
    std::vector<Step> steps;           // in Detour's link order
    std::vector<unsigned char> areas;  // by polygon index
    mutable std::vector<Node> nodes;
    mutable std::vector<HeapEntry> heap;
    mutable int heapSize = 0;
    mutable std::vector<const Step*> portals;
    mutable unsigned searchStamp = 0;
};

}  // namespace engine::nav::detail
