// The fast searches must answer exactly as Detour's plain ones do on the same tile: same
// polygon, same point, bit for bit, over many random queries.
#include "engine/nav/Nav.h"
#include "engine/nav/detail/MeshSearch.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <limits>
#include <memory>
#include <random>

namespace engine::nav::detail {
namespace {

constexpr std::size_t kBakedHeaderSize = 24;  // the baked file's own header before Detour's data

// A cluttered field with boxes at all angles, a pen closed on every side (an island inside
// another), and a raised platform too high to climb onto (an island at another height).
NavInputs Clutter() {
    // The fixed seed repeats the same field on each run with a given standard library;
    // distributions may give other numbers with another one.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-16.0f, 16.0f);
    std::uniform_real_distribution<float> half(0.3f, 1.5f);
    std::uniform_real_distribution<float> yaw(0.0f, 90.0f);
    NavInputs inputs;
    // Rect takes a centre and a full size: the field covers -18..18 on both axes and the platform
    // x 20..28, so a gap of 2 m lies between them besides the step of 1 m.
    inputs.ground.push_back(NavGround::Rect({0.0f, 0.0f}, {36.0f, 36.0f}, 0.0f, "Field"));
    inputs.ground.push_back(NavGround::Rect({24.0f, 0.0f}, {8.0f, 8.0f}, 1.0f, "Platform"));
    for (int i = 0; i < 30; ++i) {
        NavObstacle o;
        o.center = {coordinate(random), coordinate(random)};
        o.halfSize = {half(random), half(random)};
        o.yaw = yaw(random);
        inputs.obstacles.push_back(o);
    }
    // The pen: four walls round the square x, z in 9..15.
    for (const auto& [center, halfSize] :
         {std::pair{glm::vec2(12.0f, 8.5f), glm::vec2(3.5f, 0.5f)},
          std::pair{glm::vec2(12.0f, 15.5f), glm::vec2(3.5f, 0.5f)},
          std::pair{glm::vec2(8.5f, 12.0f), glm::vec2(0.5f, 3.5f)},
          std::pair{glm::vec2(15.5f, 12.0f), glm::vec2(0.5f, 3.5f)}}) {
        // Neighbouring walls overlap at the corners, so no gap is left. The first covers x
        // 8.5..15.5 and z 8..9, the third x 8..9 and z 8.5..15.5; they share the square 8.5..9 on
        // both axes.
        NavObstacle wall;
        wall.center = center;
        wall.halfSize = halfSize;
        inputs.obstacles.push_back(wall);
    }
    return inputs;
}

// A Detour mesh and query of their own, made from a built mesh's baked bytes.
struct DetourCopy {
    dtNavMesh* mesh = dtAllocNavMesh();
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    dtQueryFilter filter;

