/*
 * Builds small scenes in a headless world and checks the JSON that DescribeScreen makes of them:
 * pressable widgets with their window rectangles, the sprite and texts they show, and the guards'
 * places on the screen. The scene tests share one flow: add objects under the fixture's panel or
 * straight into the world, call Step, take the report, then compare its entries with values worked
 * out by hand. The last test drives UiProbe itself frame by frame and reads back the file it
 * writes.
 */
#include "game/app/UiProbe.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "game/level/EnemyTut.h"
#include "game/screens/RippleButton.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/WorldFixture.h"

namespace app {
namespace {

using nlohmann::json;

// A 540 x 960 screen: the 1080 x 1920 reference is drawn at half size, so the canvas centre is
// pixel (270, 480) and a reference unit is half a pixel.
class UiProbeTest : public engine::testing::WorldFixture {
  protected:
    UiProbeTest() {
        world().GetSystem<engine::RenderSystem>().Init({engine::RenderBackend::Headless, 540, 960});
        canvasObject = world().CreateObject("Canvas");
        canvasObject->AddComponent<engine::RectTransform>();
        canvasObject->AddComponent<engine::Canvas>();
        panel = world().CreateObject("Panel", &canvasObject->transform());
        // The panel fills the canvas, so a box's position counts from the screen centre.
        panel->AddComponent<engine::RectTransform>()->SetFill();
    }

    // Each box carries an Image even without a button, which is what lets "Cover" block the press
    // on "Covered".
    engine::GameObject* Box(const char* name, engine::Vec2 position, engine::Vec2 size) {
        engine::GameObject* go = world().CreateObject(name, &panel->transform());
        auto* rt = go->AddComponent<engine::RectTransform>();
        rt->anchoredPosition = position;
        rt->sizeDelta = size;
        go->AddComponent<engine::Image>();
        return go;
    }

    // Returns the first widget of that name, so names within a test must differ. The pointer
    // points into `report`, which must outlive it.
    static const json* Find(const json& report, const std::string& name) {
        for (const json& w : report["widgets"]) {
            if (w["name"] == name) {
                return &w;
            }
        }
        return nullptr;
    }

