/*
 * Runs a countdown to a target moment that is kept in the preferences, so it carries on after a
 * restart. Begin asks a time server for the current time, stores its difference from the device
 * clock as timeOffset, and restores the target and the running flag. SetTime writes a new target
 * and calls Begin to start it; Update compares corrected time with the target and redraws the
 * label until the target is reached.
 */
#include "game/online/DayChecker.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "engine/net/HttpSystem.h"
#include "engine/prefs/Prefs.h"
#include "engine/settings/Settings.h"
#include "game/online/PlayfabGameController.h"
#include "game/online/TimeManger.h"

namespace game {

namespace {

double DeviceNow() {
    return static_cast<double>(PlayfabGameController::UnixNow());
}

}  // namespace

void DayChecker::Start() {
    Begin(true);
}

void DayChecker::Begin(bool showIdleText) {
    if (!fetching) {
        std::string base = engine::Settings::Current().GetString("worldTime.baseUrl");
        // Trailing slashes are dropped so that the joined path has a single one.
        while (!base.empty() && base.back() == '/') {
            base.pop_back();
        }
        engine::HttpRequest request;
        request.url = base + "/api/ip";
        request.timeoutSeconds = 10;
        // Set before Send, so that a reply delivered during that call would not have its reset
        // overwritten.
        fetching = true;
        // The reply may come after the component is gone; the callback checks this reference
        // before touching any field.
        engine::Ref<DayChecker> self(this);
        auto done = [self](const engine::HttpResponse& reply) {
            DayChecker* d = self.Get();
            if (d == nullptr) {
                return;
            }
            d->fetching = false;
            std::optional<std::int64_t> at;
            if (reply.Ok()) {
                // With exceptions turned off, malformed text gives a discarded value, which fails
                // the is_object() test below.
                const nlohmann::json body = nlohmann::json::parse(reply.body, nullptr, false);
                if (body.is_object() && body.contains("datetime") && body["datetime"].is_string()) {
                    at = TimeManger::ParseDateTime(body["datetime"].get<std::string>());
                }
            }
            if (at) {
                // A server time of 1000 against a device time of 940 gives an offset of 60, added
                // to later device readings. A failed reply leaves the previous offset in place.
                d->timeOffset = static_cast<double>(*at) - DeviceNow();
                d->synchronized = true;
            } else {
                engine::log::Warning("Failed to synchronize time with the server");
            }
        };
        engine::Http::Send(request, this, done, done);
    }
    const std::string target = engine::Prefs::GetString(kTargetKey, "");
    if (!target.empty()) {
        char* end = nullptr;
        const double value = std::strtod(target.c_str(), &end);
        // strtod leaves `end` at the start when it finds no number, and it accepts "inf" and
        // "nan"; in each case targetDate keeps its value.
        if (end != target.c_str() && std::isfinite(value)) {
            targetDate = value;
        }
    }
    if (engine::Prefs::GetInt(kRunningKey, 0) == 1) {
        StartNow = true;
    } else if (showIdleText && remainingTimeText) {
        remainingTimeText->SetText(kIdle);
    }
}

void DayChecker::SetTime() {
    targetDate = DeviceNow() + timeOffset + dayDurationInSeconds;
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", targetDate);
    engine::Prefs::SetString(kTargetKey, text);
    // Both keys must be written before Begin, which reads them back and sets StartNow.
    engine::Prefs::SetInt(kRunningKey, 1);
    Begin(false);
}

void DayChecker::Update() {
    if (!StartNow) {
        return;
    }
    const double now = DeviceNow() + timeOffset;
    if (now >= targetDate) {
        engine::Prefs::SetInt(kRunningKey, 0);
        engine::log::Info("The day is over!");
        StartNow = false;
        if (remainingTimeText) {
            remainingTimeText->SetText(kIdle);
        }
        return;
    }
    // The fraction is cut off: 3725.9 seconds left shows as 01:02:05.
    const auto left = static_cast<long long>(targetDate - now);
    char text[96];
    std::snprintf(text, sizeof text, "Next day in: %02lld:%02lld:%02lld", left / 3600,
                  left / 60 % 60, left % 60);
    if (remainingTimeText) {
        remainingTimeText->SetText(text);
    }
}

}  // namespace game
