#pragma once
// Settings for tests: the file the game ships with, and settings files made the current settings
// that game code reads.

#include <gtest/gtest.h>

#include <string>

namespace testing_support {

// config/settings.json of the source tree: the settings the game ships with.
std::string ShippedSettingsFile();

// Loads `base`, with `overrideFile` over it when one is named, and makes the result the current
// settings. A failure names the load error and leaves the current settings as they were.
::testing::AssertionResult UseSettings(const std::string& base,
                                       const std::string& overrideFile = {});

}  // namespace testing_support
