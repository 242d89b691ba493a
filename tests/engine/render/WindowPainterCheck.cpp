// Draws one small scene twice, in a real window (run under Xvfb by CTest), where SDL's renderer
// draws it, and offscreen with the engine's rasteriser, reads the window's frame back and
// compares the two pictures: most pixels close, and the sprite, the fan, the text and the fog
// where the offscreen picture has them.
//
//   render_window_painter_check

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/render/Render.h"
#include "engine/ui/Ui.h"

namespace {

using engine::Color;
using engine::Vec3;

constexpr int kWidth = 180;
constexpr int kHeight = 320;

// One metre is 20 pixels: world (x, z) lands on pixel (90 + 20 x, 160 - 20 z).
void BuildScene(engine::World& world) {
    auto& render = world.GetSystem<engine::RenderSystem>();
    auto* camera = world.CreateObject("Camera")->AddComponent<engine::Camera>();
    camera->orthographicSize = 8;
    camera->backgroundColor = {0.1f, 0.1f, 0.3f, 1};
    camera->cullingMask = ~(1 << 14);

    auto* tile = world.CreateObject("Tile");
    tile->transform().SetPosition({0, 0, 4});
    tile->transform().SetLocalEulerAngles({90, 0, 0});
    tile->transform().SetLocalScale({2, 2, 2});
    tile->AddComponent<engine::SpriteRenderer>()->sprite = "Sprites/Tiles/floor_0";

    // A turned sprite goes through textured triangles.
    auto* gem = world.CreateObject("Gem");
    gem->transform().SetPosition({-2, 0, -1});
    gem->transform().SetLocalEulerAngles({90, 30, 0});
    gem->transform().SetLocalScale({2, 2, 2});
    auto* gemSprite = gem->AddComponent<engine::SpriteRenderer>();
    gemSprite->sprite = "Sprites/Items/gem";
    gemSprite->order = 2;

    // A see-through vision fan from (1, -2) towards +x.
    auto* fanObject = world.CreateObject("Fan");
    fanObject->transform().SetPosition({1, 0, -2});
    fanObject->transform().SetLocalEulerAngles({90, 0, 0});
    auto* fan = fanObject->AddComponent<engine::MeshRenderer>();
    std::vector<Vec3> points = {{0, 0, 0}};
    std::vector<Color> colors = {{1, 0.9f, 0.2f, 0.6f}};
    std::vector<int> tris;
    for (int i = 0; i <= 30; ++i) {
        float a = static_cast<float>(i - 15) * 0.05f;
        points.push_back({3 * std::cos(a), 3 * std::sin(a), 0});
        colors.push_back({1, 0.9f, 0.2f, 0.6f});
        if (i > 0) {
            tris.insert(tris.end(), {0, i, i + 1});
        }
    }
    fan->SetMesh(points, colors, tris);
    fan->order = 1;

    auto* label = world.CreateObject("Label")->AddComponent<engine::TextMesh>();
    label->gameObject().transform().SetPosition({0, 0, -5});
    label->text = "Vantrel 42";
    label->characterSize = 1;
    label->color = {1, 1, 1, 1};
    label->order = 3;

    // The fog reads a mask that a second camera draws from a soft light around (0, 0, 1).
    auto* lightObject = world.CreateObject("Light");
    lightObject->SetLayer(14);
    lightObject->transform().SetPosition({0, 0, 1});
    lightObject->transform().SetLocalEulerAngles({90, 0, 0});
    auto* light = lightObject->AddComponent<engine::SoftLight>();
    light->radius = 5;
    light->softness = 1.5f;
    auto* eye = world.CreateObject("MaskEye")->AddComponent<engine::Camera>();
    eye->orthographicSize = 8;
    eye->backgroundColor = {0, 0, 0, 1};
    eye->cullingMask = 1 << 14;
    engine::RenderTexture* mask = render.CreateRenderTexture({"ViewMaskTex", 90, 160, 1});
    eye->SetTargetTexture(mask);
    render.SetGlobalTexture("_ViewMask", mask);
    auto* fog = world.CreateObject("Fog")->AddComponent<engine::ViewMask>();
    fog->maskTexture = "_ViewMask";
    fog->maskColor = {0, 0, 0, 0.9f};

    // UI on top: a bar along the top edge.
    auto* canvasObject = world.CreateObject("Canvas");
    canvasObject->AddComponent<engine::RectTransform>();
    canvasObject->AddComponent<engine::Canvas>();
    auto* bar = world.CreateObject("Bar", &canvasObject->transform());
    auto* rt = bar->AddComponent<engine::RectTransform>();
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 1};
    rt->sizeDelta = {0, 120};
    bar->AddComponent<engine::Image>()->color = {0.9f, 0.2f, 0.2f, 0.8f};
}

