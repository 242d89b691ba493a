/*
 * Exercises NavMesh without a world: plain NavInputs go into Build, and the resulting mesh answers
 * path, nearest-point and ray queries. The later tests follow the mesh through its baked form,
 * where the hash of the inputs decides whether a file still matches the geometry. Expected
 * coordinates come from the shapes shrunk or grown by an agent radius of 0.5, with tolerances for
 * the coarseness of the mesh cells. Failures are expected as a Result with a readable reason, or
 * as a log line naming the level.
 */
#include "engine/log/Log.h"
#include "engine/nav/Nav.h"

#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <glm/geometric.hpp>

namespace engine::nav {
namespace {

// A corridor 20 m long (x 0..20) and 6 m wide (z -3..3), with a block at x 9..11 that
// leaves only a 2 m gap at z 1..3, so a path along the corridor's middle must bend round it.
NavInputs CorridorWithBlock() {
    NavInputs inputs;
    // Rect takes a centre and a full size, while an obstacle takes a centre and half sizes. The
    // block's centre z -1 with half size 2 therefore covers z -3..1.
    inputs.ground.push_back(NavGround::Rect({10.0f, 0.0f}, {20.0f, 6.0f}, 0.0f, "Floor"));
    NavObstacle block;
    block.center = {10.0f, -1.0f};
    block.halfSize = {1.0f, 2.0f};
    block.name = "Block";
    inputs.obstacles.push_back(block);
    return inputs;
}

// A bare square covering -10..10 on both axes, for tests that need no bend or that add their own
// obstacle.
NavInputs OpenField() {
    NavInputs inputs;
    inputs.ground.push_back(NavGround::Rect({0.0f, 0.0f}, {20.0f, 20.0f}, 0.0f, "Field"));
    return inputs;
}

// Uses EXPECT because the fatal ASSERT macros only work in functions returning void. After a
// failed build the test is already marked as failed and carries on with an empty mesh.
NavMesh BuildOrFail(const NavInputs& inputs) {
    Result<NavMesh> mesh = NavMesh::Build(inputs);
    EXPECT_TRUE(mesh) << mesh.Error();
    return mesh ? std::move(*mesh) : NavMesh();
}

float Flat(glm::vec3 a, glm::vec3 b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

TEST(NavMeshTest, PathBendsRoundTheBlockAtItsErodedCorners) {
    const NavMesh mesh = BuildOrFail(CorridorWithBlock());
    const NavPath path = mesh.FindPath({2.0f, 0.0f, 0.0f}, {18.0f, 0.0f, 0.0f});
    ASSERT_EQ(path.status, PathStatus::Complete);
    // Start, the two corners of the block grown by the agent radius, end.
    ASSERT_EQ(path.corners.size(), 4u) << "a path round one block turns twice";
    // The block's x range 9..11 grows by 0.5 to 8.5..11.5 and its far edge moves from z 1 to 1.5,
    // which gives the two middle corners.
    const glm::vec3 expected[] = {
        {2.0f, 0.0f, 0.0f}, {8.5f, 0.0f, 1.5f}, {11.5f, 0.0f, 1.5f}, {18.0f, 0.0f, 0.0f}};
    for (std::size_t i = 0; i < path.corners.size(); ++i) {
        EXPECT_LT(Flat(path.corners[i], expected[i]), 0.35f)
            << "corner " << i << " at (" << path.corners[i].x << ", " << path.corners[i].z << ")";
        EXPECT_NEAR(path.corners[i].y, 0.0f, 0.15f);
    }
    // The path keeps the agent radius from the block: no corner lies inside the grown block.
    for (glm::vec3 c : path.corners) {
        // The limits sit 0.1 inside the grown block (8.5..11.5, z up to 1.5), so a corner lying
        // right on its edge passes.
        const bool inside = c.x > 8.6f && c.x < 11.4f && c.z < 1.4f;
        EXPECT_FALSE(inside) << "corner (" << c.x << ", " << c.z << ") is too near the block";
    }
}

TEST(NavMeshTest, OpenFieldGivesAStraightPath) {
    const NavMesh mesh = BuildOrFail(OpenField());
    const glm::vec3 from(-6.0f, 0.0f, -5.0f), to(7.0f, 0.0f, 6.0f);
    const NavPath path = mesh.FindPath(from, to);
    ASSERT_EQ(path.status, PathStatus::Complete);
    ASSERT_EQ(path.corners.size(), 2u);
    EXPECT_LT(Flat(path.corners.front(), from), 0.01f);
    EXPECT_LT(Flat(path.corners.back(), to), 0.01f);
    // With 13 m along x and 11 m along z, the length is the square root of 290, about 17.03 m.
    EXPECT_NEAR(path.Length(), glm::distance(from, to), 0.05f);
}

TEST(NavMeshTest, NearestPointMovesOffMeshPointsOntoTheErodedMesh) {
    const NavMesh mesh = BuildOrFail(CorridorWithBlock());
    struct Case {
        glm::vec3 query;
        glm::vec3 expected;
    };
    // In the third case the nearest free edge is z 1.5, only 0.7 away, while the sides at x 8.5
    // and 11.5 are 1.5 away, so the answer is unambiguous.
    const Case cases[] = {
        {{5.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}},    // on the mesh: unchanged
        {{5.0f, 0.0f, 3.5f}, {5.0f, 0.0f, 2.5f}},    // beyond the wall: pulled in by the radius
        {{10.0f, 0.0f, 0.8f}, {10.0f, 0.0f, 1.5f}},  // inside the block: out to its edge
        {{5.0f, 1.0f, 0.0f}, {5.0f, 0.0f, 0.0f}},    // above the floor: down onto it
    };
    for (const Case& c : cases) {
        std::optional<glm::vec3> p = mesh.NearestPoint(c.query, {3.0f, 4.0f, 3.0f});
        ASSERT_TRUE(p.has_value()) << c.query.x << ", " << c.query.z;
        EXPECT_LT(Flat(*p, c.expected), 0.3f) << "query (" << c.query.x << ", " << c.query.z
                                              << ") gave (" << p->x << ", " << p->z << ")";
    }
    EXPECT_FALSE(mesh.NearestPoint({50.0f, 0.0f, 0.0f}).has_value())
        << "a point far from every polygon has no nearest point within the extents";
}

TEST(NavMeshTest, RaycastStopsAtTheGrownBlock) {
    const NavMesh mesh = BuildOrFail(CorridorWithBlock());
    const NavRayHit blocked = mesh.Raycast({2.0f, 0.0f, 0.0f}, {18.0f, 0.0f, 0.0f});
    EXPECT_TRUE(blocked.hit);
    EXPECT_NEAR(blocked.point.x, 8.5f, 0.3f);
    // From x 2 to the grown face at x 8.5 is 6.5 m; the distance is measured along the ray and is
    // not a fraction of it.
    EXPECT_NEAR(blocked.distance, 6.5f, 0.3f);
    EXPECT_LT(blocked.normal.x, -0.9f) << "the face met points back along the ray";

    // At z 2 the ray runs down the middle of the gap, which after erosion is open from about z 1.5
    // to 2.5. A ray that hits nothing reports its full length of 16.
    const NavRayHit clear = mesh.Raycast({2.0f, 0.0f, 2.0f}, {18.0f, 0.0f, 2.0f});
    EXPECT_FALSE(clear.hit) << "the gap above the block is open";
    EXPECT_NEAR(clear.distance, 16.0f, 0.01f);
}

TEST(NavMeshTest, UnreachableEndGivesAPartialPathToTheClosestPoint) {
    NavInputs inputs = OpenField();
    // A wall across the whole field, from edge to edge, splits it in two.
    NavObstacle wall;
    wall.center = {0.0f, 0.0f};
    // Half a width of 11 against the field's 10 carries the wall 1 m past both sides, so no strip
    // is left to walk round it.
    wall.halfSize = {11.0f, 0.5f};
    inputs.obstacles.push_back(wall);
    const NavMesh mesh = BuildOrFail(inputs);
    const NavPath path = mesh.FindPath({0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 5.0f});
    ASSERT_EQ(path.status, PathStatus::Partial);
    ASSERT_FALSE(path.corners.empty());
    // The wall's near face is at z -0.5, and the agent radius moves the last reachable point back
    // to -1.
    EXPECT_NEAR(path.corners.back().z, -1.0f, 0.3f) << "ends at the near side of the wall";
}

TEST(NavMeshTest, BadInputFailsWithAReasonNamingThePiece) {
    struct Case {
        const char* what;
        NavInputs inputs;
        const char* fragment;
    };
    NavInputs noGround;
    NavInputs flatGround;
    // Three points on one line enclose no area. The name is set because the error has to mention
    // it.
    flatGround.ground.push_back(NavGround{{{0, 0}, {1, 0}, {2, 0}}, 0.0f, "Sliver"});
    NavInputs covered = OpenField();
    NavObstacle lid;
    // Half sizes of 15 exceed the field's 10, so the ground itself is valid but nothing remains
    // walkable once the lid is taken away.
    lid.halfSize = {15.0f, 15.0f};
    covered.obstacles.push_back(lid);
    NavInputs badCell = OpenField();
    // Everything else in this input is usable, so the cell size is the only possible cause of the
    // failure.
    badCell.settings.cellSize = 0.0f;
    const Case cases[] = {
        {"no ground", noGround, "no walkable ground"},
        {"zero-area ground", flatGround, "Sliver"},
        {"ground all covered", covered, "no walkable area"},
        {"zero cell size", badCell, "cell size"},
    };
    for (const Case& c : cases) {
        const Result<NavMesh> built = NavMesh::Build(c.inputs);
        EXPECT_FALSE(built) << c.what;
        EXPECT_NE(built.Error().find(c.fragment), std::string::npos)
            << c.what << ": " << built.Error();
    }
}

TEST(NavMeshTest, HashChangesWithGeometryAndSettingsOnly) {
    const NavInputs base = CorridorWithBlock();
    NavInputs same = CorridorWithBlock();
    EXPECT_EQ(HashInputs(base), HashInputs(same));
    // A rename must leave the hash alone, or renaming a scene object would make a good bake count
    // as stale.
    same.obstacles[0].name = "Renamed";
    EXPECT_EQ(HashInputs(base), HashInputs(same)) << "names are not geometry";

    NavInputs moved = base;
    // Each variant differs from the base in one value only, so an input left out of the hash shows
    // up here. Even a shift of 1 cm has to count.
    moved.obstacles[0].center.x += 0.01f;
    NavInputs finer = base;
    finer.settings.cellSize = 0.1f;
    NavInputs wider = base;
    wider.settings.agentRadius = 0.6f;
    for (const NavInputs* other : {&moved, &finer, &wider}) {
        EXPECT_NE(HashInputs(base), HashInputs(*other));
    }
}

TEST(NavMeshTest, BakedMeshLoadsAndAnswersLikeTheBuiltOne) {
    const NavInputs inputs = CorridorWithBlock();
    const NavMesh built = BuildOrFail(inputs);
    const testing_support::ScratchDir scratch;
    const std::filesystem::path file = scratch.File("corridor.navmesh");
    const Result<void> saved = built.SaveBaked(file);
    ASSERT_TRUE(saved) << saved.Error();

    Result<NavMesh> loaded = NavMesh::LoadBaked(file);
    ASSERT_TRUE(loaded) << loaded.Error();
    // The hash travels inside the baked file; it is what lets a loader tell a current bake from a
    // stale one without building anything.
    EXPECT_EQ(loaded->InputsHash(), HashInputs(inputs));
    EXPECT_EQ(loaded->PolygonCount(), built.PolygonCount());
    const NavPath a = built.FindPath({2, 0, 0}, {18, 0, 0});
    const NavPath b = loaded->FindPath({2, 0, 0}, {18, 0, 0});
    ASSERT_EQ(a.corners.size(), b.corners.size());
    for (std::size_t i = 0; i < a.corners.size(); ++i) {
        // Compared exactly: the loaded mesh is meant to hold the same data as the built one, so
        // the same query should give identical corners.
        EXPECT_EQ(a.corners[i], b.corners[i]);
    }
}

// The blocks run in order on one shared file: missing, current, stale, cut short, overwritten with
// text, and finally no usable input at all. Each opens its own LogCapture, so it sees only its own
// messages.
TEST(NavMeshTest, LoadOrBuildRebuildsWithAWarningOnlyWhenTheBakeIsMissingStaleOrDamaged) {
    const NavInputs inputs = CorridorWithBlock();
    const testing_support::ScratchDir scratch;
    const std::filesystem::path file = scratch.File("level.navmesh");

    {
        LogCapture log;
        Result<NavMesh> mesh = NavMesh::LoadOrBuild(file, inputs, "Level_007");
        ASSERT_TRUE(mesh.Ok());
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "Level_007"));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "no baked navigation mesh"));
        // Leaves a good bake behind, which the next two blocks load.
        ASSERT_TRUE(mesh->SaveBaked(file));
    }
    {
        LogCapture log;
        ASSERT_TRUE(NavMesh::LoadOrBuild(file, inputs, "Level_007").Ok());
        EXPECT_TRUE(log.Lines().empty()) << "a current bake loads silently";
    }
    {
        NavInputs changed = inputs;
        // Moves the block from x 10 to 12 in the inputs only; the file still describes the old
        // geometry.
        changed.obstacles[0].center.x = 12.0f;
        LogCapture log;
        Result<NavMesh> mesh = NavMesh::LoadOrBuild(file, changed, "Level_007");
        ASSERT_TRUE(mesh.Ok());
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "other geometry"));
        EXPECT_EQ(mesh->InputsHash(), HashInputs(changed)) << "the rebuilt mesh is used";
    }
    {
        // Cut the file short: the loader must refuse it and rebuild, not crash.
        const auto size = std::filesystem::file_size(file);
        std::filesystem::resize_file(file, size / 2);
        LogCapture log;
        ASSERT_TRUE(NavMesh::LoadOrBuild(file, inputs, "Level_007").Ok());
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "cannot be used"));
    }
    {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the load below reads it.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << "not a mesh at all";
        LogCapture log;
        ASSERT_TRUE(NavMesh::LoadOrBuild(file, inputs, "Level_007").Ok());
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "cannot be used"));
    }
    {
        LogCapture log;
        // With neither a usable bake nor any ground there is nothing to fall back on, so this is
        // logged as an error rather than a warning and the call fails.
        EXPECT_FALSE(NavMesh::LoadOrBuild(file, NavInputs{}, "Level_008").Ok());
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Level_008"));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "no walkable ground"));
    }
}

