/*
 * Forwards text to the engine log when a flag allows it; LogEnable is read on every call, so
 * switching it at run time takes effect from the next line.
 */
#include "game/core/Logs.h"

#include "engine/log/Log.h"

namespace game {

void Logs::Log(std::string_view msg) {
    if (Settings::LogEnable) {
        engine::log::Info(msg);
    }
}

void Logs::Log(std::string_view msg, bool enable, Color /*color*/) {
    if (enable || Settings::LogEnable) {
        engine::log::Info(msg);
    }
}

void Logs::LogError(std::string_view msg) {
    if (Settings::LogEnable) {
        engine::log::Error(msg);
    }
}

void Logs::LogError(std::string_view msg, bool enable) {
    if (enable || Settings::LogEnable) {
        engine::log::Error(msg);
    }
}

}  // namespace game
