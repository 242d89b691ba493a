#include <SDL.h>
#include <SDL_image.h>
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
#include "engine/render/detail/WindowPainter.h"
#include "engine/settings/Settings.h"

namespace engine {

namespace {

// A picture SDL loaded or drew, premultiplied into the rasteriser's format.
raster::Image ToImage(SDL_Surface* surface) {
    raster::Image out;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb == nullptr) {
        return out;
    }
    out = raster::Image(argb->w, argb->h);
    for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                                          y * argb->pitch);
        Uint32* dst = out.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(argb->w);
        for (int x = 0; x < argb->w; ++x) {
            Uint32 p = row[x];
            Uint32 a = p >> 24;
            auto mul = [a](Uint32 c) { return (c * a + 127) / 255; };
            dst[x] = (a << 24) | (mul((p >> 16) & 0xff) << 16) | (mul((p >> 8) & 0xff) << 8) |
                     mul(p & 0xff);
        }
    }
    SDL_FreeSurface(argb);
    return out;
}

struct SpriteMeta {
    Vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100;
    Vec4 border{0};
};

// Pivot, scale and borders of the generated sprites, from the manifest beside them.
std::unordered_map<std::string, SpriteMeta> ReadManifest() {
    std::unordered_map<std::string, SpriteMeta> out;
    std::ifstream in(Resources::Root() / "Sprites" / "manifest.json");
    if (!in) {
        return out;
    }
    nlohmann::json manifest = nlohmann::json::parse(in, nullptr, false);
    if (manifest.is_discarded() || !manifest.contains("sprites")) {
        log::Warning("[Render] the sprite manifest is not valid JSON; using default pivots");
        return out;
    }
    for (const auto& s : manifest["sprites"]) {
        SpriteMeta meta;
        auto number = [](const nlohmann::json& v, float fallback) {
            return v.is_number() ? v.get<float>() : fallback;
        };
        if (s.contains("pivot") && s["pivot"].is_array() && s["pivot"].size() == 2) {
            meta.pivot = Vec2(number(s["pivot"][0], 0.5f), number(s["pivot"][1], 0.5f));
        }
        meta.pixelsPerUnit = number(s.value("pixelsPerUnit", nlohmann::json(100.0f)), 100.0f);
        if (s.contains("border") && s["border"].is_array() && s["border"].size() == 4) {
            meta.border = Vec4(number(s["border"][0], 0), number(s["border"][1], 0),
                               number(s["border"][2], 0), number(s["border"][3], 0));
        }
        out[s.value("path", std::string())] = meta;
    }
    return out;
}

std::string FindFont(bool bold) {
    const char* key = bold ? "render.fontBold" : "render.font";
    std::string setting = Settings::Current().GetString(key);
    std::vector<std::string> candidates;
    if (!setting.empty()) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(setting, ec)) {
            return setting;
        }
        log::Error("[Render] the font " + setting + " (setting " + key +
                   ") is not a file; using DejaVu Sans instead");
    }
    const char* name = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    for (const char* dir : {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/dejavu/",
                            "/usr/share/fonts/TTF/", "/system/fonts/"}) {
        candidates.push_back(std::string(dir) + name);
    }
    for (const std::string& c : candidates) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(c, ec)) {
            return c;
        }
    }
    return {};
}

}  // namespace

// A rendered text, and its texture on the window's renderer once drawn there.
struct RenderSystem::TextEntry {
    raster::Image image;
    Vec2 size{0};
    std::int64_t lastUsed = 0;
    SDL_Texture* texture = nullptr;
};

// Fonts by size and rendered texts, kept until the cache grows past its limit.
struct RenderSystem::TextCache {
    using Entry = TextEntry;
    std::string regularPath;
    std::string boldPath;
    bool looked = false;
    bool reportedMissing = false;
    std::unordered_map<int, TTF_Font*> fonts;  // key: size * 2 + bold
    std::unordered_map<std::string, Entry> entries;