TEST(NavMeshTest, DamagedBlobsAreRefusedWithoutCrashing) {
    const NavMesh mesh = BuildOrFail(OpenField());
    const std::vector<std::uint8_t> good = mesh.Serialize();
    // Also protects the list below, where size() - 1 would wrap round to a huge value for an empty
    // blob.
    ASSERT_FALSE(good.empty());
    for (std::size_t cut :
         {std::size_t(0), std::size_t(8), std::size_t(24), std::size_t(40), good.size() - 1}) {
        // The fixed cuts need a blob of at least 40 bytes, otherwise the end iterator would lie
        // past its end. The last cut drops a single byte.
        std::vector<std::uint8_t> bad(good.begin(), good.begin() + cut);
        const Result<NavMesh> read = NavMesh::Deserialize(bad);
        EXPECT_FALSE(read) << "cut at " << cut;
        EXPECT_FALSE(read.Error().empty());
    }
    std::vector<std::uint8_t> wrongCount = good;
    // Flipping one bit leaves the blob's length unchanged, so the damage can only be noticed from
    // the contents.
    wrongCount[24 + 24] ^= 0x40;  // the tile header's polygon count
    EXPECT_FALSE(NavMesh::Deserialize(wrongCount).Ok());
}

}  // namespace
}  // namespace engine::nav
