// The render system's window backend: the SDL window and renderer, its events, the textures
// of sprites and texts on it, and the frame drawn through it and read back.

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/render/Render.h"
#include "engine/render/detail/TextCache.h"
#include "engine/render/detail/WindowPainter.h"

namespace engine {

// Opens and closes the window, turns SDL events into engine input, and draws and reads back frames
// through SDL's renderer. Init picks one of two routes: a target texture that the renderer draws
// the screen into, or a streaming texture for the rasteriser's picture. Whether the screen texture
// exists tells the later steps which route is in use. Textures for sprites and texts are made on
// first use from their premultiplied images and kept with them. They belong to the renderer, so
// teardown releases them before it, and the renderer before the window.
void RenderSystem::Shutdown() {
    text->Clear();
    // SDL frees a renderer's textures along with it, so destroying one of these after the renderer
    // would touch freed memory.
    for (const auto& sprite : sprites) {
        if (sprite->texture != nullptr) {
            SDL_DestroyTexture(sprite->texture);
        }
    }
    // Ends the life of every pointer LoadSprite has handed out; callers must load their sprites
    // again.
    sprites.clear();
    placeholderImage = {};
    frame = {};
    textureScratch = {};
    fillScratch = {};
    layer = {};
    layerStraight = {};
    for (SDL_Texture** t : {&windowTexture, &screenTexture, &layerTexture}) {
        if (*t != nullptr) {
            SDL_DestroyTexture(*t);
            *t = nullptr;
        }
    }
    if (renderer != nullptr) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
    if (window != nullptr) {
        SDL_DestroyWindow(window);
        window = nullptr;
        // SDL counts the starts of a subsystem, so this gives back the one Init made and leaves
        // those of other users alone.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

// Can be called again to change the screen, since it first tears down what is there. False means
// the window could not be opened, and the backend is then set to headless. A bad size is replaced
// and does not count as failure.
bool RenderSystem::Init(const RendererDef& wanted) {
    Shutdown();
    def = wanted;
    // Both sides are replaced even if one was fine: 800x0 becomes 540x960, not 800x960.
    if (def.width <= 0 || def.height <= 0) {
        log::Error("[Render] the screen size must be positive, got " + std::to_string(def.width) +
                   "x" + std::to_string(def.height) + "; using 540x960");
        def.width = 540;
        def.height = 960;
    }
    if (def.backend == RenderBackend::Window) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            log::Error(std::string("[Render] cannot start SDL video: ") + SDL_GetError());
            def.backend = RenderBackend::Headless;
            return false;
        }
        // Asks for linear filtering. SDL reads this hint as a texture is created, so it has to be
        // set before the first one.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
        window = SDL_CreateWindow(def.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  def.width, def.height, SDL_WINDOW_RESIZABLE);
        if (window != nullptr) {
            renderer = SDL_CreateRenderer(window, -1,
                                          SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
            if (renderer == nullptr) {
                // The second try drops both acceleration and vertical sync, so a window can still
                // open where no accelerated driver works. PacedByDisplay asks the renderer itself
                // for that reason.
                renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
            }
        }
        if (renderer != nullptr) {
            // The game keeps its portrait screen; a resized window scales it with bars.
            SDL_RenderSetLogicalSize(renderer, def.width, def.height);
            // SDL's renderer draws the frame into a texture of the game's screen, shown scaled
            // and read back for screenshots. A renderer that cannot draw into textures shows
            // the rasteriser's picture instead, and so does SDL's software renderer: on the CPU
            // the rasteriser draws the same frame several times faster (it keeps copies of
            // pictures at their drawn sizes and blends four pixels at a time, where SDL's
            // renderer fills every triangle through scratch pictures).
            SDL_RendererInfo info;
            const bool software = SDL_GetRendererInfo(renderer, &info) == 0 &&
                                  (info.flags & SDL_RENDERER_SOFTWARE) != 0;
            if (!software && SDL_RenderTargetSupported(renderer) == SDL_TRUE) {
                screenTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                  SDL_TEXTUREACCESS_TARGET, def.width, def.height);
                layerTexture =
                    SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, def.width, def.height);
            }
            // The two textures are used together or not at all. If only one could be made, the
            // branch below destroys it, so that a null screen texture reliably means the
            // rasteriser's route.
            if (screenTexture != nullptr && layerTexture != nullptr) {
                // The layer's colours already carry their alpha, so the source is added whole:
                // result = source + target * (1 - alpha). Premultiplied half red, 0x80800000, over
                // white gives red 128 + 127 = 255 and green 0 + 127 = 127.
                SDL_BlendMode premultiplied = SDL_ComposeCustomBlendMode(
                    SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                    SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                    SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
                // Not every renderer accepts a custom blend mode. The fallback multiplies colour
                // by alpha itself, so premultiplied pixels would be darkened twice; the flag
                // records which kind of pixels the layer texture takes.
                layerPremultiplied = SDL_SetTextureBlendMode(layerTexture, premultiplied) == 0;
                if (!layerPremultiplied) {
                    SDL_SetTextureBlendMode(layerTexture, SDL_BLENDMODE_BLEND);
                }
                layer = raster::Image(def.width, def.height);
            } else {
                for (SDL_Texture** t : {&screenTexture, &layerTexture}) {
                    if (*t != nullptr) {
                        SDL_DestroyTexture(*t);
                        *t = nullptr;
                    }
                }
                // A software renderer was passed over on purpose, so only the other case deserves
                // a warning.
                if (!software) {
                    log::Warning(
                        "[Render] SDL's renderer cannot draw into a texture; the window shows "
                        "the engine's own rasteriser");
                }
                windowTexture =
                    SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, def.width, def.height);
            }
        }
        // One test covers a failed window, renderer or texture. The message is made before
        // Shutdown, whose own SDL calls could replace the error text.
        if (windowTexture == nullptr && screenTexture == nullptr) {
            log::Error(std::string("[Render] cannot open the window's renderer: ") +
                       SDL_GetError());
            Shutdown();
            def.backend = RenderBackend::Headless;
            return false;
        }
    }
    if (IsDrawing()) {
        // Starts as opaque black, with the size ReadBackFrame relies on when it copies the whole
        // screen texture into it.
        frame = raster::Image(def.width, def.height, 0xff000000u);
    }
    return true;
}

