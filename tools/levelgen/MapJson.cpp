#include <algorithm>
#include <cmath>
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

const char* TagOf(GuardKind kind) {
    switch (kind) {
        case GuardKind::Regular:
            return "Enemy";
        case GuardKind::Shielded:
            return "EnemyShield";
        case GuardKind::Bonus:
            return "EnemyBonus";
        case GuardKind::Tutorial:
            return "EnemyTut";
    }
    return "Enemy";
}

Json Actor(const std::string& name, const std::string& tag, glm::vec2 p, float y, float yaw,
           const std::vector<std::string>& templates) {
    Json j;
    const std::string templ = "Prefabs/Level/" + tag;
    if (std::find(templates.begin(), templates.end(), templ) != templates.end()) {
        j["template"] = templ;
    }
    j["name"] = name;
    j["tag"] = tag;
    j["transform"] = {{"position", Vec(p.x, y, p.y)}, {"euler", Vec(0, yaw, 0)}};
    return j;
}

}  // namespace

std::string ToTemplateJson(const LevelPlan& plan, const std::vector<std::string>& templates) {
    const LevelSpec& spec = plan.spec;
    const bool tutorial = !spec.overlays.empty();

    Json data = {{"type", "LevelData"},
                 {"enemyCondition", plan.enemyCondition},
                 {"isLevelTut", tutorial},
                 {"isLevelFOG", spec.fog}};
    Json masks = Json::array();
    Json steps = Json::array();
    for (std::size_t i = 0; i < spec.overlays.size(); ++i) {
        masks.push_back({{"ref", "Tutorial/Mask_" + std::to_string(i)}});
        steps.push_back({{"stepId", static_cast<int>(i)},
                         {"tutsType", i + 1 < spec.overlays.size() ? "GoToArea" : "KillEnemy"},
                         {"valueCondition", 1}});
    }
    data["maskTuts"] = masks;
    data["stepTuts"] = steps;

    Json root;
    root["name"] = LevelName(spec.number);
    root["components"] = Json::array({data});
    Json children = Json::array();

    children.push_back(
        {{"name", "Ground"},
         {"tag", "Ground"},
         {"transform",
          {{"position", Vec(0, 0, 0)}, {"scale", Vec(plan.groundSize.x, 1, plan.groundSize.y)}}},
         {"components", Json::array({{{"type", "BoxCollider"},
                                      {"center", Vec(0, -0.1f, 0)},
                                      {"size", Vec(1, 0.2f, 1)}}})}});

    Json walls = Json::array();
    for (std::size_t i = 0; i < plan.blocks.size(); ++i) {
        const Block& b = plan.blocks[i];
        walls.push_back({{"name", "Wall_" + std::to_string(i)},
                         {"tag", "Obstacle"},
                         {"transform",
                          {{"position", Vec(b.center.x, 0.5f * b.height, b.center.y)},
                           {"scale", Vec(b.size.x, b.height, b.size.y)}}},
                         {"components", Json::array({{{"type", "BoxCollider"}}})}});
    }
    children.push_back({{"name", "Walls"}, {"children", walls}});

    children.push_back(Actor("Player", "Player", plan.player, 0.0f, 0.0f, templates));

    Json guards = Json::array();
    Json points = Json::array();
    int tutorialIndex = 0;
    for (std::size_t i = 0; i < plan.guards.size(); ++i) {
        const Guard& g = plan.guards[i];
        const std::string name = std::string(TagOf(g.kind)) + "_" + std::to_string(i);
        Json guard = Actor(name, TagOf(g.kind), g.position, 0.0f, g.yaw, templates);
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
            if (guard.contains("template")) {
                guard["components"] = Json::array({{{"type", "EnemyTut"}, {"posMove", refs}}});
            }
            ++tutorialIndex;
        }
        guards.push_back(guard);
    }
    children.push_back({{"name", "Guards"}, {"children", guards}});

    Json keys = Json::array();
    for (std::size_t i = 0; i < plan.keys.size(); ++i) {
        keys.push_back(
            Actor("Key_" + std::to_string(i), "Key", plan.keys[i], 0.5f, 0.0f, templates));
    }
    children.push_back({{"name", "Keys"}, {"children", keys}});

    if (tutorial || !plan.steps.empty() || !points.empty()) {
        Json tut = Json::array();
        for (std::size_t i = 0; i < spec.overlays.size(); ++i) {
            // The hint's words ride on the overlay's one child until the overlay art exists.
            tut.push_back({{"name", "Mask_" + std::to_string(i)},
                           {"active", false},
                           {"children", Json::array({{{"name", spec.overlays[i]}}})}});
        }
        for (std::size_t i = 0; i < plan.steps.size(); ++i) {
            const StepZone& s = plan.steps[i];
            tut.push_back(
                {{"name", "StepTut_" + std::to_string(i)},
                 {"tag", "StepTut"},
                 {"transform",
                  {{"position", Vec(s.center.x, 0.5f, s.center.y)},
                   {"scale", Vec(s.size.x, 1, s.size.y)}}},
                 {"components", Json::array({{{"type", "BoxCollider"}, {"isTrigger", true}}})}});
        }
        tut.push_back({{"name", "Points"}, {"children", points}});
        children.push_back({{"name", "Tutorial"}, {"children", tut}});
    }
    root["children"] = children;
    return root.dump(1) + "\n";
}

}  // namespace levelgen
