#pragma once
// The render system's caches of rendered texts and fonts, and the conversion of SDL's
// pictures into the rasteriser's. Internal to the render module.

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/Render.h"

namespace engine {

namespace detail {
// A picture SDL loaded or drew, premultiplied into the rasteriser's format.
raster::Image ToImage(SDL_Surface* surface);
}  // namespace detail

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
    // The font files' bytes, which every open font reads from: kept while any font is open
    // (Clear closes the fonts, and the bytes go after it with the cache).
    std::vector<unsigned char> regularBytes;
    std::vector<unsigned char> boldBytes;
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
    TTF_Font* Font(int size, bool bold);  // loads the font files on first use
    // The font file of a weight, empty when there is none (looked up on first use).
    const std::string& Path(bool bold);
};

}  // namespace engine