    explicit DetourCopy(const NavMesh& built) {
        const std::vector<std::uint8_t> bytes = built.Serialize();
        const int size = static_cast<int>(bytes.size() - kBakedHeaderSize);
        // DT_TILE_FREE_DATA below hands this buffer to the mesh, which releases it with Detour's
        // own free, so it must come from dtAlloc and not from new or a vector.
        auto* data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
        std::memcpy(data, bytes.data() + kBakedHeaderSize, size);
        // The query is set up only if the mesh was, since it needs a working mesh. The outcome
        // goes into ok because a constructor has no return value; the suite's setup checks it.
        ok = dtStatusSucceed(mesh->init(data, size, DT_TILE_FREE_DATA)) &&
             dtStatusSucceed(query->init(mesh, 4096));
        // Detour accepts a polygon when its flags share a bit with the include mask and none with
        // the exclude mask, so polygons with the lowest bit set pass.
        filter.setIncludeFlags(1);
        filter.setExcludeFlags(0);
    }
    ~DetourCopy() {
        // The query refers to the mesh, so it goes first.
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
    // A copy would hold the same two pointers and free them a second time.
    DetourCopy(const DetourCopy&) = delete;
    DetourCopy& operator=(const DetourCopy&) = delete;

    // The cast picks the const overload of getTile, which is the public one. The mesh was made
    // from the data of a single tile, so index 0 is the whole of it.
    const dtMeshTile* Tile() const { return static_cast<const dtNavMesh*>(mesh)->getTile(0); }
    bool ok = false;
};

class MeshSearchTest : public ::testing::Test {
  protected:
    // Building the mesh is done once for the suite. The tests share the three objects and draw
    // from generators of their own, so the order in which they run does not change their queries.
    static void SetUpTestSuite() {
        Result<NavMesh> mesh = NavMesh::Build(Clutter());
        ASSERT_TRUE(mesh) << mesh.Error();
        built = std::make_unique<NavMesh>(std::move(*mesh));
        detour = std::make_unique<DetourCopy>(*built);
        ASSERT_TRUE(detour->ok);
        search = std::make_unique<MeshSearch>();
        // The same 4096 that Detour's query was given as its node limit. A search that runs out of
        // nodes returns another result, so both sides need the same number.
        search->Init(*detour->mesh, *detour->query, 4096);
    }
    static void TearDownTestSuite() {
        // Reverse order of creation: the search was set up from the mesh and query that detour
        // owns.
        search.reset();
        detour.reset();
        built.reset();
    }

    // A point inside a random polygon: a blend of its corners with random weights (the
    // polygons are convex).
    static void RandomPointOnMesh(std::mt19937& random, dtPolyRef* ref, float* point) {
        const dtMeshTile* tile = detour->Tile();
        std::uniform_int_distribution<int> polygon(0, tile->header->polyCount - 1);
        // No weight falls below 0.05, so each corner pulls the point off the opposite edges and
        // the sum can't be zero.
        std::uniform_real_distribution<float> weight(0.05f, 1.0f);
        // Detour keeps the polygon's index in the low bits of a reference, so the tile's base
        // reference, which has index 0, joined with the index by OR names the polygon.
        const int index = polygon(random);
        *ref = detour->mesh->getPolyRefBase(tile) | static_cast<dtPolyRef>(index);
        const dtPoly& poly = tile->polys[index];
        float weights = 0.0f;
        dtVset(point, 0.0f, 0.0f, 0.0f);
        for (int v = 0; v < poly.vertCount; ++v) {
            const float w = weight(random);
            dtVmad(point, point, &tile->verts[poly.verts[v] * 3], w);
            weights += w;
        }
        // Scales the weights to a sum of 1. Weights 0.2, 0.6 and 0.8 add up to 1.6 and count as
        // 0.125, 0.375 and 0.5.
        dtVscale(point, point, 1.0f / weights);
    }

