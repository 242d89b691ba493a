/*
 * Turns the catalogue filled by the Add...Art functions into PNG pictures, JSON documents and a
 * manifest, and lays finished pictures out on one contact sheet. Generate reads the old manifest
 * first, draws and saves the sprites, writes the documents, deletes pictures no longer produced,
 * and writes the new manifest last. WriteContactSheet works from that manifest and the PNGs on
 * disk, so the folder must have been generated beforehand. AnimatorTemplate runs earlier, while
 * the catalogue is being built, and its JSON ends up among the documents.
 */
#include "tools/artgen/Artgen.h"

#include "tools/artgen/Catalogue.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <system_error>

namespace artgen {

namespace fs = std::filesystem;

Catalogue BuildCatalogue() {
    Catalogue catalogue;
    AddCharacterArt(catalogue);
    AddGuardArt(catalogue);
    AddItemArt(catalogue);
    AddTileArt(catalogue);
    AddIconArt(catalogue);
    AddUiArt(catalogue);
    AddRewardArt(catalogue);
    return catalogue;
}

// Builds a template with a single AnimatorController component, whose Idle and Walk states switch
// on the Velocity parameter. Each menu state replays the idle animation under its own name; no
// transition here leads into or out of one.
nlohmann::ordered_json AnimatorTemplate(const std::string& name, const AnimationSpec& idle,
                                        const AnimationSpec& walk,
                                        const std::vector<std::string>& menuStates) {
    auto frames = [](const AnimationSpec& a) {
        // Starting from an explicit array makes an animation without frames come out as [] instead
        // of null.
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const std::string& f : a.frames) {
            list.push_back("Sprites/" + f);
        }
        return list;
    };
    auto state = [&](const std::string& stateName, const AnimationSpec& a) {
        return nlohmann::ordered_json{{"name", stateName},
                                      {"frames", frames(a)},
                                      {"framesPerSecond", a.framesPerSecond},
                                      {"loop", a.loop}};
    };
    // Two objects in braces become a JSON array; nlohmann makes an object only when each element
    // is itself a pair starting with a string.
    nlohmann::ordered_json states = {state("Idle", idle), state("Walk", walk)};
    for (const std::string& menu : menuStates) {
        states.push_back(state(menu, idle));
    }
    // Both transitions share the threshold 0.1 and differ only in mode, so the controller leaves
    // Idle and Walk around the same speed.
    auto when = [](const char* mode) {
        return nlohmann::ordered_json::array(
            {{{"parameter", "Velocity"}, {"mode", mode}, {"threshold", 0.1}}});
    };
    nlohmann::ordered_json controller = {
        {"type", "AnimatorController"},
        {"defaultState", "Idle"},
        {"parameters", {{{"name", "Velocity"}, {"kind", "Float"}}}},
        {"states", states},
        {"transitions",
         {{{"from", "Idle"}, {"to", "Walk"}, {"conditions", when("Greater")}},
          {{"from", "Walk"}, {"to", "Idle"}, {"conditions", when("Less")}}}}};
    return {{"name", name}, {"components", {controller}}};
}

