/*
 * Fetches the world-time service's date-time and turns it into the date and time texts the
 * cash-out rules read. A reply's text is parsed to Unix seconds, shifted by the device's zone
 * offset, and split into calendar fields by plain integer arithmetic. The fields are a snapshot:
 * they do not advance between replies, so a caller that needs a fresh time starts a refresh and
 * waits until none is in flight. The first component awake in a world holds the shared slot until
 * it is destroyed.
 */
#include "game/online/TimeManger.h"

#include <cstdio>
#include <ctime>

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "engine/net/HttpSystem.h"
#include "engine/settings/Settings.h"
#include "game/core/Singleton.h"

namespace game {

namespace {

// Empty until the zone is first read; setting it back to empty makes the next call read the zone
// again.
std::optional<int> deviceOffset;

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last: January and February belong to
    // the year before. An era is 400 years or 146097 days, and 719468 moves the origin to 1970.
    // For 1970-01-01: era 4, day 135080 of the era, 584388 + 135080 - 719468 = 0.
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Leap days are taken out before dividing by 365, so the last day of a leap year does not
    // spill into the next. Day 0 gives year 369 of era 4, month index 10 from March, thus 1
    // January, and the final 1 added makes 1969 into 1970.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0);
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    // C++ division rounds towards zero, but times before 1970 need rounding down: -1 s belongs to
    // day -1, at 23:59:59, not to day 0.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

bool Digits(std::string_view s, std::size_t at, std::size_t count, int& out) {
    if (at + count > s.size()) {
        return false;
    }
    out = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (s[i] < '0' || s[i] > '9') {
            return false;
        }
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

}  // namespace

TimeManger* TimeManger::sharedInstance() {
    detail::MonoSlot* slot = detail::MonoSlotOf(typeid(TimeManger));
    return slot != nullptr ? static_cast<TimeManger*>(slot->instance.Get()) : nullptr;
}

int TimeManger::DeviceUtcOffset() {
    if (!deviceOffset) {
        // Only the device's zone is read, never its clock for the rules.
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        deviceOffset = static_cast<int>(local.tm_gmtoff);
    }
    return *deviceOffset;
}

void TimeManger::SetDeviceUtcOffset(std::optional<int> seconds) {
    deviceOffset = seconds;
}

std::optional<std::int64_t> TimeManger::ParseDateTime(std::string_view s) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    // 19 characters of date and time plus at least one for the offset. The length is tested first,
    // which keeps the fixed positions below within the text.
    if (s.size() < 20 || !Digits(s, 0, 4, y) || s[4] != '-' || !Digits(s, 5, 2, mo) ||
        s[7] != '-' || !Digits(s, 8, 2, d) || (s[10] != 'T' && s[10] != ' ') ||
        !Digits(s, 11, 2, h) || s[13] != ':' || !Digits(s, 14, 2, mi) || s[16] != ':' ||
        !Digits(s, 17, 2, sec)) {
        return std::nullopt;
    }
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || sec > 60) {
        return std::nullopt;
    }
    std::size_t at = 19;
    // A fraction needs at least one digit and is dropped, not rounded.
    if (at < s.size() && s[at] == '.') {
        ++at;
        const std::size_t first = at;
        while (at < s.size() && s[at] >= '0' && s[at] <= '9') {
            ++at;
        }
        if (at == first) {
            return std::nullopt;
        }
    }
    int offset = 0;
    if (at < s.size() && (s[at] == 'Z' || s[at] == 'z')) {
        ++at;
    } else if (at < s.size() && (s[at] == '+' || s[at] == '-')) {
        int oh = 0, om = 0;
        if (!Digits(s, at + 1, 2, oh) || at + 3 >= s.size() || s[at + 3] != ':' ||
            !Digits(s, at + 4, 2, om) || oh > 18 || om > 59) {
            return std::nullopt;
        }
        offset = (oh * 3600 + om * 60) * (s[at] == '-' ? -1 : 1);
        at += 6;
    } else {
        return std::nullopt;  // a time without its offset cannot be placed
    }
    if (at != s.size()) {
        return std::nullopt;
    }
    // The offset is subtracted to reach UTC. "2027-03-01T23:30:00+02:00" is day 20878, so
    // 1803859200 + 84600 - 7200 = 1803936600.
    return DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 +
           h * 3600 + mi * 60 + sec - offset;
}

