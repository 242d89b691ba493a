#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <list>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "engine/render/Render.h"
#include "engine/settings/Settings.h"

namespace engine {

namespace {

SDL_Color ToSdl(const Color& c) {
    auto byte = [](float v) {
        return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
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
    std::string setting = Settings::Current().GetString(bold ? "render.fontBold" : "render.font");
    std::vector<std::string> candidates;
    if (!setting.empty()) {
        candidates.push_back(setting);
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

// Fonts by size and rendered texts, kept until the cache grows past its limit.
struct RenderSystem::TextCache {
    struct Entry {
        SDL_Texture* texture = nullptr;
        Vec2 size{0};
        std::int64_t lastUsed = 0;
    };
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
    for (auto& s : sprites) {
        if (s->texture != nullptr && !s->isPlaceholder) {
            SDL_DestroyTexture(s->texture);
        }
        for (const Sprite::Scaled& sc : s->scaled) {
            SDL_DestroyTexture(sc.texture);
        }
        SDL_FreeSurface(s->pixels);
    }
    sprites.clear();
    if (placeholderTexture != nullptr) {
        SDL_DestroyTexture(placeholderTexture);
        placeholderTexture = nullptr;
    }
    if (renderer != nullptr) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
    if (target != nullptr) {
        SDL_FreeSurface(target);
        target = nullptr;
    }
    if (window != nullptr) {
        SDL_DestroyWindow(window);
        window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

bool RenderSystem::Init(const RendererDef& wanted) {
    Shutdown();
    isSoftware = false;
    def = wanted;
    if (def.width <= 0 || def.height <= 0) {
        log::Error("[Render] the screen size must be positive, got " + std::to_string(def.width) +
                   "x" + std::to_string(def.height) + "; using 540x960");
        def.width = 540;
        def.height = 960;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (def.backend == RenderBackend::Offscreen) {
        target =
            SDL_CreateRGBSurfaceWithFormat(0, def.width, def.height, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = target != nullptr ? SDL_CreateSoftwareRenderer(target) : nullptr;
    } else if (def.backend == RenderBackend::Window) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            log::Error(std::string("[Render] cannot start SDL video: ") + SDL_GetError());
            def.backend = RenderBackend::Headless;
            return false;
        }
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
        }
    }
    if (def.backend != RenderBackend::Headless && renderer == nullptr) {
        log::Error(std::string("[Render] cannot open the renderer: ") + SDL_GetError());
        Shutdown();
        def.backend = RenderBackend::Headless;
        return false;
    }
    if (renderer != nullptr) {
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_RendererInfo info;
        isSoftware =
            SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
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
    if (placeholderTexture == nullptr && renderer != nullptr) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
        if (s != nullptr) {
            for (int y = 0; y < 16; ++y) {
                auto* row =
                    reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
                for (int x = 0; x < 16; ++x) {
                    bool odd = ((x / 4) + (y / 4)) % 2 == 1;
                    row[x] = odd ? SDL_MapRGBA(s->format, 255, 0, 255, 255)
                                 : SDL_MapRGBA(s->format, 20, 20, 20, 255);
                }
            }
            placeholderTexture = SDL_CreateTextureFromSurface(renderer, s);
            SDL_FreeSurface(s);
        }
    }
    auto sprite = std::make_unique<Sprite>();
    sprite->path = path;
    sprite->width = 64;
    sprite->height = 64;
    sprite->isPlaceholder = true;
    sprite->texture = placeholderTexture;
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
    if (renderer != nullptr) {
        sprite->texture = SDL_CreateTextureFromSurface(renderer, surface);
        if (sprite->texture != nullptr) {
            SDL_SetTextureBlendMode(sprite->texture, SDL_BLENDMODE_BLEND);
        }
    }
    if (isSoftware && surface->format->BytesPerPixel == 4) {
        sprite->pixels = surface;
    } else {
        SDL_FreeSurface(surface);
    }
    sprites.push_back(std::move(sprite));
    return sprites.back().get();
}

const std::string& RenderSystem::FontPath() const {
    text->Font(16, false);
    return text->regularPath;
}

SDL_Texture* RenderSystem::TextTexture(const std::string& str, int pixelSize, bool bold,
                                       int wrapWidth, int align, Vec2& size) {
    size = {0, 0};
    if (str.empty() || pixelSize <= 0) {
        return nullptr;
    }
    pixelSize = std::min(pixelSize, 512);
    std::string key = std::to_string(pixelSize) + (bold ? "b" : "r") + std::to_string(wrapWidth) +
                      ":" + std::to_string(align) + ":" + str;
    auto it = text->entries.find(key);
    if (it != text->entries.end()) {
        it->second.lastUsed = frameCount;
        size = it->second.size;
        return it->second.texture;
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
    TextCache::Entry entry;
    entry.size = {static_cast<float>(surface->w), static_cast<float>(surface->h)};
    if (renderer != nullptr) {
        entry.texture = SDL_CreateTextureFromSurface(renderer, surface);
        if (entry.texture != nullptr) {
            SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
        }
    }
    SDL_FreeSurface(surface);
    entry.lastUsed = frameCount;
    if (text->entries.size() > 400) {
        // Drop texts not drawn for a while (counters change every frame in places).
        for (auto e = text->entries.begin(); e != text->entries.end();) {
            if (e->second.lastUsed < frameCount - 2) {
                if (e->second.texture != nullptr) {
                    SDL_DestroyTexture(e->second.texture);
                }
                e = text->entries.erase(e);
            } else {
                ++e;
            }
        }
    }
    size = entry.size;
    text->entries[key] = entry;
    return entry.texture;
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
    if (std::find(cameras.begin(), cameras.end(), c) == cameras.end()) {
        cameras.push_back(c);
    }
}

void RenderSystem::Unregister(Camera* c) {
    std::erase(cameras, c);
}

Camera* RenderSystem::MainCamera() const {
    return cameras.empty() ? nullptr : cameras.front();
}

void RenderSystem::DrawFrame() {
    Camera* camera = MainCamera();
    Color background = camera != nullptr ? camera->backgroundColor : Color(0.16f, 0.13f, 0.25f, 1);
    SDL_Color bg = ToSdl(background);
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, bg.r, bg.g, bg.b, 255);
    SDL_RenderClear(renderer);
    Painter painter(*this);
    if (camera != nullptr) {
        std::stable_sort(
            renderers.begin(), renderers.end(), [](const Renderer* a, const Renderer* b) {
                return a->order != b->order ? a->order < b->order
                                            : a->registrationIndex < b->registrationIndex;
            });
        // Copy: a renderer's Draw never changes the list, but be safe against re-entry.
        std::vector<Renderer*> list = renderers;
        for (Renderer* r : list) {
            r->Draw(painter, *camera);
        }
    }
    std::vector<Overlay> passes = overlays;
    for (const Overlay& o : passes) {
        o.pass(painter);
    }
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_RenderFlush(renderer);
}

void RenderSystem::Render() {
    ++frameCount;
    if (renderer == nullptr) {
        return;
    }
    DrawFrame();
    if (window != nullptr) {
        SDL_RenderPresent(renderer);
    }
}

bool RenderSystem::SaveScreenshot(const std::string& file) {
    if (renderer == nullptr) {
        log::Error("[Render] no picture to save to " + file + ": the renderer is headless");
        return false;
    }
    SDL_Surface* shot = target;
    SDL_Surface* owned = nullptr;
    if (window != nullptr) {
        // The window's back buffer is undefined after presenting: draw again and read it.
        DrawFrame();
        owned =
            SDL_CreateRGBSurfaceWithFormat(0, def.width, def.height, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Rect viewport;
        SDL_RenderGetViewport(renderer, &viewport);
        if (owned == nullptr || SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32,
                                                     owned->pixels, owned->pitch) != 0) {
            log::Error(std::string("[Render] cannot read the window's pixels: ") + SDL_GetError());
            SDL_FreeSurface(owned);
            return false;
        }
        SDL_RenderPresent(renderer);
        shot = owned;
    }
    int rc = IMG_SavePNG(shot, file.c_str());
    SDL_FreeSurface(owned);
    if (rc != 0) {
        log::Error("[Render] cannot save the screenshot " + file + ": " + IMG_GetError());
        return false;
    }
    return true;
}

std::uint32_t RenderSystem::PixelAt(int x, int y) const {
    if (target == nullptr || x < 0 || y < 0 || x >= target->w || y >= target->h) {
        return 0;
    }
    const auto* row = static_cast<const Uint8*>(target->pixels) + y * target->pitch;
    Uint32 value = reinterpret_cast<const Uint32*>(row)[x];
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetRGBA(value, target->format, &r, &g, &b, &a);
    return (static_cast<std::uint32_t>(r) << 24) | (static_cast<std::uint32_t>(g) << 16) |
           (static_cast<std::uint32_t>(b) << 8) | a;
}

// ------------------------------------------------------------------------------- Painter

void Painter::Triangles(const Sprite* sprite, const std::vector<Vertex>& vertices,
                        const std::vector<int>& indices) {
    SDL_Renderer* r = system.renderer;
    if (r == nullptr || vertices.empty()) {
        return;
    }
    std::vector<SDL_Vertex>& out = system.vertexScratch;
    out.resize(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        out[i].position = {vertices[i].position.x, vertices[i].position.y};
        out[i].color = ToSdl(vertices[i].color);
        // SDL refuses a whole textured batch when one coordinate leaves [0, 1], even by a
        // rounding error.
        out[i].tex_coord = {std::clamp(vertices[i].uv.x, 0.0f, 1.0f),
                            std::clamp(vertices[i].uv.y, 0.0f, 1.0f)};
    }
    SDL_Texture* texture = sprite != nullptr ? sprite->texture : nullptr;
    SDL_RenderGeometry(r, texture, out.data(), static_cast<int>(out.size()),
                       indices.empty() ? nullptr : indices.data(),
                       static_cast<int>(indices.size()));
}

SDL_Texture* RenderSystem::ScaledTexture(Sprite& sprite, int width, int height) {
    for (const Sprite::Scaled& sc : sprite.scaled) {
        if (sc.width == width && sc.height == height) {
            return sc.texture;
        }
    }
    if (sprite.scaled.size() >= 6) {
        // A picture drawn at ever new sizes (a pulse) keeps using the scaled blit.
        return nullptr;
    }
    SDL_Surface* out =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, sprite.pixels->format->format);
    if (out == nullptr) {
        return nullptr;
    }
    SDL_Texture* texture = nullptr;
    if (SDL_SoftStretchLinear(sprite.pixels, nullptr, out, nullptr) == 0) {
        texture = SDL_CreateTextureFromSurface(renderer, out);
        if (texture != nullptr) {
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            sprite.scaled.push_back({width, height, texture});
        }
    }
    SDL_FreeSurface(out);
    return texture;
}

void Painter::FillSpans(const std::vector<Vec4>& spans, const Color& color) {
    SDL_Renderer* r = system.renderer;
    if (r == nullptr || spans.empty()) {
        return;
    }
    std::vector<SDL_FRect>& rects = system.rectScratch;
    rects.clear();
    for (const Vec4& s : spans) {
        if (s.z > 0) {
            rects.push_back({s.x, s.y, s.z, 1});
        }
    }
    SDL_Color c = ToSdl(color);
    if (system.target != nullptr && system.target->format->format == SDL_PIXELFORMAT_ARGB8888) {
        // Offscreen: blend straight into the picture, about ten times faster than SDL's
        // generic span fill. Queued draws go first so the order stays the same.
        SDL_RenderFlush(r);
        SDL_Surface* t = system.target;
        SDL_Rect clip{0, 0, t->w, t->h};
        if (SDL_RenderIsClipEnabled(r) == SDL_TRUE) {
            SDL_RenderGetClipRect(r, &clip);
        }
        const Uint32 a = c.a;
        const Uint32 keep = 255 - a;
        const Uint32 sr = c.r * a;
        const Uint32 sg = c.g * a;
        const Uint32 sb = c.b * a;
        auto div255 = [](Uint32 v) { return (v + 1 + (v >> 8)) >> 8; };
        for (const SDL_FRect& rect : rects) {
            int y = static_cast<int>(rect.y);
            if (y < clip.y || y >= clip.y + clip.h) {
                continue;
            }
            int x0 = std::max(static_cast<int>(rect.x), clip.x);
            int x1 = std::min(static_cast<int>(rect.x + rect.w), clip.x + clip.w);
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(t->pixels) + y * t->pitch);
            for (int x = x0; x < x1; ++x) {
                Uint32 d = row[x];
                Uint32 nr = div255(sr + ((d >> 16) & 0xff) * keep);
                Uint32 ng = div255(sg + ((d >> 8) & 0xff) * keep);
                Uint32 nb = div255(sb + (d & 0xff) * keep);
                Uint32 na = a + div255((d >> 24) * keep);
                row[x] = (na << 24) | (nr << 16) | (ng << 8) | nb;
            }
        }
        return;
    }
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectsF(r, rects.data(), static_cast<int>(rects.size()));
}

void Painter::FillTriangles(const std::vector<Vertex>& vertices, const std::vector<int>& indices,
                            const Color& color) {
    if (system.renderer == nullptr || vertices.empty()) {
        return;
    }
    // Rasterise by pixel centres into spans per row, then merge each row's spans so shared
    // edges and overlaps are covered once.
    int height = system.def.height;
    auto& rows = system.rowScratch;
    // Keep each row's storage from call to call: clearing is cheap, allocating is not.
    rows.resize(static_cast<size_t>(height));
    for (auto& row : rows) {
        row.clear();
    }
    int n = static_cast<int>(vertices.size());
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        if (indices[t] < 0 || indices[t] >= n || indices[t + 1] < 0 || indices[t + 1] >= n ||
            indices[t + 2] < 0 || indices[t + 2] >= n) {
            continue;
        }
        Vec2 p[3] = {vertices[static_cast<size_t>(indices[t])].position,
                     vertices[static_cast<size_t>(indices[t + 1])].position,
                     vertices[static_cast<size_t>(indices[t + 2])].position};
        float ymin = std::min({p[0].y, p[1].y, p[2].y});
        float ymax = std::max({p[0].y, p[1].y, p[2].y});
        int r0 = std::max(0, static_cast<int>(std::ceil(ymin - 0.5f)));
        int r1 = std::min(height - 1, static_cast<int>(std::ceil(ymax - 0.5f)) - 1);
        for (int row = r0; row <= r1; ++row) {
            float yc = static_cast<float>(row) + 0.5f;
            float xa = 1e9f;
            float xb = -1e9f;
            for (int e = 0; e < 3; ++e) {
                Vec2 a = p[e];
                Vec2 b = p[(e + 1) % 3];
                if ((a.y <= yc && b.y > yc) || (b.y <= yc && a.y > yc)) {
                    float x = a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y);
                    xa = std::min(xa, x);
                    xb = std::max(xb, x);
                }
            }
            int c0 = static_cast<int>(std::ceil(xa - 0.5f));
            int c1 = static_cast<int>(std::ceil(xb - 0.5f));  // exclusive
            if (c1 > c0) {
                rows[static_cast<size_t>(row)].push_back({c0, c1});
            }
        }
    }
    std::vector<Vec4>& spans = system.spanScratch;
    spans.clear();
    for (int row = 0; row < height; ++row) {
        auto& list = rows[static_cast<size_t>(row)];
        if (list.empty()) {
            continue;
        }
        std::sort(list.begin(), list.end());
        int start = list[0].first;
        int end = list[0].second;
        for (size_t i = 1; i <= list.size(); ++i) {
            if (i < list.size() && list[i].first <= end) {
                end = std::max(end, list[i].second);
                continue;
            }
            spans.push_back({static_cast<float>(start), static_cast<float>(row),
                             static_cast<float>(end - start), 0});
            if (i < list.size()) {
                start = list[i].first;
                end = list[i].second;
            }
        }
    }
    FillSpans(spans, color);
}

void Painter::Quad(const Sprite* sprite, const Vec2 corners[4], const Vec4& uv,
                   const Color& color) {
    SDL_Renderer* r = system.renderer;
    if (r == nullptr) {
        return;
    }
    // An upright (possibly mirrored) picture takes SDL's blitter, several times faster in the
    // software renderer than two textured triangles; anything turned goes through geometry.
    const float eps = 0.01f;
    bool upright = std::abs(corners[0].y - corners[1].y) < eps &&
                   std::abs(corners[3].y - corners[2].y) < eps &&
                   std::abs(corners[0].x - corners[3].x) < eps &&
                   std::abs(corners[1].x - corners[2].x) < eps;
    if (sprite != nullptr && sprite->texture != nullptr && upright) {
        float x0 = std::min(corners[0].x, corners[1].x);
        float x1 = std::max(corners[0].x, corners[1].x);
        float y0 = std::min(corners[0].y, corners[3].y);
        float y1 = std::max(corners[0].y, corners[3].y);
        if (x1 - x0 < eps || y1 - y0 < eps) {
            return;
        }
        int flip = SDL_FLIP_NONE;
        float u0 = uv.x;
        float u1 = uv.z;
        float v0 = uv.y;
        float v1 = uv.w;
        if ((corners[1].x < corners[0].x) != (u1 < u0)) {
            flip |= SDL_FLIP_HORIZONTAL;
        }
        if ((corners[3].y < corners[0].y) != (v1 < v0)) {
            flip |= SDL_FLIP_VERTICAL;
        }
        float w = static_cast<float>(sprite->width);
        float h = static_cast<float>(sprite->height);
        SDL_Rect src{static_cast<int>(std::lround(std::min(u0, u1) * w)),
                     static_cast<int>(std::lround(std::min(v0, v1) * h)), 0, 0};
        src.w = std::max(1, static_cast<int>(std::lround(std::max(u0, u1) * w)) - src.x);
        src.h = std::max(1, static_cast<int>(std::lround(std::max(v0, v1) * h)) - src.y);
        SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
        SDL_Texture* texture = sprite->texture;
        int dw = static_cast<int>(std::lround(dst.w));
        int dh = static_cast<int>(std::lround(dst.h));
        bool whole = src.x == 0 && src.y == 0 && src.w == sprite->width && src.h == sprite->height;
        if (sprite->pixels != nullptr && whole && dw > 0 && dh > 0 && dw <= 2048 && dh <= 2048 &&
            (dw != sprite->width || dh != sprite->height)) {
            if (SDL_Texture* scaled = system.ScaledTexture(*const_cast<Sprite*>(sprite), dw, dh)) {
                texture = scaled;
                src = {0, 0, dw, dh};
                dst.w = static_cast<float>(dw);
                dst.h = static_cast<float>(dh);
            }
        }
        SDL_Color c = ToSdl(color);
        SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(texture, c.a);
        SDL_RenderCopyExF(r, texture, &src, &dst, 0.0, nullptr,
                          static_cast<SDL_RendererFlip>(flip));
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        return;
    }
    std::vector<Vertex>& v = system.quadScratch;
    v.assign({{corners[0], color, {uv.x, uv.y}},
              {corners[1], color, {uv.z, uv.y}},
              {corners[2], color, {uv.z, uv.w}},
              {corners[3], color, {uv.x, uv.w}}});
    static const std::vector<int> kQuad = {0, 1, 2, 0, 2, 3};
    Triangles(sprite, v, kQuad);
}

Vec2 Painter::Text(const std::string& str, int pixelSize, bool bold, const Color& color,
                   Vec2 topLeft, int wrapWidth, int align) {
    Vec2 size;
    SDL_Texture* tex = system.TextTexture(str, pixelSize, bold, wrapWidth, align, size);
    SDL_Renderer* r = system.renderer;
    if (r == nullptr || str.empty()) {
        return size;
    }
    if (tex == nullptr) {
        // No font: outlined boxes where the letters would be, so the layout stays readable.
        size = MeasureText(str, pixelSize, bold, wrapWidth);
        SDL_Color c = ToSdl(color);
        SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
        SDL_FRect box{topLeft.x, topLeft.y, size.x, size.y};
        SDL_RenderDrawRectF(r, &box);
        return size;
    }
    SDL_Color c = ToSdl(color);
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    SDL_FRect dst{topLeft.x, topLeft.y, size.x, size.y};
    SDL_RenderCopyF(r, tex, nullptr, &dst);
    return size;
}

Vec2 Painter::MeasureText(const std::string& str, int pixelSize, bool bold, int wrapWidth) const {
    if (str.empty() || pixelSize <= 0) {
        return {0, 0};
    }
    TTF_Font* font = system.text->Font(std::min(pixelSize, 512), bold);
    if (font == nullptr) {
        float w = 0.6f * static_cast<float>(pixelSize) * static_cast<float>(str.size());
        float lines = 1;
        if (wrapWidth > 0 && w > static_cast<float>(wrapWidth)) {
            lines = std::ceil(w / static_cast<float>(wrapWidth));
            w = static_cast<float>(wrapWidth);
        }
        return {w, lines * static_cast<float>(TTF_WasInit() ? pixelSize : pixelSize) * 1.2f};
    }
    if (wrapWidth <= 0) {
        int w = 0;
        int h = 0;
        TTF_SizeUTF8(font, str.c_str(), &w, &h);
        return {static_cast<float>(w), static_cast<float>(h)};
    }
    Vec2 size;
    system.TextTexture(str, pixelSize, bold, wrapWidth, 0, size);
    return size;
}

void Painter::SetClip(const Vec4* rect) {
    if (system.renderer == nullptr) {
        return;
    }
    if (rect == nullptr) {
        SDL_RenderSetClipRect(system.renderer, nullptr);
        return;
    }
    SDL_Rect r{static_cast<int>(std::floor(rect->x)), static_cast<int>(std::floor(rect->y)),
               std::max(0, static_cast<int>(std::ceil(rect->z))),
               std::max(0, static_cast<int>(std::ceil(rect->w)))};
    SDL_RenderSetClipRect(system.renderer, &r);
}

Vec2 Painter::ScreenSize() const {
    return system.ScreenSize();
}

}  // namespace engine