namespace {

nlohmann::ordered_json Manifest(const Catalogue& catalogue, uint64_t seed) {
    nlohmann::ordered_json sprites = nlohmann::ordered_json::array();
    for (const SpriteSpec& s : catalogue.sprites) {
        // The path carries the same "Sprites/" prefix as the animation frames, so a frame can be
        // matched to its sprite; the file stays relative to the output folder.
        nlohmann::ordered_json entry = {{"path", "Sprites/" + s.name},
                                        {"file", s.name + ".png"},
                                        {"size", {s.width, s.height}},
                                        {"pivot", {s.pivot.x, s.pivot.y}},
                                        {"pixelsPerUnit", s.pixelsPerUnit}};
        // The border key is left out when all four values are zero, so readers must treat it as
        // optional.
        if (s.border != std::array<int, 4>{0, 0, 0, 0}) {
            entry["border"] = s.border;
        }
        sprites.push_back(entry);
    }
    nlohmann::ordered_json animations = nlohmann::ordered_json::array();
    for (const AnimationSpec& a : catalogue.animations) {
        nlohmann::ordered_json frames = nlohmann::ordered_json::array();
        for (const std::string& f : a.frames) {
            frames.push_back("Sprites/" + f);
        }
        animations.push_back({{"name", "Sprites/" + a.name},
                              {"frames", frames},
                              {"framesPerSecond", a.framesPerSecond},
                              {"loop", a.loop}});
    }
    return {{"generator", "artgen"},
            {"seed", seed},
            {"sprites", sprites},
            {"animations", animations},
            {"skins", catalogue.skins}};
}

// Files named by a manifest already in the folder, so a rerun can drop retired sprites.
std::set<std::string> PreviousFiles(const fs::path& manifestPath) {
    std::set<std::string> files;
    std::ifstream in(manifestPath);
    if (!in) {
        return files;
    }
    // With exceptions turned off, malformed text yields a discarded value, and the check below
    // turns that into an empty set, so nothing gets deleted.
    nlohmann::json old = nlohmann::json::parse(in, nullptr, false);
    if (old.is_discarded() || !old.contains("sprites") || !old["sprites"].is_array()) {
        return files;
    }
    for (const auto& s : old["sprites"]) {
        if (s.contains("file") && s["file"].is_string()) {
            std::string f = s["file"].get<std::string>();
            // Only plain relative PNG names inside the folder are ever removed.
            if (f.ends_with(".png") && f.find("..") == std::string::npos && !f.starts_with("/")) {
                files.insert(f);
            }
        }
    }
    return files;
}

}  // namespace

GenerateResult Generate(const fs::path& outDir, uint64_t seed) {
    GenerateResult result;
    Catalogue catalogue = BuildCatalogue();
    fs::path manifestPath = outDir / "manifest.json";
    // Must happen before the manifest is opened for writing below, since that truncates the old
    // list.
    std::set<std::string> previous = PreviousFiles(manifestPath);
    std::set<std::string> names;
    for (const SpriteSpec& entry : catalogue.sprites) {
        // Two sprites with one name would write the same PNG, the later silently replacing the
        // earlier, so the run stops here.
        if (!names.insert(entry.name).second) {
            result.error = "two sprites share the name " + entry.name;
            return result;
        }
        fs::path file = outDir / (entry.name + ".png");
        std::error_code ec;
        // Names may contain slashes, as in Guard/gun, so the subfolder has to exist first. An
        // existing folder sets no error, which is why ec is tested and not the return value.
        fs::create_directories(file.parent_path(), ec);
        if (ec) {
            result.error = "cannot create " + file.parent_path().string() + ": " + ec.message();
            return result;
        }
        Canvas canvas(entry.width, entry.height);
        // Each sprite gets a fresh generator made from the seed and its own name, so adding or
        // reordering sprites does not shift the random numbers another one draws.
        Rng rng(seed, entry.name);
        entry.draw(canvas, rng);
        std::string error;
        if (!canvas.SavePng(file.string(), error)) {
            result.error = "cannot write " + file.string() + ": " + error;
            return result;
        }
        result.files.push_back(entry.name + ".png");
        // Whatever remains in previous after the loop is a picture that no current sprite
        // produces.
        previous.erase(entry.name + ".png");
    }
    for (const auto& [name, doc] : catalogue.documents) {
        fs::path file = outDir / (name + ".json");
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        std::ofstream docOut(file);
        docOut << doc.dump(1) << "\n";
        // A folder that could not be created also shows up here, because the stream then fails to
        // open.
        if (!docOut) {
            result.error = "cannot write " + file.string();
            return result;
        }
    }
    // Deleting waits until the sprites and documents are written, so a run that failed above
    // removes nothing. A picture that is already gone does not fail the run.
    for (const std::string& stale : previous) {
        std::error_code ec;
        fs::remove(outDir / stale, ec);
    }
    std::ofstream out(manifestPath);
    out << Manifest(catalogue, seed).dump(1) << "\n";
    if (!out) {
        result.error = "cannot write " + manifestPath.string();
        return result;
    }
    result.ok = true;
    return result;
}

