/*
 * Builds the path of the shipped settings from VANTREL_SOURCE_DIR, and turns settings files into
 * the current settings, with the outcome given as a gtest assertion result.
 */
#include "tests/support/TestSettings.h"

#include <filesystem>

#include "engine/settings/Settings.h"

namespace testing_support {

std::string ShippedSettingsFile() {
    return (std::filesystem::path(VANTREL_SOURCE_DIR) / "config" / "settings.json").string();
}

::testing::AssertionResult UseSettings(const std::string& base, const std::string& overrideFile) {
    engine::SettingsFiles files;
    files.base = base;
    files.overrideFile = overrideFile;
    engine::Result<engine::Settings> loaded = engine::Settings::Load(files);
    if (!loaded) {
        return ::testing::AssertionFailure() << loaded.Error();
    }
    // Reached only after a successful load, so an error above leaves the current settings alone.
    engine::Settings::SetCurrent(*loaded);
    return ::testing::AssertionSuccess();
}

}  // namespace testing_support
