/*
 * Keeps the registered renderers, cameras, overlays and render textures and turns them into a
 * picture on each Render call that draws. Cameras with a target texture are drawn first, then the
 * screen: through DrawWindowFrame when screenTexture is set, otherwise into the CPU image frame,
 * which Render uploads to windowTexture if there is one. In the CPU path the first camera without
 * a target supplies the view, and overlays go on top. Renderers and cameras are held as raw
 * pointers, so they must be unregistered before they are destroyed.
 */
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "engine/render/Render.h"
#include "engine/render/detail/PngFile.h"
#include "engine/render/detail/TextCache.h"
#include "engine/render/detail/WindowPainter.h"
#include "engine/settings/Settings.h"

namespace engine {

RenderSystem::RenderSystem(World& w) : world(w), text(std::make_unique<TextCache>()) {}

RenderSystem::~RenderSystem() {
    Shutdown();
}

// Passes run from low order to high, so a higher order is painted over a lower one. The returned
// id is the handle RemoveOverlay needs.
int RenderSystem::AddOverlay(int order, OverlayPass pass) {
    int id = nextOverlayId++;
    overlays.push_back({id, order, std::move(pass)});
    // The new entry is at the back, so a stable sort puts it after existing passes of equal order:
    // adding order 0 to {0, 10} gives {0, new 0, 10}.
    std::stable_sort(overlays.begin(), overlays.end(),
                     [](const Overlay& a, const Overlay& b) { return a.order < b.order; });
    return id;
}

void RenderSystem::RemoveOverlay(int id) {
    std::erase_if(overlays, [id](const Overlay& o) { return o.id == id; });
}

void RenderSystem::Register(Renderer* r) {
    if (std::find(renderers.begin(), renderers.end(), r) == renderers.end()) {
        // Registering twice keeps the first index. Unregistering and registering again gives a
        // higher one, which moves the renderer behind others of the same order.
        r->registrationIndex = ++registrationCount;
        renderers.push_back(r);
    }
}

void RenderSystem::Unregister(Renderer* r) {
    std::erase(renderers, r);
}

void RenderSystem::Register(Camera* c) {
    // ReleaseRenderTexture clears the target of registered cameras only, so a camera coming back
    // may still refer to a texture that is gone.
    if (!c->targetTexture) {
        c->targetTexture = nullptr;  // released while the camera was off
    }
    if (std::find(cameras.begin(), cameras.end(), c) == cameras.end()) {
        cameras.push_back(c);
    }
}

// Compares addresses without reading through the argument, so a pointer to a released texture can
// be tested. Slots are reused, so an old address matches again once a new texture occupies its
// slot.
bool RenderSystem::IsRenderTexture(const RenderTexture* texture) const {
    return texture != nullptr &&
           std::any_of(renderTextures.begin(), renderTextures.end(), [texture](const auto& place) {
               return place->has_value() && &**place == texture;
           });
}

void RenderSystem::Unregister(Camera* c) {
    std::erase(cameras, c);
}

// Registration order decides between several cameras without a target: the first one wins. Null
// means that no registered camera draws to the screen.
Camera* RenderSystem::MainCamera() const {
    for (Camera* c : cameras) {
        if (c->targetTexture == nullptr) {
            return c;
        }
    }
    return nullptr;
}

RenderTexture* RenderSystem::CreateRenderTexture(const RenderTextureDef& wanted) {
    auto free = std::find_if(renderTextures.begin(), renderTextures.end(),
                             [](const auto& place) { return !place->has_value(); });
    if (free == renderTextures.end()) {
        // Each slot is a separate heap allocation, so growing the vector moves only the slot
        // pointers and texture addresses handed out earlier stay valid.
        renderTextures.push_back(std::make_unique<std::optional<RenderTexture>>());
        free = renderTextures.end() - 1;
    }
    RenderTexture* texture = &(*free)->emplace();
    texture->def = wanted;
    // A reference into the texture's own copy, so the corrections below are what its definition
    // reports later, while the caller's definition is unchanged.
    RenderTextureDef& d = texture->def;
    if (d.width <= 0 || d.height <= 0 || d.width > 4096 || d.height > 4096) {
        log::Error("[Render] render texture '" + d.name +
                   "' must be 1 to 4096 pixels a side, got " + std::to_string(d.width) + "x" +
                   std::to_string(d.height) + "; using 1x1");
        d.width = 1;
        d.height = 1;
    }
    if (d.channels != 1 && d.channels != 4) {
        log::Error("[Render] render texture '" + d.name + "' must have 1 or 4 channels, got " +
                   std::to_string(d.channels) + "; using 4");
        d.channels = 4;
    }
    texture->bytes.assign(static_cast<size_t>(d.width) * static_cast<size_t>(d.height) *
                              static_cast<size_t>(d.channels),
                          0);
    // One {first, last} column span per row, with {0, 0} meaning that nothing is lit.
    // DrawIntoTexture refills them.
    texture->lit.assign(static_cast<size_t>(d.height), {0, 0});
    return texture;
}

void RenderSystem::ReleaseRenderTexture(RenderTexture* texture) {
    if (texture == nullptr) {
        return;
    }
    // References are dropped before the slot is emptied, so no registered camera or global name is
    // left pointing at it. A camera that loses its target here counts as a screen camera for
    // MainCamera.
    for (Camera* c : cameras) {
        if (c->targetTexture.Get() == texture) {
            c->targetTexture = nullptr;
        }
    }
    std::erase_if(globalTextures, [texture](const auto& g) { return g.second.Get() == texture; });
    for (auto& place : renderTextures) {
        if (place->has_value() && &**place == texture) {
            place->reset();
        }
    }
}

void RenderSystem::SetGlobalTexture(const std::string& name, RenderTexture* texture) {
    if (texture == nullptr) {
        globalTextures.erase(name);
    } else {
        globalTextures[name] = texture;
    }
}

RenderTexture* RenderSystem::GlobalTexture(const std::string& name) const {
    auto it = globalTextures.find(name);
    return it != globalTextures.end() ? it->second.Get() : nullptr;
}

void RenderSystem::DrawCamera(Camera& camera, Painter& painter) {
    // Copy: a renderer's Draw never changes the list, but be safe against re-entry.
    std::vector<Renderer*> list = renderers;
    for (Renderer* r : list) {
        int layer = r->gameObject().layer();
        // The range test comes first because shifting a 32-bit value by a negative amount or by 32
        // or more is undefined. Layer 3 tests mask bit 8; a renderer on a layer outside 0 to 31 is
        // not drawn.
        if (layer >= 0 && layer < 32 &&
            (static_cast<std::uint32_t>(camera.cullingMask) & (1u << layer)) != 0) {
            r->Draw(painter, camera);
        }
    }
}

void RenderSystem::DrawIntoTexture(Camera& camera, RenderTexture& texture) {
    int w = texture.width();
    int h = texture.height();
    // The scratch image is shared by all texture cameras and reallocated only when the size
    // changes, so it must be cleared before each use.
    if (textureScratch.width != w || textureScratch.height != h) {
        textureScratch = raster::Image(w, h);
    }
    raster::Picture target = textureScratch.View();
    raster::Clear(target, raster::Premultiplied(camera.backgroundColor));
    Painter painter(*this, target);
    DrawCamera(camera, painter);
    const int channels = texture.channels();
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* row = textureScratch.Row(y);
        std::uint8_t* out = texture.bytes.data() + static_cast<size_t>(y) * w * channels;
        int first = w;
        int last = 0;
        for (int x = 0; x < w; ++x) {
            // Mask cameras clear to an opaque colour: straight and premultiplied agree there.
            std::uint32_t p =
                (row[x] >> 24) == 255 ? (row[x] << 8) | 0xffu : raster::Unpremultiplied(row[x]);
            std::uint8_t red = static_cast<std::uint8_t>(p >> 24);
            if (channels == 1) {
                out[x] = red;
            } else {
                out[x * 4] = red;
                out[x * 4 + 1] = static_cast<std::uint8_t>(p >> 16);
                out[x * 4 + 2] = static_cast<std::uint8_t>(p >> 8);
                out[x * 4 + 3] = static_cast<std::uint8_t>(p);
            }
            // The span is half-open and looks at red only, whatever the channel count. Red at x =
            // 2 and x = 5 gives {2, 6}; a row without red keeps first = w and last = 0 and is
            // stored as {0, 0}.
            if (red != 0) {
                first = std::min(first, x);
                last = x + 1;
            }
        }
        texture.lit[static_cast<size_t>(y)] =
            first < last ? std::pair(first, last) : std::pair(0, 0);
    }
    // Stored with the pixels so that they describe the view the bytes were drawn from, even if the
    // camera moves afterwards. The centre takes world x and z, leaving out y.
    Vec3 at = camera.transform().position();
    texture.viewCentre = {at.x, at.z};
    texture.viewPixelsPerUnit = camera.PixelsPerUnit();
    ++texture.drawCount;
}