// True only if the renderer reports vertical sync as active, whatever was asked for at creation.
// Without a window it is false.
bool RenderSystem::PacedByDisplay() const {
    SDL_RendererInfo info;
    return renderer != nullptr && SDL_GetRendererInfo(renderer, &info) == 0 &&
           (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
}

// Looks up the display the window is on at the time of the call, so the answer can change when the
// window is moved. SDL gives a rate of 0 when it doesn't know, and that too becomes 60.
int RenderSystem::DisplayRefreshRate() const {
    constexpr int kUnknown = 60;
    if (window == nullptr) {
        return kUnknown;
    }
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0) {
        return kUnknown;
    }
    return mode.refresh_rate;
}

// Empties the queue and returns false once a quit event was in it. Events queued behind the quit
// are still delivered.
bool RenderSystem::PumpEvents() {
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        switch (e.type) {
            case SDL_QUIT:
                open = false;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                    e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    // Focus can change while no world is running; the event is then dropped.
                    if (World* world = World::Current()) {
                        world->SendApplicationFocus(e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
                    }
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    // With a logical size set, SDL has already converted mouse positions from
                    // window pixels to the game's screen, bars included, so they are passed on
                    // unscaled.
                    Input::InjectPointerDown({e.button.x, e.button.y});
                } else if (e.button.button == SDL_BUTTON_X1) {
                    Input::InjectKeyDown(Key::Back);
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    Input::InjectPointerUp({e.button.x, e.button.y});
                }
                break;
            case SDL_MOUSEMOTION:
                Input::InjectPointerMove({e.motion.x, e.motion.y});
                break;
            case SDL_TEXTINPUT:
                // Typed characters arrive here, after keyboard layout and input method. The key
                // events below serve control keys; a space can come both ways, as text and as a
                // key.
                Input::InjectText(e.text.text);
                break;
            case SDL_KEYDOWN: {
                // Keys outside this table are ignored. Held keys repeat, because SDL sends further
                // key-down events and they are not filtered by their repeat flag.
                static const std::pair<SDL_Keycode, Key> keys[] = {
                    {SDLK_ESCAPE, Key::Escape},       {SDLK_AC_BACK, Key::Back},
                    {SDLK_RETURN, Key::Return},       {SDLK_KP_ENTER, Key::Return},
                    {SDLK_BACKSPACE, Key::Backspace}, {SDLK_DELETE, Key::Delete},
                    {SDLK_LEFT, Key::Left},           {SDLK_RIGHT, Key::Right},
                    {SDLK_HOME, Key::Home},           {SDLK_END, Key::End},
                    {SDLK_SPACE, Key::Space},         {SDLK_TAB, Key::Tab}};
                for (const auto& [code, key] : keys) {
                    if (e.key.keysym.sym == code) {
                        Input::InjectKeyDown(key);
                    }
                }
                break;
            }
            default:
                break;
        }
    }
    return open;
}

