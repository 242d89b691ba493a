/*
 * Loads settings from JSON files and answers typed lookups by dotted path. Locate chooses the file
 * names, and Load parses the base, merges the optional override into that tree and moves the
 * result into a new Settings. The first problem ends the load with a Failure, so a half-merged
 * tree never gets out. The typed getters go through Impl::Find and fall back to their default,
 * reporting a value of the wrong type. The process-wide instance starts empty, so SetCurrent has
 * to run before code that needs loaded values from Current.
 */
#include "engine/settings/Settings.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <system_error>
#include <utility>

#include "engine/log/Log.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// The names are worded to follow "is" or "holds" in a message. The three number types share one
// name, since a message about 5 and 5.0 should not call them different things.
const char* TypeName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::object:
            return "an object";
        case Json::value_t::array:
            return "a list";
        case Json::value_t::string:
            return "a text";
        case Json::value_t::boolean:
            return "true or false";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return "a number";
        case Json::value_t::null:
            return "null";
        default:
            return "an unknown value";
    }
}

// The parser stores 5 as unsigned, -5 as signed and 5.5 as a float, so comparing type() alone
// would stop an override from changing a 5 to a -5.
bool SameKind(const Json& a, const Json& b) {
    return (a.is_number() && b.is_number()) || a.type() == b.type();
}

// The parser's own description without the text it last read: that text is the file's content,
// and a settings file holds keys.
std::string DescribeParseError(const Json::parse_error& error, std::string_view text) {
    std::string what = error.what();
    const auto column = what.find("column ");
    const auto start = what.find(": ", column == std::string::npos ? 0 : column);
    std::string problem = start == std::string::npos ? what : what.substr(start + 2);
    const auto lastRead = problem.find("; last read: '");
    if (lastRead != std::string::npos) {
        // The last match is used because the quoted file text could itself contain the same words.
        // The erase takes the closing quote too: "unexpected X; last read: '1}'; expected Y"
        // becomes "unexpected X; expected Y". With no expected part, everything from the quoted
        // text on goes.
        const auto expected = problem.rfind("'; expected ");
        problem.erase(lastRead, expected != std::string::npos && expected > lastRead
                                    ? expected + 1 - lastRead
                                    : std::string::npos);
    }
    // The parser counts the byte that failed; report the line and column of that byte.
    const size_t offset = error.byte > 0 ? std::min<size_t>(error.byte - 1, text.size()) : 0;
    size_t line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1) +
           ": " + problem;
}

// Reads and parses one settings file.
Result<Json> ReadFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return Failure{file + ": cannot be read (missing or not accessible)"};
    }
    // The whole text is kept, not streamed into the parser, because DescribeParseError needs it to
    // count lines. An empty file gives an empty text, which the parser rejects.
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    try {
        Json value = Json::parse(text);
        if (!value.is_object()) {
            return Failure{file + ": the top level must be an object ({ ... }), not " +
                           std::string(TypeName(value))};
        }
        return value;
    } catch (const Json::parse_error& parseError) {
        return Failure{file + ": not valid JSON: " + DescribeParseError(parseError, text)};
    }
}

// Merges `over` into `base`. A member of another type than the base holds is an error; a member
// the base does not have is added, with a warning, since it is most likely a misspelt name.
Result<void> Merge(Json& base, const Json& over, const std::string& prefix, const std::string& file,
                   const std::string& baseFile) {
    // Changes base in place and stops at the first mismatch, leaving earlier members already
    // merged; the caller must drop base on failure, as Load does.
    for (const auto& [key, value] : over.items()) {
        std::string path = prefix;
        if (!path.empty()) {
            path += '.';
        }
        // The path grows with each level of recursion, so messages name a nested member in the
        // dotted form that getters take.
        path += key;
        const auto found = base.find(key);
        if (found == base.end()) {
            std::string message = "[Settings] ";
            message.append(file).append(" sets ").append(path).append(", which ");
            message.append(baseFile).append(" does not have");
            log::Warning(message);
            base[key] = value;
            continue;
        }
        // A null in the base accepts a value of any type, so it can serve as a placeholder. A null
        // in the override does not erase a base value: it is a type mismatch and fails.
        if (!found->is_null() && !SameKind(*found, value)) {
            std::string error = file;
            error.append(": ").append(path).append(" is ").append(TypeName(value));
            error.append(", but ").append(baseFile).append(" holds ").append(TypeName(*found));
            error.append(" there");
            return Failure{error};
        }
        // Only objects merge deeper. A list is replaced whole, so an override list of one element
        // leaves one element, however many the base had.
        if (found->is_object()) {
            if (Result<void> merged = Merge(*found, value, path, file, baseFile); !merged) {
                return merged;
            }
        } else {
            *found = value;
        }
    }
    return {};
}