    ~TextCache() { Clear(); }
    void Clear() {
        for (auto& [key, e] : entries) {
            if (e.texture != nullptr) {
                SDL_DestroyTexture(e.texture);
            }
        }
        entries.clear();
        for (auto& [key, f] : fonts) {
            TTF_CloseFont(f);
        }
        fonts.clear();
    }
    TTF_Font* Font(int size, bool bold) {
        if (!looked) {
            looked = true;
            regularPath = FindFont(false);
            boldPath = FindFont(true);
            if (boldPath.empty()) {
                boldPath = regularPath;
            }
            if (TTF_WasInit() == 0 && TTF_Init() != 0) {
                log::Error(std::string("[Render] cannot start SDL_ttf: ") + TTF_GetError());
                regularPath.clear();
                boldPath.clear();
            }
        }
        const std::string& path = bold ? boldPath : regularPath;
        if (path.empty()) {
            if (!reportedMissing) {
                reportedMissing = true;
                log::Error(
                    "[Render] no font found: set render.font in the settings or install "
                    "fonts-dejavu-core (looked for DejaVuSans.ttf); texts show as boxes");
            }
            return nullptr;
        }
        int key = size * 2 + (bold ? 1 : 0);
        auto it = fonts.find(key);
        if (it != fonts.end()) {
            return it->second;
        }
        TTF_Font* font = TTF_OpenFont(path.c_str(), size);
        if (font == nullptr && !reportedMissing) {
            reportedMissing = true;
            log::Error("[Render] cannot open the font " + path + ": " + TTF_GetError());
        }
        fonts[key] = font;
        return font;
    }
};

RenderSystem::RenderSystem(World& w) : world(w), text(std::make_unique<TextCache>()) {
    RegisterRenderTypes();
}

RenderSystem::~RenderSystem() {
    Shutdown();
}

void RenderSystem::Shutdown() {
    text->Clear();
    for (const auto& sprite : sprites) {
        if (sprite->texture != nullptr) {
            SDL_DestroyTexture(sprite->texture);
        }
    }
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
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

bool RenderSystem::Init(const RendererDef& wanted) {
    Shutdown();
    def = wanted;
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
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
        window = SDL_CreateWindow(def.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  def.width, def.height, SDL_WINDOW_RESIZABLE);
        if (window != nullptr) {
            renderer = SDL_CreateRenderer(window, -1,
                                          SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
            if (renderer == nullptr) {
                renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
            }
        }
        if (renderer != nullptr) {
            // The game keeps its portrait screen; a resized window scales it with bars.
            SDL_RenderSetLogicalSize(renderer, def.width, def.height);
            // SDL's renderer draws the frame into a texture of the game's screen, shown scaled
            // and read back for screenshots. A renderer that cannot draw into textures shows
            // the rasteriser's picture instead.
            if (SDL_RenderTargetSupported(renderer) == SDL_TRUE) {
                screenTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                  SDL_TEXTUREACCESS_TARGET, def.width, def.height);
                layerTexture =
                    SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, def.width, def.height);
            }
            if (screenTexture != nullptr && layerTexture != nullptr) {
                SDL_BlendMode premultiplied = SDL_ComposeCustomBlendMode(
                    SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                    SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                    SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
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
                log::Warning(
                    "[Render] SDL's renderer cannot draw into a texture; the window shows the "
                    "engine's own rasteriser");
                windowTexture =
                    SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, def.width, def.height);
            }
        }
        if (windowTexture == nullptr && screenTexture == nullptr) {
            log::Error(std::string("[Render] cannot open the window's renderer: ") +
                       SDL_GetError());
            Shutdown();
            def.backend = RenderBackend::Headless;
            return false;
        }
    }
    if (IsDrawing()) {
        frame = raster::Image(def.width, def.height, 0xff000000u);
    }
    return true;
}

