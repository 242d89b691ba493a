/*
 * Loads a level template into a world of its own, then either bakes its navigation mesh to a file
 * or checks the map and lists what is wrong. Both paths gather the mesh inputs in the same way,
 * and the check compares their hash with the baked mesh's to tell whether the map has changed
 * since. CheckLevel first judges what needs no mesh: counts, tutorial overlays, text widths and
 * clearance from walls. With a current mesh and a single player it goes on to routes from the
 * start, and JudgeFairness turns the world into the grid, walls and guards that CheckFairness
 * takes.
 */
#include "tools/levelcheck/LevelCheck.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include <glm/geometric.hpp>

#include "engine/core/Core.h"
#include "engine/core/Resources.h"
#include "engine/nav/Nav.h"
#include "engine/render/Render.h"
#include "game/level/FieldOfView.h"
#include "game/level/LevelData.h"
#include "tools/levelcheck/Fairness.h"

namespace levelcheck {

namespace {

// Everything that must stand on the walkable mesh, by tag.
constexpr const char* kGuardTags[] = {"Enemy", "EnemyShield", "EnemyBonus", "EnemyTut"};
constexpr float kOnMesh = 0.3f;       // [m] an object this close to the mesh stands on it
constexpr float kActorRadius = 0.5f;  // [m] nothing's centre comes nearer a wall than this
constexpr float kEyeHeight = 0.5f;    // [m] walls lower than this hide nothing
constexpr float kPaceFactor = 2.5f;   // a patrolling guard walks at its agent speed / 2.5
constexpr float kFloorCell = 0.5f;    // [m] grid of the fairness plan
// Texts on the ground are read through the narrowest view of a map, about 9 m across, with the
// camera anywhere along its track: a text wider than this runs off the screen's edge.
constexpr float kMaxTextWidth = 5.0f;     // [m]
constexpr float kGlyphPerHeight = 0.57f;  // average width of a bold glyph / its line height

// The level's objects live in a world of their own while they are checked.
struct LoadedLevel {
    // Owns the objects; `root` and `data` point into it and are good only as long as it lives.
    std::unique_ptr<engine::World> world;
    engine::GameObject* root = nullptr;
    game::LevelData* data = nullptr;
};

// Fills `out` only on success. On failure it writes to `error` without testing the pointer, so
// callers must pass a real string.
bool Load(const std::string& path, LoadedLevel& out, std::string* error) {
    engine::GameObject* templ = engine::Resources::Load(path);
    if (templ == nullptr) {
        *error = "the template does not load";
        return false;
    }
    if (templ->GetComponent<game::LevelData>() == nullptr) {
        *error = "the template has no LevelData at its root";
        return false;
    }
    // Instantiate is not told which world to use, so the new world is made before the copy.
    out.world = std::make_unique<engine::World>(std::make_unique<engine::VirtualClock>());
    out.root = engine::Instantiate(*templ);
    out.data = out.root->GetComponent<game::LevelData>();
    return true;
}

// Distance in the plane from `p` to an upright box of the mesh inputs (rotated by its yaw).
float DistanceToObstacle(glm::vec2 p, const engine::nav::NavObstacle& o) {
    const float a = glm::radians(o.yaw);
    const glm::vec2 d = p - o.center;
    // Into the box's own axes: its local x runs along (cos a, -sin a), local z along (sin a, cos
    // a).
    const glm::vec2 local(d.x * std::cos(a) - d.y * std::sin(a),
                          d.x * std::sin(a) + d.y * std::cos(a));
    // An axis on which the point lies within the box adds nothing, and a point inside gets 0. For
    // half size (2, 0.25) and a local point (0, 0.6) the distance is 0.35 m, nearer than
    // kActorRadius allows.
    const glm::vec2 outside = glm::max(glm::abs(local) - o.halfSize, glm::vec2(0.0f));
    return glm::length(outside);
}

// Gives x and z, the ground plane; the height is left out.
std::string Where(glm::vec3 p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.2f, %.2f)", static_cast<double>(p.x),
                  static_cast<double>(p.z));
    return text;
}