    engine::GameObject* canvasObject = nullptr;
    engine::GameObject* panel = nullptr;
};

TEST_F(UiProbeTest, ReportsTheWidgetsAPlayerCanPressWithTheirRectanglesAndWhetherAPressReaches) {
    Box("Play", {0, 0}, {200, 100})->AddComponent<game::RippleButton>();
    Box("Shop", {0, -400}, {300, 120})->AddComponent<engine::Button>();
    Box("Hidden", {0, 300}, {100, 100})->AddComponent<game::RippleButton>();
    world().Find("Hidden")->SetActive(false);
    // The same flag is switched off on both button types, since each must drop out of the list.
    Box("Locked", {0, 500}, {100, 100})->AddComponent<game::RippleButton>()->interactable = false;
    Box("Greyed", {0, 600}, {100, 100})->AddComponent<engine::Button>()->interactable = false;
    // 2000 units are 1000 pixels, so its centre lies at x = 1270, far past the 540-pixel width.
    Box("Outside", {2000, 0}, {100, 100})->AddComponent<engine::Button>();
    Box("Covered", {0, -700}, {100, 100})->AddComponent<engine::Button>();
    Box("Cover", {0, -700}, {300, 300});  // drawn after, on top of "Covered"
    Box("Label", {0, 700}, {100, 100});   // nothing to press
    // The step comes after the last change to the scene and before the report is taken.
    Step();

    const json report = DescribeScreen(world(), 42);
    EXPECT_EQ(report["frame"], 42);
    EXPECT_EQ(report["screen"], json::array({540, 960}));

    struct Case {
        const char* name;
        bool listed;
        // Null for widgets that must not be listed; `rect` and `hit` are then not compared.
        json rect;  // x, y, w, h in window pixels
        bool hit;
    };
    // Shop, for example: 400 units below the centre is 200 pixels, so its centre is (270, 680);
    // its size halves to 150 x 60, which puts the top left corner at (195, 650).
    const Case cases[] = {
        {"Play", true, {220, 455, 100, 50}, true},
        {"Shop", true, {195, 650, 150, 60}, true},
        {"Covered", true, {245, 805, 50, 50}, false},
        {"Hidden", false, nullptr, false},
        {"Locked", false, nullptr, false},
        {"Greyed", false, nullptr, false},
        {"Outside", false, nullptr, false},
        {"Label", false, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const json* w = Find(report, c.name);
        // An assertion, not an expectation: a wrong presence ends the test here, with the whole
        // report printed.
        ASSERT_EQ(w != nullptr, c.listed) << report.dump();
        if (w != nullptr) {
            EXPECT_EQ((*w)["rect"], c.rect);
            EXPECT_EQ((*w)["hit"], c.hit);
            // The path starts below the canvas, whose own name is left out.
            EXPECT_EQ((*w)["path"], std::string("Panel/") + c.name);
        }
    }
}

// What a press would find: the button's picture, which tells a state such as "ready to claim",
// and the texts shown on it (a hidden label is not read).
TEST_F(UiProbeTest, ReportsTheWidgetsPictureAndTheTextsShownOnIt) {
    engine::GameObject* claim = Box("Claim", {0, 0}, {200, 100});
    claim->AddComponent<game::RippleButton>();
    claim->GetComponent<engine::Image>()->SetSprite("Sprites/UI/button_green");
    // Makes a text object under any parent, so that texts can be nested.
    auto label = [&](const char* name, engine::Transform* parent, const char* text) {
        engine::GameObject* go = world().CreateObject(name, parent);
        go->AddComponent<engine::RectTransform>();
        go->AddComponent<engine::Text>()->SetText(text);
        return go;
    };
    engine::GameObject* row = label("Row", &claim->transform(), "250");
    label("Count", &row->transform(), "1/3");
    label("Hidden", &claim->transform(), "secret")->SetActive(false);
    label("Empty", &claim->transform(), "");
    Box("Plain", {0, -300}, {100, 100})->AddComponent<engine::Button>();
    Step();

    const json report = DescribeScreen(world(), 0);
    const json* w = Find(report, "Claim");
    ASSERT_NE(w, nullptr) << report.dump();
    EXPECT_EQ((*w)["sprite"], "Sprites/UI/button_green");
    // A parent's text comes before its child's, nested texts count too, and the empty one is left
    // out.
    EXPECT_EQ((*w)["texts"], json::array({"250", "1/3"}));
    const json* plain = Find(report, "Plain");
    ASSERT_NE(plain, nullptr);
    // A widget without a picture or texts still has both keys, holding an empty string and an
    // empty array.
    EXPECT_EQ((*plain)["sprite"], "");
    EXPECT_EQ((*plain)["texts"], json::array());
}

TEST_F(UiProbeTest, ReportsWhereTheGuardsAreOnTheScreen) {
    auto* camera = world().CreateObject("Camera")->AddComponent<engine::Camera>();
    camera->orthographicSize = 8;
    engine::GameObject* guard = world().CreateObject("Guard");
    guard->SetTag("EnemyTut");
    // Two metres right and four down: at 60 pixels a metre that is 120 pixels right and 240 down,
    // as window y grows downwards.
    guard->transform().SetPosition({2, 0, -4});
    guard->AddComponent<game::EnemyTut>();
    // An inactive guard must not be reported, hence the single entry expected below.
    engine::GameObject* gone = world().CreateObject("Gone");
    gone->AddComponent<game::EnemyTut>();
    gone->SetActive(false);
    Step();

    const json report = DescribeScreen(world(), 0);
    ASSERT_EQ(report["guards"].size(), 1u) << report.dump();
    const json& seen = report["guards"][0];
    EXPECT_EQ(seen["name"], "Guard");
    EXPECT_EQ(seen["tag"], "EnemyTut");
    // Eight metres of half height on 480 pixels: 60 pixels a metre from the centre, z up.
    EXPECT_EQ(seen["at"], json::array({270 + 120, 480 + 240}));
    EXPECT_TRUE(report["player"].is_null()) << "no character outside a level";
}

TEST_F(UiProbeTest, WritesAWholeReportEveryFewFrames) {
    testing_support::ScratchDir dir;
    const std::string file = dir.File("probe.json");
    UiProbe probe(file, 5);
    // Gives the frame number stored in the file, or -1 when it does not parse as JSON; the `false`
    // makes the parser return a discarded value instead of throwing.
    auto frameInFile = [&] {
        std::ifstream in(file);
        const json report = json::parse(in, nullptr, false);
        return report.is_discarded() ? -1L : report.value("frame", -1L);
    };
    // With an interval of 5, frames 0, 5 and 10 write; after frames 1, 4 and 9 the file still
    // holds the report before.
    const struct {
        long frame;
        long inFile;
    } frames[] = {{0, 0}, {1, 0}, {4, 0}, {5, 5}, {9, 5}, {10, 10}};
    for (const auto& f : frames) {
        probe.AfterFrame(world(), f.frame);
        EXPECT_EQ(frameInFile(), f.inFile) << "after frame " << f.frame;
    }
    EXPECT_FALSE(std::filesystem::exists(file + ".part")) << "the partial file is renamed";
}

}  // namespace
}  // namespace app