bool RenderSystem::PumpEvents() {
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        switch (e.type) {
            case SDL_QUIT:
                open = false;
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) {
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
                Input::InjectText(e.text.text);
                break;
            case SDL_KEYDOWN: {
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

Sprite& RenderSystem::Placeholder(const std::string& path) {
    if (placeholderImage.pixels.empty()) {
        placeholderImage = raster::Image(16, 16);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                bool odd = ((x / 4) + (y / 4)) % 2 == 1;
                placeholderImage.pixels[static_cast<size_t>(y * 16 + x)] =
                    odd ? 0xffff00ffu : 0xff141414u;
            }
        }
    }
    auto sprite = std::make_unique<Sprite>();
    sprite->path = path;
    sprite->width = 64;
    sprite->height = 64;
    sprite->isPlaceholder = true;
    if (IsDrawing()) {
        sprite->image = placeholderImage;
    }
    sprites.push_back(std::move(sprite));
    return *sprites.back();
}

const Sprite* RenderSystem::LoadSprite(const std::string& path) {
    for (const auto& s : sprites) {
        if (s->path == path) {
            return s.get();
        }
    }
    if (!manifestRead) {
        manifestRead = true;
        for (auto& [key, meta] : ReadManifest()) {
            manifest.emplace(key, Vec4(meta.pivot.x, meta.pivot.y, meta.pixelsPerUnit, 0));
            borders.emplace(key, meta.border);
        }
    }
    std::filesystem::path file = Resources::Root() / (path + ".png");
    std::error_code ec;
    if (path.empty() || path.find("..") != std::string::npos ||
        !std::filesystem::is_regular_file(file, ec)) {
        log::Error("[Render] missing sprite '" + path + "' (no file " + file.string() +
                   "); drawing a placeholder");
        return &Placeholder(path);
    }
    SDL_Surface* surface = IMG_Load(file.string().c_str());
    if (surface == nullptr) {
        log::Error("[Render] cannot read sprite '" + path + "' from " + file.string() + ": " +
                   IMG_GetError() + "; drawing a placeholder");
        return &Placeholder(path);
    }
    auto sprite = std::make_unique<Sprite>();
    sprite->path = path;
    sprite->width = surface->w;
    sprite->height = surface->h;
    if (auto it = manifest.find(path); it != manifest.end()) {
        sprite->pivot = {it->second.x, it->second.y};
        sprite->pixelsPerUnit = it->second.z;
        sprite->border = borders[path];
    }
    if (IsDrawing()) {
        sprite->image = ToImage(surface);
    }
    SDL_FreeSurface(surface);
    sprites.push_back(std::move(sprite));
    return sprites.back().get();
}

const raster::Image* RenderSystem::ScaledImage(Sprite& sprite, const Vec4& from, int width,
                                               int height) {
    for (const Sprite::Scaled& sc : sprite.scaled) {
        if (sc.from == from && sc.image.width == width && sc.image.height == height) {
            return &sc.image;
        }
    }
    // A picture drawn at ever new sizes (a pulse) is filtered as it is drawn instead.
    constexpr size_t kCopiesPerSprite = 24;
    if (sprite.scaled.size() >= kCopiesPerSprite || width > 2048 || height > 2048) {
        return nullptr;
    }
    sprite.scaled.push_back({from, raster::Resampled(sprite.image, from, width, height)});
    return &sprite.scaled.back().image;
}

TTF_Font* RenderSystem::Font(int pixelSize, bool bold) const {
    return text->Font(pixelSize, bold);
}

const std::string& RenderSystem::FontPath() const {
    text->Font(16, false);
    return text->regularPath;
}

RenderSystem::TextEntry* RenderSystem::FindText(const std::string& str, int pixelSize, bool bold,
                                                int wrapWidth, int align) {
    if (str.empty() || pixelSize <= 0) {
        return nullptr;
    }
    pixelSize = std::min(pixelSize, 512);
    std::string key = std::to_string(pixelSize) + (bold ? "b" : "r") + std::to_string(wrapWidth) +
                      ":" + std::to_string(align) + ":" + str;
    auto it = text->entries.find(key);
    if (it != text->entries.end()) {
        it->second.lastUsed = frameCount;
        return &it->second;
    }
    TTF_Font* font = text->Font(pixelSize, bold);
    if (font == nullptr) {
        return nullptr;
    }
    SDL_Surface* surface = nullptr;
    SDL_Color white{255, 255, 255, 255};
    if (wrapWidth > 0) {
        TTF_SetFontWrappedAlign(font, align == 1   ? TTF_WRAPPED_ALIGN_CENTER
                                      : align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                                   : TTF_WRAPPED_ALIGN_LEFT);
        surface = TTF_RenderUTF8_Blended_Wrapped(font, str.c_str(), white,
                                                 static_cast<Uint32>(wrapWidth));
    } else {
        surface = TTF_RenderUTF8_Blended(font, str.c_str(), white);
    }
    if (surface == nullptr) {
        return nullptr;
    }
    TextEntry entry;
    entry.size = {static_cast<float>(surface->w), static_cast<float>(surface->h)};
    if (IsDrawing()) {
        entry.image = ToImage(surface);
    }
    SDL_FreeSurface(surface);
    entry.lastUsed = frameCount;
    if (text->entries.size() > 400) {
        // Drop texts not drawn for a while (counters change every frame in places).
        std::erase_if(text->entries, [this](auto& e) {
            bool stale = e.second.lastUsed < frameCount - 2;
            if (stale && e.second.texture != nullptr) {
                SDL_DestroyTexture(e.second.texture);
            }
            return stale;
        });
    }
    auto& stored = text->entries[key];
    stored = std::move(entry);
    return &stored;
}

const raster::Image* RenderSystem::TextImage(const std::string& str, int pixelSize, bool bold,
                                             int wrapWidth, int align, Vec2& size) {
    TextEntry* entry = FindText(str, pixelSize, bold, wrapWidth, align);
    size = entry != nullptr ? entry->size : Vec2(0, 0);
    return entry != nullptr ? &entry->image : nullptr;
}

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
        std::uint32_t rgba = raster::Unpremultiplied(image.pixels[i]);
        straight[i] = (rgba >> 8) | (rgba << 24);
    }
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (texture == nullptr) {
        log::Error(std::string("[Render] cannot make a texture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_UpdateTexture(texture, nullptr, straight.data(),
                      image.width * static_cast<int>(sizeof(std::uint32_t)));
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return texture;
}

int RenderSystem::AddOverlay(int order, OverlayPass pass) {
    int id = nextOverlayId++;
    overlays.push_back({id, order, std::move(pass)});
    std::stable_sort(overlays.begin(), overlays.end(),
                     [](const Overlay& a, const Overlay& b) { return a.order < b.order; });
    return id;
}

void RenderSystem::RemoveOverlay(int id) {
    std::erase_if(overlays, [id](const Overlay& o) { return o.id == id; });
}

void RenderSystem::Register(Renderer* r) {
    if (std::find(renderers.begin(), renderers.end(), r) == renderers.end()) {
        r->registrationIndex = ++registrationCount;
        renderers.push_back(r);
    }
}

void RenderSystem::Unregister(Renderer* r) {
    std::erase(renderers, r);
}

void RenderSystem::Register(Camera* c) {
    if (!IsRenderTexture(c->targetTexture)) {
        c->targetTexture = nullptr;  // released while the camera was off
    }
    if (std::find(cameras.begin(), cameras.end(), c) == cameras.end()) {
        cameras.push_back(c);
    }
}

bool RenderSystem::IsRenderTexture(const RenderTexture* texture) const {
    return texture != nullptr &&
           std::any_of(renderTextures.begin(), renderTextures.end(),
                       [texture](const auto& t) { return t.get() == texture; });
}

void RenderSystem::Unregister(Camera* c) {
    std::erase(cameras, c);
}

Camera* RenderSystem::MainCamera() const {
    for (Camera* c : cameras) {
        if (c->targetTexture == nullptr) {
            return c;
        }
    }
    return nullptr;
}

RenderTexture* RenderSystem::CreateRenderTexture(const RenderTextureDef& wanted) {
    auto texture = std::make_unique<RenderTexture>();
    texture->def = wanted;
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
    texture->lit.assign(static_cast<size_t>(d.height), {0, 0});
    renderTextures.push_back(std::move(texture));
    return renderTextures.back().get();
}

void RenderSystem::ReleaseRenderTexture(RenderTexture* texture) {
    if (texture == nullptr) {
        return;
    }
    for (Camera* c : cameras) {
        if (c->targetTexture == texture) {
            c->targetTexture = nullptr;
        }
    }
    std::erase_if(globalTextures, [texture](const auto& g) { return g.second == texture; });
    std::erase_if(renderTextures, [texture](const auto& t) { return t.get() == texture; });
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
    return it != globalTextures.end() ? it->second : nullptr;
}

void RenderSystem::DrawCamera(Camera& camera, Painter& painter) {
    // Copy: a renderer's Draw never changes the list, but be safe against re-entry.
    std::vector<Renderer*> list = renderers;
    for (Renderer* r : list) {
        int layer = r->gameObject().layer();
        if (layer >= 0 && layer < 32 &&
            (static_cast<std::uint32_t>(camera.cullingMask) & (1u << layer)) != 0) {
            r->Draw(painter, camera);
        }
    }
}

void RenderSystem::DrawIntoTexture(Camera& camera, RenderTexture& texture) {
    int w = texture.width();
    int h = texture.height();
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
            if (red != 0) {
                first = std::min(first, x);
                last = x + 1;
            }
        }
        texture.lit[static_cast<size_t>(y)] =
            first < last ? std::pair(first, last) : std::pair(0, 0);
    }
    Vec3 at = camera.transform().position();
    texture.viewCentre = {at.x, at.z};
    texture.viewPixelsPerUnit = camera.PixelsPerUnit();
    ++texture.drawCount;
}

