// artgen: draws the game's sprites into a folder.
//
//   artgen [--out DIR] [--seed N] [--contact-sheet FILE.png [--filter PREFIX] [--zoom K]]
//
// DIR defaults to assets/Resources/Sprites of the source tree. The contact sheet shows
// every sprite of DIR on one picture for review.

#include "tools/artgen/Artgen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

// Reads the options, draws the sprites and then, if asked, the contact sheet. The exit code is 2
// for a bad command line, 1 when drawing or writing fails and 0 on success.
int main(int argc, char** argv) {
    std::filesystem::path out =
        std::filesystem::path(VANTREL_SOURCE_DIR) / "assets/Resources/Sprites";
    uint64_t seed = artgen::kDefaultSeed;
    std::string sheet;
    artgen::SheetOptions sheetOptions;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option that comes last without its value matches no branch below and ends in the
        // usage message. It also keeps argv[++i] within the array.
        bool hasValue = i + 1 < argc;
        if (arg == "--out" && hasValue) {
            out = argv[++i];
        } else if (arg == "--seed" && hasValue) {
            char* end = nullptr;
            seed = std::strtoull(argv[++i], &end, 10);
            // strtoull stops at the first character it cannot use, so anything left over, as in
            // 12x, is refused.
            if (end == nullptr || *end != '\0') {
                std::fprintf(stderr, "artgen: --seed wants a decimal number, got %s\n", argv[i]);
                return 2;
            }
        } else if (arg == "--contact-sheet" && hasValue) {
            sheet = argv[++i];
        } else if (arg == "--filter" && hasValue) {
            sheetOptions.filter = argv[++i];
        } else if (arg == "--zoom" && hasValue) {
            sheetOptions.zoom = std::strtof(argv[++i], nullptr);
            // A larger zoom gets fewer columns: zoom 2 gives 8, and zoom 20 would give 0 but is
            // raised to 1. The floor of 0.1 prevents a division by zero, since strtof returns 0
            // for text that is not a number.
            sheetOptions.columns =
                std::max(1, static_cast<int>(16 / std::max(sheetOptions.zoom, 0.1f)));
        } else {
            std::fprintf(stderr,
                         "usage: artgen [--out DIR] [--seed N] [--contact-sheet FILE.png "
                         "[--filter PREFIX] [--zoom K]]\n");
            return 2;
        }
    }
    // This has to come before the contact sheet, which is built from the sprites in the output
    // folder.
    artgen::GenerateResult result = artgen::Generate(out, seed);
    if (!result.ok) {
        std::fprintf(stderr, "artgen: %s\n", result.error.c_str());
        return 1;
    }
    // The cast matches %llu, because uint64_t is a different type on some platforms.
    std::printf("artgen: %zu sprites written to %s (seed %llu)\n", result.files.size(),
                out.string().c_str(), static_cast<unsigned long long>(seed));
    if (!sheet.empty()) {
        std::string error;
        if (!artgen::WriteContactSheet(out, sheet, sheetOptions, error)) {
            std::fprintf(stderr, "artgen: contact sheet: %s\n", error.c_str());
            return 1;
        }
        std::printf("artgen: contact sheet %s\n", sheet.c_str());
    }
    return 0;
}
