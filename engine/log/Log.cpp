/*
 * Passes lines at or above a minimum level to a single replaceable sink. The sink and the level
 * are function-local statics, built on first use, so logging works even while other globals are
 * being initialised. LogCapture installs a sink of its own and puts the earlier one back when it
 * ends, so captures have to end in reverse order.
 */
#include "engine/log/Log.h"

#include <cstdio>
#include <utility>

namespace engine {
namespace {

void StderrSink(LogLevel level, std::string_view text) {
    // A string_view need not end in a zero byte, so its length goes along as the precision.
    std::fprintf(stderr, "[%s] %.*s\n", log::LevelName(level), static_cast<int>(text.size()),
                 text.data());
}

LogSink& CurrentSink() {
    static LogSink sink = StderrSink;
    return sink;
}

LogLevel& MinimumLevel() {
    static LogLevel level = LogLevel::Info;
    return level;
}

}  // namespace

namespace log {

void Write(LogLevel level, std::string_view text) {
    if (static_cast<int>(level) < static_cast<int>(MinimumLevel())) {
        return;
    }
    CurrentSink()(level, text);
}

void Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Warning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void Error(std::string_view text) {
    Write(LogLevel::Error, text);
}

void SetSink(LogSink sink) {
    // Calling an empty std::function throws, so an empty sink is replaced by the stderr one.
    CurrentSink() = sink ? std::move(sink) : LogSink(StderrSink);
}

void SetMinimumLevel(LogLevel level) {
    MinimumLevel() = level;
}

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

}  // namespace log

LogCapture::LogCapture() : previous(CurrentSink()) {
    // The sink holds this object's address, so the capture must stay in place while installed.
    log::SetSink([this](LogLevel level, std::string_view text) {
        lines.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() {
    log::SetSink(previous);
}

int LogCapture::Count(LogLevel level) const {
    int count = 0;
    for (const auto& line : lines) {
        count += line.level == level ? 1 : 0;
    }
    return count;
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    for (const auto& line : lines) {
        if (line.level == level && line.text.find(fragment) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace engine
