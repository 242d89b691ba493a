/*
 * Turns ground outlines and obstacle boxes into a one-tile Detour mesh by way of Recast, stores
 * and reloads it as a baked blob, and answers nearest-point, path and ray queries on it.
 * LoadOrBuild hashes the inputs and takes the bake if the hash stored in it matches, otherwise it
 * runs Build. Build and Deserialize both hand their tile data to Impl::Init, which owns it from
 * then on and sets up the query, filter and search that the lookups share. Path and ray queries
 * first snap their start to a polygon, and a mesh without data yields empty results rather than an
 * error.
 */
#include "engine/log/Log.h"
#include "engine/nav/Nav.h"
#include "engine/nav/detail/MeshSearch.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

namespace engine::nav {
namespace {

constexpr std::uint32_t kBakedMagic = 0x56414e56;  // "VNAV" read as little-endian bytes
constexpr std::uint32_t kBakedVersion = 1;
// Sizes the stack arrays for polygons and corners in FindPath and Raycast, and so caps how long a
// returned route can be.
constexpr int kMaxPathPolys = 512;
constexpr int kMaxQueryNodes = 4096;
// Build puts this bit on walkable polygons and the filter in Init requires it; a polygon without
// it is invisible to queries.
constexpr unsigned short kWalkableFlag = 1;
// Part of the inputs' hash: raise it whenever Build would cut a different mesh from the same
// inputs, so that older bakes count as stale.
constexpr std::uint64_t kBuildVersion = 2;

// Copied to and from the blob as raw bytes in the machine's byte order. The fields fill 24 bytes
// without gaps, reserved rounding the size up to a multiple of 8, so no padding bytes reach the
// file.
struct BakedHeader {
    std::uint32_t magic;
    std::uint32_t version;
    std::uint64_t inputsHash;
    std::uint32_t dataSize;
    std::uint32_t reserved;
};

// FNV-1a over the raw bytes of each value; -0 is folded into 0 so that equal geometry hashes
// equally however it was written.
class Hasher {
  public:
    void Add(float value) {
        if (value == 0.0f) {
            value = 0.0f;
        }
        AddBytes(&value, sizeof value);
    }
    void Add(std::uint64_t value) { AddBytes(&value, sizeof value); }
    // The state carries over from one Add to the next, so the order of the values matters as well
    // as the values.
    std::uint64_t Value() const { return hash; }

  private:
    void AddBytes(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            hash ^= bytes[i];
            hash *= 1099511628211ull;
        }
    }
    std::uint64_t hash = 14695981039346656037ull;
};

// Shoelace sum, positive when the outline runs counter-clockwise with x right and y up: the square
// (0,0), (1,0), (1,1), (0,1) gives 1. For an empty outline j wraps around, but the loop does not
// run and the result is 0.
float SignedArea(const std::vector<glm::vec2>& outline) {
    float area = 0.0f;
    for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
        area += outline[j].x * outline[i].y - outline[i].x * outline[j].y;
    }
    return 0.5f * area;
}

// Twice the signed area of abc, positive when c lies to the left of the line from a to b: (0,0),
// (1,0), (0,1) gives 1.
float Cross(glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Expects a, b, c counter-clockwise. Points on an edge count as inside, so an ear that merely
// touches another vertex is refused.
bool InsideTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    return Cross(a, b, p) >= 0.0f && Cross(b, c, p) >= 0.0f && Cross(c, a, p) >= 0.0f;
}

