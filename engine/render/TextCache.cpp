// The render system's texts: fonts found from the settings or the system's DejaVu Sans, and
// rendered texts cached by size, weight, wrap and alignment.

#include "engine/render/detail/TextCache.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/log/Log.h"
#include "engine/render/Render.h"
#include "engine/settings/Settings.h"

namespace engine {
namespace {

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

// The whole font file, or nothing when it cannot be read (the font then opens from the file).
std::vector<unsigned char> ReadFontFile(const std::string& path) {
    std::vector<unsigned char> bytes;
    SDL_RWops* in = SDL_RWFromFile(path.c_str(), "rb");
    if (in == nullptr) {
        return bytes;
    }
    const Sint64 size = SDL_RWsize(in);
    if (size > 0 && size < (Sint64{1} << 30)) {
        bytes.resize(static_cast<size_t>(size));
        if (SDL_RWread(in, bytes.data(), 1, bytes.size()) != bytes.size()) {
            bytes.clear();
        }
    }
    SDL_RWclose(in);
    return bytes;
}

}  // namespace

const std::string& RenderSystem::TextCache::Path(bool bold) {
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
    return bold ? boldPath : regularPath;
}

TTF_Font* RenderSystem::TextCache::Font(int size, bool bold) {
    const std::string& path = Path(bold);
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
    // Each size is a font of its own that FreeType reads as it loads glyphs: from the file that
    // is thousands of small seeks and reads a size, so the file is read into memory once.
    std::vector<unsigned char>& bytes = bold ? boldBytes : regularBytes;
    if (bytes.empty()) {
        bytes = ReadFontFile(path);
    }
    TTF_Font* font =
        bytes.empty()
            ? TTF_OpenFont(path.c_str(), size)
            : TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1,
                             size);
    if (font == nullptr && !reportedMissing) {
        reportedMissing = true;
        log::Error("[Render] cannot open the font " + path + ": " + TTF_GetError());
    }
    fonts[key] = font;
    return font;
}

TTF_Font* RenderSystem::Font(int pixelSize, bool bold) const {
    return text->Font(pixelSize, bold);
}

bool RenderSystem::MeasureText(const std::string& str, int pixelSize, bool bold, int wrapWidth,
                               Vec2& size) const {
    // Sizes of texts by font file, pixel size, wrap width and text, for every render system of
    // the process: fitting a text to its box measures it at many sizes, and the same texts come
    // back with every screen and level. A wrapped text is measured by rendering it, and only its
    // size is kept (its picture is made when it is drawn).
    struct Measured {
        std::mutex mutex;
        std::unordered_map<std::string, Vec2> sizes;
    };
    static Measured measured;
    constexpr size_t kMostKept = 4096;
    const std::string& path = text->Path(bold);
    if (path.empty()) {
        text->Font(pixelSize, bold);  // reports the missing font once
        return false;
    }
    std::string key = path;
    key += '\0';
    key += std::to_string(pixelSize);
    key += '\0';
    key += std::to_string(wrapWidth);
    key += '\0';
    key += str;
    {
        std::lock_guard<std::mutex> lock(measured.mutex);
        if (auto it = measured.sizes.find(key); it != measured.sizes.end()) {
            size = it->second;
            return true;
        }
    }
    TTF_Font* font = text->Font(pixelSize, bold);
    if (font == nullptr) {
        return false;
    }
    if (wrapWidth <= 0) {
        int w = 0;
        int h = 0;
        TTF_SizeUTF8(font, str.c_str(), &w, &h);
        size = {static_cast<float>(w), static_cast<float>(h)};
    } else {
        TTF_SetFontWrappedAlign(font, TTF_WRAPPED_ALIGN_LEFT);
        SDL_Color white{255, 255, 255, 255};
        SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(font, str.c_str(), white,
                                                              static_cast<Uint32>(wrapWidth));
        size = surface != nullptr
                   ? Vec2(static_cast<float>(surface->w), static_cast<float>(surface->h))
                   : Vec2(0, 0);
        SDL_FreeSurface(surface);
    }
    std::lock_guard<std::mutex> lock(measured.mutex);
    if (measured.sizes.size() >= kMostKept) {
        measured.sizes.clear();
    }
    measured.sizes.emplace(std::move(key), size);
    return true;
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
        entry.image = detail::ToImage(surface);
    }
    SDL_FreeSurface(surface);
    entry.lastUsed = frameCount;
    if (text->entries.size() > 100) {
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

}  // namespace engine