void RenderSystem::DrawFrame() {
    // Sorted every frame, so a changed order value takes effect on the next draw. The registration
    // index breaks ties.
    std::stable_sort(renderers.begin(), renderers.end(), [](const Renderer* a, const Renderer* b) {
        return a->order != b->order ? a->order < b->order
                                    : a->registrationIndex < b->registrationIndex;
    });
    // Cameras drawing into textures go first, so the screen reads this frame's textures.
    std::vector<Camera*> list = cameras;
    // Texture cameras run in registration order, so one that reads another's texture sees this
    // frame's content only if the other registered earlier.
    for (Camera* c : list) {
        if (c->targetTexture != nullptr) {
            DrawIntoTexture(*c, *c->targetTexture);
        }
    }
    if (screenTexture != nullptr) {
        DrawWindowFrame();
        return;
    }
    raster::Clear(frame.View(), raster::Premultiplied(ScreenBackground()));
    Painter painter(*this, frame.View());
    DrawScreen(painter);
}

Color RenderSystem::ScreenBackground() const {
    Camera* camera = MainCamera();
    Color background = camera != nullptr ? camera->backgroundColor : Color(0.16f, 0.13f, 0.25f, 1);
    background.a = 1;  // the screen is always opaque
    return background;
}

void RenderSystem::DrawScreen(Painter& painter) {
    if (Camera* camera = MainCamera()) {
        DrawCamera(*camera, painter);
    }
    // Drops any clip a renderer left behind, so overlays start with the whole screen.
    painter.SetClip(nullptr);
    // Iterating over a copy lets a pass add or remove overlays while it runs; such changes show
    // from the next frame.
    std::vector<Overlay> passes = overlays;
    for (const Overlay& o : passes) {
        o.pass(painter);
    }
}