// The map as the fairness rules see it: the floor from the baked mesh, the walls at eye height,
// the guards with their sight.
Fairness JudgeFairness(const engine::World& world, const engine::nav::NavInputs& inputs,
                       const engine::nav::NavMesh& mesh, glm::vec2 start, bool fog) {
    // Starting from inverted infinities, the first outline point sets both corners and the others
    // only widen them.
    glm::vec2 lo(std::numeric_limits<float>::infinity()), hi(-lo);
    for (const engine::nav::NavGround& g : inputs.ground) {
        for (const glm::vec2 p : g.outline) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    }
    FloorGrid floor;
    floor.origin = lo;
    floor.cell = kFloorCell;
    // Rounded up, so the last column may reach past the edge of the ground: 20.2 m at 0.5 m a cell
    // gives 41 columns.
    floor.cols = std::max(0, static_cast<int>(std::ceil((hi.x - lo.x) / kFloorCell)));
    floor.rows = std::max(0, static_cast<int>(std::ceil((hi.y - lo.y) / kFloorCell)));
    floor.walkable.assign(static_cast<std::size_t>(floor.cols * floor.rows), 0);
    for (int r = 0; r < floor.rows; ++r) {
        for (int c = 0; c < floor.cols; ++c) {
            const glm::vec2 p = floor.Center(c, r);
            const std::optional<glm::vec3> q =
                mesh.NearestPoint({p.x, 0.0f, p.y}, {0.3f, 2.0f, 0.3f});
            // The mesh point must lie almost under the cell's centre. Without this test a cell
            // beside the mesh would count as floor merely because the search found some mesh
            // nearby.
            if (q && glm::distance(glm::vec2(q->x, q->z), p) <= 0.05f) {
                floor.walkable[static_cast<std::size_t>(r * floor.cols + c)] = 1;
            }
        }
    }
    std::vector<SightWall> walls;
    for (const engine::nav::NavObstacle& o : inputs.obstacles) {
        // Only boxes that span eye height hide anything: one from 0 to 0.4 m is seen over, one
        // from 1 to 2 m is seen under, and one from 0 to 2 m stays.
        if (o.yMin > kEyeHeight || o.yMax < kEyeHeight) {
            continue;
        }
        SightWall w{o.center, o.halfSize, o.yaw, true};
        // The outer walls reach the edge of the ground: they hide nothing inside the map.
        const float a = glm::radians(o.yaw);
        // Half the size of the upright rectangle around the turned box. A wall with half size (4,
        // 0.25) at a yaw of 90 reaches 0.25 m in x and 4 m in z.
        const glm::vec2 extent(
            std::abs(std::cos(a)) * o.halfSize.x + std::abs(std::sin(a)) * o.halfSize.y,
            std::abs(std::sin(a)) * o.halfSize.x + std::abs(std::cos(a)) * o.halfSize.y);
        const glm::vec2 boxLo = o.center - extent, boxHi = o.center + extent;
        // A wall is inner only when all four sides keep more than 5 cm from the ground's bounds.
        // The others still go into the list and block sight lines; they just do not count as
        // cover.
        w.inner = boxLo.x > lo.x + 0.05f && boxLo.y > lo.y + 0.05f && boxHi.x < hi.x - 0.05f &&
                  boxHi.y < hi.y - 0.05f;
        walls.push_back(w);
    }
    std::vector<Watcher> guards;
    for (const char* tag : kGuardTags) {
        for (engine::GameObject* g : world.FindGameObjectsWithTag(tag)) {
            Watcher w;
            w.name = g->Path();
            const glm::vec3 p = g->transform().position();
            w.position = {p.x, p.z};
            const game::FieldOfView* eye = g->GetComponentInChildren<game::FieldOfView>();
            // Only these two tags, and only with a FieldOfView, make a guard whose sight matters.
            // The rest are still passed on, because the rules want every guard to be reachable.
            w.shoots = eye != nullptr && (g->CompareTag("Enemy") || g->CompareTag("EnemyShield"));
            if (eye != nullptr) {
                w.viewRadius = eye->viewRadius;
            }
            // An agent speed of 3.5 gives 1.4 m/s. A guard without an agent keeps the Watcher's
            // default pace.
            if (const auto* agent = g->GetComponent<engine::NavMeshAgent>()) {
                w.patrolSpeed = agent->speed / kPaceFactor;
            }
            guards.push_back(w);
        }
    }
    return CheckFairness(floor, walls, start, guards, RulesFor(fog));
}

}  // namespace

