#pragma once
// The build's settings: every outside address and identifier, read from config/settings.json with
// the file named by the environment variable VANTREL_SETTINGS merged over it.
//
// Values are reached by a dotted path ("playfab.baseUrl", "links.followAndWin.0"); a getter
// returns its default when the path is absent or holds another type. Values are never logged:
// some of them are keys.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

// The files to read: `base` first, then `overrideFile` (optional) merged over it.
struct SettingsFiles {
    std::string base;
    std::string overrideFile;
    // Where Locate() looked for the base file, named by the error when none was found.
    std::vector<std::string> searched;
};

class Settings {
  public:
    // Empty settings: every getter returns its default.
    Settings();
    ~Settings();
    Settings(const Settings& other);
    Settings& operator=(const Settings& other);
    Settings(Settings&&) noexcept;
    Settings& operator=(Settings&&) noexcept;

    // Reads `files.base` (a JSON object) and merges `files.overrideFile` over it when not empty:
    // objects merge member by member, any other value replaces. A file that is missing, is not
    // JSON, is not an object at the top, or in the override gives a value of another type than
    // the base holds, is an error naming the file and the problem.
    static Result<Settings> Load(const SettingsFiles& files);

    // The files start-up reads: the base file from VANTREL_CONFIG when set, otherwise the first of
    // config/settings.json next to the executable and in the source tree; the override from
    // VANTREL_SETTINGS. `base` is empty when none exists (Load then names the places looked at).
    static SettingsFiles Locate();
    // Locate() then Load().
    static Result<Settings> LoadDefault();

    // The process-wide settings that game code reads; empty until SetCurrent.
    static const Settings& Current();
    static void SetCurrent(Settings settings);

    bool Has(std::string_view path) const;
    std::string GetString(std::string_view path, std::string_view defaultValue = {}) const;
    // Whole numbers only; a fraction or a number out of the int range gives the default.
    int GetInt(std::string_view path, int defaultValue = 0) const;
    double GetDouble(std::string_view path, double defaultValue = 0.0) const;
    bool GetBool(std::string_view path, bool defaultValue = false) const;
    // A list of texts; elements that are not texts are skipped. Empty when absent.
    std::vector<std::string> GetStringList(std::string_view path) const;

    // The files merged into these settings, in order (for the start-up log line).
    const std::vector<std::string>& Files() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace engine
