// The render system's sprites: pictures loaded by resource path with the manifest's pivots
// and borders, the placeholder for missing ones, and copies resampled to drawn sizes.

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "engine/render/Render.h"
#include "engine/render/detail/PngFile.h"
#include "engine/render/detail/TextCache.h"

namespace engine {
namespace {

// Finds, decodes and keeps sprites for the life of the render system. A request by path first
// searches the loaded sprites, then the PNG under the resource root, and ends in a placeholder
// when either the file or its decoding fails. Pixels are held premultiplied, and only while the
// system draws. On top of each sprite sit resampled copies for the sizes it is drawn at, counted
// in one shared byte total, which the trimming step brings back towards its budget by dropping the
// copies unused for longest.
struct SpriteMeta {
    Vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100;
    Vec4 border{0};
};

// Pivot, scale and borders of the generated sprites, from the manifest beside them.
std::unordered_map<std::string, SpriteMeta> ReadManifest() {
    // A missing file gives an empty map without a warning, so every sprite then keeps its
    // defaults.
    std::unordered_map<std::string, SpriteMeta> out;
    std::ifstream in(Resources::Root() / "Sprites" / "manifest.json");
    if (!in) {
        return out;
    }
    // Parsing with exceptions off turns broken JSON into a discarded value, which the next test
    // catches together with a document that lacks the sprite list.
    nlohmann::json manifest = nlohmann::json::parse(in, nullptr, false);
    if (manifest.is_discarded() || !manifest.contains("sprites")) {
        log::Warning("[Render] the sprite manifest is not valid JSON; using default pivots");
        return out;
    }
    for (const auto& s : manifest["sprites"]) {
        SpriteMeta meta;
        // A value of another type falls back alone: a pivot of ["x", 0.2] becomes (0.5, 0.2), and
        // the rest of the entry still counts.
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
        // The last entry wins when a path occurs twice. Entries without a path share the empty
        // key, which LoadSprite never looks up because it answers an empty path with a
        // placeholder.
        out[s.value("path", std::string())] = meta;
    }
    return out;
}

}  // namespace

// Converts a surface of any format SDL can convert into premultiplied ARGB and leaves the given
// surface to its owner. When the conversion fails the result is an empty image, not an error.
raster::Image detail::ToImage(SDL_Surface* surface) {
    raster::Image out;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb == nullptr) {
        return out;
    }
    out = raster::Image(argb->w, argb->h);
    for (int y = 0; y < argb->h; ++y) {
        // Rows are stepped by pitch, in bytes, because SDL may pad them beyond four bytes a pixel;
        // the destination has no padding.
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                                          y * argb->pitch);
        Uint32* dst = out.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(argb->w);
        for (int x = 0; x < argb->w; ++x) {
            Uint32 p = row[x];
            Uint32 a = p >> 24;
            if (a == 0 || a == 255) {
                dst[x] = a == 0 ? 0u : p;  // most pixels: clear or opaque, nothing to scale
                continue;
            }
            // Adding 127 rounds the division to the nearest value. For 0x80ff0000, alpha is 128
            // and red becomes (255 * 128 + 127) / 255 = 128, giving 0x80800000.
            auto mul = [a](Uint32 c) { return (c * a + 127) / 255; };
            dst[x] = (a << 24) | (mul((p >> 16) & 0xff) << 16) | (mul((p >> 8) & 0xff) << 8) |
                     mul(p & 0xff);
        }
    }
    SDL_FreeSurface(argb);
    return out;
}

// Stores a new sprite under the path that failed, so the next request for it is answered from the
// list and neither searches the disk nor logs again.
Sprite& RenderSystem::Placeholder(const std::string& path) {
    if (placeholderImage.pixels.empty()) {
        placeholderImage = raster::Image(16, 16);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                // Squares of four pixels alternate: x = 5, y = 2 gives 1 + 0, which is odd and so
                // magenta; x = 5, y = 6 gives 1 + 1, even and dark.
                bool odd = ((x / 4) + (y / 4)) % 2 == 1;
                placeholderImage.pixels[static_cast<size_t>(y * 16 + x)] =
                    odd ? 0xffff00ffu : 0xff141414u;
            }
        }
    }
    auto sprite = std::make_unique<Sprite>();
    sprite->path = path;
    // The sprite reports 64 by 64 although its picture is 16 by 16, so the picture is stretched
    // when drawn at its reported size.
    sprite->width = 64;
    sprite->height = 64;
    sprite->isPlaceholder = true;
    if (IsDrawing()) {
        sprite->image = placeholderImage;
    }
    sprites.push_back(std::move(sprite));
    return *sprites.back();
}

