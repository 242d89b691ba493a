// artpreview: draws a sample level and a menu strip with the generated art through the
// engine's offscreen renderer and saves it as PNG, to review the art as a player sees it.
//
//   artpreview OUT.png

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/render/Render.h"
#include "engine/ui/Ui.h"

namespace {

using namespace engine;

// Builds a fixed scene by hand in one World, steps it once and writes the rendered frame to the
// path given on the command line. Small helpers each create an object, attach its component and
// mostly return it, so that the caller can adjust what the arguments do not cover. World sprites
// lie on the ground at y = 0 and are layered by explicit order numbers, while the menu widgets are
// children of a single canvas. The renderer is initialised before the scene is filled, and the
// screenshot comes after the step.
GameObject* Flat(World& world, const std::string& sprite, Vec3 at, float scale = 1, int order = 0,
                 bool mirrored = false) {
    GameObject* go = world.CreateObject(sprite);
    go->transform().SetPosition(at);
    go->transform().SetLocalEulerAngles(mirrored ? Vec3(260, -90, -90) : Vec3(90, 0, 0));
    go->transform().SetLocalScale(Vec3(scale));
    auto* r = go->AddComponent<SpriteRenderer>();
    r->sprite = sprite;
    r->order = order;
    return go;
}

// Draws a 70 degree sector as a triangle fan in the object's local XY plane, which the 90 degree
// tilt lays on the ground. `facing` is the middle of the sector in degrees, counted from local +x
// towards +y: 200 gives a rim from 165 to 235.
void Fan(World& world, Vec3 at, float facing, float radius) {
    GameObject* go = world.CreateObject("Fan");
    go->transform().SetPosition(at);
    go->transform().SetLocalEulerAngles({90, 0, 0});
    auto* mesh = go->AddComponent<MeshRenderer>();
    // Between the tiles (0 and 2) and the items and figures (8 to 12).
    mesh->order = 5;
    std::vector<Vec3> points = {{0, 0, 0}};
    std::vector<Color> colors = {{1, 0.85f, 0.3f, 0.35f}};
    std::vector<int> tris;
    // 41 rim points, 1.75 degrees apart, bound 40 triangles.
    for (int i = 0; i <= 40; ++i) {
        float a = glm::radians(facing - 35.0f + 70.0f * static_cast<float>(i) / 40.0f);
        points.push_back({std::cos(a) * radius, std::sin(a) * radius, 0});
        // The mesh gets one colour per point, so both lists must grow together.
        colors.push_back(colors[0]);
        if (i > 0) {
            // Point 0 is the centre, so rim step i is stored at index i + 1. Step 1 joins points
            // 0, 1 and 2; step 0 has no earlier rim point to join.
            tris.insert(tris.end(), {0, i, i + 1});
        }
    }
    mesh->SetMesh(points, colors, tris);
}

RectTransform* Widget(World& world, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size) {
    GameObject* go = world.CreateObject("Widget", parent);
    auto* rt = go->AddComponent<RectTransform>();
    // Both anchors are the same point, so the widget is pinned there instead of stretching between
    // two.
    rt->anchorMin = rt->anchorMax = anchor;
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return rt;
}

Image* Picture(World& world, Transform* parent, const std::string& sprite, Vec2 anchor, Vec2 pos,
               Vec2 size, ImageType type = ImageType::Simple) {
    auto* image = Widget(world, parent, anchor, pos, size)->gameObject().AddComponent<Image>();
    image->sprite = sprite;
    image->type = type;
    // Only simple images keep their proportions; sliced and filled ones take the exact size given.
    image->preserveAspect = type == ImageType::Simple;
    return image;
}

Text* Label(World& world, Transform* parent, const std::string& text, Vec2 anchor, Vec2 pos,
            Vec2 size, int fontSize) {
    auto* label = Widget(world, parent, anchor, pos, size)->gameObject().AddComponent<Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->bold = true;
    return label;
}

}  // namespace

