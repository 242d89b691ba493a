// Opens a real window (run under Xvfb by CTest), draws a few frames of a small scene with
// UI on top, saves a screenshot and checks the picture: the window backend runs the same
// draw code as the offscreen one.
//
//   render_window_check OUT.png

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>

#include "engine/render/Render.h"
#include "engine/ui/Ui.h"

namespace {

// Returns 0 when three sampled pixels match the scene and 1 on a failed step or a wrong picture;
// main passes this on as the exit code.
int Check(const char* file) {
    engine::World world(std::make_unique<engine::VirtualClock>());
    auto& render = world.GetSystem<engine::RenderSystem>();
    if (!render.Init({engine::RenderBackend::Window, 270, 480, "render check"})) {
        std::fprintf(stderr, "no window could be opened\n");
        return 1;
    }
    auto* camera = world.CreateObject("Camera")->AddComponent<engine::Camera>();
    // Half the view's height in world units: 8 units over 480 rows gives 60 pixels a unit, with
    // the origin at pixel (135, 240).
    camera->orthographicSize = 4;
    camera->backgroundColor = {0, 0, 0.5f, 1};
    auto* tile = world.CreateObject("Tile");
    // Turned 90 degrees about x, the sprite lies flat in the xz plane, which the camera looks down
    // on.
    tile->transform().SetLocalEulerAngles({90, 0, 0});
    tile->transform().SetLocalScale({2, 2, 2});
    tile->AddComponent<engine::SpriteRenderer>()->sprite = "Sprites/Tiles/floor_0";
    auto* canvasObject = world.CreateObject("Canvas");
    canvasObject->AddComponent<engine::RectTransform>();
    canvasObject->AddComponent<engine::Canvas>();
    auto* bar = world.CreateObject("Bar", &canvasObject->transform());
    auto* rt = bar->AddComponent<engine::RectTransform>();
    // The anchors span the parent's top edge, so a zero width in sizeDelta means full width, and
    // the pivot at the top makes the bar hang down from that edge.
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 1};
    rt->sizeDelta = {0, 200};
    bar->AddComponent<engine::Image>()->color = {1, 0, 0, 1};
    for (int i = 0; i < 5; ++i) {
        render.PumpEvents();
        world.Step();
    }
    if (!render.SaveScreenshot(file)) {
        return 1;
    }
    SDL_Surface* shot = IMG_Load(file);
    if (shot == nullptr) {
        std::fprintf(stderr, "the screenshot cannot be read back: %s\n", IMG_GetError());
        return 1;
    }
    // RGBA32 fixes the byte order as R, G, B, A on any endianness, which the lambda below relies
    // on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(shot);
    if (rgba == nullptr) {
        std::fprintf(stderr, "the screenshot cannot be converted: %s\n", SDL_GetError());
        return 1;
    }
    auto pixel = [&](int x, int y) {
        // Rows are stepped by pitch, since a surface may pad them beyond width * 4 bytes.
        const Uint8* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    int top = pixel(135, 10);      // the red UI bar
    int middle = pixel(135, 240);  // the floor tile
    int corner = pixel(5, 470);    // background
    SDL_FreeSurface(rgba);
    // Blue 0.5 is 127.5 of 255, expected here rounded up to 0x80; the tile only has to differ from
    // that background.
    bool ok = top == 0xff0000 && middle != 0x000080 && corner == 0x000080;
    std::printf("window %dx%d: top %06x middle %06x corner %06x -> %s\n", 270, 480, top, middle,
                corner, ok ? "ok" : "wrong");
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: render_window_check OUT.png\n");
        return 2;
    }
    int rc = Check(argv[1]);
    // Runs after Check has returned, so its world is already destroyed when SDL shuts down.
    SDL_Quit();
    return rc;
}
