// soundgen: writes every sound of the game as a WAV file, synthesized from a seed.
//
//   soundgen [--out DIR] [--seed N]
//
// DIR defaults to the repository's assets/Resources/Sounds; N to the seed the checked-in files
// were made with. The same seed always gives the same bytes.

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "tools/soundgen/Sounds.h"
#include "tools/soundgen/Wav.h"

namespace {

constexpr uint64_t kDefaultSeed = 1729;

void Usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: soundgen [--out DIR] [--seed N]\n"
                 "  --out DIR   folder to write the .wav files to (created if missing;\n"
                 "              default: %s)\n"
                 "  --seed N    unsigned integer seed (default: %llu)\n",
                 VANTREL_SOUNDS_DIR, static_cast<unsigned long long>(kDefaultSeed));
}

}  // namespace

// Exit status is 0 on success or help, 2 for a bad command line and 1 when the folder or a sound
// cannot be written. Arguments are all parsed before the disk is touched, so a mistyped option
// leaves no new folder behind.
int main(int argc, char** argv) {
    std::string out = VANTREL_SOUNDS_DIR;
    uint64_t seed = kDefaultSeed;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 0;
        }
        // Must come before the branches that read argv[++i]: with "--out" as the last word the
        // increment would reach the null pointer that ends argv.
        if ((arg == "--out" || arg == "--seed") && i + 1 >= argc) {
            std::fprintf(stderr, "soundgen: %s needs a value\n", argv[i]);
            Usage(stderr);
            return 2;
        }
        if (arg == "--out") {
            out = argv[++i];
        } else if (arg == "--seed") {
            const std::string_view value = argv[++i];
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seed);
            // Both tests are needed: ec catches an empty, signed or too large value, while "12x"
            // parses as 12 without error and is caught only because end stops at the x.
            if (ec != std::errc() || end != value.data() + value.size()) {
                std::fprintf(stderr, "soundgen: --seed wants an unsigned integer, not '%s'\n",
                             argv[i]);
                return 2;
            }
        } else {
            std::fprintf(stderr, "soundgen: unknown argument '%s'\n", argv[i]);
            Usage(stderr);
            return 2;
        }
    }

    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "soundgen: cannot create the folder %s: %s\n", out.c_str(),
                     ec.message().c_str());
        return 1;
    }

    size_t totalBytes = 0;
    for (const soundgen::SoundRecipe& recipe : soundgen::Catalogue()) {
        // The seed depends on the recipe's name, not its place in the catalogue, so adding or
        // reordering sounds leaves the others unchanged, while renaming one changes how it is
        // seeded.
        const uint64_t soundSeed = soundgen::SeedFor(seed, recipe.name.c_str());
        soundgen::Signal signal = recipe.render(soundSeed, recipe.variant, recipe.sampleRate);
        // Read here because the next statement moves the signal away.
        const double seconds = signal.Seconds();
        const auto pcm = soundgen::Finish(std::move(signal), recipe.finish);
        const std::string path = (std::filesystem::path(out) / (recipe.name + ".wav")).string();
        std::string error;
        if (!soundgen::WriteWav(path, recipe.sampleRate, pcm, error)) {
            std::fprintf(stderr, "soundgen: %s\n", error.c_str());
            return 1;
        }
        // Computed, not read back: a 44-byte header plus two bytes per sample, so 3087 samples
        // give 6218 bytes.
        const size_t bytes = 44 + pcm.size() * 2;
        totalBytes += bytes;
        std::printf("%-18s %6.2f s  %5d Hz  %7zu bytes\n", (recipe.name + ".wav").c_str(), seconds,
                    recipe.sampleRate, bytes);
    }
    std::printf("%zu bytes in %s\n", totalBytes, out.c_str());
    return 0;
}