bool WriteContactSheet(const fs::path& spriteDir, const fs::path& file, const SheetOptions& options,
                       std::string& error) {
    std::ifstream in(spriteDir / "manifest.json");
    nlohmann::json manifest = nlohmann::json::parse(in, nullptr, false);
    if (manifest.is_discarded()) {
        error = "cannot read " + (spriteDir / "manifest.json").string();
        return false;
    }
    // At zoom 1 a cell is 136 pixels: a 128 pixel picture plus a 4 pixel margin on each side.
    const int cell = static_cast<int>(136 * options.zoom);
    // At least one column, because the count is used as a divisor below.
    const int columns = std::max(1, options.columns);
    std::vector<nlohmann::json> sprites;
    for (const auto& s : manifest["sprites"]) {
        if (s["path"].get<std::string>().starts_with("Sprites/" + options.filter)) {
            sprites.push_back(s);
        }
    }
    if (sprites.empty()) {
        error = "no sprite matches " + options.filter;
        return false;
    }
    // Rounds up so a partly filled last row still gets space: 10 sprites in 4 columns give (10 +
    // 3) / 4 = 3 rows.
    int rows = (static_cast<int>(sprites.size()) + columns - 1) / columns;
    SDL_Surface* sheet =
        SDL_CreateRGBSurfaceWithFormat(0, cell * columns, cell * rows, 32, SDL_PIXELFORMAT_RGBA32);
    if (sheet == nullptr) {
        error = SDL_GetError();
        return false;
    }
    // A floor-coloured checkerboard, so both light and dark pictures stay visible.
    for (int y = 0; y < sheet->h; ++y) {
        // The pitch is in bytes and may include padding, so it, not the width, gives the row
        // start; dividing by 4 converts it to 32-bit pixels.
        auto* row = static_cast<uint32_t*>(sheet->pixels) + y * sheet->pitch / 4;
        for (int x = 0; x < sheet->w; ++x) {
            bool dark = ((x / 16) + (y / 16)) % 2 == 0;
            row[x] = dark ? SDL_MapRGB(sheet->format, 214, 204, 186)
                          : SDL_MapRGB(sheet->format, 232, 224, 210);
        }
    }
    int index = 0;
    for (const auto& s : sprites) {
        fs::path png = spriteDir / s["file"].get<std::string>();
        SDL_Surface* img = IMG_Load(png.string().c_str());
        if (img == nullptr) {
            error = "cannot read " + png.string() + ": " + IMG_GetError();
            SDL_FreeSurface(sheet);
            return false;
        }
        // Uses the zoom unless the picture would overrun its margins. At zoom 0.5 the cell is 68,
        // leaving 60, so a 128 pixel picture is scaled by 60 / 128 and not by 0.5.
        float k = std::min({options.zoom, static_cast<float>(cell - 8) / static_cast<float>(img->w),
                            static_cast<float>(cell - 8) / static_cast<float>(img->h)});
        // Fills row by row: with 4 columns, index 5 lands in column 1, row 1, which at zoom 1
        // starts at 140, 140.
        SDL_Rect dst{(index % columns) * cell + 4, (index / columns) * cell + 4,
                     static_cast<int>(img->w * k), static_cast<int>(img->h * k)};
        SDL_SetSurfaceBlendMode(img, SDL_BLENDMODE_BLEND);
        SDL_BlitScaled(img, nullptr, sheet, &dst);
        SDL_FreeSurface(img);
        ++index;
    }
    int rc = IMG_SavePNG(sheet, file.string().c_str());
    // Freed before the result is checked, so success and failure both release the sheet.
    SDL_FreeSurface(sheet);
    if (rc != 0) {
        error = IMG_GetError();
        return false;
    }
    return true;
}

}  // namespace artgen
