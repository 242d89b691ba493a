// One frame of a level-sized scene drawn offscreen: 200 sprites, 15 vision fans of 60
// triangles, one textured route line and 20 UI widgets. Goal: under 2 ms a frame. RenderFog
// adds what a fog level draws on top: a mask camera drawing the character's light into a
// half-size texture and the fog darkening the screen by it.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/render/Render.h"
#include "engine/ui/Ui.h"

namespace {

using namespace engine;

// The world owns the clock; `clock` only points at it, so it is valid as long as `world` is.
struct Scene {
    VirtualClock* clock = nullptr;
    std::unique_ptr<World> world;

    // Zero leaves out the sprites, fans or widgets, while the camera, the route object and the
    // canvas exist in every scene.
    Scene(int sprites, int fans, bool withRoute, int widgets) {
        auto c = std::make_unique<VirtualClock>();
        // Taken before the move below, which leaves `c` null.
        clock = c.get();
        world = std::make_unique<World>(std::move(c));
        world->GetSystem<RenderSystem>().Init({RenderBackend::Offscreen, 540, 960});
        world->CreateObject("Camera")->AddComponent<Camera>()->orthographicSize = 8;
        Random random(7);
        for (int i = 0; i < sprites; ++i) {
            auto* go = world->CreateObject("Sprite");
            go->transform().SetPosition({random.Range(-4.5f, 4.5f), 0, random.Range(-8, 8)});
            go->transform().SetLocalEulerAngles({90, 0, 0});
            char name[64];
            std::snprintf(name, sizeof name, "Sprites/Character/skin_%02d/walk_%d", i % 16, i % 4);
            // The first 60 sprites share one floor picture. The others use only 16 names, because
            // i % 16 also fixes i % 4: sprite 60 gets skin_12/walk_0 and sprite 76 gets it again.
            go->AddComponent<SpriteRenderer>()->sprite = i < 60 ? "Sprites/Tiles/floor_1" : name;
        }
        for (int f = 0; f < fans; ++f) {
            auto* go = world->CreateObject("Fan");
            go->transform().SetPosition({random.Range(-4, 4), 0, random.Range(-7, 7)});
            go->transform().SetLocalEulerAngles({90, 0, 0});
            auto* mesh = go->AddComponent<MeshRenderer>();
            std::vector<Vec3> points = {{0, 0, 0}};
            std::vector<Color> colors = {{1, 0.9f, 0.3f, 0.45f}};
            std::vector<int> tris;
            // 61 rim points, 1.5 degrees apart from -45 to 45, follow the centre at index 0, so
            // rim point i has index i + 1. Each point after the first closes a triangle with the
            // one before: i = 1 gives {0, 1, 2} and i = 60 gives {0, 60, 61}, the last index.
            for (int i = 0; i <= 60; ++i) {
                float a = glm::radians(-45.0f + 1.5f * static_cast<float>(i));
                points.push_back({std::cos(a) * 3, std::sin(a) * 3, 0});
                colors.push_back({1, 0.9f, 0.3f, 0.45f});
                if (i > 0) {
                    tris.insert(tris.end(), {0, i, i + 1});
                }
            }
            mesh->SetMesh(points, colors, tris);
        }
        auto* route = world->CreateObject("Route")->AddComponent<LineRenderer>();
        route->SetEnabled(withRoute);
        std::vector<Vec3> path;
        for (int i = 0; i < 30; ++i) {
            path.push_back({std::sin(i * 0.4f) * 3, 0, -7.0f + i * 0.5f});
        }
        route->SetPositions(path);
        route->texture = "Sprites/Route/dash";
        route->startWidth = route->endWidth = 0.25f;
        auto* canvas = world->CreateObject("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        for (int i = 0; i < widgets; ++i) {
            auto* go = world->CreateObject("Widget", &canvas->transform());
            auto* rt = go->AddComponent<RectTransform>();
            // Five columns 200 apart, with a new row 150 lower after every fifth widget: widget 7
            // is in column 2 of row 1, at (0, 650).
            rt->anchoredPosition = {-400.0f + (i % 5) * 200.0f, 800.0f - (i / 5) * 150.0f};
            rt->sizeDelta = {180, 120};
            if (i % 2 == 0) {
                auto* image = go->AddComponent<Image>();
                image->sprite = "Sprites/UI/button_green";
                image->type = ImageType::Sliced;
            } else {
                go->AddComponent<Text>()->text = "Level " + std::to_string(i);
            }
        }
        Step();  // loads every picture and text once
    }
    // The clock moves by a fixed sixtieth of a second, so the simulated frame length does not
    // depend on how long drawing takes.
    void Step() {
        clock->Advance(1.0 / 60.0);
        world->Step();
    }
    // Layer 14 separates the two views: the main camera draws everything but that layer, the mask
    // camera nothing else. A light left on another layer would miss the mask and show up on
    // screen.
    void AddFog() {
        RenderSystem& render = world->GetSystem<RenderSystem>();
        render.MainCamera()->cullingMask = ~(1 << 14);
        auto* light = world->CreateObject("Light");
        light->SetLayer(14);
        light->transform().SetLocalEulerAngles({90, 0, 0});
        light->transform().SetLocalScale(Vec3(3.5f));
        light->AddComponent<SoftLight>();
        auto* eye = world->CreateObject("MaskCamera")->AddComponent<Camera>();
        eye->cullingMask = 1 << 14;
        eye->backgroundColor = {0, 0, 0, 1};
        // Half of 540x960 in each direction, so a quarter of the pixels.
        RenderTexture* mask = render.CreateRenderTexture({"ViewMaskTex", 270, 480, 1});
        eye->SetTargetTexture(mask);
        // The name must match the `maskTexture` given to the ViewMask below.
        render.SetGlobalTexture("_ViewMask", mask);
        world->CreateObject("Fog")->AddComponent<ViewMask>()->maskTexture = "_ViewMask";
        // Runs the first frame with the fog here, outside the timed loop.
        Step();
    }
};

void RenderFrame(benchmark::State& state) {
    Scene scene(200, 15, true, 20);
    for (auto _ : state) {
        scene.Step();
    }
    state.SetLabel("540x960 offscreen, 200 sprites, 15 fans, 1 route, 20 widgets");
}
BENCHMARK(RenderFrame)->Unit(benchmark::kMillisecond);

void RenderFog(benchmark::State& state) {
    Scene scene(200, 15, true, 20);
    scene.AddFog();
    for (auto _ : state) {
        scene.Step();
    }
    state.SetLabel("RenderFrame with the view mask and the fog");
}
BENCHMARK(RenderFog)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The parts one by one, to see where a frame's time goes.
void RenderParts(benchmark::State& state) {
    // Parts 0 to 3 each switch on one kind of content. Part 4 matches none of the tests, so it
    // times the bare scene, a baseline to subtract from the others.
    int part = static_cast<int>(state.range(0));
    Scene scene(part == 0 ? 200 : 0, part == 1 ? 15 : 0, part == 2, part == 3 ? 20 : 0);
    for (auto _ : state) {
        scene.Step();
    }
    // Indexed by `part`, so the order must follow the tests above and the length must cover the
    // benchmark's range.
    const char* names[] = {"sprites", "fans", "route", "widgets", "empty"};
    state.SetLabel(names[part]);
}
// DenseRange includes both ends, which gives five runs.
BENCHMARK(RenderParts)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
