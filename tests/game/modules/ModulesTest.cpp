#include "game/modules/Modules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "tests/support/WorldFixture.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// The JSON files under assets/Resources that are not templates.
const std::vector<std::string> kNotTemplates = {
    "Sprites/manifest",  // the sprite generator's list of pictures
};

// Every template and data asset the game ships, as resource paths ("Prefabs/Level/Guard").
std::vector<std::string> ShippedTemplates(const fs::path& root) {
    std::vector<std::string> out;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") {
            continue;
        }
        fs::path relative = fs::relative(entry.path(), root);
        relative.replace_extension();
        const std::string path = relative.generic_string();
        if (std::find(kNotTemplates.begin(), kNotTemplates.end(), path) == kNotTemplates.end()) {
            out.push_back(path);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

class ModulesTest : public engine::testing::WorldFixture {
  protected:
    ModulesTest() {
        engine::Resources::UnloadAll();
        engine::Resources::SetRoot(fs::path(VANTREL_SOURCE_DIR) / "assets" / "Resources");
    }
    ~ModulesTest() override { engine::Resources::UnloadAll(); }
};

// The test program registers exactly what the game program does (game::RegisterModules in
// main), so a component class left out of its module's registration function makes the
// templates that name it fail here, with the loader's error naming the file and the type.
TEST_F(ModulesTest, EveryShippedTemplateAndDataAssetLoads) {
    const std::vector<std::string> paths = ShippedTemplates(engine::Resources::Root());
    std::map<std::string, int> perFolder;
    for (const std::string& path : paths) {
        engine::LogCapture capture;
        const engine::GameObject* root = engine::Resources::Load(path);
        std::string errors;
        for (const engine::LogLine& line : capture.Lines()) {
            if (line.level == engine::LogLevel::Error) {
                errors += "\n  " + line.text;
            }
        }
        EXPECT_TRUE(root != nullptr && errors.empty()) << path << " does not load:" << errors;
        ++perFolder[path.substr(0, path.find('/'))];
    }
    // The walk itself found the shipped folders (a wrong root would pass with nothing loaded).
    for (const char* folder : {"Data", "Levels", "Prefabs", "Sprites"}) {
        EXPECT_GT(perFolder[folder], 0) << folder;
    }
}

TEST_F(ModulesTest, RegisteringAgainChangesNothing) {
    RegisterModules();
    engine::GameObject* guard = engine::Resources::Load("Prefabs/Level/Guard");
    ASSERT_NE(guard, nullptr);
    const std::string before = engine::DumpObject(*guard);
    RegisterModules();
    engine::Resources::UnloadAll();
    guard = engine::Resources::Load("Prefabs/Level/Guard");
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(engine::DumpObject(*guard), before);
}

}  // namespace
}  // namespace game