void TimeManger::SetServerTime(std::int64_t unixSeconds, int offsetSeconds) {
    // The offset is added once here, so Format can split the sum as if it were UTC. 1803936600
    // with an offset of 3600 becomes "03/01/2027" and "22:30:00".
    serverTime = unixSeconds + offsetSeconds;
    Format();
}

void TimeManger::Format() {
    const std::int64_t days = FloorDiv(serverTime, 86400);
    const std::int64_t inDay = serverTime - days * 86400;
    std::int64_t y = 0;
    unsigned m = 0, d = 0;
    CivilFromDays(days, y, m, d);
    char date[40];
    char time[40];
    std::snprintf(date, sizeof date, "%02u/%02u/%04lld", m, d, static_cast<long long>(y));
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", static_cast<int>(inDay / 3600),
                  static_cast<int>(inDay / 60 % 60), static_cast<int>(inDay % 60));
    _currentDate = date;
    _currentTime = time;
    _timeData = _currentDate + " " + _currentTime;
}

void TimeManger::Awake() {
    detail::MonoSlot& slot = detail::MonoSlotOf(*gameObject().world(), typeid(TimeManger));
    // A later component leaves the slot to the one already there.
    if (!slot.instance) {
        slot.instance = this;
    }
}

void TimeManger::OnDestroy() {
    if (gameObject().world() == nullptr) {
        return;
    }
    detail::MonoSlot& slot = detail::MonoSlotOf(*gameObject().world(), typeid(TimeManger));
    if (slot.instance.Get() == this) {
        slot.instance.Reset();
    }
}

void TimeManger::Start() {
    getMyTime();
}

void TimeManger::getMyTime() {
    std::string base = engine::Settings::Current().GetString("worldTime.baseUrl");
    while (!base.empty() && base.back() == '/') {
        base.pop_back();
    }
    // Counted before sending, so refreshing() is already true when a caller starts to wait; the
    // handler takes it back on success and failure alike.
    ++inFlight;
    // The reply may come after this component is gone, so the handler goes through the reference.
    engine::Ref<TimeManger> self(this);
    auto done = [self](const engine::HttpResponse& reply) {
        TimeManger* t = self.Get();
        if (t == nullptr) {
            return;
        }
        --t->inFlight;
        std::optional<std::int64_t> at;
        if (reply.Ok()) {
            // With exceptions off, malformed JSON yields a discarded value that is not an object,
            // and it ends as a failed refresh.
            const nlohmann::json body = nlohmann::json::parse(reply.body, nullptr, false);
            auto it = body.is_object() ? body.find("datetime") : body.end();
            if (body.is_object() && it != body.end() && it->is_string()) {
                at = ParseDateTime(it->get<std::string>());
            }
        }
        if (at) {
            t->SetServerTime(*at, DeviceUtcOffset());
        } else {
            engine::log::Warning("Failed to synchronize time with the server");
            // The last server time is kept on a failure; only its texts are written anew.
            t->Format();
        }
    };
    engine::HttpRequest request;
    request.url = base + "/api/ip";
    request.timeoutSeconds = 10;
    engine::Http::Send(request, this, done, done);
}

int TimeManger::getCurrentDateNow() const {
    int value = 0;
    for (char c : _currentDate) {
        if (c >= '0' && c <= '9') {
            // "03/01/2027" gives 3012027; the largest four-digit-year date, 12319999, fits an int.
            value = value * 10 + (c - '0');
        }
    }
    return value;
}

std::string TimeManger::getCurrentTimeNow() {
    // Copied before the refresh, so the result does not depend on when the reply is handled.
    std::string known = _currentTime;
    getMyTime();
    return known;
}

}  // namespace game