void RenderSystem::DrawFrame() {
    std::stable_sort(renderers.begin(), renderers.end(), [](const Renderer* a, const Renderer* b) {
        return a->order != b->order ? a->order < b->order
                                    : a->registrationIndex < b->registrationIndex;
    });
    // Cameras drawing into textures go first, so the screen reads this frame's textures.
    std::vector<Camera*> list = cameras;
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
    painter.SetClip(nullptr);
    std::vector<Overlay> passes = overlays;
    for (const Overlay& o : passes) {
        o.pass(painter);
    }
}

void RenderSystem::DrawWindowFrame() {
    SDL_SetRenderTarget(renderer, screenTexture);
    SDL_RenderSetClipRect(renderer, nullptr);
    Color background = ScreenBackground();
    auto byte = [](float c) {
        return static_cast<Uint8>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255));
    };
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, byte(background.r), byte(background.g), byte(background.b),
                           255);
    SDL_RenderClear(renderer);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    {
        WindowPainter painter(*this, renderer);
        DrawScreen(painter);
    }
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
}

void RenderSystem::Render() {
    ++frameCount;
    if (!IsDrawing()) {
        return;
    }
    DrawFrame();
    if (screenTexture == nullptr && windowTexture == nullptr) {
        return;
    }
    if (windowTexture != nullptr) {
        SDL_UpdateTexture(windowTexture, nullptr, frame.pixels.data(),
                          frame.width * static_cast<int>(sizeof(std::uint32_t)));
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, screenTexture != nullptr ? screenTexture : windowTexture, nullptr,
                   nullptr);
    SDL_RenderPresent(renderer);
}