void RenderSystem::Render() {
    // Counted before the drawing check, so the frame number advances in headless runs too.
    ++frameCount;
    if (!IsDrawing()) {
        return;
    }
    DrawFrame();
    TrimScaledCopies();
    // With neither texture there is nothing to present, and the picture stays in the CPU frame.
    if (screenTexture == nullptr && windowTexture == nullptr) {
        return;
    }
    if (windowTexture != nullptr) {
        // The last argument is the row pitch in bytes: a 1280 pixel wide frame gives 5120.
        SDL_UpdateTexture(windowTexture, nullptr, frame.pixels.data(),
                          frame.width * static_cast<int>(sizeof(std::uint32_t)));
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, screenTexture != nullptr ? screenTexture : windowTexture, nullptr,
                   nullptr);
    SDL_RenderPresent(renderer);
}

bool RenderSystem::SaveScreenshot(const std::string& file) {
    if (!IsDrawing()) {
        log::Error("[Render] no picture to save to " + file + ": the renderer is headless");
        return false;
    }
    // Must come before WritePng, which takes its pixels from frame.
    if (!ReadBackFrame()) {
        return false;
    }
    // The frame is opaque, so its premultiplied pixels are plain ARGB.
    std::string error;
    if (!detail::WritePng(file, frame, error)) {
        log::Error("[Render] cannot save the screenshot " + file + ": " + error);
        return false;
    }
    return true;
}

// Returns straight RGBA from frame as it stands, without calling ReadBackFrame. Coordinates
// outside the picture, or an empty frame, give 0, the same value as a fully transparent black
// pixel.
std::uint32_t RenderSystem::PixelAt(int x, int y) const {
    if (frame.pixels.empty() || x < 0 || y < 0 || x >= frame.width || y >= frame.height) {
        return 0;
    }
    return raster::Unpremultiplied(frame.Row(y)[x]);
}

}  // namespace engine
