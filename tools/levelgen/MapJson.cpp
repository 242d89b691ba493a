#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/levelgen/LevelPlan.h"

namespace levelgen {

namespace {

using Json = nlohmann::ordered_json;

// Centimetre precision keeps the files short and their diffs readable.
double Cm(float v) {
    const double r = std::round(static_cast<double>(v) * 100.0) / 100.0;
    return r == 0.0 ? 0.0 : r;
}
Json Vec(float x, float y, float z) {
    return Json::array({Cm(x), Cm(y), Cm(z)});
}

// The shared actor templates; tutorial guards use their own.
const char* TemplateOf(GuardKind kind) {
    switch (kind) {
        case GuardKind::Regular:
            return "Prefabs/Level/Guard";
        case GuardKind::Shielded:
            return "Prefabs/Level/GuardShield";
        case GuardKind::Bonus:
            return "Prefabs/Level/GuardBonus";
        case GuardKind::Tutorial:
            return "Prefabs/Level/GuardTutorial";
    }
    return "Prefabs/Level/Guard";
}

const char* NameOf(GuardKind kind) {
    switch (kind) {
        case GuardKind::Regular:
            return "Guard";
        case GuardKind::Shielded:
            return "GuardShield";
        case GuardKind::Bonus:
            return "GuardBonus";
        case GuardKind::Tutorial:
            return "GuardTutorial";
    }
    return "Guard";
}

Json Sprite(const std::string& name, const std::string& sprite, int order) {
    return {{"name", name},
            {"transform", {{"euler", Vec(90, 0, 0)}}},
            {"components",
             Json::array({{{"type", "SpriteRenderer"}, {"sprite", sprite}, {"order", order}}})}};
}

// A picture lying on the ground at (x, z), `w` x `d` metres. Pictures carry their own size: one
// under a scaled parent would not stretch with it.
Json Picture(const std::string& name, const std::string& sprite, int order, glm::vec2 at,
             glm::vec2 size) {
    Json j = Sprite(name, sprite, order);
    j["transform"]["position"] = Vec(at.x, 0, at.y);
    j["transform"]["scale"] = Vec(size.x, size.y, 1);
    return j;
}

// The floor in square tiles of about `kFloorTile` metres, so that its picture keeps its scale
// however large the map is.
constexpr float kFloorTile = 3.0f;  // [m]
// Tutorial hints: lines of at most `kHintWidth` characters at `kHintSize` fit the narrowest
// view of the map (about 9 m across) wherever the camera stands.
constexpr std::size_t kHintWidth = 18;
constexpr float kHintSize = 0.45f;    // [m] line height
constexpr float kHintLineGap = 0.6f;  // [m] from one line to the next
constexpr float kHintSpread = 1.5f;   // [m] hints stand at most this far from the map's middle
// Neighbouring pieces of a picture overlap by this much: drawn edge to edge, rounding to whole
// pixels leaves a hairline between them.
constexpr float kSeamOverlap = 0.03f;  // [m]
void FloorTiles(Json& out, const std::string& sprite, glm::vec2 ground) {
    const int cols = std::max(1, static_cast<int>(std::ceil(ground.x / kFloorTile)));
    const int rows = std::max(1, static_cast<int>(std::ceil(ground.y / kFloorTile)));
    const glm::vec2 tile(ground.x / static_cast<float>(cols), ground.y / static_cast<float>(rows));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const glm::vec2 at = -0.5f * ground + tile * glm::vec2(static_cast<float>(c) + 0.5f,
                                                                   static_cast<float>(r) + 0.5f);
            out.push_back(Picture("Floor_" + std::to_string(r * cols + c), sprite, 0, at,
                                  tile + glm::vec2(kSeamOverlap)));
        }
    }
}

// A wall's top in pieces at most twice as long as the wall is thick, so that its picture keeps
// its proportions; pieces of a wall that runs along z are turned to run with it.
void WallTop(Json& out, const std::string& name, const std::string& sprite, const Block& b) {
    const bool alongZ = b.size.y > b.size.x;
    const float length = alongZ ? b.size.y : b.size.x;
    const float thick = alongZ ? b.size.x : b.size.y;
    const int pieces = std::max(1, static_cast<int>(std::ceil(length / (2.0f * thick) - 0.01f)));
    const float piece = length / static_cast<float>(pieces);
    for (int k = 0; k < pieces; ++k) {
        const float along = -0.5f * length + piece * (static_cast<float>(k) + 0.5f);
        const glm::vec2 at = b.center + (alongZ ? glm::vec2(0, along) : glm::vec2(along, 0));
        Json top = Picture(name + "_Top" + (pieces > 1 ? "_" + std::to_string(k) : ""), sprite, 3,
                           at, {piece + (pieces > 1 ? kSeamOverlap : 0.0f), thick});
        if (alongZ) {
            top["transform"]["euler"] = Vec(90, 90, 0);
        }
        out.push_back(std::move(top));
    }
}