// Never returns null: each failure yields a placeholder. The sprites are held by unique_ptr, so
// the returned pointer stays good while the list grows, until Shutdown clears it.
const Sprite* RenderSystem::LoadSprite(const std::string& path) {
    for (const auto& s : sprites) {
        if (s->path == path) {
            return s.get();
        }
    }
    if (!manifestRead) {
        // Set before reading, so a missing or broken manifest is not tried again for each new
        // sprite.
        manifestRead = true;
        for (auto& [key, meta] : ReadManifest()) {
            // Pivot and scale travel packed in one vector: x and y are the pivot, z the pixels per
            // unit, w unused. Borders are filed under the same keys, which is why the lookup below
            // needs to test only one map.
            manifest.emplace(key, Vec4(meta.pivot.x, meta.pivot.y, meta.pixelsPerUnit, 0));
            borders.emplace(key, meta.border);
        }
    }
    std::filesystem::path file = Resources::Root() / (path + ".png");
    std::error_code ec;
    // Two dots in a row are refused anywhere in the path, even inside a name such as "a..b".
    if (path.empty() || path.find("..") != std::string::npos ||
        !std::filesystem::is_regular_file(file, ec)) {
        log::Error("[Render] missing sprite '" + path + "' (no file " + file.string() +
                   "); drawing a placeholder");
        return &Placeholder(path);
    }
    // The header alone would give the size, but a sprite that is loaded is drawn: its pixels
    // are decoded now, straight into the premultiplied picture.
    raster::Image image;
    std::string error;
    if (!detail::ReadPng(file.string(), image, error)) {
        log::Error("[Render] cannot read sprite '" + path + "' from " + file.string() + ": " +
                   error + "; drawing a placeholder");
        return &Placeholder(path);
    }
    auto sprite = std::make_unique<Sprite>();
    sprite->path = path;
    sprite->width = image.width;
    sprite->height = image.height;
    if (auto it = manifest.find(path); it != manifest.end()) {
        sprite->pivot = {it->second.x, it->second.y};
        sprite->pixelsPerUnit = it->second.z;
        sprite->border = borders[path];
    }
    // Without drawing, only the size and the manifest values are kept, and the decoded pixels are
    // freed on return.
    if (IsDrawing()) {
        sprite->image = std::move(image);
    }
    sprites.push_back(std::move(sprite));
    return sprites.back().get();
}

// Returns the copy of one source rectangle at an exact size, or null when the caller must filter
// the picture itself. With now set, the wait for a second request is skipped, but the limits on
// count and size still hold.
const raster::Image* RenderSystem::ScaledImage(Sprite& sprite, const Vec4& from, int width,
                                               int height, bool now) {
    for (Sprite::Scaled& sc : sprite.scaled) {
        if (sc.from == from && sc.image.width == width && sc.image.height == height) {
            sc.lastUsed = frameCount;
            return &sc.image;
        }
    }
    // A picture drawn at ever new sizes (a pulse) is filtered as it is drawn instead.
    constexpr size_t kCopiesPerSprite = 24;
    if (sprite.scaled.size() >= kCopiesPerSprite || width > 2048 || height > 2048) {
        return nullptr;
    }
    // Making a copy costs as much as filtering the picture once, so it is made only for a size
    // drawn again: a picture shown for a frame, or tweened through sizes, never pays for one.
    if (!now) {
        // The first request for 120 by 80 is only noted and returns null, the second makes the
        // copy, and later ones find it above. The two need not fall in neighbouring frames.
        auto seen = std::find_if(sprite.wanted.begin(), sprite.wanted.end(), [&](const auto& w) {
            return w.from == from && w.width == width && w.height == height;
        });
        if (seen == sprite.wanted.end()) {
            constexpr size_t kSizesRemembered = 32;
            if (sprite.wanted.size() >= kSizesRemembered) {
                // The oldest note goes first, so a picture tweened through many sizes cannot grow
                // this list without end.
                sprite.wanted.erase(sprite.wanted.begin());
            }
            sprite.wanted.push_back({from, width, height});
            return nullptr;
        }
        sprite.wanted.erase(seen);
    }
    sprite.scaled.push_back(
        {from, raster::Resampled(sprite.image, from, width, height), frameCount});
    // Four bytes a pixel: a 300 by 200 copy adds 240000. TrimScaledCopies subtracts by the same
    // formula, and the two must stay alike or the total drifts.
    scaledBytes += sprite.scaled.back().image.pixels.size() * sizeof(std::uint32_t);
    return &sprite.scaled.back().image;
}

void RenderSystem::TrimScaledCopies() {
    // Copies are made for the sizes pictures are drawn at; screens come and go, and a copy for
    // a screen long gone only holds memory.
    if (scaledBytes <= kScaledCopyBudget) {
        return;
    }
    struct Old {
        std::int64_t lastUsed;
        Sprite* sprite;
        const raster::Image* image;
    };
    std::vector<Old> old;
    for (const auto& sprite : sprites) {
        for (const Sprite::Scaled& sc : sprite->scaled) {
            // Copies used in this frame or the one before are spared, even if that leaves the
            // total over budget. At frame 50, a copy last used at 49 stays and one from 48 may go.
            if (sc.lastUsed < frameCount - 1) {
                old.push_back({sc.lastUsed, sprite.get(), &sc.image});
            }
        }
    }
    std::stable_sort(old.begin(), old.end(),
                     [](const Old& a, const Old& b) { return a.lastUsed < b.lastUsed; });
    std::vector<const raster::Image*> dropped;
    for (const Old& o : old) {
        if (scaledBytes <= kScaledCopyBudget) {
            break;
        }
        // Sizes are read here while the copies still exist. Erasing waits until the choice is
        // complete, because the copies are told apart by address and erasing may move them.
        scaledBytes -= o.image->pixels.size() * sizeof(std::uint32_t);
        dropped.push_back(o.image);
    }
    for (const auto& sprite : sprites) {
        std::erase_if(sprite->scaled, [&](const Sprite::Scaled& sc) {
            return std::find(dropped.begin(), dropped.end(), &sc.image) != dropped.end();
        });
    }
}

}  // namespace engine
