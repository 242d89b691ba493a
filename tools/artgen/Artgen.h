#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The game's sprite generator: draws every sprite, icon and UI piece from code into PNG
// files under one folder (assets/Resources/Sprites in the repository) with a manifest.
// The same seed always gives the same pixels.
namespace artgen {

struct GenerateResult {
    bool ok = false;
    std::string error;               // what failed, naming the file
    std::vector<std::string> files;  // written PNG files, relative to the output folder
};

// Seed of the committed art.
constexpr uint64_t kDefaultSeed = 20261222;

// Draws every sprite into `outDir` (created if missing) and writes `outDir/manifest.json`.
// PNGs named by an older manifest in the same folder and no longer produced are removed.
GenerateResult Generate(const std::filesystem::path& outDir, uint64_t seed);

struct SheetOptions {
    std::string filter;  // only sprites whose name starts with this
    float zoom = 1;      // picture scale on the sheet
    int columns = 16;
};

// Writes one PNG showing the sprites of `spriteDir`'s manifest on a grid, for review.
bool WriteContactSheet(const std::filesystem::path& spriteDir, const std::filesystem::path& file,
                       const SheetOptions& options, std::string& error);

}  // namespace artgen