Json Actor(const std::string& name, const std::string& templ, glm::vec2 p, Json euler) {
    return {{"template", templ},
            {"name", name},
            {"transform", {{"position", Vec(p.x, 0, p.y)}, {"euler", std::move(euler)}}}};
}

// Each layout has its own walls and floor, and the floors move on with every chapter of ten
// levels, so that maps look apart at a glance and a chapter has a look of its own.
constexpr int kFloors = 4;  // Sprites/Tiles/floor_0 ... floor_3
int FloorOf(const LevelRecipe& recipe) {
    int base = 0;
    switch (recipe.layout) {
        case Layout::Open:
        case Layout::Courtyard:
        case Layout::Pillars:
            base = 0;
            break;
        case Layout::Rooms:
        case Layout::Corridors:
            base = 1;
            break;
        case Layout::Warehouse:
            base = 2;
            break;
        case Layout::Offices:
        case Layout::Arena:
            base = 3;
            break;
    }
    const int chapter = std::max(0, recipe.number - 1) / 10;
    return (base + chapter) % kFloors;
}
int WallOf(Layout layout) {
    switch (layout) {
        case Layout::Open:
        case Layout::Rooms:
        case Layout::Offices:
            return 0;
        case Layout::Corridors:
        case Layout::Courtyard:
        case Layout::Arena:
            return 1;
        case Layout::Pillars:
        case Layout::Warehouse:
            return 2;
    }
    return 0;
}

// A text in lines on the ground, the first line at the object's position, the next ones below.
Json TextLines(const std::string& text) {
    Json lines = Json::array();
    const std::vector<std::string> broken = HintLines(text, kHintWidth);
    for (std::size_t k = 0; k < broken.size(); ++k) {
        lines.push_back(
            {{"name", "Line_" + std::to_string(k)},
             {"transform", {{"position", Vec(0, 0, -kHintLineGap * static_cast<float>(k))}}},
             {"components", Json::array({{{"type", "TextMesh"},
                                          {"text", broken[k]},
                                          {"characterSize", kHintSize},
                                          {"color", Json::array({0.16, 0.13, 0.27, 1})},
                                          {"order", 51}}})}});
    }
    return lines;
}

}  // namespace

