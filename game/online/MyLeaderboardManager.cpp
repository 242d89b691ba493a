/*
 * Loads a tournament board and turns the replies into interface text and rows.
 * GetPlayerLeaderboardData asks for the player's own entry; its reply handler fills in rank and
 * score, requests the top of the board and, if the reply holds a readable reset time, starts the
 * countdown coroutine. Both requests take the board name from the controller's `tournamentType` at
 * the moment they are sent. Awake claims a per-world slot for the first instance, which instance()
 * then returns, and later instances destroy themselves.
 */
#include "game/online/MyLeaderboardManager.h"

#include <cstdio>

#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/core/Singleton.h"
#include "game/online/LeaderboardEntry.h"
#include "game/online/LeaderboardPlayerContainer.h"
#include "game/online/PlayfabGameController.h"
#include "game/online/fetchBalance.h"

namespace game {

using nlohmann::json;

namespace {

constexpr float kTutorialDelay = 4.0f;  // [s] after the panel first shows
constexpr int kBoardSize = 50;

std::string TwoDigits(std::int64_t n) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%02lld", static_cast<long long>(n));
    return buffer;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Counts years from March, so that a leap day falls at the year's end and month offsets stay
    // fixed. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 +
    // 135080 - 719468 gives 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

// Can return null, so callers such as OnlineAction test the result.
MyLeaderboardManager* MyLeaderboardManager::instance() {
    detail::MonoSlot* slot = detail::MonoSlotOf(typeid(MyLeaderboardManager));
    return slot != nullptr ? static_cast<MyLeaderboardManager*>(slot->instance.Get()) : nullptr;
}

std::array<std::string, 4> MyLeaderboardManager::CountdownTexts(std::int64_t remainingSeconds) {
    // A reset time already past shows zeros instead of negative parts. For 93784 seconds the
    // result is "01 :", "02 :", "03 :", "04"; days are not wrapped, so 100 days give three digits.
    const std::int64_t s = remainingSeconds > 0 ? remainingSeconds : 0;
    return {TwoDigits(s / 86400) + " :", TwoDigits(s / 3600 % 24) + " :",
            TwoDigits(s / 60 % 60) + " :", TwoDigits(s % 60)};
}

std::optional<std::int64_t> MyLeaderboardManager::ParseUtc(std::string_view iso) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail[32] = {0};
    // sscanf needs a terminated string, which a string_view does not promise; the copy is capped
    // at 64 characters.
    const std::string text(iso.substr(0, 64));
    const int read =
        std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%31s", &y, &mo, &d, &h, &mi, &s, tail);
    // Six conversions suffice, because `tail` merely takes what follows the seconds and is not
    // used. The negative checks matter since %2d accepts a sign. Second 60 is let through for leap
    // seconds and counts as the next minute's first second.
    if (read < 6 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60 ||
        y < 1970 || h < 0 || mi < 0 || s < 0) {
        return std::nullopt;
    }
    return DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 +
           h * 3600 + mi * 60 + s;
}

void MyLeaderboardManager::Awake() {
    detail::MonoSlot& slot =
        detail::MonoSlotOf(*gameObject().world(), typeid(MyLeaderboardManager));
    if (!slot.instance) {
        slot.instance = this;
        // Keeps the whole hierarchy, from the root down, not just this object.
        gameObject().world()->KeepAlive(&gameObject().transform().root().gameObject());
    } else if (slot.instance.Get() != this) {
        // Set before the destruction so that OnEnable does not plan a tutorial for an instance
        // about to go.
        isDuplicate = true;
        engine::Destroy(&gameObject());
    }
}

void MyLeaderboardManager::OnDestroy() {
    if (gameObject().world() == nullptr) {
        return;
    }
    detail::MonoSlot& slot =
        detail::MonoSlotOf(*gameObject().world(), typeid(MyLeaderboardManager));
    // A duplicate being destroyed must not clear the slot held by the survivor.
    if (slot.instance.Get() == this) {
        slot.instance.Reset();
    }
}

void MyLeaderboardManager::OnEnable() {
    // Planned once per instance, however often the panel is hidden and shown again.
    if (!tutorialPlanned && !isDuplicate) {
        tutorialPlanned = true;
        StartCoroutine(TutorialLater());
    }
}

engine::Coroutine MyLeaderboardManager::TutorialLater() {
    co_await engine::WaitForSecondsRealtime(kTutorialDelay);
    // The preference is read after the wait and written even when no tutorial object is assigned,
    // so the tutorial is offered once per stored preferences.
    if (engine::Prefs::GetInt(kTutorialKey, 0) == 0) {
        if (leaderboardTutorial) {
            leaderboardTutorial->SetActive(true);
        }
        engine::Prefs::SetInt(kTutorialKey, 1);
    }
}

void MyLeaderboardManager::GetPlayer() {
    if (PlayfabGameController* c = PlayfabGameController::Instance()) {
        c->EnrolledInTournament();
    }
}

void MyLeaderboardManager::EnrollTournament() {
    if (PlayfabGameController* c = PlayfabGameController::Instance()) {
        c->subtractKovraForTournament();
    }
}

void MyLeaderboardManager::GetPlayerLeaderboardData() {
    // Set ahead of the controller check, so the timer counts as active even when no request can be
    // sent.
    isTimerActive = true;
    PlayfabGameController* c = PlayfabGameController::Instance();
    if (c == nullptr) {
        return;
    }
    // One result around the player is the player's own entry, which HandleAroundPlayer takes from
    // the front.
    const json request = {
        {"StatisticName", PlayfabGameController::LeaderboardName(c->tournamentType)},
        {"MaxResultsCount", 1}};
    // The reply may arrive after this component is gone; the reference then yields null and the
    // reply is dropped.
    engine::Ref<MyLeaderboardManager> self(this);
    c->client().Call(
        "GetLeaderboardAroundPlayer", request, this,
        [self](const json& data) {
            if (auto* m = self.Get()) {
                m->HandleAroundPlayer(data);
            }
        },
        [](const PlayFabError& error) {
            engine::log::Warning("Failed to retrieve player leaderboard data: " +
                                 error.GenerateErrorReport());
        });
}

void MyLeaderboardManager::HandleAroundPlayer(const json& data) {
    const auto entries = ParseLeaderboard(data);
    if (!entries) {
        engine::log::Warning("Failed to retrieve player leaderboard data: a reply without a board");
        return;
    }
    // An empty board is a valid reply, unlike a missing one: the rows are still refreshed, but no
    // rank, score or countdown is set.
    if (entries->empty()) {
        GetTopPlayers();
        return;
    }
    const LeaderboardEntry& own = entries->front();
    // A negative score leaves both texts as they were. Position counts from zero, so 0 is shown as
    // "1.".
    if (own.StatValue >= 0) {
        if (URankTxt) {
            URankTxt->SetText(std::to_string(own.Position + 1) + ".");
        }
        if (UScoreTxt) {
            UScoreTxt->SetText(std::to_string(own.StatValue));
        }
    }
    GetTopPlayers();
    // A board without a reset schedule has no countdown.
    auto next = data.find("NextReset");
    if (next != data.end() && next->is_string()) {
        if (const std::optional<std::int64_t> at = ParseUtc(next->get<std::string>())) {
            // Stops the previous countdown first; otherwise two loops with different reset times
            // would write to the same texts.
            if (countdown) {
                StopCoroutine(countdown);
            }
            countdown = StartCoroutine(Countdown(*at));
        }
    }
}

// Runs until stopped. Each pass subtracts the current clock from the reset time, so late wake-ups
// do not add up, and clearing `isTimerActive` pauses the display without ending the loop.
engine::Coroutine MyLeaderboardManager::Countdown(std::int64_t nextReset) {
    for (;;) {
        co_await engine::WaitForSecondsRealtime(1.0f);
        if (isTimerActive) {
            ShowCountdown(nextReset - PlayfabGameController::UnixNow());
        }
    }
}

void MyLeaderboardManager::ShowCountdown(std::int64_t remainingSeconds) {
    const std::array<std::string, 4> parts = CountdownTexts(remainingSeconds);
    const engine::Ref<engine::Text>* own[4] = {&daysText, &HoursText, &MinutesText, &SecondsText};
    for (int i = 0; i < 4; ++i) {
        if (*own[i]) {
            (*own[i])->SetText(parts[i]);
        }
    }
    // The same four texts also go to fetchBalance, if there is one.
    if (fetchBalance* header = fetchBalance::instance()) {
        header->ShowCountdown(parts);
    }
}

void MyLeaderboardManager::GetTopPlayers() {
    PlayfabGameController* c = PlayfabGameController::Instance();
    if (c == nullptr) {
        return;
    }
    RequestTopOfBoard(PlayfabGameController::LeaderboardName(c->tournamentType), kBoardSize, this,
                      [this](const json& data) { HandleTopPlayers(data); });
}

void MyLeaderboardManager::HandleTopPlayers(const json& data) {
    const auto entries = ParseLeaderboard(data);
    if (!entries) {
        engine::log::Warning("Failed to retrieve leaderboard: a reply without a board");
        return;
    }
    engine::Transform* container = leaderboardContainer.Get();
    if (container == nullptr) {
        return;
    }
    // Rebuilt from scratch: the old rows leave the container now and go at the end of the frame.
    while (container->childCount() > 0) {
        // Detaching is what lowers childCount and ends this loop, since destruction comes later.
        // Every child is removed, whatever its origin.
        engine::GameObject& old = container->GetChild(container->childCount() - 1)->gameObject();
        old.transform().SetParent(nullptr);
        old.SetActive(false);
        engine::Destroy(&old);
    }
    // Without a template the container stays empty, as the old rows are already gone.
    if (!leaderboardScoreUI) {
        return;
    }
    for (const LeaderboardEntry& e : *entries) {
        engine::GameObject* row = engine::Instantiate(*leaderboardScoreUI, container);
        if (row == nullptr) {
            continue;
        }
        row->SetName(e.PlayFabId);
        // The template is kept hidden, so its copy has to be switched on.
        row->SetActive(true);
        if (auto* cell = row->GetComponent<LeaderboardPlayerContainer>()) {
            cell->SetRank(std::to_string(e.Position + 1));
            cell->SetUserName(e.NameOrId());
            cell->SetScore(std::to_string(e.StatValue));
            // Only the first place, position 0, shows the prize.
            if (cell->prize) {
                cell->prize->SetActive(e.Position == 0);
            }
        }
    }
}

}  // namespace game
