#include <cmath>
#include <optional>
#include <string>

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

Json Actor(const std::string& name, const std::string& templ, glm::vec2 p, Json euler) {
    return {{"template", templ},
            {"name", name},
            {"transform", {{"position", Vec(p.x, 0, p.y)}, {"euler", std::move(euler)}}}};
}

// Each layout has its own floor and wall pictures, so that maps look apart at a glance.
int FloorOf(Layout layout) {
    switch (layout) {
        case Layout::Open:
            return 0;
        case Layout::Rooms:
            return 1;
        case Layout::Corridors:
            return 2;
        case Layout::Courtyard:
            return 3;
        case Layout::Pillars:
            return 0;
        case Layout::Arena:
            return 3;
    }
    return 0;
}
int WallOf(Layout layout) {
    switch (layout) {
        case Layout::Open:
        case Layout::Rooms:
            return 0;
        case Layout::Corridors:
        case Layout::Arena:
            return 1;
        case Layout::Courtyard:
        case Layout::Pillars:
            return 2;
    }
    return 0;
}

}  // namespace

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

    const std::string floor = "Sprites/Tiles/floor_" + std::to_string(FloorOf(recipe.layout));
    const std::string wallTop = "Sprites/Tiles/wall_" + std::to_string(WallOf(recipe.layout));
    children.push_back({{"name", "Ground"},
                        {"tag", "Ground"},
                        {"layer", 13},
                        {"transform", {{"scale", Vec(plan.groundSize.x, 1, plan.groundSize.y)}}},
                        {"components", Json::array({{{"type", "BoxCollider"},
                                                     {"size", Vec(1, 0.1f, 1)},
                                                     {"center", Vec(0, -0.05f, 0)}}})}});
    children.push_back(Picture("Floor", floor, 0, {0, 0}, plan.groundSize));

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
        walls.push_back(
            Picture("Wall_" + std::to_string(i) + "_Top", wallTop, 3, b.center, b.size));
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

    if (tutorial || !plan.steps.empty() || !points.empty()) {
        Json tut = Json::array();
        for (std::size_t i = 0; i < recipe.overlays.size(); ++i) {
            // An overlay points at where to go next and says what to do; the first one is
            // shown by the level a moment after it starts, the others one step at a time.
            const glm::vec2 at = i < plan.overlayAt.size() ? plan.overlayAt[i] : plan.player;
            Json mask = Sprite("Mask_" + std::to_string(i), "Sprites/Items/tutorial_hand", 50);
            mask["active"] = i == 0;
            mask["transform"]["position"] = Vec(at.x, 0, at.y);
            mask["children"] =
                Json::array({{{"name", "Hint"},
                              {"transform", {{"position", Vec(0, 0, 1.6f)}}},
                              {"components", Json::array({{{"type", "TextMesh"},
                                                           {"text", recipe.overlays[i]},
                                                           {"characterSize", 0.45f},
                                                           {"order", 51}}})}}});
            tut.push_back(mask);
        }
        for (std::size_t i = 0; i < plan.steps.size(); ++i) {
            const StepZone& s = plan.steps[i];
            Json mark = Sprite("Mark", "Sprites/Fx/ring", 1);
            mark["components"][0]["color"] = Json::array({0.5, 1, 0.6, 0.6});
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
