#pragma once
// Locks the withdrawal button once the day's limit was withdrawn, until the internet date
// changes or the cool-down has run out, with a countdown. Only TimeManger's internet time
// counts: changing the device clock or speeding the game up unlocks nothing early, because a
// countdown that reaches zero is checked again against the server.
//
// Preferences (their keys are `DataName` and `DataName_2`): the claim's server time of day
// "HH:MM:SS" ("Standby" while it is being recorded, empty when never claimed), and its server
// date as the number MMDDYYYY.

#include <cstdint>
#include <string>

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"

namespace game {

class TimeCashOutMnager : public engine::Component {
  public:
    static inline const std::string kStandby = "Standby";
    static inline const std::string kUnlocked = "*You can withdraw 200 sats in a day.";
    static inline const std::string kLocked = "Statas: Not ready";
    static inline const std::string kChecking = "Checking the time";
    static constexpr float kRetrySeconds = 5.0f;  // [s] between tries to record a claim offline

    // The one that started last; null before.
    static TimeCashOutMnager* instance();

    engine::Ref<engine::Text> timeLabel;
    engine::Ref<engine::Button> timerButton;
    engine::Ref<engine::Image> _progress;
    int hours = 24;
    int minutes = 0;
    int seconds = 0;
    std::string DataName = "CashOutClaimTime";
    std::string DataName_2 = "CashOutClaimDate";
    // What the locked button looks like; the unlocked one keeps its own picture.
    std::string lockedSprite = "Sprites/UI/button_grey";

    bool _timerComplete = false;
    bool _timerIsReady = false;
    std::int64_t _startTime = 0;      // [s] server time of day of the claim
    std::int64_t _endTime = 0;        // [s] length of the cool-down
    std::int64_t _remainingTime = 0;  // [s]
    double timer = 0;                 // [ms] left
    float _value = 1;                 // the fill: remaining part of the cool-down
    std::string Timeformat;

    // Records a claim (the day's limit was reached) and starts the cool-down.
    void rewardClicked();
    // Days, hours and minutes with a whole day or more left, else hours, minutes and seconds,
    // each at least two digits, joined by ":". Also kept in `Timeformat`.
    std::string GetRemainingTime(double milliseconds);
    bool IsLocked() const { return timerButton && !timerButton->interactable; }
    // Checks the stored claim against the server time again (what the first frame does).
    void CheckTime() { StartTimeCheck(); }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void Lock();
    void Unlock();
    void ShowButtonLocked(bool locked);
    void Configure();
    void StartTimeCheck();
    engine::Coroutine TimeCheck();
    engine::RoutineId check;
    std::string unlockedSprite;
};

}  // namespace game
