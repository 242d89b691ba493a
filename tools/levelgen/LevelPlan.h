#pragma once
// A level map before it becomes a template: the ground, the walls, where the character, the
// guards, the keys and the tutorial pieces stand, and the level's flags. `Generate` draws one
// from a seed and a difficulty; `ToTemplateJson` writes it in the engine's template format.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace levelgen {

enum class Layout { Open, Rooms, Corridors, Courtyard, Pillars, Arena, Warehouse, Offices };

// The layout's name as the level table and the tool's options spell it ("rooms").
const char* LayoutName(Layout layout);
bool ParseLayout(const std::string& name, Layout& out);

enum class GuardKind { Regular, Shielded, Bonus, Tutorial };

// A wall, pillar or crate: an upright box standing on the ground, (x, z) in metres.
struct Block {
    glm::vec2 center{0.0f};
    glm::vec2 size{1.0f};
    float height = 2.0f;
};

struct Guard {
    GuardKind kind = GuardKind::Regular;
    glm::vec2 position{0.0f};
    float yaw = 180.0f;  // [deg] 0 faces +z (up the screen), 180 faces the character's start
    // Tutorial guards: where they walk when woken (entry 0) and when the tutorial advances (1).
    std::vector<glm::vec2> points;
};

// A tutorial target zone: the character walking into it advances the tutorial.
struct StepZone {
    glm::vec2 center{0.0f};
    glm::vec2 size{3.0f};
};

// What one level asks of the generator.
struct LevelRecipe {
    int number = 1;  // map number, 1 to 50
    Layout layout = Layout::Open;
    float difficulty = 0.0f;  // 0 (first levels) to 1 (last)
    std::uint64_t seed = 1;
    int guards = 1;          // regular guards
    int shielded = 0;        // shielded guards
    int bonus = 0;           // bonus guards (bonus maps)
    int tutorial = 0;        // tutorial guards
    int keys = 0;            // keys lying in the level
    int enemyCondition = 0;  // 0: every guard of the level
    bool fog = false;
    // The hints shown one at a time on a tutorial level; empty on other levels.
    std::vector<std::string> overlays;
    bool stepZone = false;  // a tutorial zone between the start and the first guard
    // Painted on the floor by the start of a level that brings something new; empty: none.
    std::string sign;
};

struct LevelPlan {
    LevelRecipe recipe;
    glm::vec2 groundSize{18.0f, 32.0f};  // (x, z) [m], centred on the origin
    std::vector<Block> blocks;
    glm::vec2 player{0.0f};
    std::vector<Guard> guards;
    std::vector<glm::vec2> keys;
    std::vector<StepZone> steps;
    std::vector<glm::vec2> overlayAt;      // where each tutorial overlay stands
    std::optional<glm::vec2> lightSwitch;  // fog levels: the switch the fog is cleared with
    std::optional<glm::vec2> sign;         // where the recipe's sign starts (its first line)
    int enemyCondition = 1;
    // Empty when every guard and key of the recipe found a fair place; otherwise what is
    // missing (the draw is then rejected).
    std::vector<std::string> shortfalls;
};

// Draws a plan; the same recipe always gives the same plan. `attempt` varies the draw when an
// earlier plan failed the checks. Guards are placed where the fairness rules of the validator
// (tools/levelcheck/Fairness.h) still hold with them.
LevelPlan Generate(const LevelRecipe& recipe, int attempt = 0);

// The map as template JSON: a root with `LevelData`, the ground, the walls, the actors.
// The actors are copies of the shared templates under "Prefabs/Level/".
std::string ToTemplateJson(const LevelPlan& plan);

// A tutorial hint broken between words into lines of at most `width` characters (a longer word
// stands on a line of its own).
std::vector<std::string> HintLines(const std::string& text, std::size_t width);

// "Level_" + the number written with at least three digits.
std::string LevelName(int number);

// The 50 authored levels, in order.
const std::vector<LevelRecipe>& AuthoredLevels();

}  // namespace levelgen
