/*
 * Writes a JSON snapshot of the screen at a fixed frame interval. AfterFrame decides whether a
 * frame counts, has DescribeScreen build the whole document, and puts the result in place of the
 * previous one. DescribeScreen gathers everything afresh from the world's objects, and the helpers
 * above it answer questions about one object at a time. The only state carried between frames is
 * whether a failure has already been logged.
 */
#include "game/app/UiProbe.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <typeinfo>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "game/core/Panel.h"
#include "game/core/Singleton.h"
#include "game/level/EnemyBase.h"
#include "game/level/Player.h"
#include "game/screens/RippleButton.h"

namespace app {

namespace {

nlohmann::json Point(engine::Vec2 p) {
    // Rounds to whole pixels, halves away from zero: (10.5, 20.4) becomes [11, 20].
    return nlohmann::json::array({std::lround(p.x), std::lround(p.y)});
}

// The object's name and those of its parents up to (and without) the canvas it sits on.
std::string PathOf(const engine::GameObject& object) {
    std::string path = object.name();
    // The walk starts at the parent, so a canvas on the object itself does not shorten its path.
    // Without a canvas above, the path runs up to the root.
    for (const engine::Transform* t = object.transform().parent(); t != nullptr; t = t->parent()) {
        if (t->gameObject().GetComponent<engine::Canvas>() != nullptr) {
            break;
        }
        path = t->gameObject().name() + "/" + path;
    }
    return path;
}

bool Interactable(const engine::GameObject& object) {
    // A RippleButton decides alone: when its flag is false, a Selectable on the same object is not
    // consulted.
    if (const auto* ripple = object.GetComponent<game::RippleButton>()) {
        return ripple->interactable;
    }
    const auto* selectable = object.GetComponent<engine::Selectable>();
    return selectable != nullptr && selectable->IsInteractable();
}

// Whether a press at `screen` lands on `object` or inside it.
bool Reaches(engine::UiSystem& ui, engine::Vec2 screen, const engine::GameObject& object) {
    // The hit may be a child, such as a label on a button, so the climb through its parents still
    // credits the press to the button. A hit on nothing gives false.
    for (engine::GameObject* hit = ui.HitTest(screen); hit != nullptr;) {
        if (hit == &object) {
            return true;
        }
        engine::Transform* parent = hit->transform().parent();
        hit = parent != nullptr ? &parent->gameObject() : nullptr;
    }
    return false;
}

// The texts shown on `object` and inside it, depth first: a button's label, a count.
void CollectTexts(const engine::GameObject& object, nlohmann::json& texts) {
    // Returning here also leaves out everything below a hidden object.
    if (!object.activeInHierarchy()) {
        return;
    }
    if (const auto* text = object.GetComponent<engine::Text>();
        text != nullptr && !text->text.empty()) {
        texts.push_back(text->text);
    }
    const engine::Transform& t = object.transform();
    for (int i = 0; i < t.childCount(); ++i) {
        CollectTexts(t.GetChild(i)->gameObject(), texts);
    }
}

}  // namespace

nlohmann::json DescribeScreen(engine::World& world, long frame) {
    auto& render = world.GetSystem<engine::RenderSystem>();
    auto& ui = world.GetSystem<engine::UiSystem>();
    const engine::Vec2 screen = render.ScreenSize();
    nlohmann::json out;
    out["frame"] = frame;
    out["scene"] = world.activeSceneName();
    out["screen"] = Point(screen);

    nlohmann::json panels = nlohmann::json::array();
    for (game::Panel* panel : world.FindObjectsOfType<game::Panel>()) {
        // Dereferencing gives typeid the object itself, so a polymorphic panel is reported by its
        // derived class, not as Panel.
        panels.push_back(game::detail::ShortTypeName(typeid(*panel)));
    }
    out["panels"] = std::move(panels);

    nlohmann::json widgets = nlohmann::json::array();
    for (engine::RectTransform* rect : world.FindObjectsOfType<engine::RectTransform>()) {
        const engine::GameObject& object = rect->gameObject();
        if (!Interactable(object)) {
            continue;
        }
        engine::Vec2 corners[4];
        rect->ScreenCorners(corners);
        // Starting from a real corner instead of zero keeps the origin out of the box. Corners
        // (100, 200), (100, 260), (300, 260), (300, 200) give low (100, 200), high (300, 260) and
        // the rect [100, 200, 200, 60], whatever their order.
        engine::Vec2 low = corners[0];
        engine::Vec2 high = corners[0];
        for (const engine::Vec2& c : corners) {
            low = glm::min(low, c);
            high = glm::max(high, c);
        }
        const engine::Vec2 centre = rect->ScreenCentre();
        // Only touching an edge counts as outside: on a 540 wide screen, a low.x of 540 is dropped
        // and 539 stays. A partly visible widget keeps its unclipped rect, so its x or y can be
        // negative.
        if (high.x <= 0 || high.y <= 0 || low.x >= screen.x || low.y >= screen.y) {
            continue;  // off the screen
        }
        nlohmann::json texts = nlohmann::json::array();
        CollectTexts(object, texts);
        const auto* image = object.GetComponent<engine::Image>();
        // A braced list made only of pairs that begin with a string becomes a JSON object, while
        // the four numbers of "rect" become an array. The size is rounded from the exact
        // difference: edges 10.4 and 20.6 give x 10 and width 10.
        widgets.push_back({{"name", object.name()},
                           {"path", PathOf(object)},
                           {"rect",
                            {std::lround(low.x), std::lround(low.y), std::lround(high.x - low.x),
                             std::lround(high.y - low.y)}},
                           {"hit", Reaches(ui, centre, object)},
                           {"sprite", image != nullptr ? image->sprite : std::string()},
                           {"texts", std::move(texts)}});
    }
    out["widgets"] = std::move(widgets);

    nlohmann::json guards = nlohmann::json::array();
    engine::Camera* camera = render.MainCamera();
    // World positions need a camera to become pixels; without one "guards" is still written, as an
    // empty array.
    if (camera != nullptr) {
        for (game::EnemyBase* guard : world.FindObjectsOfType<game::EnemyBase>()) {
            const engine::GameObject& object = guard->gameObject();
            guards.push_back(
                {{"name", object.name()},
                 {"tag", object.tag()},
                 {"at", Point(camera->WorldToScreenPoint(object.transform().position()))}});
        }
    }
    out["guards"] = std::move(guards);
    game::Player* player = game::Player::Instance();
    // The default-constructed json is null, which stands for a missing camera, a missing player or
    // an inactive one.
    out["player"] =
        camera != nullptr && player != nullptr && player->gameObject().activeInHierarchy()
            ? Point(camera->WorldToScreenPoint(player->transform().position()))
            : nlohmann::json();
    return out;
}

// An interval below 1 becomes 1, because AfterFrame divides by it.
UiProbe::UiProbe(std::string file, int everyFrames)
    : file(std::move(file)), everyFrames(everyFrames < 1 ? 1 : everyFrames) {}

void UiProbe::AfterFrame(engine::World& world, long frame) {
    // With an interval of 5, frames 0, 5 and 10 pass.
    if (frame % everyFrames != 0) {
        return;
    }
    // Kept in the same directory as the target, since a rename cannot move a file across file
    // systems.
    const std::string partial = file + ".part";
    {
        // The enclosing block ends the stream's life, which flushes and closes the file before it
        // is renamed.
        std::ofstream out(partial, std::ios::trunc);
        out << DescribeScreen(world, frame).dump() << '\n';
        // A failed open also shows up here, because output to an unopened stream fails. Returning
        // before the rename leaves the previous snapshot in place.
        if (!out) {
            // Both kinds of failure share this flag, so one probe logs a single warning while it
            // keeps trying.
            if (!warned) {
                engine::log::Warning("[UiProbe] cannot write " + partial);
                warned = true;
            }
            return;
        }
    }
    std::error_code error;
    // The error_code overload reports a failure instead of throwing out of the frame loop.
    std::filesystem::rename(partial, file, error);
    if (error && !warned) {
        engine::log::Warning("[UiProbe] cannot replace " + file + ": " + error.message());
        warned = true;
    }
}

}  // namespace app