std::vector<std::string> HintLines(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t space = text.find(' ', at);
        const std::string word =
            text.substr(at, space == std::string::npos ? std::string::npos : space - at);
        at = space == std::string::npos ? text.size() : space + 1;
        if (word.empty()) {
            continue;
        }
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

std::string ToTemplateJson(const LevelPlan& plan) {
    const LevelRecipe& recipe = plan.recipe;
    const bool tutorial = !recipe.overlays.empty();

    Json data = {{"type", "LevelData"},
                 {"enemyCondition", plan.enemyCondition},
                 {"isLevelTut", tutorial},
                 {"isLevelFOG", recipe.fog}};
    Json masks = Json::array();
    Json steps = Json::array();
    for (std::size_t i = 0; i < recipe.overlays.size(); ++i) {
        masks.push_back({{"ref", "Tutorial/Mask_" + std::to_string(i)}});
        steps.push_back({{"stepId", static_cast<int>(i)},
                         {"tutsType", i + 1 < recipe.overlays.size() ? "GoToArea" : "KillEnemy"},
                         {"valueCondition", 1}});
    }
    data["maskTuts"] = masks;
    data["stepTuts"] = steps;

    Json root;
    root["name"] = LevelName(recipe.number);
    root["components"] = Json::array({data});
    Json children = Json::array();

    const std::string floor = "Sprites/Tiles/floor_" + std::to_string(FloorOf(recipe));
    const std::string wallTop = "Sprites/Tiles/wall_" + std::to_string(WallOf(recipe.layout));
    children.push_back({{"name", "Ground"},
                        {"tag", "Ground"},
                        {"layer", 13},
                        {"transform", {{"scale", Vec(plan.groundSize.x, 1, plan.groundSize.y)}}},
                        {"components", Json::array({{{"type", "BoxCollider"},
                                                     {"size", Vec(1, 0.1f, 1)},
                                                     {"center", Vec(0, -0.05f, 0)}}})}});
    Json floorTiles = Json::array();
    FloorTiles(floorTiles, floor, plan.groundSize);
    children.push_back({{"name", "Floor"}, {"children", floorTiles}});

    Json walls = Json::array();
    for (std::size_t i = 0; i < plan.blocks.size(); ++i) {
        const Block& b = plan.blocks[i];
        walls.push_back({{"name", "Wall_" + std::to_string(i)},
                         {"tag", "Obstacle"},
                         {"layer", 10},
                         {"transform",
                          {{"position", Vec(b.center.x, 0, b.center.y)},
                           {"scale", Vec(b.size.x, b.height, b.size.y)}}},
                         {"components", Json::array({{{"type", "BoxCollider"},
                                                      {"size", Vec(1, 1, 1)},
                                                      {"center", Vec(0, 0.5f, 0)}}})}});
        WallTop(walls, "Wall_" + std::to_string(i), wallTop, b);
    }
    children.push_back({{"name", "Walls"}, {"children", walls}});

    children.push_back(Actor("Player", "Prefabs/Level/Player", plan.player, Vec(0, 0, 0)));

    Json guards = Json::array();
    Json points = Json::array();
    int tutorialIndex = 0;
    for (std::size_t i = 0; i < plan.guards.size(); ++i) {
        const Guard& g = plan.guards[i];
        const std::string name = std::string(NameOf(g.kind)) + "_" + std::to_string(i);
        Json guard = Actor(name, TemplateOf(g.kind), g.position, Vec(0, g.yaw, 0));
        if (g.kind == GuardKind::Tutorial) {
            Json refs = Json::array();
            for (std::size_t k = 0; k < g.points.size(); ++k) {
                const std::string point =
                    "Point_" + std::to_string(tutorialIndex) + "_" + std::to_string(k);
                points.push_back(
                    {{"name", point},
                     {"transform", {{"position", Vec(g.points[k].x, 0, g.points[k].y)}}}});
                refs.push_back({{"ref", "Tutorial/Points/" + point}});
            }
            guard["components"] = Json::array({{{"type", "EnemyTut"}, {"posMove", refs}}});
            ++tutorialIndex;
        }
        guards.push_back(guard);
    }
    children.push_back({{"name", "Guards"}, {"children", guards}});

    Json keys = Json::array();
    for (std::size_t i = 0; i < plan.keys.size(); ++i) {
        keys.push_back(
            Actor("Key_" + std::to_string(i), "Prefabs/Level/Key", plan.keys[i], Vec(90, 0, 0)));
    }
    children.push_back({{"name", "Keys"}, {"children", keys}});

    if (plan.lightSwitch) {
        Json light = Sprite("LightSwitch", "Sprites/Items/light_switch_off", 4);
        light["transform"]["position"] = Vec(plan.lightSwitch->x, 0, plan.lightSwitch->y);
        children.push_back(light);
    }

    if (plan.sign) {
        children.push_back({{"name", "Sign"},
                            {"transform", {{"position", Vec(plan.sign->x, 0, plan.sign->y)}}},
                            {"children", TextLines(recipe.sign)}});
    }

    if (tutorial || !plan.steps.empty() || !points.empty()) {
        Json tut = Json::array();
        for (std::size_t i = 0; i < recipe.overlays.size(); ++i) {
            // An overlay points at where to go next and says what to do; the first one is
            // shown by the level a moment after it starts, the others one step at a time.
            const glm::vec2 at = i < plan.overlayAt.size() ? plan.overlayAt[i] : plan.player;
            const Json lines = TextLines(recipe.overlays[i]);
            // The hint stands below the hand, on the character's side where the floor is open,
            // and near the middle of the map, where the camera shows it whole.
            const float hintX = std::clamp(at.x, -kHintSpread, kHintSpread) - at.x;
            const float hintZ = -1.1f;
            // The hand nudges towards where to go, back and forth, from when it shows.
            Json hand = Sprite("Hand", "Sprites/Items/tutorial_hand", 50);
            hand["components"].push_back({{"type", "AnimHand"}, {"isUI", false}});
            Json mask = {
                {"name", "Mask_" + std::to_string(i)},
                {"active", i == 0},
                {"transform", {{"position", Vec(at.x, 0, at.y)}}},
                {"children", Json::array({hand,
                                          {{"name", "Hint"},
                                           {"transform", {{"position", Vec(hintX, 0, hintZ)}}},
                                           {"children", lines}}})}};
            tut.push_back(mask);
        }
        for (std::size_t i = 0; i < plan.steps.size(); ++i) {
            const StepZone& s = plan.steps[i];
            Json mark = Sprite("Mark", "Sprites/Fx/ring", 1);
            mark["components"][0]["color"] = Json::array({0.5, 1, 0.6, 0.6});
            // The target ring pulses, so that the eye finds it.
            mark["components"].push_back(
                {{"type", "AutoFade"},
                 {"durationFade", 0.6},
                 {"group", {{"ref", "Tutorial/StepTut_" + std::to_string(i) + "/Mark"}}},
                 {"loops", -1}});
            tut.push_back({{"name", "StepTut_" + std::to_string(i)},
                           {"tag", "StepTut"},
                           {"transform",
                            {{"position", Vec(s.center.x, 0, s.center.y)},
                             {"scale", Vec(s.size.x, 1, s.size.y)}}},
                           {"components", Json::array({{{"type", "BoxCollider"},
                                                        {"isTrigger", true},
                                                        {"size", Vec(1, 1, 1)},
                                                        {"center", Vec(0, 0.5f, 0)}}})},
                           {"children", Json::array({mark})}});
        }
        tut.push_back({{"name", "Points"}, {"children", points}});
        children.push_back({{"name", "Tutorial"}, {"children", tut}});
    }
    root["children"] = children;
    return root.dump(1) + "\n";
}

}  // namespace levelgen