// Ear clipping of a simple polygon (either winding) into triangles of indices.
bool Triangulate(const std::vector<glm::vec2>& outline, std::vector<int>& triangles) {
    const int n = static_cast<int>(outline.size());
    std::vector<int> ring(n);
    for (int i = 0; i < n; ++i) {
        ring[i] = i;
    }
    // The ring of indices is reversed, not the outline, so the convexity test below can assume
    // counter-clockwise order while the output still indexes the caller's points.
    if (SignedArea(outline) < 0.0f) {
        std::reverse(ring.begin(), ring.end());
    }
    // A pass either clips one corner or returns false, so n - 3 passes are enough; the guard is
    // just an upper bound on the loop.
    int guard = 2 * n * n;
    while (ring.size() > 3 && guard-- > 0) {
        const int count = static_cast<int>(ring.size());
        bool clipped = false;
        for (int i = 0; i < count; ++i) {
            const int ia = ring[(i + count - 1) % count];
            const int ib = ring[i];
            const int ic = ring[(i + 1) % count];
            const glm::vec2 a = outline[ia], b = outline[ib], c = outline[ic];
            if (Cross(a, b, c) <= 0.0f) {
                continue;  // reflex or degenerate corner
            }
            bool empty = true;
            // Corners clipped earlier have left the ring and need no test; a remaining one inside
            // the ear would be cut off from the rest of the polygon.
            for (int k : ring) {
                if (k != ia && k != ib && k != ic && InsideTriangle(outline[k], a, b, c)) {
                    empty = false;
                    break;
                }
            }
            if (!empty) {
                continue;
            }
            triangles.insert(triangles.end(), {ia, ib, ic});
            // The neighbours of the tip are now joined by an edge. For the square above the first
            // ear is (3,0,1), which leaves the ring 1, 2, 3 as the last triangle.
            ring.erase(ring.begin() + i);
            clipped = true;
            break;
        }
        if (!clipped) {
            return false;  // self-intersecting outline
        }
    }
    if (ring.size() == 3) {
        triangles.insert(triangles.end(), {ring[0], ring[1], ring[2]});
    }
    return true;
}

// Owners of Recast's intermediate results, freed with Recast's own functions.
struct RecastBuffers {
    rcHeightfield* solid = rcAllocHeightfield();
    rcCompactHeightfield* compact = rcAllocCompactHeightfield();
    rcContourSet* contours = rcAllocContourSet();
    rcPolyMesh* polys = rcAllocPolyMesh();
    rcPolyMeshDetail* detail = rcAllocPolyMeshDetail();
    ~RecastBuffers() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(polys);
        rcFreePolyMeshDetail(detail);
    }
};

glm::vec3 ToVec(const float* p) {
    return {p[0], p[1], p[2]};
}

}  // namespace

// Lives on the heap behind NavMesh's pointer, so moving a NavMesh does not move the mesh and query
// that the search was initialised with.
struct NavMesh::Impl {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    std::uint64_t inputsHash = 0;
    detail::MeshSearch search;

    ~Impl() {
        // The query refers to the mesh, so it is freed first.
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }

    // Takes ownership of Detour tile data allocated with dtAlloc.
    Result<void> Init(unsigned char* data, int size) {
        mesh = dtAllocNavMesh();
        query = dtAllocNavMeshQuery();
        if (mesh == nullptr || query == nullptr) {
            dtFree(data);
            return Failure{"out of memory"};
        }
        // With DT_TILE_FREE_DATA the mesh frees the tile data itself, but only once init has
        // accepted it; on failure the data still belongs to this function.
        if (dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
            dtFree(data);
            return Failure{"the mesh data is damaged or of another version"};
        }
        // No dtFree here: the mesh owns the data by now and releases it in the destructor, and a
        // second free would corrupt the heap.
        if (dtStatusFailed(query->init(mesh, kMaxQueryNodes))) {
            return Failure{"could not set up the path query"};
        }
        filter.setIncludeFlags(kWalkableFlag);
        filter.setExcludeFlags(0);
        search.Init(*mesh, *query, kMaxQueryNodes);
        return {};
    }

