/*
 * Keeps the withdrawal button locked after a claim and decides from the server's date and time
 * when it opens again. A claim is first stored as a standby mark; the coroutine refreshes the
 * internet time, then either replaces the mark with that time and date or compares a claim already
 * stored with today. On the same date the rest of the cool-down is computed, and Update counts it
 * down by frame time. At zero Update only asks for another check, so the decision to unlock stays
 * with the coroutine.
 */
#include "game/online/TimeCashOutMnager.h"

#include <cstdio>

#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/time/Time.h"
#include "game/online/TimeManger.h"

namespace game {

namespace {

engine::Ref<TimeCashOutMnager>& Current() {
    static engine::Ref<TimeCashOutMnager> current;
    return current;
}

// "HH:MM:SS" as seconds of the day; -1 when it is not one.
std::int64_t TimeOfDay(const std::string& text) {
    int h = 0, m = 0, s = 0;
    char extra = 0;
    // The trailing %c catches text after the seconds, so exactly three conversions mean that
    // nothing follows. "10:00:00" gives 36000, "Standby" gives -1.
    if (std::sscanf(text.c_str(), "%d:%d:%d%c", &h, &m, &s, &extra) != 3 || h < 0 || h > 23 ||
        m < 0 || m > 59 || s < 0 || s > 60) {
        return -1;
    }
    return static_cast<std::int64_t>(h) * 3600 + m * 60 + s;
}

// A date number MMDDYYYY as YYYYMMDD, which orders like the calendar.
long long CalendarOrder(int mmddyyyy) {
    // The number has lost a leading zero of the month, so it is split from the right: 3012027
    // gives year 2027, day 1, month 3 and the result 20270301. A date never stored, 0, stays 0 and
    // sorts before any real one.
    const long long year = mmddyyyy % 10000;
    const long long day = mmddyyyy / 10000 % 100;
    const long long month = mmddyyyy / 1000000;
    return year * 10000 + month * 100 + day;
}

std::string Joined(long long a, long long b, long long c) {
    char buffer[72];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", a, b, c);
    return buffer;
}

}  // namespace

TimeCashOutMnager* TimeCashOutMnager::instance() {
    return Current().Get();
}

void TimeCashOutMnager::Start() {
    Current() = this;
    // A leftover standby mark is not empty, so a claim interrupted while it was being recorded is
    // taken up again by the check.
    if (engine::Prefs::GetString(DataName, "").empty()) {
        Unlock();
    } else {
        Lock();
        StartTimeCheck();
    }
}

void TimeCashOutMnager::OnDestroy() {
    // A component started later may have taken the place; it must keep it.
    if (Current().Get() == this) {
        Current().Reset();
    }
}

void TimeCashOutMnager::ShowButtonLocked(bool locked) {
    if (!timerButton) {
        return;
    }
    timerButton->interactable = !locked;
    // The cool-down's bar shows only while there is a cool-down.
    if (_progress) {
        if (engine::Transform* track = _progress->gameObject().transform().parent()) {
            track->gameObject().SetActive(locked);
        }
    }
    auto* image = timerButton->gameObject().GetComponent<engine::Image>();
    if (image == nullptr || lockedSprite.empty()) {
        return;
    }
    // The button's own picture is remembered before the locked one replaces it, and not while the
    // locked one is showing, or unlocking would bring back the grey picture.
    if (unlockedSprite.empty() && image->sprite != lockedSprite) {
        unlockedSprite = image->sprite;
    }
    if (locked) {
        image->SetSprite(lockedSprite);
    } else if (!unlockedSprite.empty()) {
        image->SetSprite(unlockedSprite);
    }
}

void TimeCashOutMnager::Lock() {
    ShowButtonLocked(true);
    if (timeLabel) {
        timeLabel->SetText(kLocked);
    }
}

void TimeCashOutMnager::Unlock() {
    _timerIsReady = false;
    ShowButtonLocked(false);
    if (timeLabel) {
        timeLabel->SetText(kUnlocked);
    }
    if (_progress) {
        _progress->SetFillAmount(0);
    }
}

void TimeCashOutMnager::rewardClicked() {
    engine::Prefs::SetString(DataName, kStandby);
    StartTimeCheck();
}

void TimeCashOutMnager::StartTimeCheck() {
    // One check at a time: a newer one replaces a check still waiting for the server.
    if (check) {
        StopCoroutine(check);
    }
    check = StartCoroutine(TimeCheck());
}

engine::Coroutine TimeCashOutMnager::TimeCheck() {
    Lock();
    _timerIsReady = false;
    if (timeLabel) {
        timeLabel->SetText(kChecking);
    }
    for (;;) {
        TimeManger* time = TimeManger::sharedInstance();
        if (time == nullptr) {
            engine::log::Warning("[CashOut] no internet time: the withdrawal stays locked");
            co_return;
        }
        time->getMyTime();
        // A failed reply ends the wait too. So does the end of the time object, which is why the
        // instance is fetched again below.
        co_await engine::WaitUntil(
            [ref = engine::Ref<TimeManger>(time)] { return !ref || !ref->refreshing(); });
        time = TimeManger::sharedInstance();
        if (time == nullptr) {
            co_return;
        }
        if (engine::Prefs::GetString(DataName, "") != kStandby) {
            // While no reply has succeeded, today is 01/01/0001, so a real stored date is later
            // and the button stays locked.
            const long long stored = CalendarOrder(engine::Prefs::GetInt(DataName_2, 0));
            const long long today = CalendarOrder(time->getCurrentDateNow());
            if (stored < today) {
                Unlock();  // a new day
            } else if (stored > today) {
                engine::log::Warning("error with date");
            } else {
                Configure();
            }
            co_return;
        }
        if (time->hasServerTime()) {
            time->getMyTime();
            // With the mark replaced, later checks take the branch above and compare dates.
            engine::Prefs::SetString(DataName, time->_currentTime);
            engine::Prefs::SetInt(DataName_2, time->getCurrentDateNow());
            Configure();
            co_return;
        }
        // Never reached the time service: recording the earliest date would unlock the button
        // at once, so the claim waits for a real time.
        co_await engine::WaitForSecondsRealtime(kRetrySeconds);
    }
}

void TimeCashOutMnager::Configure() {
    TimeManger* time = TimeManger::sharedInstance();
    if (time == nullptr) {
        return;
    }
    _startTime = TimeOfDay(engine::Prefs::GetString(DataName, ""));
    _endTime = static_cast<std::int64_t>(hours) * 3600 + minutes * 60 + seconds;
    const std::int64_t now = TimeOfDay(time->_currentTime);
    time->getMyTime();
    // Both values are times of day, so the difference holds only within one date, which TimeCheck
    // sees to. Claimed at 10:00:00 and seen at 12:00:00 with 24 hours: 7200 s elapsed, 79200 s
    // remaining, a fill of about 0.92.
    const std::int64_t elapsed = now - _startTime;
    _remainingTime = _endTime - elapsed;
    timer = static_cast<double>(_remainingTime) * 1000.0;
    _value = _endTime > 0 ? static_cast<float>(_remainingTime) / static_cast<float>(_endTime) : 0;
    if (_progress) {
        _progress->SetFillAmount(_value);
    }
    // A stored time that cannot be read counts as run out. With 24 hours, the time elapsed within
    // one date stays below 86400 s, so the release then comes from the date change.
    if (_startTime < 0 || elapsed >= _endTime) {
        _timerComplete = true;
        Unlock();
    } else {
        _timerComplete = false;
        Lock();
        _timerIsReady = true;
    }
}

void TimeCashOutMnager::Update() {
    if (!_timerIsReady || _timerComplete || _endTime <= 0 ||
        engine::Prefs::GetString(DataName, "").empty()) {
        return;
    }
    // The game's scaled time: the countdown stops while an advert pauses the game.
    const float dt = engine::Time::deltaTime();
    _value -= dt / static_cast<float>(_endTime);
    if (_progress) {
        _progress->SetFillAmount(_value);
    }
    timer -= static_cast<double>(dt) * 1000.0;
    if (timeLabel) {
        timeLabel->SetText("Come back in " + GetRemainingTime(timer) + " to more Withdrawal");
    }
    if (_value <= 0) {
        engine::log::Info("Validating time to make sure no speed hack!");
        // Set before the check so that the next frames do not each start another; Configure clears
        // it if time is left.
        _timerComplete = true;
        StartTimeCheck();
    }
}

std::string TimeCashOutMnager::GetRemainingTime(double milliseconds) {
    const long long total = milliseconds > 0 ? static_cast<long long>(milliseconds / 1000.0) : 0;
    const long long days = total / 86400;
    // 93784000 ms is 93784 s, shown as "01:02:03" for 1 day, 2 hours and 3 minutes; 79200000 ms
    // gives "22:00:00".
    Timeformat = days >= 1 ? Joined(days, total / 3600 % 24, total / 60 % 60)
                           : Joined(total / 3600, total / 60 % 60, total % 60);
    return Timeformat;
}

}  // namespace game
