#pragma once
// The internet time the cash-out rules go by, never the device clock: the world-time service's
// `datetime` (GET <setting worldTime.baseUrl>/api/ip), kept in the device's time zone as a date
// text "MM/DD/YYYY" and a time text "HH:MM:SS". Until a reply arrives the time is the earliest
// representable one, 01/01/0001 00:00:00.
//
// Several refreshes may be in flight; each reply rewrites every field, the last one wins.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Core.h"

namespace game {

class TimeManger : public engine::Component {
  public:
    // [s] 0001-01-01 00:00:00 counted from 1970-01-01 00:00:00.
    static constexpr std::int64_t kEarliest = -62135596800;

    // The first one created in the current world; null before.
    static TimeManger* sharedInstance();

    std::string _timeData = "01/01/0001 00:00:00";
    std::string _currentDate = "01/01/0001";
    std::string _currentTime = "00:00:00";
    // [s] the last server time in the device's time zone, counted from 1970-01-01 00:00 of
    // that zone.
    std::int64_t serverTime = kEarliest;

    // Starts a refresh of the server time; `refreshing()` is true until its reply was handled.
    void getMyTime();
    bool refreshing() const { return inFlight > 0; }
    // Whether any reply has ever arrived.
    bool hasServerTime() const { return serverTime != kEarliest; }
    // `_currentDate` without its "/", read as a number: month, day and year digits (MMDDYYYY).
    int getCurrentDateNow() const;
    // Starts a refresh and returns the time text known now.
    std::string getCurrentTimeNow();

    // A world-time `datetime` ("2027-03-01T23:30:00.123456+02:00") as Unix seconds; nothing
    // for a text that is not such a date-time with its offset.
    static std::optional<std::int64_t> ParseDateTime(std::string_view text);
    // Sets the fields for `unixSeconds` seen `offsetSeconds` east of UTC.
    void SetServerTime(std::int64_t unixSeconds, int offsetSeconds);
    // [s] the device's offset from UTC, read from its time zone once; tests set it.
    static int DeviceUtcOffset();
    static void SetDeviceUtcOffset(std::optional<int> seconds);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    void Format();
    int inFlight = 0;
};

}  // namespace game
