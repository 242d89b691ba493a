#pragma once
// The engine log: information, warning and error lines, sent to every registered sink.
// The default sink writes to stderr; tests swap in a capturing sink.
//
// A line starts with its source in brackets, then says what happened and with what:
// "[Prefs] /path/prefs.sqlite was damaged (...)", "[GameController] level 3 plays ...". The
// source is the module ("[Tween]", "[Nav]") or the class that decided ("[SaveData]").

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

using LogSink = std::function<void(LogLevel, std::string_view)>;

namespace log {

void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);

// Replaces the sink that receives every line (nullptr restores the stderr sink).
void SetSink(LogSink sink);

// Lines below this level are dropped before they reach the sink. Default: Info.
void SetMinimumLevel(LogLevel level);

const char* LevelName(LogLevel level);

}  // namespace log

// Captures every line written while it lives, and restores the previous sink afterwards.
// Meant for tests: `LogCapture capture; ...; EXPECT_EQ(capture.Count(LogLevel::Error), 1);`
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines; }
    int Count(LogLevel level) const;
    // True when some line of the given level contains `fragment`.
    bool Contains(LogLevel level, std::string_view fragment) const;
    void Clear() { lines.clear(); }

  private:
    std::vector<LogLine> lines;
    LogSink previous;
};

}  // namespace engine
