#pragma once
// The framework's own diagnostics. Every line is off unless its flag (or LogEnable) is on, which
// nothing in the game does; they are there for a developer chasing a problem.

#include <string_view>

namespace game {

class Logs {
  public:
    struct Settings {
        // All logging: when true every Logs call writes, whatever its own flag says.
        static inline bool LogEnable = false;
        // Diagnostics of the singleton bases.
        static inline bool CoreLogEnable = false;
        // Diagnostics of the event dispatcher.
        static inline bool ObserverLogEnable = false;
    };

    enum class Color : int { Yellow = 0, Red = 1, Green = 2, Blue = 3, Magenta = 4 };

    static bool IsEnable() { return Settings::LogEnable; }

    // Information line when LogEnable is on.
    static void Log(std::string_view msg);
    // Information line when `enable` or LogEnable is on. The colour only tints editor consoles;
    // the device log gets the text unchanged.
    static void Log(std::string_view msg, bool enable, Color color);
    // Error line when LogEnable is on.
    static void LogError(std::string_view msg);
    // Error line when `enable` or LogEnable is on.
    static void LogError(std::string_view msg, bool enable);
};

}  // namespace game