// The suffix is added to the whole resource path, so the baked file sits beside the template under
// the resource root. Baking and checking both go through here and so agree on the place.
std::filesystem::path BakedFileOf(const std::string& resourcePath) {
    return engine::Resources::Root() / (resourcePath + ".nav");
}

// Returns false with the reason in `error` when the template does not load, the mesh cannot be
// built or the file cannot be saved.
bool BakeLevel(const std::string& resourcePath, std::string* error) {
    LoadedLevel level;
    if (!Load(resourcePath, level, error)) {
        return false;
    }
    const engine::nav::NavInputs inputs = engine::NavSystem::CollectInputs(*level.world);
    engine::Result<engine::nav::NavMesh> mesh = engine::nav::NavMesh::Build(inputs);
    if (!mesh) {
        *error = mesh.Error();
        return false;
    }
    const engine::Result<void> saved = mesh->SaveBaked(BakedFileOf(resourcePath));
    if (!saved) {
        *error = saved.Error();
    }
    return saved.Ok();
}

// Collects problems instead of stopping at the first, so one run shows as much as possible. It
// returns early only where the later checks would have nothing to work on.
Report CheckLevel(const std::string& resourcePath) {
    Report report;
    report.level = resourcePath;
    auto problem = [&](const std::string& text) { report.problems.push_back(text); };

    LoadedLevel level;
    std::string error;
    if (!Load(resourcePath, level, &error)) {
        problem(error);
        return report;
    }
    engine::World& world = *level.world;
    const game::LevelData& data = *level.data;
    report.enemyCondition = data.enemyCondition;
    report.fog = data.isLevelFOG;
    report.tutorial = data.isLevelTut;

    // The baked mesh must be there and made from this very map.
    const engine::nav::NavInputs inputs = engine::NavSystem::CollectInputs(world);
    // Stays empty when the file is absent, unreadable or out of date, and the checks that need a
    // mesh are then left out.
    std::optional<engine::nav::NavMesh> mesh;
    const std::filesystem::path baked = BakedFileOf(resourcePath);
    if (!std::filesystem::exists(baked)) {
        problem("no baked navigation mesh at " + baked.string());
    } else if (engine::Result<engine::nav::NavMesh> loaded = engine::nav::NavMesh::LoadBaked(baked);
               !loaded) {
        problem("the baked navigation mesh does not load: " + loaded.Error());
    } else if (mesh = *std::move(loaded); mesh->InputsHash() != engine::nav::HashInputs(inputs)) {
        problem("the baked navigation mesh is out of date; bake the level again");
        // Dropped even though it loaded: routes over a mesh made from other inputs would report on
        // a map that no longer exists.
        mesh.reset();
    }

    const std::vector<engine::GameObject*> players = world.FindGameObjectsWithTag("Player");
    if (players.size() != 1) {
        problem("expected one object tagged Player, found " + std::to_string(players.size()));
    }

    std::vector<engine::GameObject*> targets;  // what the character must be able to reach
    for (const char* tag : kGuardTags) {
        for (engine::GameObject* g : world.FindGameObjectsWithTag(tag)) {
            targets.push_back(g);
            // Bonus and tutorial guards count here as well, and so towards the limit that
            // enemyCondition is held to below.
            ++report.guards;
        }
    }
    for (engine::GameObject* k : world.FindGameObjectsWithTag("Key")) {
        targets.push_back(k);
        ++report.keys;
    }
    for (engine::GameObject* s : world.FindGameObjectsWithTag("StepTut")) {
        targets.push_back(s);
    }
    // Levels without this branch have no such points, and Find then gives null.
    if (engine::Transform* points = level.root->transform().Find("Tutorial/Points")) {
        for (int i = 0; i < points->childCount(); ++i) {
            targets.push_back(&points->GetChild(i)->gameObject());
        }
    }

    if (data.enemyCondition <= 0) {
        problem("enemyCondition must be positive, is " + std::to_string(data.enemyCondition));
    } else if (data.enemyCondition > report.guards) {
        problem("enemyCondition " + std::to_string(data.enemyCondition) + " is more than the " +
                std::to_string(report.guards) + " guards of the level");
    }
    if (data.isLevelTut) {
        if (data.maskTuts.empty()) {
            problem("a tutorial level needs at least one overlay");
        }
        for (std::size_t i = 0; i < data.maskTuts.size(); ++i) {
            if (data.maskTuts[i].Get() == nullptr) {
                problem("tutorial overlay " + std::to_string(i) + " is missing");
            }
        }
    }

    for (const auto& owned : world.objects()) {
        const engine::GameObject* object = owned.get();
        if (object == nullptr) {
            continue;
        }
        for (const engine::TextMesh* text : object->GetComponents<engine::TextMesh>()) {
            // An estimate from the number of characters. At a character size of 0.5, 17 letters
            // come to about 4.8 m and pass, while 18 come to about 5.1 m and are reported.
            const float width =
                static_cast<float>(text->text.size()) * text->characterSize * kGlyphPerHeight;
            if (width > kMaxTextWidth) {
                char size[32];
                std::snprintf(size, sizeof size, "%.1f m", static_cast<double>(width));
                problem("the text \"" + text->text + "\" of " + object->Path() + " is about " +
                        size + " wide and runs off the screen; break it into shorter lines");
            }
        }
    }

    // A copy, because the player must keep clear of walls like the others but is the start of the
    // routes below and not one of their goals.
    std::vector<engine::GameObject*> standing = targets;
    if (players.size() == 1) {
        standing.push_back(players[0]);
    }
    for (engine::GameObject* object : standing) {
        // These markers may overlap a wall, but they remain in `targets` and must still be on the
        // mesh and reachable.
        if (object->CompareTag("StepTut")) {
            continue;
        }
        const glm::vec3 p = object->transform().position();
        for (const engine::nav::NavObstacle& o : inputs.obstacles) {
            // The object is taken to fill the metre above its position. At height 0 it passes
            // under a beam that starts at 1.2 m, however near that is in the plane.
            if (p.y < o.yMax && p.y + 1.0f > o.yMin &&
                DistanceToObstacle({p.x, p.z}, o) < kActorRadius) {
                problem(object->Path() + " at " + Where(p) + " overlaps the wall " + o.name);
                // One wall is enough; an object in a corner would otherwise be reported once for
                // each wall it touches.
                break;
            }
        }
    }

    if (!mesh || players.size() != 1) {
        return report;
    }
    const glm::vec3 start = players[0]->transform().position();
    // Measures in the plane only, so an object placed a little above or below the mesh still
    // counts as standing on it.
    auto onMesh = [&](glm::vec3 p) {
        const std::optional<glm::vec3> q = mesh->NearestPoint(p, {kOnMesh, 2.0f, kOnMesh});
        return q && glm::distance(glm::vec2(q->x, q->z), glm::vec2(p.x, p.z)) <= kOnMesh;
    };
    if (!onMesh(start)) {
        problem("the character's start " + Where(start) + " is not on the navigation mesh");
        // Every route and the fairness plan begin at the start, so going on would bury this one
        // cause under problems that follow from it.
        return report;
    }
    for (engine::GameObject* object : targets) {
        const glm::vec3 p = object->transform().position();
        if (!onMesh(p)) {
            problem(object->Path() + " at " + Where(p) + " is not on the navigation mesh");
            // A route to a point off the mesh would tell nothing new, so the object is reported
            // once.
            continue;
        }
        const engine::nav::NavPath path = mesh->FindPath(start, p);
        // A route that does not get all the way counts as no route.
        if (path.status != engine::nav::PathStatus::Complete) {
            problem(object->Path() + " at " + Where(p) + " cannot be reached from the start");
        }
    }
    const Fairness fair = JudgeFairness(world, inputs, *mesh, {start.x, start.z}, data.isLevelFOG);
    // Kept even when the map is fair, so the report carries the figure and not only the verdict.
    report.unseenShare = fair.unseenShare;
    for (const std::string& p : fair.problems) {
        problem(p);
    }
    return report;
}

}  // namespace levelcheck