bool RenderSystem::ReadBackFrame() {
    if (screenTexture == nullptr) {
        return IsDrawing();
    }
    SDL_SetRenderTarget(renderer, screenTexture);
    int rc = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, frame.pixels.data(),
                                  frame.width * static_cast<int>(sizeof(std::uint32_t)));
    SDL_SetRenderTarget(renderer, nullptr);
    if (rc != 0) {
        log::Error(std::string("[Render] cannot read the window's frame back: ") + SDL_GetError());
        return false;
    }
    for (std::uint32_t& p : frame.pixels) {
        p |= 0xff000000u;  // the screen is opaque, whatever alpha the renderer kept
    }
    return true;
}

bool RenderSystem::SaveScreenshot(const std::string& file) {
    if (!IsDrawing()) {
        log::Error("[Render] no picture to save to " + file + ": the renderer is headless");
        return false;
    }
    if (!ReadBackFrame()) {
        return false;
    }
    // The frame is opaque, so its premultiplied pixels are plain ARGB.
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormatFrom(
        frame.pixels.data(), frame.width, frame.height, 32,
        frame.width * static_cast<int>(sizeof(std::uint32_t)), SDL_PIXELFORMAT_ARGB8888);
    if (shot == nullptr) {
        log::Error(std::string("[Render] cannot save the screenshot ") + file + ": " +
                   SDL_GetError());
        return false;
    }
    int rc = IMG_SavePNG(shot, file.c_str());
    SDL_FreeSurface(shot);
    if (rc != 0) {
        log::Error("[Render] cannot save the screenshot " + file + ": " + IMG_GetError());
        return false;
    }
    return true;
}

std::uint32_t RenderSystem::PixelAt(int x, int y) const {
    if (frame.pixels.empty() || x < 0 || y < 0 || x >= frame.width || y >= frame.height) {
        return 0;
    }
    return raster::Unpremultiplied(frame.Row(y)[x]);
}

}  // namespace engine