    // Returns 0 when no polygon is found, so callers test the reference before they use the point.
    // glm stores x, y, z next to each other, which is what lets &point.x serve as a float[3].
    dtPolyRef Nearest(glm::vec3 point, glm::vec3 halfExtents, glm::vec3* nearest) const {
        const float extents[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
        return search.Nearest(&point.x, extents, filter, &nearest->x);
    }
};

// Takes the full size and halves it. The second outline coordinate is world z: center (0,0) and
// size (4,2) give (-2,-1), (2,-1), (2,1), (-2,1), all at height y.
NavGround NavGround::Rect(glm::vec2 center, glm::vec2 size, float y, std::string name) {
    const glm::vec2 h = size * 0.5f;
    NavGround ground;
    ground.outline = {center + glm::vec2(-h.x, -h.y), center + glm::vec2(h.x, -h.y),
                      center + glm::vec2(h.x, h.y), center + glm::vec2(-h.x, h.y)};
    ground.y = y;
    ground.name = std::move(name);
    return ground;
}

// Decides whether a bake is stale, so a new setting or field that changes the mesh has to be added
// here. Names are left out, since they appear in messages and not in the geometry. The order of
// pieces and obstacles counts: swapping two gives another hash.
std::uint64_t HashInputs(const NavInputs& inputs) {
    Hasher h;
    h.Add(kBuildVersion);
    const NavBuildSettings& s = inputs.settings;
    for (float v : {s.cellSize, s.cellHeight, s.agentRadius, s.agentHeight, s.agentMaxClimb,
                    s.maxSlope, s.maxEdgeError}) {
        h.Add(v);
    }
    // The counts mark where each list ends. Without them, moving a point from one outline to the
    // next could feed the same sequence of numbers.
    h.Add(static_cast<std::uint64_t>(inputs.ground.size()));
    for (const NavGround& g : inputs.ground) {
        h.Add(static_cast<std::uint64_t>(g.outline.size()));
        for (glm::vec2 p : g.outline) {
            h.Add(p.x);
            h.Add(p.y);
        }
        h.Add(g.y);
    }
    h.Add(static_cast<std::uint64_t>(inputs.obstacles.size()));
    for (const NavObstacle& o : inputs.obstacles) {
        for (float v :
             {o.center.x, o.center.y, o.halfSize.x, o.halfSize.y, o.yaw, o.yMin, o.yMax}) {
            h.Add(v);
        }
    }
    return h.Value();
}

// Measured in 3D, so slopes count, unlike the agent's flat distances. Fewer than two corners give
// 0.
float NavPath::Length() const {
    float length = 0.0f;
    for (std::size_t i = 1; i < corners.size(); ++i) {
        length += glm::distance(corners[i - 1], corners[i]);
    }
    return length;
}

// Defaulted here, where Impl is complete, because the unique_ptr needs its full type to delete it.
// A default-constructed or moved-from mesh has no Impl and IsValid reports false.
NavMesh::NavMesh() = default;
NavMesh::~NavMesh() = default;
NavMesh::NavMesh(NavMesh&&) noexcept = default;
NavMesh& NavMesh::operator=(NavMesh&&) noexcept = default;

Result<NavMesh> NavMesh::Build(const NavInputs& inputs) {
    const NavBuildSettings& s = inputs.settings;
    // Written as !(x > 0) rather than x <= 0 so that NaN is rejected too; these sizes are divided
    // by further down.
    if (!(s.cellSize > 0.0f) || !(s.cellHeight > 0.0f) || s.agentRadius < 0.0f ||
        !(s.agentHeight > 0.0f)) {
        return Failure{
            "bad build settings: cell size, cell height and agent height must be "
            "positive and the agent radius not negative"};
    }
    if (inputs.ground.empty()) {
        return Failure{"no walkable ground"};
    }

    // Ground triangles, and the bounds of everything walkable.
    std::vector<float> verts;
    std::vector<int> tris;
    // The bounds start inside out, so the first point sets both ends.
    float bmin[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float bmax[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (const NavGround& g : inputs.ground) {
        const std::string label = g.name.empty() ? std::string("a ground piece") : g.name;
        // The size is tested first because Triangulate assumes a ring of at least three corners.
        // An outline with almost no area is refused as well, since it has no usable winding.
        if (g.outline.size() < 3 || std::abs(SignedArea(g.outline)) < 1e-6f) {
            return Failure{label + " has no area"};
        }
        std::vector<int> local;
        if (!Triangulate(g.outline, local)) {
            return Failure{label + " has a self-intersecting outline"};
        }
        // Triangulate numbers each outline from 0, so its indices are shifted by the vertices
        // already stored: after a piece of 4 points, local index 2 becomes 6. The base has to be
        // read before this piece's points are appended.
        const int base = static_cast<int>(verts.size() / 3);
        for (glm::vec2 p : g.outline) {
            verts.insert(verts.end(), {p.x, g.y, p.y});
            bmin[0] = std::min(bmin[0], p.x);
            bmin[2] = std::min(bmin[2], p.y);
            bmax[0] = std::max(bmax[0], p.x);
            bmax[2] = std::max(bmax[2], p.y);
        }
        bmin[1] = std::min(bmin[1], g.y);
        bmax[1] = std::max(bmax[1], g.y);
        for (int index : local) {
            tris.push_back(base + index);
        }
    }
    // Recast puts a flat triangle's surface at the next voxel boundary above it; placing the
    // lowest ground just under a boundary keeps the mesh within 1% of a voxel of the floor.
    bmin[1] -= (std::ceil(1.0f / s.cellHeight) - 0.01f) * s.cellHeight;
    // Leaves space for an agent above the highest ground inside the voxel field.
    bmax[1] += s.agentHeight + 1.0f;

    // Rounding goes against the agent, so the voxel mesh does not promise more than fits. With
    // cell height 0.25 and cell size 0.2, height 1.8 becomes 8 voxels, climb 0.4 becomes 1 and
    // radius 0.5 becomes 3.
    const int walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    const int walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
    const int walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    int width = 0, height = 0;
    rcCalcGridSize(bmin, bmax, s.cellSize, &width, &height);

    // False turns off Recast's logging and timers; failures are reported through the return
    // values.
    rcContext ctx(false);
    RecastBuffers rc;
    if (!rcCreateHeightfield(&ctx, *rc.solid, width, height, bmin, bmax, s.cellSize,
                             s.cellHeight)) {
        return Failure{"the level is too large for the cell size"};
    }
    const int triCount = static_cast<int>(tris.size() / 3);
    // Each piece lies flat at one height, so its triangles are marked walkable directly without a
    // slope test, and their winding plays no part.
    std::vector<unsigned char> areas(triCount, RC_WALKABLE_AREA);
    rcRasterizeTriangles(&ctx, verts.data(), static_cast<int>(verts.size() / 3), tris.data(),
                         areas.data(), triCount, *rc.solid, walkableClimb);
    // Neighbouring cells are linked where their step is at most walkableClimb and they share
    // walkableHeight of clearance; this is what joins or separates ground pieces at different
    // heights.
    if (!rcBuildCompactHeightfield(&ctx, walkableHeight, walkableClimb, *rc.solid, *rc.compact)) {
        return Failure{"out of memory"};
    }

    // Doing this after the obstacles are marked would widen them a second time, as they are
    // already grown by the radius. A radius of zero skips it.
    if (walkableRadius > 0 && !rcErodeWalkableArea(&ctx, walkableRadius, *rc.compact)) {
        return Failure{"out of memory"};
    }
    // Obstacles are cut out after erosion (which keeps the agent radius from the ground's
    // edges), each grown by the agent radius with bevelled corners: an outline of eight
    // straight edges keeps the mesh far simpler than eroding round every box would.
    for (const NavObstacle& o : inputs.obstacles) {
        // At yaw 90, ax is (0,-1) and az is (1,0): local +z turns to world +x, the same sense of
        // yaw as NavAgent uses.
        const float radians = glm::radians(o.yaw);
        const glm::vec2 ax(std::cos(radians), -std::sin(radians));  // local +x in (x, z)
        const glm::vec2 az(std::sin(radians), std::cos(radians));   // local +z in (x, z)
        float quad[12];
        // Counter-clockwise seen from above with x right and z up, as rcOffsetPoly wants
        // for growing rather than shrinking.
        const float sx[4] = {-1, 1, 1, -1};
        const float sz[4] = {-1, -1, 1, 1};
        for (int i = 0; i < 4; ++i) {
            const glm::vec2 p =
                o.center + ax * (sx[i] * o.halfSize.x) + az * (sz[i] * o.halfSize.y);
            quad[i * 3 + 0] = p.x;
            quad[i * 3 + 1] = o.yMin;
            quad[i * 3 + 2] = p.y;
        }
        // Bevelling turns each of the 4 corners into 2, so 8 of the 12 places are used.
        // rcOffsetPoly returns 0 if its result does not fit, and the count test below then skips
        // the marking.
        float grown[12 * 3];
        int count = 4;
        const float* outline = quad;
        if (s.agentRadius > 0.0f) {
            count = rcOffsetPoly(quad, 4, s.agentRadius, grown, 12);
            outline = grown;
        }
        if (count >= 3) {
            // The cut starts an agent's height below the box, so floor without headroom under it
            // goes too. With agent height 2, a box from y 1.5 cuts the floor at 0, while one from
            // y 3 cuts from 1 upwards and leaves that floor walkable. The extra voxel on top
            // allows for surfaces being rounded up.
            rcMarkConvexPolyArea(&ctx, outline, count, o.yMin - s.agentHeight,
                                 o.yMax + s.cellHeight, RC_NULL_AREA, *rc.compact);
        }
    }
    // The watershed partition reads the distance field, so that has to be built first. Areas are
    // counted in cells: isolated regions under 8 are dropped and those under 400 are merged into
    // neighbours where possible, so their world size changes with the cell size.
    if (!rcBuildDistanceField(&ctx, *rc.compact) || !rcBuildRegions(&ctx, *rc.compact, 0, 8, 400)) {
        return Failure{"could not partition the walkable area"};
    }
    // Limits border edges to 12 world units, expressed in cells: a cell size of 0.25 gives 48.
    const int maxEdgeLength = static_cast<int>(12.0f / s.cellSize);
    if (!rcBuildContours(&ctx, *rc.compact, s.maxEdgeError * s.cellSize, maxEdgeLength,
                         *rc.contours) ||
        !rcBuildPolyMesh(&ctx, *rc.contours, DT_VERTS_PER_POLYGON, *rc.polys)) {
        return Failure{"could not trace the walkable area"};
    }
    // dtCreateNavMeshData also refuses an empty mesh, but would be reported below as having too
    // many vertices.
    if (rc.polys->npolys == 0) {
        return Failure{
            "no walkable area is left once the obstacles and the agent radius are "
            "taken away"};
    }
    if (!rcBuildPolyMeshDetail(&ctx, *rc.polys, *rc.compact, s.cellSize * 6.0f, s.cellHeight,
                               *rc.detail)) {
        return Failure{"could not build the height detail"};
    }
    // Recast leaves the flags at zero for the caller to fill. Skipping this would make the filter
    // reject every polygon.
    for (int i = 0; i < rc.polys->npolys; ++i) {
        rc.polys->flags[i] = rc.polys->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;
    }

    dtNavMeshCreateParams params;
    // Zero gives the fields not set below a meaning: no off-mesh connections, and the tile at grid
    // position 0, 0.
    std::memset(&params, 0, sizeof params);
    params.verts = rc.polys->verts;
    params.vertCount = rc.polys->nverts;
    params.polys = rc.polys->polys;
    params.polyAreas = rc.polys->areas;
    params.polyFlags = rc.polys->flags;
    params.polyCount = rc.polys->npolys;
    params.nvp = rc.polys->nvp;
    params.detailMeshes = rc.detail->meshes;
    params.detailVerts = rc.detail->verts;
    params.detailVertsCount = rc.detail->nverts;
    params.detailTris = rc.detail->tris;
    params.detailTriCount = rc.detail->ntris;
    // These three are in world units, unlike the voxel counts given to Recast above.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    // Polygon vertices are stored as cell offsets from these bounds, so they must come from the
    // polygon mesh together with cs and ch.
    rcVcopy(params.bmin, rc.polys->bmin);
    rcVcopy(params.bmax, rc.polys->bmax);
    params.cs = s.cellSize;
    params.ch = s.cellHeight;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        return Failure{"the walkable area has too many vertices for one mesh tile"};
    }
    NavMesh result;
    result.impl = std::make_unique<Impl>();
    // Init takes the data over even when it fails, so nothing is freed here.
    if (Result<void> ready = result.impl->Init(data, dataSize); !ready) {
        return Failure{ready.Error()};
    }
    result.impl->inputsHash = HashInputs(inputs);
    return result;
}

std::vector<std::uint8_t> NavMesh::Serialize() const {
    if (!IsValid()) {
        return {};
    }
    // Init creates a mesh of a single tile, so tile 0 is the whole mesh. The cast selects the
    // const overload of getTile, which is the public one.
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(impl->mesh)->getTile(0);
    BakedHeader header{kBakedMagic, kBakedVersion, impl->inputsHash,
                       static_cast<std::uint32_t>(tile->dataSize), 0};
    std::vector<std::uint8_t> bytes(sizeof header + tile->dataSize);
    std::memcpy(bytes.data(), &header, sizeof header);
    std::memcpy(bytes.data() + sizeof header, tile->data, tile->dataSize);
    return bytes;
}

// Checks run from the outside in: our header, the total size, then the counts in Detour's header.
// Memory is allocated after all of them have passed.
Result<NavMesh> NavMesh::Deserialize(std::span<const std::uint8_t> bytes) {
    BakedHeader header;
    if (bytes.size() < sizeof header) {
        return Failure{"the baked mesh is truncated"};
    }
    // Copied out rather than cast, because the span need not be aligned for the struct.
    std::memcpy(&header, bytes.data(), sizeof header);
    if (header.magic != kBakedMagic || header.version != kBakedVersion) {
        return Failure{"not a baked navigation mesh of this version"};
    }
    // The subtraction cannot wrap, as the size was checked above. Equality also refuses trailing
    // bytes.
    if (header.dataSize != bytes.size() - sizeof header) {
        return Failure{"the baked mesh is truncated"};
    }
    // Detour checks the tile header's magic and version, but it trusts the counts inside;
    // check that they add up to the blob's size before handing it over.
    if (header.dataSize < sizeof(dtMeshHeader)) {
        return Failure{"the baked mesh is truncated"};
    }
    dtMeshHeader tileHeader;
    std::memcpy(&tileHeader, bytes.data() + sizeof header, sizeof tileHeader);
    // Rounds up to a multiple of 4, as Detour pads each section of a tile: 5 becomes 8 and 8 stays
    // 8.
    const auto align = [](std::size_t n) { return (n + 3) & ~std::size_t(3); };
    const std::size_t expected =
        align(sizeof(dtMeshHeader)) + align(sizeof(float) * 3 * std::size_t(tileHeader.vertCount)) +
        align(sizeof(dtPoly) * std::size_t(tileHeader.polyCount)) +
        align(sizeof(dtLink) * std::size_t(tileHeader.maxLinkCount)) +
        align(sizeof(dtPolyDetail) * std::size_t(tileHeader.detailMeshCount)) +
        align(sizeof(float) * 3 * std::size_t(tileHeader.detailVertCount)) +
        align(4 * std::size_t(tileHeader.detailTriCount)) +
        align(sizeof(dtBVNode) * std::size_t(tileHeader.bvNodeCount)) +
        align(sizeof(dtOffMeshConnection) * std::size_t(tileHeader.offMeshConCount));
    // A negative count wraps to a huge unsigned value in the sum above, which could still add up
    // by chance, so the signs are tested separately.
    if (tileHeader.vertCount < 0 || tileHeader.polyCount < 0 || tileHeader.maxLinkCount < 0 ||
        tileHeader.detailMeshCount < 0 || tileHeader.detailVertCount < 0 ||
        tileHeader.detailTriCount < 0 || tileHeader.bvNodeCount < 0 ||
        tileHeader.offMeshConCount < 0 || expected != header.dataSize) {
        return Failure{"the baked mesh is damaged"};
    }
    // Allocated with dtAlloc because Detour will free it, and copied because the mesh keeps using
    // the data after the caller's bytes are gone.
    auto* data = static_cast<unsigned char*>(dtAlloc(header.dataSize, DT_ALLOC_PERM));
    if (data == nullptr) {
        return Failure{"out of memory"};
    }
    std::memcpy(data, bytes.data() + sizeof header, header.dataSize);
    NavMesh result;
    result.impl = std::make_unique<Impl>();
    if (Result<void> ready = result.impl->Init(data, static_cast<int>(header.dataSize)); !ready) {
        return Failure{ready.Error()};
    }
    // Taken from the blob, since the inputs themselves are not stored; LoadOrBuild compares it
    // with the hash of the current ones.
    result.impl->inputsHash = header.inputsHash;
    return result;
}

Result<void> NavMesh::SaveBaked(const std::filesystem::path& file) const {
    const std::vector<std::uint8_t> bytes = Serialize();
    if (bytes.empty()) {
        return Failure{"no mesh to save"};
    }
    // Written beside the target and renamed over it, so a crash never leaves half a file.
    std::filesystem::path temp = file;
    temp += ".tmp";
    {
        // The stream lives in its own block so that the file is closed before the rename, which
        // Windows refuses for a file still open this way.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out.good()) {
            return Failure{"cannot write " + temp.string()};
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        // The message is put together before the clean-up, because remove overwrites ec.
        const std::string why = "cannot write " + file.string() + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return Failure{why};
    }
    return {};
}

Result<NavMesh> NavMesh::LoadBaked(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return Failure{"cannot open " + file.string()};
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    return Deserialize(bytes);
}

Result<NavMesh> NavMesh::LoadOrBuild(const std::filesystem::path& bakedFile,
                                     const NavInputs& inputs, const std::string& levelName) {
    const std::uint64_t hash = HashInputs(inputs);
    std::string why;
    if (!std::filesystem::exists(bakedFile)) {
        why = "no baked navigation mesh at " + bakedFile.string();
    } else if (Result<NavMesh> baked = LoadBaked(bakedFile)) {
        if (baked->InputsHash() == hash) {
            return baked;
        }
        why = "the baked navigation mesh " + bakedFile.string() + " was made from other geometry";
    } else {
        // The result declared in the else-if condition is still in scope here, which is how its
        // error can be reported.
        why =
            "the baked navigation mesh " + bakedFile.string() + " cannot be used: " + baked.Error();
    }
    log::Warning("[Nav] " + levelName + ": " + why + "; building one now");
    // The mesh built here stays in memory. Nothing is written to bakedFile, so a later start
    // builds again until SaveBaked has stored a matching mesh.
    Result<NavMesh> built = Build(inputs);
    if (!built) {
        log::Error("[Nav] " + levelName + ": no navigation mesh: " + built.Error());
    }
    return built;
}

bool NavMesh::IsValid() const {
    return impl != nullptr && impl->mesh != nullptr;
}

std::uint64_t NavMesh::InputsHash() const {
    return impl ? impl->inputsHash : 0;
}

int NavMesh::PolygonCount() const {
    if (!IsValid()) {
        return 0;
    }
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(impl->mesh)->getTile(0);
    return tile->header != nullptr ? tile->header->polyCount : 0;
}

std::optional<glm::vec3> NavMesh::NearestPoint(glm::vec3 point, glm::vec3 halfExtents) const {
    glm::vec3 nearest;
    // nearest is uninitialised until the search finds a polygon, so the reference is tested before
    // it is read.
    if (!IsValid() || impl->Nearest(point, halfExtents, &nearest) == 0) {
        return std::nullopt;
    }
    return nearest;
}

// Status None means no usable path and comes without corners. Otherwise the first corner is the
// start snapped to the mesh, and NavAgent relies on there being at least one.
NavPath NavMesh::FindPath(glm::vec3 start, glm::vec3 end) const {
    NavPath result;
    if (!IsValid()) {
        return result;
    }
    const glm::vec3 extents(2.0f, 4.0f, 2.0f);
    glm::vec3 from, to;
    const dtPolyRef startRef = impl->Nearest(start, extents, &from);
    dtPolyRef endRef = impl->Nearest(end, extents, &to);
    if (startRef == 0 || endRef == 0) {
        return result;
    }
    bool reachable = true;
    // Comparing islands first settles an unreachable goal without a search that would have to
    // exhaust the start's island.
    const int startIsland = impl->search.Island(startRef);
    if (startIsland != impl->search.Island(endRef)) {
        // Unreachable: aim at the point of the start's island closest to the goal.
        reachable = false;
        endRef = impl->search.NearestInIsland(startIsland, &to.x, impl->filter);
        float closest[3];
        if (endRef == 0 ||
            dtStatusFailed(impl->query->closestPointOnPoly(endRef, &to.x, closest, nullptr))) {
            return result;
        }
        to = ToVec(closest);
    }
    dtPolyRef polys[kMaxPathPolys];
    int polyCount = 0;
    const dtStatus status = impl->search.FindPath(startRef, endRef, &from.x, &to.x, impl->filter,
                                                  polys, &polyCount, kMaxPathPolys);
    if (dtStatusFailed(status) || polyCount == 0) {
        return result;
    }
    result.status = reachable ? PathStatus::Complete : PathStatus::Partial;
    // Also catches a goal on the same island whose polygon list was cut short, for example by
    // kMaxPathPolys. Moving the end point into the last polygon keeps the final leg inside the
    // polygons found.
    if (polys[polyCount - 1] != endRef || (status & DT_PARTIAL_RESULT) != 0) {
        // Unreachable: stop at the point of the last reached polygon closest to the goal.
        result.status = PathStatus::Partial;
        float closest[3];
        if (dtStatusSucceed(
                impl->query->closestPointOnPoly(polys[polyCount - 1], &to.x, closest, nullptr))) {
            to = ToVec(closest);
        }
    }
    float straight[kMaxPathPolys * 3];
    int straightCount = 0;
    impl->search.StraightPath(&from.x, &to.x, polys, polyCount, straight, &straightCount,
                              kMaxPathPolys);
    result.corners.reserve(straightCount);
    for (int i = 0; i < straightCount; ++i) {
        result.corners.push_back(ToVec(&straight[i * 3]));
    }
    if (result.corners.empty()) {
        // Keeps the rule that a status other than None comes with corners.
        result.status = PathStatus::None;
    }
    return result;
}

// Without a mesh the ray passes freely to the end, whereas a start off the mesh counts as a hit at
// the start itself. Just the start is snapped; the end is used as given.
NavRayHit NavMesh::Raycast(glm::vec3 start, glm::vec3 end) const {
    NavRayHit result;
    result.point = end;
    if (!IsValid()) {
        return result;
    }
    glm::vec3 from;
    const dtPolyRef startRef = impl->Nearest(start, {0.5f, 4.0f, 0.5f}, &from);
    if (startRef == 0) {
        result.hit = true;
        result.point = start;
        return result;
    }
    float t = 0.0f;
    float normal[3] = {0, 0, 0};
    dtPolyRef polys[kMaxPathPolys];
    int polyCount = 0;
    impl->query->raycast(startRef, &from.x, &end.x, &impl->filter, &t, normal, polys, &polyCount,
                         kMaxPathPolys);
    const glm::vec2 flat(end.x - from.x, end.z - from.z);
    // Detour reports FLT_MAX when the ray reaches the end without meeting a wall; otherwise t is
    // the fraction covered.
    if (t == FLT_MAX) {
        result.distance = glm::length(flat);
        return result;
    }
    result.hit = true;
    // Measured from the snapped start. With a flat length of 8 and t = 0.25 the distance is 2. The
    // height is interpolated towards the end's and not read from the surface.
    result.point = from + (end - from) * t;
    result.normal = ToVec(normal);
    result.distance = glm::length(flat) * t;
    return result;
}

}  // namespace engine::nav