    static std::unique_ptr<NavMesh> built;
    static std::unique_ptr<DetourCopy> detour;
    static std::unique_ptr<MeshSearch> search;
};

std::unique_ptr<NavMesh> MeshSearchTest::built;
std::unique_ptr<DetourCopy> MeshSearchTest::detour;
std::unique_ptr<MeshSearch> MeshSearchTest::search;

TEST_F(MeshSearchTest, NearestIsDetoursNearestForEveryBox) {
    struct Box {
        const char* what;
        float halfExtents[3];
    };
    const Box boxes[] = {
        {"smaller than a cell", {0.1f, 1.0f, 0.1f}},
        {"a path's end", {2.0f, 4.0f, 2.0f}},
        {"a new destination", {5.0f, 10.0f, 5.0f}},
        {"flat and long", {3.0f, 0.2f, 0.5f}},
    };
    std::mt19937 random(17);
    // Over the whole field and well beyond it, at heights round both floors.
    std::uniform_real_distribution<float> coordinate(-22.0f, 30.0f);
    std::uniform_real_distribution<float> height(-1.0f, 2.5f);
    for (const Box& box : boxes) {
        int found = 0;
        for (int i = 0; i < 3000; ++i) {
            // Braces evaluate their elements from left to right, so x, height and z are drawn in a
            // fixed order.
            const float p[3] = {coordinate(random), height(random), coordinate(random)};
            dtPolyRef expectedRef = 0;
            float expected[3] = {0, 0, 0};
            detour->query->findNearestPoly(p, box.halfExtents, &detour->filter, &expectedRef,
                                           expected);
            float actual[3] = {0, 0, 0};
            const dtPolyRef actualRef = search->Nearest(p, box.halfExtents, detour->filter, actual);
            // A miss is reference 0 on both sides and must agree too. The point is compared only
            // after a hit, and without a tolerance.
            ASSERT_EQ(actualRef, expectedRef)
                << box.what << ": (" << p[0] << ", " << p[1] << ", " << p[2] << ")";
            if (expectedRef != 0) {
                ++found;
                for (int k = 0; k < 3; ++k) {
                    ASSERT_EQ(actual[k], expected[k]) << box.what << ": point " << i;
                }
            }
        }
        // If no point hit the mesh, the loop would only have compared misses with misses.
        EXPECT_GT(found, 0) << box.what << ": the points must reach the mesh";
    }
}

TEST_F(MeshSearchTest, NearestRefusesPointsThatAreNotNumbers) {
    const float extents[3] = {2.0f, 4.0f, 2.0f};
    // Comparisons with NaN are false, so a range check written the wrong way round would let it
    // through. Both calls must answer 0, the reference of no polygon.
    const float bad[3] = {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f};
    float out[3];
    EXPECT_EQ(search->Nearest(bad, extents, detour->filter, out), 0u);
    EXPECT_EQ(search->NearestInIsland(0, bad, detour->filter), 0u);
}

// The plain form: every polygon of the island, the first of the nearest in the plane.
dtPolyRef ScanIsland(const DetourCopy& detour, const MeshSearch& search, int label,
                     const float* p) {
    const dtMeshTile* tile = detour.Tile();
    const dtPolyRef base = detour.mesh->getPolyRefBase(tile);
    float best = FLT_MAX;
    dtPolyRef bestRef = 0;
    for (int i = 0; i < tile->header->polyCount; ++i) {
        const dtPolyRef ref = base | static_cast<dtPolyRef>(i);
        if (search.Island(ref) != label) {
            continue;
        }
        const dtPoly& poly = tile->polys[i];
        // The tile stores corners as indices into a shared vertex array, while dtPointInPolygon
        // wants them in one run of floats.
        float verts[DT_VERTS_PER_POLYGON * 3];
        for (int v = 0; v < poly.vertCount; ++v) {
            dtVcopy(&verts[v * 3], &tile->verts[poly.verts[v] * 3]);
        }
        // Zero for a point over the polygon; otherwise the least squared distance to an edge,
        // which ranks polygons just as the plain distance would.
        float d = 0.0f;
        if (!dtPointInPolygon(p, verts, poly.vertCount)) {
            d = FLT_MAX;
            // w trails v by one and starts at the last corner, so the closing edge is included:
            // four corners give the edges 3-0, 0-1, 1-2 and 2-3.
            for (int v = 0, w = poly.vertCount - 1; v < poly.vertCount; w = v++) {
                float t;
                d = std::min(d, dtDistancePtSegSqr2D(p, &verts[w * 3], &verts[v * 3], t));
            }
        }
        // Strictly less, so on a tie the lowest index wins. Ties are common: two polygons that
        // share the nearest corner are equally far away. The fast search has to settle them the
        // same way.
        if (d < best) {
            best = d;
            bestRef = ref;
        }
    }
    return bestRef;
}

TEST_F(MeshSearchTest, NearestInIslandIsTheNearestOfAllItsPolygons) {
    const dtMeshTile* tile = detour->Tile();
    const dtPolyRef base = detour->mesh->getPolyRefBase(tile);
    int islands = 0;
    for (int i = 0; i < tile->header->polyCount; ++i) {
        // Labels count up from 0, so the highest label plus one is the number of islands.
        islands = std::max(islands, search->Island(base | static_cast<dtPolyRef>(i)) + 1);
    }
    ASSERT_GE(islands, 3) << "the field, the pen and the platform are apart";

    std::mt19937 random(23);
    // Reaches far past the ground on all sides, so that many points lie outside the island they
    // are asked about.
    std::uniform_real_distribution<float> coordinate(-40.0f, 45.0f);
    for (int label = 0; label < islands; ++label) {
        for (int i = 0; i < 500; ++i) {
            // Height stays at 0 even for the platform, because ScanIsland measures in the plane.
            const float p[3] = {coordinate(random), 0.0f, coordinate(random)};
            ASSERT_EQ(search->NearestInIsland(label, p, detour->filter),
                      ScanIsland(*detour, *search, label, p))
                << "island " << label << " from (" << p[0] << ", " << p[2] << ")";
        }
    }
}

TEST_F(MeshSearchTest, PolygonsJoinedByALinkShareAnIsland) {
    const dtMeshTile* tile = detour->Tile();
    const dtPolyRef base = detour->mesh->getPolyRefBase(tile);
    for (int i = 0; i < tile->header->polyCount; ++i) {
        const dtPolyRef ref = base | static_cast<dtPolyRef>(i);
        // A polygon's links form a list inside the tile: firstLink starts it, next leads on and
        // DT_NULL_LINK ends it.
        for (unsigned k = tile->polys[i].firstLink; k != DT_NULL_LINK; k = tile->links[k].next) {
            // Shows only that linked polygons are not split up. That separate ground gets separate
            // labels is covered by the island count in the test above.
            EXPECT_EQ(search->Island(tile->links[k].ref), search->Island(ref));
        }
    }
    EXPECT_EQ(search->Island(0), -1) << "no polygon, no island";
}

TEST_F(MeshSearchTest, FindPathIsDetoursFindPath) {
    // Random points on the mesh, paired across islands too (Detour then returns the part of
    // the way that gets nearest), and corridors cut short by a small buffer.
    std::mt19937 random(29);
    const auto randomPoint = [&](dtPolyRef* ref, float* point) {
        RandomPointOnMesh(random, ref, point);
    };
    int partial = 0, cut = 0;
    // 512 matches the size of the arrays below; 4 is small enough to cut corridors short.
    for (int maxPath : {512, 4}) {
        for (int i = 0; i < 3000; ++i) {
            dtPolyRef startRef, endRef;
            float start[3], end[3];
            randomPoint(&startRef, start);
            randomPoint(&endRef, end);
            dtPolyRef expected[512], actual[512];
            // The counts start out different, so two searches that both left them unwritten would
            // not pass as equal.
            int expectedCount = -1, actualCount = -2;
            const dtStatus expectedStatus = detour->query->findPath(
                startRef, endRef, start, end, &detour->filter, expected, &expectedCount, maxPath);
            const dtStatus actualStatus = search->FindPath(
                startRef, endRef, start, end, detour->filter, actual, &actualCount, maxPath);
            // Compares the whole status word, so the detail bits for a partial result or a full
            // buffer must match as well as success.
            ASSERT_EQ(actualStatus, expectedStatus) << "query " << i << ", buffer " << maxPath;
            ASSERT_EQ(actualCount, expectedCount) << "query " << i << ", buffer " << maxPath;
            for (int k = 0; k < expectedCount; ++k) {
                ASSERT_EQ(actual[k], expected[k]) << "query " << i << ", polygon " << k;
            }
            partial += (expectedStatus & DT_PARTIAL_RESULT) != 0;
            cut += (expectedStatus & DT_BUFFER_TOO_SMALL) != 0;
        }
    }
    EXPECT_GT(partial, 0) << "some pairs lie on different islands";
    EXPECT_GT(cut, 0) << "some corridors are longer than the small buffer";
}

TEST_F(MeshSearchTest, StraightPathIsDetoursStraightPath) {
    // Corridors of Detour's search between random points (whole, cut short, or ending on
    // another island), some with a polygon swapped for one that is not linked, and end
    // points off their polygons; corner buffers large and small.
    std::mt19937 random(31);
    std::uniform_real_distribution<float> offset(-3.0f, 3.0f);
    std::uniform_int_distribution<int> polygon(0, detour->Tile()->header->polyCount - 1);
    const dtPolyRef base = detour->mesh->getPolyRefBase(detour->Tile());
    int corners = 0, full = 0;
    for (int i = 0; i < 4000; ++i) {
        dtPolyRef startRef, endRef;
        float start[3], end[3];
        RandomPointOnMesh(random, &startRef, start);
        RandomPointOnMesh(random, &endRef, end);
        dtPolyRef corridor[64];
        int length = 0;
        // The divisors 4, 5, 3 and 7 used in this loop share no factor, so the variations meet in
        // all combinations over 420 rounds. Round 0 has them all, if its corridor is long enough.
        detour->query->findPath(startRef, endRef, start, end, &detour->filter, corridor, &length,
                                i % 4 == 0 ? 8 : 64);
        if (i % 5 == 0 && length > 2) {
            // Replaces the middle polygon, so both ends stay: a length of 7 changes index 3. The
            // check for more than 2 guarantees there is a middle.
            corridor[length / 2] = base | static_cast<dtPolyRef>(polygon(random));
        }
        if (i % 3 == 0) {
            // Moves the end by up to 3 m on x and z while the corridor stays as it was, so the end
            // may lie outside the last polygon.
            end[0] += offset(random);
            end[2] += offset(random);
        }
        const int maxCorners = i % 7 == 0 ? 3 : 64;
        float expected[64 * 3], actual[64 * 3];
        int expectedCount = -1, actualCount = -2;
        // The two null arguments are Detour's optional outputs for corner flags and polygon
        // references, which are not compared here.
        const dtStatus expectedStatus = detour->query->findStraightPath(
            start, end, corridor, length, expected, nullptr, nullptr, &expectedCount, maxCorners);
        const dtStatus actualStatus =
            search->StraightPath(start, end, corridor, length, actual, &actualCount, maxCorners);
        ASSERT_EQ(actualStatus, expectedStatus) << "corridor " << i;
        ASSERT_EQ(actualCount, expectedCount) << "corridor " << i;
        // A corner is three floats, so k / 3 in the message is the corner's number.
        for (int k = 0; k < expectedCount * 3; ++k) {
            ASSERT_EQ(actual[k], expected[k]) << "corridor " << i << ", corner " << k / 3;
        }
        corners = std::max(corners, expectedCount);
        full += (expectedStatus & DT_BUFFER_TOO_SMALL) != 0;
    }
    EXPECT_GE(corners, 6) << "some corridors turn several times";
    EXPECT_GT(full, 0) << "some corners overflow the small buffer";
    float out[3];
    int count = -1;
    const float p[3] = {0.0f, 0.0f, 0.0f};
    // An empty corridor must fail and still set the count, which goes from -1 to 0.
    EXPECT_TRUE(dtStatusFailed(search->StraightPath(p, p, nullptr, 0, out, &count, 1)));
    EXPECT_EQ(count, 0);
}

TEST_F(MeshSearchTest, FindPathRefusesBadArguments) {
    const dtPolyRef base = detour->mesh->getPolyRefBase(detour->Tile());
    const float p[3] = {0.0f, 0.0f, 0.0f};
    const float nan[3] = {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f};
    dtPolyRef path[8];
    int count = -1;
    // Each of the three calls spoils one argument and keeps the others valid: first the start
    // reference, then the start point, then the buffer size.
    EXPECT_TRUE(dtStatusFailed(search->FindPath(0, base, p, p, detour->filter, path, &count, 8)));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(
        dtStatusFailed(search->FindPath(base, base | 1, nan, p, detour->filter, path, &count, 8)));
    EXPECT_TRUE(
        dtStatusFailed(search->FindPath(base, base | 1, p, p, detour->filter, path, &count, 0)));
}

}  // namespace
}  // namespace engine::nav::detail