int main(int argc, char** argv) {
    RegisterUiTypes();
    // Exit codes: 2 for wrong usage, 1 when the picture could not be saved, 0 on success.
    if (argc != 2) {
        std::fprintf(stderr, "usage: artpreview OUT.png\n");
        return 2;
    }
    World world(std::make_unique<VirtualClock>());
    RenderSystem& render = world.GetSystem<RenderSystem>();
    render.Init({RenderBackend::Offscreen, 540, 960});
    auto* camera = world.CreateObject("Camera")->AddComponent<Camera>();
    camera->orthographicSize = 8;

    // Floor and walls.
    for (int z = -8; z <= 8; ++z) {
        for (int x = -5; x <= 5; ++x) {
            // Walls close the left, right and z = 8 edges, and a four-tile piece stands at z = 1
            // from x = -2 to 1. The z = -8 edge stays open between the side walls.
            bool wall = x == -5 || x == 5 || z == 8 || (z == 1 && x > -3 && x < 2);
            std::string tile =
                wall ? "Sprites/Tiles/wall_0"
                     : ((x + z) % 5 == 0 ? "Sprites/Tiles/floor_1" : "Sprites/Tiles/floor_0");
            Flat(world, tile, {x, 0, z}, 1, wall ? 2 : 0);
        }
    }
    // Guards with vision fans, the character and pickups.
    Fan(world, {2.5f, 0, 4.5f}, 200, 3.2f);
    Fan(world, {-2.5f, 0, -4}, -20, 3.2f);
    Flat(world, "Sprites/Guard/guard/walk_0", {2.5f, 0, 4.5f}, 1, 10, true);
    Flat(world, "Sprites/Guard/guard_shield/walk_1", {-2.5f, 0, -4}, 1, 10);
    Flat(world, "Sprites/Guard/guard_bonus/walk_2", {3, 0, -1}, 1, 10, true);
    Flat(world, "Sprites/Guard/guard_tutorial/walk_0", {-3, 0, 5}, 1, 10);
    Flat(world, "Sprites/Guard/guard/dead", {0.5f, 0, -6}, 1, 9);
    for (int i = 0; i < 5; ++i) {
        // The x runs from -1 to 1.8 in steps of 0.7, while z alternates between -2.5 and -2.9.
        Flat(world, "Sprites/Items/gem", {-1.0f + i * 0.7f, 0, -2.5f - (i % 2) * 0.4f}, 1.2f, 8);
    }
    Flat(world, "Sprites/Items/key", {3.5f, 0, 6.5f}, 1.2f, 8);
    Flat(world, "Sprites/Items/token", {-3.5f, 0, 2}, 1.2f, 8);
    Flat(world, "Sprites/Items/light_switch_off", {4.3f, 0, 0}, 1.2f, 8);
    Flat(world, "Sprites/Items/bullet", {1.5f, 0, 3.5f}, 1.2f, 11);
    auto* route = world.CreateObject("Route")->AddComponent<LineRenderer>();
    // Starts where the hero is placed and ends where the arrow is placed; the three positions are
    // written out separately and must be kept in step.
    route->SetPositions({{-1, 0, -5}, {-0.5f, 0, -3.5f}, {1, 0, -2.5f}, {2.2f, 0, -1.5f}});
    route->texture = "Sprites/Route/dash";
    route->startWidth = route->endWidth = 0.3f;
    route->textureTileLength = 0.45f;
    route->order = 7;
    route->startColor = route->endColor = {0.55f, 0.85f, 1, 1};
    Flat(world, "Sprites/Route/arrow", {2.2f, 0, -1.5f}, 0.6f, 8);
    GameObject* hero = Flat(world, "Sprites/Character/skin_06/walk_0", {-1, 0, -5}, 1, 12);
    auto* fog = hero->AddComponent<ViewMask>();
    fog->radius = 5.5f;
    fog->softness = 1.5f;
    fog->maskColor = {0.05f, 0.04f, 0.12f, 0.75f};

    // The in-level strip and a row of menu buttons.
    auto* canvasObject = world.CreateObject("Canvas");
    canvasObject->AddComponent<RectTransform>();
    canvasObject->AddComponent<Canvas>();
    Transform* ui = &canvasObject->transform();
    // Anchor y = 1 is the parent's top edge, so negative offsets go down from it; the rows
    // anchored at {0, 0} count up from the bottom left.
    Picture(world, ui, "Sprites/UI/panel_header", {0.5f, 1}, {0, -110}, {700, 140},
            ImageType::Sliced);
    Label(world, ui, "level 12", {0.5f, 1}, {0, -105}, {600, 110}, 64)->color = {1, 1, 1, 1};
    Picture(world, ui, "Sprites/UI/button_round", {0, 1}, {110, -110}, {150, 150});
    Picture(world, ui, "Sprites/Icons/home", {0, 1}, {110, -104}, {90, 90});
    Picture(world, ui, "Sprites/UI/progress_track", {0.5f, 1}, {0, -240}, {560, 56},
            ImageType::Sliced);
    // Shares the track's centre and is 12 units smaller each way, which leaves a 6 unit rim of
    // track around it.
    auto* fill = Picture(world, ui, "Sprites/UI/progress_fill", {0.5f, 1}, {0, -240}, {548, 44},
                         ImageType::Filled);
    fill->fillAmount = 0.6f;
    fill->preserveAspect = false;
    const char* icons[] = {"gem", "key", "sats", "token", "trophy", "gift", "chest", "wheel"};
    for (int i = 0; i < 8; ++i) {
        // Centres run from 80 to 80 + 132 * 7 = 1004, with 22 units between neighbouring icons.
        // The loop bound must match the length of `icons`.
        Picture(world, ui, std::string("Sprites/Icons/") + icons[i], {0, 0}, {80.0f + 132 * i, 330},
                {110, 110});
    }
    const char* buttons[] = {"green", "blue", "orange", "purple"};
    const char* captions[] = {"PLAY", "SHOP", "SPIN", "GIFT"};
    for (int i = 0; i < 4; ++i) {
        // Centres are at 150, 410, 670 and 930, 20 units apart edge to edge. The caption uses the
        // same x, so change both expressions together.
        Picture(world, ui, std::string("Sprites/UI/button_") + buttons[i], {0, 0},
                {150.0f + 260 * i, 160}, {240, 130}, ImageType::Sliced);
        Label(world, ui, captions[i], {0, 0}, {150.0f + 260 * i, 166}, {220, 100}, 52)->color = {
            1, 1, 1, 1};
    }
    // Anything added to the scene must come before this step to be part of the saved frame.
    world.Step();
    return render.SaveScreenshot(argv[1]) ? 0 : 1;
}
