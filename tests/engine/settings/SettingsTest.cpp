/*
 * Loads small JSON files written to a scratch directory and tests what Settings returns, logs or
 * refuses. A base file comes first and an optional override is merged into it; getters then walk
 * the result by dotted path and fall back to the caller's default. A bad file fails the whole load
 * with a message, whereas a bad read only costs a warning. Later tests go through environment
 * variables and the process-wide current settings, which they put back when done.
 */
#include "engine/settings/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScratchDir.h"

namespace engine {
namespace {

using testing_support::ScopedEnv;
using testing_support::ScratchDir;

// Holds one value for each situation the tests need: a whole number, a fraction, a false, a list,
// a null and a key that must not turn up in any log line.
constexpr const char* kBase = R"({
  "game": { "dataFolderName": "vantrel", "windowWidth": 540, "scale": 1.5, "fullscreen": false },
  "playfab": { "titleId": "V4N7R", "baseUrl": "http://127.0.0.1:47800" },
  "ads": { "sdkKey": "base-secret-key" },
  "links": { "followAndWin": ["http://a/1", "http://a/2"] },
  "nothing": null
})";

// Reports a failed load but returns empty settings, so the calling test goes on and shows its
// other failures too instead of dereferencing an error.
Settings LoadOrFail(const SettingsFiles& files) {
    Result<Settings> result = Settings::Load(files);
    EXPECT_TRUE(result) << result.Error();
    return result ? *result : Settings();
}

TEST(SettingsTest, GettersFollowDottedPathsAndFallBackToTheirDefaults) {
    ScratchDir dir;
    // The empty second path means that there is no override file.
    const Settings settings = LoadOrFail({dir.Write("settings.json", kBase), "", {}});
    EXPECT_EQ(settings.GetString("playfab.baseUrl"), "http://127.0.0.1:47800");
    EXPECT_EQ(settings.GetInt("game.windowWidth"), 540);
    EXPECT_EQ(settings.GetDouble("game.scale"), 1.5);
    EXPECT_EQ(settings.GetDouble("game.windowWidth"), 540.0) << "a whole number is a number too";
    // The default is true, so a false result can only have come from the file.
    EXPECT_FALSE(settings.GetBool("game.fullscreen", true));
    EXPECT_EQ(settings.GetString("links.followAndWin.1"), "http://a/2");
    EXPECT_EQ(settings.GetStringList("links.followAndWin"),
              (std::vector<std::string>{"http://a/1", "http://a/2"}));
    EXPECT_TRUE(settings.Has("playfab"));
    // A member whose value is null still counts as present.
    EXPECT_TRUE(settings.Has("nothing"));

    struct Absent {
        const char* path;
    };
    // These paths fail in different ways: an unknown name at the end or at the start, index 2 in a
    // list of two, a step into a number, and empty parts in the path. Each must give the default
    // and not some neighbouring value.
    for (const Absent& c :
         {Absent{"playfab.missing"}, Absent{"missing.deeper.still"}, Absent{"links.followAndWin.2"},
          Absent{"game.windowWidth.x"}, Absent{""}, Absent{"playfab."}, Absent{".playfab"}}) {
        EXPECT_FALSE(settings.Has(c.path)) << c.path;
        EXPECT_EQ(settings.GetString(c.path, "fallback"), "fallback") << c.path;
        EXPECT_EQ(settings.GetInt(c.path, -4), -4) << c.path;
    }
}

TEST(SettingsTest, AValueOfAnotherTypeGivesTheDefaultAndOneWarningWithoutTheValue) {
    ScratchDir dir;
    const Settings settings = LoadOrFail({dir.Write("settings.json", kBase), "", {}});
    // Capture begins after loading, so the count below covers only warnings caused by reads.
    LogCapture capture;
    EXPECT_EQ(settings.GetInt("ads.sdkKey", 7), 7);
    EXPECT_EQ(settings.GetInt("ads.sdkKey", 7), 7);
    EXPECT_EQ(settings.GetInt("game.scale", 2), 2) << "a fraction is not an int";
    EXPECT_EQ(settings.GetString("game.windowWidth", "w"), "w");
    EXPECT_TRUE(settings.GetBool("playfab.titleId", true));
    EXPECT_TRUE(settings.GetStringList("playfab").empty());
    // Six reads touch five paths: ads.sdkKey is read twice but warned about once, and game.scale,
    // game.windowWidth, playfab.titleId and playfab add one each.
    EXPECT_EQ(capture.Count(LogLevel::Warning), 5) << "one warning per path, not per read";
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "ads.sdkKey"));
    // Looks at lines of all levels, because the value must not leak through an information or
    // debug line either.
    for (const auto& line : capture.Lines()) {
        EXPECT_EQ(line.text.find("base-secret-key"), std::string::npos)
            << "a setting's value was logged: " << line.text;
    }
}

