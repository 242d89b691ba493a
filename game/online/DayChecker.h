#pragma once
// A next-day countdown: `SetTime()` sets a target one day of internet time ahead, and the text
// counts down to it. The device clock is used only through its offset from the world-time
// service, measured when the component first becomes active.
//
// Preferences: "TargetDate" (the target as Unix seconds in text) and "TimeStartNow" (1 while a
// countdown runs).

#include <cstdint>
#include <string>

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"

namespace game {

class DayChecker : public engine::Component {
  public:
    static inline const std::string kTargetKey = "TargetDate";
    static inline const std::string kRunningKey = "TimeStartNow";
    static inline const std::string kIdle = "*You can Cash Out once in a day.";

    float dayDurationInSeconds = 86400;
    engine::Ref<engine::Text> remainingTimeText;
    double targetDate = 0;  // [s] Unix time
    double timeOffset = 0;  // [s] server clock minus device clock
    bool StartNow = false;
    // Whether the server's time has been read (tests wait for it).
    bool synchronized = false;

    // Starts a countdown to one day from now.
    void SetTime();

    void Start() override;
    void Update() override;

  private:
    void Begin(bool showIdleText);
    bool fetching = false;
};

}  // namespace game