struct Picture {
    std::vector<std::uint32_t> rgb;  // 0xRRGGBB a pixel
    std::uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y * kWidth + x)]; }
};

bool Draw(engine::RenderBackend backend, Picture& out) {
    engine::World world(std::make_unique<engine::VirtualClock>());
    auto& render = world.GetSystem<engine::RenderSystem>();
    if (!render.Init({backend, kWidth, kHeight, "painter check"})) {
        std::fprintf(stderr, "the renderer could not be opened\n");
        return false;
    }
    if (backend == engine::RenderBackend::Window) {
        if (!render.DrawsWithSdlRenderer()) {
            std::fprintf(stderr, "the window does not draw with SDL's renderer\n");
            return false;
        }
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(SDL_GetRenderer(SDL_GetWindowFromID(1)), &info) == 0) {
            std::printf("SDL's renderer: %s\n", info.name);
        }
    }
    BuildScene(world);
    for (int i = 0; i < 3; ++i) {
        render.PumpEvents();
        world.Step();
    }
    if (!render.ReadBackFrame()) {
        return false;
    }
    out.rgb.resize(static_cast<size_t>(kWidth * kHeight));
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            out.rgb[static_cast<size_t>(y * kWidth + x)] = render.PixelAt(x, y) >> 8;
        }
    }
    return true;
}

int Difference(std::uint32_t a, std::uint32_t b) {
    int most = 0;
    for (int shift : {0, 8, 16}) {
        int ca = static_cast<int>((a >> shift) & 0xff);
        int cb = static_cast<int>((b >> shift) & 0xff);
        most = std::max(most, std::abs(ca - cb));
    }
    return most;
}

// Pixels of a box that differ from `colour` by more than a little.
int CountDifferent(const Picture& p, int x0, int y0, int x1, int y1, std::uint32_t colour) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            n += Difference(p.At(x, y), colour) > 24 ? 1 : 0;
        }
    }
    return n;
}

int Check() {
    Picture window;
    Picture offscreen;
    if (!Draw(engine::RenderBackend::Window, window) ||
        !Draw(engine::RenderBackend::Offscreen, offscreen)) {
        return 1;
    }
    bool ok = true;
    // Edges filter a little differently on the two; the bulk of the picture must agree.
    int far = 0;
    int worst = 0;
    for (size_t i = 0; i < window.rgb.size(); ++i) {
        int d = Difference(window.rgb[i], offscreen.rgb[i]);
        worst = std::max(worst, d);
        far += d > 40 ? 1 : 0;
    }
    double farShare = static_cast<double>(far) / static_cast<double>(window.rgb.size());
    std::printf("pixels differing by more than 40: %d of %zu (%.2f%%), largest difference %d\n",
                far, window.rgb.size(), 100 * farShare, worst);
    ok = ok && farShare < 0.03;

    struct Spot {
        const char* what;
        int x;
        int y;
    };
    // Places inside the shapes, away from their edges, where the two must agree closely.
    const Spot spots[] = {
        {"UI bar", 90, 10},      {"floor tile", 90, 80}, {"fan", 140, 200},        {"gem", 50, 180},
        {"lit ground", 30, 140}, {"fog", 10, 310},       {"fog corner", 175, 315},
    };
    for (const Spot& s : spots) {
        int d = Difference(window.At(s.x, s.y), offscreen.At(s.x, s.y));
        std::printf("%-10s (%3d, %3d): window %06x offscreen %06x\n", s.what, s.x, s.y,
                    window.At(s.x, s.y), offscreen.At(s.x, s.y));
        if (d > 12) {
            std::fprintf(stderr, "the %s differs by %d\n", s.what, d);
            ok = false;
        }
    }
    // The shapes are there at all: the fan and the gem stand out from the floor around them,
    // and the text's letters from the ground behind it, in both pictures.
    const std::uint32_t ground = offscreen.At(30, 140);
    for (const Picture* p : {&window, &offscreen}) {
        const char* name = p == &window ? "window" : "offscreen";
        if (Difference(p->At(140, 200), ground) < 40 || Difference(p->At(50, 180), ground) < 40) {
            std::fprintf(stderr, "%s: the fan or the gem is missing\n", name);
            ok = false;
        }
        int letters = CountDifferent(*p, 30, 250, 150, 270, p->At(20, 260));
        if (letters < 40) {
            std::fprintf(stderr, "%s: the text is missing (%d pixels)\n", name, letters);
            ok = false;
        }
    }
    std::printf("-> %s\n", ok ? "ok" : "wrong");
    return ok ? 0 : 1;
}

}  // namespace

int main() {
    int rc = Check();
    SDL_Quit();
    return rc;
}
