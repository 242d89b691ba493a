/*
 * Runs the art generator into scratch folders and inspects what it leaves on disk: PNG sprites,
 * JSON files and the manifest that lists them. Tree and ReadBytes compare files byte for byte,
 * while Pixels compares decoded images where the encoder may differ. ReadManifest supplies the
 * catalogue that the checks walk, looking up each sprite path and animation name it refers to. One
 * test compares a fresh run with the art kept in the source tree, so a change to the generator's
 * output also needs that art regenerated.
 */
#include "tools/artgen/Artgen.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

namespace artgen {
namespace {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary directory, removed when the test ends.
class TempDir {
  public:
    // The process id keeps parallel test processes apart, but two folders alive in one process
    // need different names. Clearing first matters because an earlier process with the same id may
    // have died before its destructor ran, and leftovers would show up in Tree.
    explicit TempDir(const std::string& name)
        : path(fs::temp_directory_path() / ("artgen_" + name + "_" + std::to_string(getpid()))) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

// Binary mode keeps the bytes exact. A file that cannot be opened gives an empty string rather
// than an error, so a missing file shows up as a mismatch against non-empty content.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every regular file below `root`, by relative path, with its bytes.
std::map<std::string, std::string> Tree(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            // Keys are relative to the root so that trees from two different folders can be
            // matched by name.
            files[fs::relative(entry.path(), root).string()] = ReadBytes(entry.path());
        }
    }
    return files;
}

nlohmann::json ReadManifest(const fs::path& dir) {
    std::ifstream in(dir / "manifest.json");
    // With exceptions turned off, a missing or malformed file yields a discarded value instead of
    // throwing; callers test is_discarded() before relying on the content.
    return nlohmann::json::parse(in, nullptr, false);
}

// Decoded RGBA pixels, so files written by another libpng still compare equal.
std::string Pixels(const fs::path& png, int& width, int& height) {
    SDL_Surface* loaded = IMG_Load(png.string().c_str());
    // On failure the result is empty and width and height keep the caller's values, which is why
    // callers set them to 0 first.
    if (loaded == nullptr) {
        return {};
    }
    // A PNG may load as palette, RGB or RGBA; converting to one byte order makes the strings
    // comparable.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    width = rgba->w;
    height = rgba->h;
    std::string out;
    for (int y = 0; y < rgba->h; ++y) {
        // Takes only the w * 4 bytes of real pixels from each row, leaving out padding whose
        // content is not part of the image.
        out.append(static_cast<const char*>(rgba->pixels) + y * rgba->pitch,
                   static_cast<size_t>(rgba->w * 4));
    }
    SDL_FreeSurface(rgba);
    return out;
}

TEST(GeneratorTest, SameSeedGivesIdenticalFilesAndTheManifestNamesThemAll) {
    TempDir a("same_a");
    TempDir b("same_b");
    GenerateResult first = Generate(a.path, 1234);
    GenerateResult second = Generate(b.path, 1234);
    ASSERT_TRUE(first.ok) << first.error;
    ASSERT_TRUE(second.ok) << second.error;

    std::map<std::string, std::string> treeA = Tree(a.path);
    std::map<std::string, std::string> treeB = Tree(b.path);
    // Equal sizes, together with finding each name of the first tree in the second, prove that
    // both runs wrote the same set of files.
    ASSERT_EQ(treeA.size(), treeB.size());
    for (const auto& [name, bytes] : treeA) {
        auto other = treeB.find(name);
        ASSERT_NE(other, treeB.end()) << name << " is missing from the second run";
        // Comparing inside EXPECT_TRUE keeps a failure from dumping two whole binary files into
        // the log.
        EXPECT_TRUE(bytes == other->second) << name << " differs between two runs with one seed";
    }

    nlohmann::json manifest = ReadManifest(a.path);
    ASSERT_FALSE(manifest.is_discarded());
    EXPECT_EQ(manifest["seed"], 1234);
    std::set<std::string> paths;
    for (const auto& sprite : manifest["sprites"]) {
        std::string file = sprite["file"];
        int w = 0;
        int h = 0;
        EXPECT_FALSE(Pixels(a.path / file, w, h).empty()) << file << " is not a readable PNG";
        EXPECT_EQ(w, sprite["size"][0]) << file;
        EXPECT_EQ(h, sprite["size"][1]) << file;
        // A sprite has two names: "file" is the location below the output folder, while "path" is
        // the name that animations and skins refer to. insert() reports false in second when the
        // path was already there.
        EXPECT_TRUE(paths.insert(sprite["path"].get<std::string>()).second) << "duplicate " << file;
    }
    size_t pngs = 0;
    for (const auto& [name, bytes] : treeA) {
        pngs += name.ends_with(".png") ? 1 : 0;
    }
    // The paths are distinct and each listed file has been opened above, so comparing the two
    // counts is enough to expose a PNG that the manifest leaves out.
    EXPECT_EQ(paths.size(), pngs) << "every PNG written is in the manifest";
    for (const auto& anim : manifest["animations"]) {
        for (const auto& frame : anim["frames"]) {
            EXPECT_TRUE(paths.count(frame.get<std::string>()))
                << anim["name"] << " names " << frame;
        }
    }
}

TEST(GeneratorTest, CatalogueHoldsEverySkinGuardAndIconTheGameUses) {
    TempDir dir("catalogue");
    ASSERT_TRUE(Generate(dir.path, kDefaultSeed).ok);
    nlohmann::json manifest = ReadManifest(dir.path);
    std::set<std::string> paths;
    for (const auto& sprite : manifest["sprites"]) {
        paths.insert(sprite["path"].get<std::string>());
    }
    std::set<std::string> animations;
    for (const auto& anim : manifest["animations"]) {
        animations.insert(anim["name"].get<std::string>());
    }
    ASSERT_GE(manifest["skins"].size(), 15u);
    std::set<std::string> skinNames;
    for (const auto& skin : manifest["skins"]) {
        skinNames.insert(skin["name"].get<std::string>());
        EXPECT_TRUE(paths.count(skin["icon"].get<std::string>())) << skin["name"];
        EXPECT_TRUE(paths.count(skin["dead"].get<std::string>())) << skin["name"];
        EXPECT_TRUE(animations.count(skin["walk"].get<std::string>())) << skin["name"];
        EXPECT_TRUE(animations.count(skin["idle"].get<std::string>())) << skin["name"];
        std::string animator =
            skin["animator"].get<std::string>().substr(std::string("Sprites/").size());
        std::ifstream in(dir.path / (animator + ".json"));
        nlohmann::json controller = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(controller.is_discarded()) << animator;
        std::set<std::string> states;
        // The states are read from the first component, so the order of components in the
        // controller file matters here.
        for (const auto& state : controller["components"][0]["states"]) {
            states.insert(state["name"].get<std::string>());
            for (const auto& frame : state["frames"]) {
                EXPECT_TRUE(paths.count(frame.get<std::string>())) << animator << " " << frame;
            }
        }
        int id = skin["id"].get<int>();
        EXPECT_TRUE(states.count("Walk") && states.count("Idle")) << animator;
        // Skin ids and these state names are offset by one: the skin with id 0 needs the state
        // "Char_UI_Aim 1".
        EXPECT_TRUE(states.count("Char_UI_Aim " + std::to_string(id + 1))) << animator;
    }
    // The set drops repeated names, so its size falls below the number of skins as soon as two
    // share one.
    EXPECT_EQ(skinNames.size(), manifest["skins"].size()) << "skin names are unique";
    for (const char* guard : {"guard", "guard_shield", "guard_bonus", "guard_tutorial"}) {
        EXPECT_TRUE(animations.count(std::string("Sprites/Guard/") + guard + "/walk")) << guard;
        EXPECT_TRUE(paths.count(std::string("Sprites/Guard/") + guard + "/dead")) << guard;
    }
    for (const char* icon :
         {"gem",   "key",  "sound_on", "sound_off", "vibration_on", "vibration_off", "shop",
          "wheel", "home", "play",     "settings",  "close",        "back",          "lock",
          "video", "sats", "token",    "trophy",    "gift",         "chest"}) {
        EXPECT_TRUE(paths.count(std::string("Sprites/Icons/") + icon)) << icon;
    }
    for (const char* item :
         {"Items/bullet", "Items/gem", "Items/key", "Items/token", "Items/light_switch_off",
          "Items/light_switch_on", "Items/shield", "Items/tutorial_hand", "Route/dash",
          "Route/arrow", "Tiles/floor_0", "Tiles/wall_0", "UI/button_green", "UI/panel",
          "UI/progress_track", "UI/progress_fill", "UI/toast", "UI/badge"}) {
        EXPECT_TRUE(paths.count(std::string("Sprites/") + item)) << item;
    }
}

TEST(GeneratorTest, AnotherSeedVariesTheSeededArtButKeepsTheSameSprites) {
    TempDir a("seed_a");
    TempDir b("seed_b");
    ASSERT_TRUE(Generate(a.path, 1).ok);
    ASSERT_TRUE(Generate(b.path, 2).ok);
    std::map<std::string, std::string> treeA = Tree(a.path);
    std::map<std::string, std::string> treeB = Tree(b.path);
    ASSERT_EQ(treeA.size(), treeB.size());
    // One sprite that depends on the seed and one that must not are compared byte for byte; a
    // random draw slipping into the skin drawing would break the second check.
    EXPECT_NE(treeA["Tiles/floor_2.png"], treeB["Tiles/floor_2.png"]) << "planks follow the seed";
    EXPECT_EQ(treeA["Character/skin_00/walk_0.png"], treeB["Character/skin_00/walk_0.png"])
        << "a skin's look is designed, not random";
}

TEST(GeneratorTest, CommittedArtMatchesTheGenerator) {
    fs::path committed = ARTGEN_COMMITTED_DIR;
    nlohmann::json manifest = ReadManifest(committed);
    ASSERT_FALSE(manifest.is_discarded()) << "no manifest in " << committed;
    TempDir fresh("committed");
    // The seed comes from the committed manifest, not from kDefaultSeed, so the comparison holds
    // for whichever seed that art was made with.
    ASSERT_TRUE(Generate(fresh.path, manifest["seed"].get<uint64_t>()).ok);
    nlohmann::json current = ReadManifest(fresh.path);
    EXPECT_EQ(manifest, current) << "the committed manifest is stale; regenerate with artgen";
    for (const auto& sprite : current["sprites"]) {
        std::string file = sprite["file"];
        int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
        std::string want = Pixels(fresh.path / file, w1, h1);
        std::string have = Pixels(committed / file, w2, h2);
        // Two unreadable files would both decode to an empty string and compare equal, hence the
        // extra test for emptiness.
        EXPECT_TRUE(!have.empty() && want == have)
            << file << " differs from the generator's output; regenerate with artgen";
    }
    for (const auto& [name, bytes] : Tree(fresh.path)) {
        if (name.ends_with(".json")) {
            // JSON is held to exact bytes, unlike the PNGs above. This covers the manifest once
            // more, now including its formatting, and the animator files.
            EXPECT_EQ(ReadBytes(committed / name), bytes)
                << name << " is stale; regenerate with artgen";
        }
    }
}

TEST(GeneratorTest, RerunRemovesRetiredSpritesOnly) {
    TempDir dir("rerun");
    fs::create_directories(dir.path / "Old");
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // Generate runs. Cleanup goes by the name in the old manifest; the file need not be a valid
    // PNG.
    std::ofstream(dir.path / "Old/retired.png") << "x";
    std::ofstream(dir.path / "notes.png") << "kept: not named by the old manifest";
    fs::path outside =
        dir.path.parent_path() / ("artgen_outside_" + std::to_string(getpid()) + ".png");
    std::ofstream(outside) << "outside";
    // Three entries: one inside the folder, and the same outside file reached once through ".."
    // and once by absolute path. The absolute one matters because joining it to a folder with
    // operator/ discards the folder.
    nlohmann::json old = {{"sprites",
                           {{{"file", "Old/retired.png"}},
                            {{"file", "../" + outside.filename().string()}},
                            {{"file", outside.string()}}}}};
    std::ofstream(dir.path / "manifest.json") << old.dump();

    ASSERT_TRUE(Generate(dir.path, 5).ok);
    EXPECT_FALSE(fs::exists(dir.path / "Old/retired.png"));
    EXPECT_TRUE(fs::exists(dir.path / "notes.png"));
    EXPECT_TRUE(fs::exists(outside)) << "a manifest entry never removes a file outside the folder";
    // This file lies beside the temporary folder, so TempDir's destructor does not remove it.
    fs::remove(outside);
}

TEST(GeneratorTest, UnwritableFolderFailsWithItsName) {
    TempDir dir("blocked");
    // Creating a folder below a regular file fails even for root, whereas a permission bit would
    // not stop root. The blocker's path is a prefix of the requested one, so an error naming
    // either satisfies the search.
    fs::path blocker = dir.path / "file";
    std::ofstream(blocker) << "a file where a folder is wanted";
    GenerateResult result = Generate(blocker / "sprites", 1);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(blocker.string()), std::string::npos) << result.error;
}

}  // namespace
}  // namespace artgen