// The size is filled in even when no texture can be returned for lack of a renderer; it is zero
// only if the text itself could not be found or rendered. The texture stays owned by the cache
// entry, so callers must not destroy it.
SDL_Texture* RenderSystem::TextTexture(const std::string& str, int pixelSize, bool bold,
                                       int wrapWidth, int align, Vec2& size) {
    TextEntry* entry = FindText(str, pixelSize, bold, wrapWidth, align);
    size = entry != nullptr ? entry->size : Vec2(0, 0);
    if (entry == nullptr || renderer == nullptr) {
        return nullptr;
    }
    if (entry->texture == nullptr) {
        entry->texture = MakeTexture(entry->image);
    }
    return entry->texture;
}

// Null for a sprite without pixels, as when it was loaded while not drawing. If making the texture
// fails, nothing is stored and the next call tries again.
SDL_Texture* RenderSystem::TextureOf(const Sprite& sprite) {
    if (renderer == nullptr || sprite.image.pixels.empty()) {
        return nullptr;
    }
    auto& mutableSprite = const_cast<Sprite&>(sprite);  // the system owns every sprite
    if (mutableSprite.texture == nullptr) {
        mutableSprite.texture = MakeTexture(sprite.image);
    }
    return mutableSprite.texture;
}

SDL_Texture* RenderSystem::MakeTexture(const raster::Image& image) {
    if (image.width <= 0 || image.height <= 0) {
        return nullptr;
    }
    // SDL blends straight alpha everywhere; the screen under it is opaque, so the result is
    // the rasteriser's premultiplied "over".
    std::vector<std::uint32_t> straight(image.pixels.size());
    for (size_t i = 0; i < straight.size(); ++i) {
        const std::uint32_t p = image.pixels[i];
        const std::uint32_t a = p >> 24;
        if (a == 0 || a == 255) {
            straight[i] = a == 0 ? 0u : p;  // clear or opaque: nothing to divide out
            continue;
        }
        // The helper returns red, green, blue, alpha from the top byte down, while the texture
        // wants alpha first, so the word is rotated by one byte. Premultiplied 0x80800000 comes
        // back as 0xff000080 and is stored as 0x80ff0000.
        const std::uint32_t rgba = raster::Unpremultiplied(p);
        straight[i] = (rgba >> 8) | (rgba << 24);
    }
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (texture == nullptr) {
        log::Error(std::string("[Render] cannot make a texture: ") + SDL_GetError());
        return nullptr;
    }
    // The pitch is in bytes and the rows are packed: an image 100 pixels wide has rows of 400
    // bytes.
    SDL_UpdateTexture(texture, nullptr, straight.data(),
                      image.width * static_cast<int>(sizeof(std::uint32_t)));
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return texture;
}

// Draws the screen into its texture only; nothing is presented here. The target is set back to the
// window at the end, so that later drawing does not land in the texture.
void RenderSystem::DrawWindowFrame() {
    SDL_SetRenderTarget(renderer, screenTexture);
    SDL_RenderSetClipRect(renderer, nullptr);
    Color background = ScreenBackground();
    auto byte = [](float c) {
        // Clamping comes first because a colour outside 0 to 1 would wrap around in the cast. 0.5
        // gives 127.5 and rounds to 128.
        return static_cast<Uint8>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255));
    };
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, byte(background.r), byte(background.g), byte(background.b),
                           255);
    SDL_RenderClear(renderer);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    {
        // The block ends the painter's life before the target is switched back, so anything its
        // destructor still does falls on the screen texture.
        WindowPainter painter(*this, renderer);
        DrawScreen(painter);
    }
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
}

// Brings the shown frame into the frame image. On the rasteriser's route there is nothing to
// fetch, and the answer is just whether the system draws at all.
bool RenderSystem::ReadBackFrame() {
    if (screenTexture == nullptr) {
        return IsDrawing();
    }
    // SDL reads pixels from the current target, so the texture has to be bound first. It is
    // unbound before the result is checked, which covers the failure path too.
    SDL_SetRenderTarget(renderer, screenTexture);
    int rc = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, frame.pixels.data(),
                                  frame.width * static_cast<int>(sizeof(std::uint32_t)));
    SDL_SetRenderTarget(renderer, nullptr);
    if (rc != 0) {
        log::Error(std::string("[Render] cannot read the window's frame back: ") + SDL_GetError());
        return false;
    }
    for (std::uint32_t& p : frame.pixels) {
        // A pixel read as 0x00102030 becomes 0xff102030; its colour is left as it was.
        p |= 0xff000000u;  // the screen is opaque, whatever alpha the renderer kept
    }
    return true;
}

}  // namespace engine