TEST(SettingsTest, TheOverrideFileMergesIntoTheBaseMemberByMember) {
    ScratchDir dir;
    const std::string base = dir.Write("settings.json", kBase);
    const std::string over = dir.Write("local.json", R"({
      "playfab": { "baseUrl": "http://127.0.0.1:9000" },
      "links": { "followAndWin": ["http://b/only"] },
      "game": { "windowWidth": 720.0 },
      "nothing": { "now": "an object" },
      "extra": { "setting": 1 }
    })");
    // The capture has to exist before loading, since the warning about an unknown name is given
    // during the merge.
    LogCapture capture;
    const Settings settings = LoadOrFail({base, over, {}});
    EXPECT_EQ(settings.GetString("playfab.baseUrl"), "http://127.0.0.1:9000");
    EXPECT_EQ(settings.GetString("playfab.titleId"), "V4N7R") << "siblings of an override stay";
    EXPECT_EQ(settings.GetString("ads.sdkKey"), "base-secret-key");
    EXPECT_EQ(settings.GetStringList("links.followAndWin"),
              std::vector<std::string>{"http://b/only"})
        << "a list is replaced, not merged";
    // 540 is replaced by 720.0: a whole number and a fraction both count as numbers, so this is
    // not a change of type.
    EXPECT_EQ(settings.GetDouble("game.windowWidth"), 720.0);
    EXPECT_EQ(settings.GetString("nothing.now"), "an object") << "null in the base takes anything";
    // The unknown member is kept and readable; the warning does not discard it.
    EXPECT_EQ(settings.GetInt("extra.setting"), 1);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "extra"))
        << "a name the base does not have is most likely misspelt";
    EXPECT_EQ(settings.Files(), (std::vector<std::string>{base, over}));
}