// Returns an empty string when the link cannot be read or the platform is not Linux; Locate then
// leaves out the candidate beside the executable.
std::string ExecutableFolder() {
#ifdef __linux__
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        return exe.parent_path().string();
    }
#endif
    return {};
}

// Building a std::string from a null pointer is undefined, hence the check. An unset variable and
// one set to nothing look the same to callers.
std::string EnvOrEmpty(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

// Keeps the JSON type out of the header. Pointers from Find and the reference from Files point
// into this object, so they end with it.
struct Settings::Impl {
    Json root = Json::object();
    std::vector<std::string> files;
    // Paths already reported as holding another type than a getter asked for.
    mutable std::set<std::string, std::less<>> reported;

    Impl() = default;
    // The reported paths are not copied, so a copy warns afresh about each mistyped path.
    Impl(const Impl& other) : root(other.root), files(other.files) {}

    // Walks one dotted part per round: "links.followAndWin.0" goes to a member, a member of that,
    // then list element 0. Returns null as soon as a part does not match. A key that contains a
    // dot cannot be reached.
    const Json* Find(std::string_view path) const {
        const Json* node = &root;
        size_t start = 0;
        // The comparison includes the end of the path, so "a." makes a second round with an empty
        // part and does not resolve as if it were "a".
        while (node != nullptr && start <= path.size()) {
            const size_t dot = path.find('.', start);
            const std::string_view part = path.substr(
                start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
            if (node->is_object()) {
                const auto found = node->find(std::string(part));
                node = found != node->end() ? &*found : nullptr;
            } else if (node->is_array() && !part.empty() &&
                       part.find_first_not_of("0123456789") == std::string_view::npos &&
                       part.size() < 10) {
                // The checks above admit only digits, at most nine of them, so stoul cannot throw
                // and the index stays below 1000000000.
                const size_t index = std::stoul(std::string(part));
                node = index < node->size() ? &(*node)[index] : nullptr;
            } else {
                node = nullptr;
            }
            if (dot == std::string_view::npos) {
                break;
            }
            start = dot + 1;
        }
        return node;
    }

    // Says once per path that a getter found another type; the value itself is not shown.
    void ReportType(std::string_view path, const Json& value, const char* wanted) const {
        // The set is keyed by path alone: a second getter asking the same path for another type
        // stays silent.
        if (reported.emplace(path).second) {
            log::Warning("[Settings] " + std::string(path) + " is " + TypeName(value) +
                         ", expected " + wanted + "; using the default");
        }
    }
};

Settings::Settings() : impl(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
Settings::~Settings() = default;
Settings::Settings(const Settings& other) : impl(std::make_unique<Impl>(*other.impl)) {}
Settings& Settings::operator=(const Settings& other) {
    if (this != &other) {
        // The copy is built before the old Impl is released, so an exception while copying leaves
        // this object as it was.
        impl = std::make_unique<Impl>(*other.impl);
    }
    return *this;
}
// A moved-from Settings has a null impl, which the getters and copying dereference; only assign to
// it or destroy it.
Settings::Settings(Settings&&) noexcept = default;
Settings& Settings::operator=(Settings&&) noexcept = default;

Result<Settings> Settings::Load(const SettingsFiles& files) {
    if (files.base.empty()) {
        std::string places;
        for (const auto& place : files.searched) {
            places += (places.empty() ? "" : ", ") + place;
        }
        return Failure{"no settings file found" +
                       (places.empty() ? "" : " (looked for " + places + ")")};
    }
    Result<Json> root = ReadFile(files.base);
    if (!root) {
        return Failure{root.Error()};
    }
    Settings settings;
    settings.impl->files.push_back(files.base);
    if (!files.overrideFile.empty()) {
        const Result<Json> over = ReadFile(files.overrideFile);
        if (!over) {
            return Failure{over.Error()};
        }
        // Merging writes straight into the parsed base, which is still local here, so returning on
        // failure discards the partial result.
        if (Result<void> merged = Merge(*root, *over, "", files.overrideFile, files.base);
            !merged) {
            return Failure{merged.Error()};
        }
        settings.impl->files.push_back(files.overrideFile);
    }
    settings.impl->root = std::move(*root);
    return settings;
}

SettingsFiles Settings::Locate() {
    SettingsFiles files;
    // Read before the early return below, so the override applies whichever way the base file is
    // found.
    files.overrideFile = EnvOrEmpty("VANTREL_SETTINGS");
    const std::string configured = EnvOrEmpty("VANTREL_CONFIG");
    if (!configured.empty()) {
        // Named explicitly: used even when missing, so that Load says so.
        files.base = configured;
        files.searched.push_back(configured);
        return files;
    }
    std::vector<std::string> candidates;
    if (const std::string exe = ExecutableFolder(); !exe.empty()) {
        candidates.push_back(exe + "/config/settings.json");
    }
#ifdef VANTREL_SOURCE_DIR
    candidates.push_back(std::string(VANTREL_SOURCE_DIR) + "/config/settings.json");
#endif
    for (const auto& candidate : candidates) {
        files.searched.push_back(candidate);
        std::error_code error;
        // The error_code overload does not throw; a place that cannot be examined counts as having
        // no file, and the search goes on.
        if (std::filesystem::is_regular_file(candidate, error)) {
            files.base = candidate;
            break;
        }
    }
    return files;
}

Result<Settings> Settings::LoadDefault() {
    return Load(Locate());
}

namespace {

// Built on first use, so it is ready even for code that runs during static initialisation.
Settings& CurrentSettings() {
    static Settings settings;
    return settings;
}

}  // namespace

const Settings& Settings::Current() {
    return CurrentSettings();
}

void Settings::SetCurrent(Settings settings) {
    // Assigns into the same object: a reference from Current stays valid and sees the new values,
    // but one from Files taken earlier dangles.
    CurrentSettings() = std::move(settings);
}

bool Settings::Has(std::string_view path) const {
    // A member set to null counts as present, though the typed getters treat it as the wrong type.
    return impl->Find(path) != nullptr;
}

std::string Settings::GetString(std::string_view path, std::string_view defaultValue) const {
    const Json* value = impl->Find(path);
    if (value == nullptr) {
        return std::string(defaultValue);
    }
    if (!value->is_string()) {
        impl->ReportType(path, *value, "a text");
        return std::string(defaultValue);
    }
    return value->get<std::string>();
}

int Settings::GetInt(std::string_view path, int defaultValue) const {
    const Json* value = impl->Find(path);
    if (value == nullptr) {
        return defaultValue;
    }
    // Tested first because is_number_integer is also true for unsigned values:
    // 18446744073709551615 read as int64_t would turn into -1 and pass the range check. A value
    // such as 2147483648 falls through to the report, and so does 3.0, which is stored as a float.
    if (value->is_number_unsigned()) {
        const auto number = value->get<uint64_t>();
        if (number <= static_cast<uint64_t>(std::numeric_limits<int>::max())) {
            return static_cast<int>(number);
        }
    } else if (value->is_number_integer()) {
        const auto number = value->get<int64_t>();
        if (number >= std::numeric_limits<int>::min() &&
            number <= std::numeric_limits<int>::max()) {
            return static_cast<int>(number);
        }
    }
    impl->ReportType(path, *value, "a whole number in the int range");
    return defaultValue;
}

double Settings::GetDouble(std::string_view path, double defaultValue) const {
    const Json* value = impl->Find(path);
    if (value == nullptr) {
        return defaultValue;
    }
    // Whole numbers are accepted too, so 5 in the file reads as 5.0.
    if (!value->is_number()) {
        impl->ReportType(path, *value, "a number");
        return defaultValue;
    }
    return value->get<double>();
}

bool Settings::GetBool(std::string_view path, bool defaultValue) const {
    const Json* value = impl->Find(path);
    if (value == nullptr) {
        return defaultValue;
    }
    // No conversion is made: 1 or the text "true" gives the default and a report.
    if (!value->is_boolean()) {
        impl->ReportType(path, *value, "true or false");
        return defaultValue;
    }
    return value->get<bool>();
}

std::vector<std::string> Settings::GetStringList(std::string_view path) const {
    std::vector<std::string> list;
    const Json* value = impl->Find(path);
    if (value == nullptr) {
        return list;
    }
    if (!value->is_array()) {
        impl->ReportType(path, *value, "a list of texts");
        return list;
    }
    for (const auto& element : *value) {
        // Skipped elements leave no gap, so positions can differ from the file: ["a", 1, "b"]
        // gives "b" at index 1, while the dotted path reaches it as 2.
        if (element.is_string()) {
            list.push_back(element.get<std::string>());
        }
    }
    return list;
}

const std::vector<std::string>& Settings::Files() const {
    return impl->files;
}

}  // namespace engine
