#pragma once
// Whether a careful player can win a map: a plan of the floor as a grid, the walls that hide,
// the character's start and the guards that watch. Used by the validator on a baked map and by
// the generator while it places guards; depends on nothing but glm.
//
// A guard "watches" every floor cell within its sight range (plus the character's size) that no
// wall hides from its eye, whatever way it faces: guards turn on the spot and wander, so the
// cone of the moment says little about the next seconds.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace levelcheck {

// An upright box that hides what is behind it (a wall, pillar or crate at eye height).
struct SightWall {
    glm::vec2 center{0.0f};    // (x, z) [m]
    glm::vec2 halfSize{0.5f};  // before rotation [m]
    float yaw = 0.0f;          // [deg]
    bool inner = true;         // false for the map's outer walls, which give no cover inside
};

struct Watcher {
    std::string name;
    glm::vec2 position{0.0f};
    float viewRadius = 5.0f;   // [m]
    float patrolSpeed = 1.4f;  // [m/s] walking pace before the alarm
    bool shoots = true;        // false: watching it is harmless (bonus and tutorial guards)
};

// The floor in square cells; cell (c, r) covers origin + cell * [c, c + 1) x [r, r + 1).
struct FloorGrid {
    glm::vec2 origin{0.0f};
    float cell = 0.5f;  // [m]
    int cols = 0;
    int rows = 0;
    std::vector<std::uint8_t> walkable;  // cols * rows, row by row; 1 = the character can stand

    bool Walkable(int c, int r) const {
        return c >= 0 && r >= 0 && c < cols && r < rows &&
               walkable[static_cast<std::size_t>(r * cols + c)] != 0;
    }
    glm::vec2 Center(int c, int r) const;
};

// A fog level holds the character still from 0.15 s after the start until the fog has closed
// (3.4 s), then leaves it in the dark, seeing no cones, until the light button comes up 7.8 s
// after the start; the guards walk on all the while. The start must stay out of their sight
// that much longer.
constexpr float kFogHold = 5.8f;  // [s] added to the opening: 7.8 s plus a second to react

struct FairnessRules {
    float openingSeconds = 3.0f;  // [s] of patrol during which the start must stay unwatched
    float sightMargin = 0.4f;     // [m] added to every sight range: the character's size
    float strikeReach = 2.0f;     // [m] near enough to a guard to dash onto it
    float minUnseenShare = 0.4f;  // of the reachable floor that no guard watches at the start
    float coverReach = 6.0f;      // [m] from any watched floor cell to the nearest inner wall
};

struct Fairness {
    std::vector<std::string> problems;  // empty when the map is fair
    float unseenShare = 1.0f;           // of the reachable floor, unwatched at the start
};

// The rules, each giving its own problem text:
// - no shooting guard watches the start, from where it stands or from anywhere it can walk to
//   in `openingSeconds` of patrol;
// - the guards can be taken one by one: each in turn has a cell within `strikeReach` that the
//   character reaches from the start without entering a cell watched by another shooting guard
//   still standing;
// - at least `minUnseenShare` of the floor reachable from the start is watched by nobody;
// - no cell a shooting guard watches is farther than `coverReach` from cover.
// The rules for a map, with the fog's hold added to the opening on fog levels.
FairnessRules RulesFor(bool fog);

Fairness CheckFairness(const FloorGrid& floor, const std::vector<SightWall>& walls, glm::vec2 start,
                       const std::vector<Watcher>& guards, const FairnessRules& rules = {});

// True when a wall stands between `a` and `b` in the plane.
bool SightBlocked(glm::vec2 a, glm::vec2 b, const std::vector<SightWall>& walls);

}  // namespace levelcheck