TEST(SettingsTest, ABadFileStopsLoadingWithAMessageNamingTheFileAndTheProblem) {
    struct Case {
        const char* what;
        const char* baseText;  // nullptr: the file does not exist
        const char* overrideText;
        std::vector<std::string> fragments;  // expected in the message
    };
    const Case cases[] = {
        {"truncated base",
         "{\n  \"game\": {\n    \"windowWidth\": 540,\n",
         nullptr,
         {"settings.json", "not valid JSON", "line 4"}},
        {"missing comma",
         "{\"a\": 1\n \"b\": 2}",
         nullptr,
         {"settings.json", "line 2, column 4", "unexpected string"}},
        {"array at the top", "[1, 2]", nullptr, {"settings.json", "top level", "a list"}},
        {"missing base", nullptr, nullptr, {"settings.json", "cannot be read"}},
        {"garbage override",
         kBase,
         "{\"ads\": {\"sdkKey\": \"leaked-secret\" x}}",
         {"local.json", "not valid JSON", "line 1"}},
        {"override of another type",
         kBase,
         R"({"game": {"windowWidth": "wide"}})",
         {"local.json", "game.windowWidth", "a text", "a number"}},
        {"override replacing an object",
         kBase,
         R"({"playfab": "http://x"})",
         {"local.json", "playfab", "an object"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own directory, so the missing base case cannot find a settings.json
        // written by a case before it.
        ScratchDir dir;
        const std::string base = c.baseText != nullptr ? dir.Write("settings.json", c.baseText)
                                                       : dir.File("settings.json");
        // An empty path stands for no override, as opposed to a path with no file behind it.
        const std::string over =
            c.overrideText != nullptr ? dir.Write("local.json", c.overrideText) : "";
        const Result<Settings> result = Settings::Load({base, over, {}});
        // Ends the test on an unexpected success, because the error text is read next.
        ASSERT_FALSE(result) << "a bad file must stop start-up";
        for (const auto& fragment : c.fragments) {
            EXPECT_NE(result.Error().find(fragment), std::string::npos)
                << "'" << fragment << "' missing from: " << result.Error();
        }
        // Only the garbage override contains this text. Its message must locate the syntax error
        // without quoting the line, which could hold a key.
        EXPECT_EQ(result.Error().find("leaked-secret"), std::string::npos)
            << "the message must not quote the file's content: " << result.Error();
    }
}

// An override may be left out by giving an empty path, but one that is named must exist. Falling
// back to the base alone would hide a mistyped path.
TEST(SettingsTest, AMissingOverrideFileIsAnError) {
    ScratchDir dir;
    const Result<Settings> result =
        Settings::Load({dir.Write("settings.json", kBase), dir.File("absent.json"), {}});
    ASSERT_FALSE(result);
    EXPECT_NE(result.Error().find("absent.json"), std::string::npos) << result.Error();
}

TEST(SettingsTest, LocateUsesTheEnvironmentAndOtherwiseTheSourceTree) {
    ScratchDir dir;
    const std::string mine = dir.Write("mine.json", kBase);
    {
        // Both variables last until the closing brace. Locate hands their values through as paths,
        // and nothing is loaded in this block.
        ScopedEnv config("VANTREL_CONFIG", mine.c_str());
        ScopedEnv over("VANTREL_SETTINGS", "/somewhere/override.json");
        const SettingsFiles files = Settings::Locate();
        EXPECT_EQ(files.base, mine);
        EXPECT_EQ(files.overrideFile, "/somewhere/override.json");
    }
    {
        ScopedEnv config("VANTREL_CONFIG", dir.File("gone.json").c_str());
        // A missing file named by the variable must be an error, and must not lead to the settings
        // of the source tree being used instead.
        const Result<Settings> result = Settings::LoadDefault();
        ASSERT_FALSE(result) << "a base file named explicitly must exist";
        EXPECT_NE(result.Error().find("gone.json"), std::string::npos) << result.Error();
    }
    // A null value removes the variable for the rest of the test, so settings on the developer's
    // own machine cannot influence the search.
    ScopedEnv config("VANTREL_CONFIG", nullptr);
    ScopedEnv over("VANTREL_SETTINGS", nullptr);
    const SettingsFiles files = Settings::Locate();
    EXPECT_TRUE(files.overrideFile.empty());
    ASSERT_FALSE(files.base.empty()) << "config/settings.json of the source tree must be found";
    EXPECT_EQ(std::filesystem::path(files.base).filename(), "settings.json");
}

// Guards the settings file in the source tree itself: an edit that points one of these addresses
// at a remote server fails here. Both variables are removed first, so that this file is the one
// loaded.
TEST(SettingsTest, TheShippedSettingsLoadAndPointAtTheLocalBackend) {
    ScopedEnv config("VANTREL_CONFIG", nullptr);
    ScopedEnv over("VANTREL_SETTINGS", nullptr);
    const Result<Settings> result = Settings::LoadDefault();
    ASSERT_TRUE(result) << result.Error();
    const Settings& settings = *result;
    EXPECT_EQ(settings.GetString("backend.host"), "127.0.0.1");
    for (const char* path : {"playfab.baseUrl", "zebedee.baseUrl", "worldTime.baseUrl",
                             "connectivity.probeUrl", "database.root"}) {
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix. An address that merely contains the text further on does not pass.
        EXPECT_EQ(settings.GetString(path).rfind("http://127.0.0.1:", 0), 0u)
            << path << " must point at the local backend by default";
    }
    EXPECT_FALSE(settings.GetString("game.dataFolderName").empty());
}

TEST(SettingsTest, CurrentHoldsWhatWasSetLast) {
    ScratchDir dir;
    Settings::SetCurrent(LoadOrFail({dir.Write("settings.json", kBase), "", {}}));
    EXPECT_EQ(Settings::Current().GetString("playfab.titleId"), "V4N7R");
    // The current settings are shared by the whole process. Setting empty ones shows that the last
    // call wins and also leaves nothing behind for later tests.
    Settings::SetCurrent(Settings());
    EXPECT_FALSE(Settings::Current().Has("playfab"));
}

}  // namespace
}  // namespace engine
