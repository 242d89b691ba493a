/*
 * Keeps the player's sign-in and a local mirror of the balances, and shows or hides the online
 * panels. Start signs in; a good reply stores the balances and lets AfterLogin send the follow-up
 * requests, while a failure sets a time at which Update tries again. Cloud functions go through
 * Run, and their replies update the mirror, the preferences or the panels. Requests that change a
 * balance are followed by a fresh read, so the server's figure replaces the local one. One
 * instance holds the world's slot, and a later one destroys itself in Awake.
 */
#include "game/online/PlayfabGameController.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/settings/Settings.h"
#include "engine/time/Time.h"
#include "game/core/Shown.h"
#include "game/core/Singleton.h"
#include "game/online/LeaderboardManager.h"
#include "game/online/MyLeaderboardManager.h"

namespace game {

using nlohmann::json;

namespace {

constexpr float kDorvaleDelay = 3.0f;  // [s] after sign-in, the second "createUser"
constexpr double kFirstRetryDelay = 5.0;
constexpr double kLongestRetryDelay = 60.0;
constexpr int kLeastKovraToEnrol = 10;

constexpr const char* kConnecting = "Connecting to the game server...";
constexpr const char* kOffline =
    "No connection to the game server.\nYour game is safe: playing needs no connection.\n"
    "Trying again...";

// NaN means not set yet. The value is shared by all controllers and is filled by the first UnixNow
// call, unless SetUnixTimeAtStart has set it before.
double unixTimeAtStart = std::nan("");

void SetChildShown(const engine::Ref<engine::GameObject>& parent, int index, bool shown) {
    if (!parent) {
        return;
    }
    if (engine::Transform* child = parent->transform().GetChild(index)) {
        child->gameObject().SetActive(shown);
    }
}

// The integer currency `code` of a sign-in reply's payload.
std::optional<int> Currency(const json& login, const char* code) {
    // Any missing or mistyped step on the way to the code gives nullopt, which lets the caller
    // tell an absent currency from a balance of 0.
    auto payload = login.find("InfoResultPayload");
    if (payload == login.end() || !payload->is_object()) {
        return std::nullopt;
    }
    auto currencies = payload->find("UserVirtualCurrency");
    if (currencies == payload->end() || !currencies->is_object()) {
        return std::nullopt;
    }
    auto value = currencies->find(code);
    if (value == currencies->end() || !value->is_number_integer()) {
        return std::nullopt;
    }
    const auto n = value->get<std::int64_t>();
    // Read as 64 bits first, so that 3000000000 is turned down here instead of wrapping to a
    // negative balance in the cast.
    if (n < INT32_MIN || n > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<int>(n);
}

std::string DeviceCustomId() {
    const std::string folder =
        engine::Settings::Current().GetString("game.dataFolderName", "vantrel");
    return engine::Platform::DeviceIdentifier(engine::UserDataFolder(folder));
}

}  // namespace

PlayfabGameController* PlayfabGameController::Instance() {
    // Null before any controller has claimed a slot or after the holder has gone, so callers have
    // to test the result.
    detail::MonoSlot* slot = detail::MonoSlotOf(typeid(PlayfabGameController));
    return slot != nullptr ? static_cast<PlayfabGameController*>(slot->instance.Get()) : nullptr;
}

std::string PlayfabGameController::LeaderboardName(TournamentType type) {
    switch (type) {
        case TournamentType::DAILY:
            return "Daily";
        case TournamentType::WEEKLY:
            // The weekly board is the statistic "PlayerScore", the same one PostScoreToLeaderboard
            // writes; the two names must stay equal.
            return "PlayerScore";
        case TournamentType::MONTHLY:
            return "Monthly";
    }
    return "";
}

int PlayfabGameController::TournamentFee(TournamentType type) {
    return type == TournamentType::MONTHLY ? 500 : 10;
}

std::int64_t PlayfabGameController::UnixNow() {
    if (std::isnan(unixTimeAtStart)) {
        // The one reading of the device's calendar clock; from here on the world's clock moves it.
        const double wall =
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        // With the calendar at 1000000 and 20 seconds since startup, the start is 999980; at 50
        // seconds UnixNow returns 1000030, even if the device's clock was changed in between.
        unixTimeAtStart = wall - engine::Time::realtimeSinceStartup();
    }
    return static_cast<std::int64_t>(
        std::floor(unixTimeAtStart + engine::Time::realtimeSinceStartup()));
}

void PlayfabGameController::SetUnixTimeAtStart(double unixSeconds) {
    unixTimeAtStart = unixSeconds;
}

std::string PlayfabGameController::TextOf(const engine::Ref<engine::Text>& text) {
    return text ? text->text : std::string();
}

void PlayfabGameController::SetTextOf(const engine::Ref<engine::Text>& text,
                                      const std::string& value) {
    if (text) {
        text->SetText(value);
    }
}

void PlayfabGameController::Awake() {
    detail::MonoSlot& slot =
        detail::MonoSlotOf(*gameObject().world(), typeid(PlayfabGameController));
    // The first controller takes the slot and is kept alive by the world, so its session and
    // balances outlast the scene it came from.
    if (!slot.instance) {
        slot.instance = this;
        gameObject().world()->KeepAlive(&gameObject());
    } else if (slot.instance.Get() != this) {
        // A second controller (the menu scene loaded again) goes at the end of the frame; it
        // still counts this start for the start-up panels below.
        isDuplicate = true;
        engine::Destroy(&gameObject());
    }
    if (!EarnSatBool) {
        SetShown(EarnSatPanel, true);
        EarnSatBool = true;
    }
    const int tutorials = engine::Prefs::GetInt(kWalletTutorialKey, 0);
    // The count starts at 0 and the panel opens at 0 and 1, so it is shown on two starts; from 2
    // on the preference is left alone.
    if (tutorials <= 1) {
        engine::Prefs::SetInt(kWalletTutorialKey, tutorials + 1);
        SetShown(TutorialPanel, true);
    }
}

void PlayfabGameController::OnDestroy() {
    // Without a world there is no slot to look up.
    if (gameObject().world() == nullptr) {
        return;
    }
    detail::MonoSlot& slot =
        detail::MonoSlotOf(*gameObject().world(), typeid(PlayfabGameController));
    // A duplicate is destroyed while the first controller still holds the slot; without this test
    // it would empty the slot and Instance would return null.
    if (slot.instance.Get() == this) {
        slot.instance.Reset();
    }
}

void PlayfabGameController::Start() {
    // Destruction waits for the end of the frame, so a duplicate can still reach Start; it must
    // not open a second session.
    if (isDuplicate) {
        return;
    }
    Login();
}

// Only records the state and the text; LateUpdate decides whether the overlay is really visible.
void PlayfabGameController::ShowLoading(bool shown, const std::string& text) {
    loading = shown;
    SetTextOf(lodingText, text);
}

void PlayfabGameController::Login() {
    // Must come before Configure, which clears the ticket: a call during a live session would
    // otherwise sign the player out.
    if (loginInFlight || playFab.IsLoggedIn()) {
        return;
    }
    ShowLoading(true, kConnecting);
    playFab.Configure(PlayFabClient::FromSettings(titleId));
    loginInFlight = true;
    // A negative time means that no retry is planned; LoginFailed sets the next one.
    nextLoginAttempt = -1;
    // Without the currency flag the reply would carry no UserVirtualCurrency, and Currency would
    // find neither PT nor SR.
    const json info = {{"GetUserAccountInfo", true}, {"GetUserVirtualCurrency", true}};
    // A customId set on the component takes the place of the device's identifier. The true passed
    // below creates an account when the id is new to the title, so a changed id means another
    // player.
    const std::string id = customId.empty() ? DeviceCustomId() : customId;
    engine::Ref<PlayfabGameController> self(this);
    playFab.LoginWithCustomID(
        id, true, info, this,
        [self](const json& reply) {
            if (auto* c = self.Get()) {
                c->loginInFlight = false;
                // A success resets the wait, so a later run of failures begins again at 5 seconds.
                c->loginRetryDelay = kFirstRetryDelay;
                c->HandleLoginReply(reply);
            }
        },
        [self](const PlayFabError& error) {
            if (auto* c = self.Get()) {
                c->loginInFlight = false;
                c->LoginFailed(error);
            }
        });
}

void PlayfabGameController::LoginFailed(const PlayFabError& error) {
    engine::log::Warning("[PlayFab] sign-in failed: " + error.GenerateErrorReport());
    ShowLoading(true, kOffline);
    // The current delay is used before it is doubled: from 5 seconds the waits run 5, 10, 20, 40,
    // 60 and stay at 60. Real time is used, as in the comparison in Update.
    nextLoginAttempt = engine::Time::realtimeSinceStartup() + loginRetryDelay;
    loginRetryDelay = std::min(kLongestRetryDelay, loginRetryDelay * 2);
}

void PlayfabGameController::HandleLoginReply(const json& loginResult) {
    if (!loginResult.is_object()) {
        return;
    }
    const std::optional<int> pt = Currency(loginResult, "PT");
    const std::optional<int> sr = Currency(loginResult, "SR");
    // Both balances are taken or neither, so one missing currency leaves the pair as it was. The
    // sign-in still counts, and the steps below run either way.
    if (pt && sr) {
        Totalsats = *pt;
        satsRedeemed = *sr;
    } else {
        engine::log::Error(
            "[PlayFab] the sign-in reply lacks the currencies PT and SR; the title must define "
            "both");
    }
    // Listeners run once the balances are stored and before the follow-up requests go out; the
    // client has already removed the ticket from this reply.
    onLoginSuccess.Invoke(loginResult);
    AfterLogin();
}

void PlayfabGameController::AfterLogin() {
    // GetKovra waits for the reply to createUser, while the other requests below are sent at once
    // and may be answered in any order.
    Run("createUser", nullptr, true, [](PlayfabGameController& c, const json& result) {
        engine::log::Info("[PlayFab] createUser: " + result.dump());
        c.GetKovra();
    });
    engine::Ref<PlayfabGameController> self(this);
    playFab.Call(
        "GetAccountInfo", json::object(), this,
        [self](const json& data) {
            if (auto* c = self.Get()) {
                c->HandleAccountInfoReply(data);
            }
        },
        [self](const PlayFabError& error) {
            engine::log::Warning("[PlayFab] GetAccountInfo failed: " + error.GenerateErrorReport());
            if (auto* c = self.Get()) {
                // When the account cannot be read, the player is asked for a name, just as when
                // the account has none.
                SetShown(c->UserNamePanel, true);
            }
        });
    // Loading ends with the sign-in itself; the follow-up replies do not hold the overlay open.
    ShowLoading(false, "");
    CheckHasDayPassed();
    if (WannaUseLeaderboard) {
        // Both board managers are optional, so a scene without them still completes the sign-in.
        if (LeaderboardManager* top = LeaderboardManager::instance()) {
            top->GetTopPlayers();
        }
        if (MyLeaderboardManager* board = MyLeaderboardManager::instance()) {
            board->GetPlayerLeaderboardData();
        }
    }
    StartCoroutine(LoginDorvaleServerLater());
}

engine::Coroutine PlayfabGameController::LoginDorvaleServerLater() {
    co_await engine::WaitForSecondsRealtime(kDorvaleDelay);
    loginDorvaleServer();
}

void PlayfabGameController::loginDorvaleServer() {
    // Asks for createUser once more, this time without a PlayStream event. Its reply reads Kovra
    // again, and HandleKovraReply in turn reads the points.
    Run("createUser", nullptr, false, [](PlayfabGameController& c, const json&) { c.GetKovra(); });
}

void PlayfabGameController::HandleAccountInfoReply(const json& accountInfo) {
    // Points into accountInfo and stays null when any level is missing or mistyped, so one test
    // below covers all those cases.
    const json* name = nullptr;
    if (accountInfo.is_object()) {
        auto info = accountInfo.find("AccountInfo");
        if (info != accountInfo.end() && info->is_object()) {
            auto title = info->find("TitleInfo");
            if (title != info->end() && title->is_object()) {
                auto it = title->find("DisplayName");
                if (it != title->end() && it->is_string()) {
                    name = &*it;
                }
            }
        }
    }
    if (name == nullptr) {
        SetShown(UserNamePanel, true);
        return;
    }
    // An empty name is a name: the panel does not open for it.
    if (!name->get<std::string>().empty()) {
        // Only a name with text is stored; an empty one leaves the remembered name untouched.
        engine::Prefs::SetString(kDisplayNameKey, name->get<std::string>());
    }
}

void PlayfabGameController::SetName() {
    SetPlayerDisplayName(UserNameField ? UserNameField->text : std::string());
}

void PlayfabGameController::SetPlayerDisplayName(const std::string& displayName) {
    engine::Ref<PlayfabGameController> self(this);
    playFab.Call(
        "UpdateUserTitleDisplayName", json{{"DisplayName", displayName}}, this,
        [self, displayName](const json&) {
            if (auto* c = self.Get()) {
                // The name is remembered only once the server has accepted it. It is captured by
                // value, because the input field may have changed by the time the reply comes.
                engine::Prefs::SetString(kDisplayNameKey, displayName);
                SetShown(c->UserNamePanel, false);
                SetShown(c->ReferralPanel, true);
            }
        },
        [self](const PlayFabError& error) {
            engine::log::Info("[PlayFab] display name refused: " + error.GenerateErrorReport());
            if (auto* c = self.Get()) {
                SetTextOf(c->UserNoticeText, kNameTaken);
            }
        });
}

void PlayfabGameController::CheckHasDayPassed() {
    Run("hasDayPassed", nullptr, false,
        [](PlayfabGameController& c, const json& r) { c.HandleDayPassedReply(r); });
}

void PlayfabGameController::HandleDayPassedReply(const json& functionResult) {
    const std::optional<ResponseData> r = ResponseData::From(functionResult);
    // Only a matching type with success set clears the redeemed count; an unreadable or negative
    // reply keeps the figure from the sign-in.
    if (r && r->type == "hasDayPassed" && r->success) {
        satsRedeemed = 0;
    }
}

void PlayfabGameController::CheckHighScore(int score) {
    // The score is posted to the board only after UpdateHighScore has replied. A failed call stops
    // the chain, but the content of the reply is not examined.
    Run(
        "UpdateHighScore", cloud::Amount(score), false,
        [score](PlayfabGameController& c, const json&) { c.PostScoreToLeaderboard(score); },
        [](PlayfabGameController&, const PlayFabError& error) {
            engine::log::Info("[PlayFab] UpdateHighScore failed: " + error.GenerateErrorReport());
        });
}

void PlayfabGameController::PostScoreToLeaderboard(int score) {
    // For a score of 250 the nested braces build
    // {"Statistics":[{"StatisticName":"PlayerScore","Value":250}]}; removing a pair changes the
    // array of objects into another shape.
    const json request = {
        {"Statistics", json::array({{{"StatisticName", "PlayerScore"}, {"Value", score}}})}};
    playFab.Call(
        "UpdatePlayerStatistics", request, this,
        [](const json&) { engine::log::Info("[PlayFab] score posted"); },
        [](const PlayFabError& error) {
            // A title that keeps its boards to the server refuses this; the server already
            // wrote the score through "UpdateHighScore".
            engine::log::Info("[PlayFab] score not posted: " + error.GenerateErrorReport());
        });
}

void PlayfabGameController::OnStartReset() {
    SetShown(parentPanel, true);
    SetShown(withdrawPanel, true);
    SetShown(messagePanel, false);
    SetShown(installPanel, false);
}

void PlayfabGameController::OpenWithdrawPanel() {
    OnStartReset();
    OnOpenWithdrawPanel();
}
void PlayfabGameController::OpenSharePanel() {
    SetShown(SharePanel, true);
}
void PlayfabGameController::OpenLuckyWheelPanel() {
    SetShown(LuckyWheelPanel, true);
}
void PlayfabGameController::OpenLeaderboardPanel() {
    SetShown(LeaderboardPanel, true);
}
void PlayfabGameController::OpenReferPanel() {
    SetShown(ReferPanel, true);
}
void PlayfabGameController::OpenFollowAndWinPanel() {
    SetShown(FollowAndWinPanel, true);
}

void PlayfabGameController::OpenTournamentView() {
    if (!go_leaderboard) {
        return;
    }
    go_leaderboard->SetActive(true);
    // An active object under an inactive parent stays invisible, so the parent has to be switched
    // on as well.
    if (engine::Transform* parent = go_leaderboard->transform().parent()) {
        parent->gameObject().SetActive(true);
    }
}

void PlayfabGameController::CloseOnlinePanels() {
    for (engine::Ref<engine::GameObject>* panel :
         {&UserNamePanel, &ReferralPanel, &ReferPanel, &FollowAndWinPanel, &SharePanel,
          &LuckyWheelPanel, &LeaderboardPanel, &EarnSatPanel, &TutorialPanel, &parentPanel,
          &NoticeMsg}) {
        SetShown(*panel, false);
    }
    if (go_leaderboard) {
        // Hides the tournament view through its parent and leaves the view's own flag on.
        if (engine::Transform* parent = go_leaderboard->transform().parent()) {
            parent->gameObject().SetActive(false);
        }
    }
}

bool PlayfabGameController::AnyOnlinePanelOpen() const {
    // NoticeMsg is closed with the others but is not listed here, so a notice alone does not bring
    // up the loading overlay.
    for (const engine::Ref<engine::GameObject>* panel :
         {&UserNamePanel, &ReferralPanel, &ReferPanel, &FollowAndWinPanel, &SharePanel,
          &LuckyWheelPanel, &LeaderboardPanel, &EarnSatPanel, &TutorialPanel, &parentPanel}) {
        if (*panel && (*panel)->activeSelf()) {
            return true;
        }
    }
    // Tested in the hierarchy, because CloseOnlinePanels switches off only the parent; activeSelf
    // would still report the view as open.
    return go_leaderboard && go_leaderboard->activeInHierarchy();
}

void PlayfabGameController::Update() {
    if (RedeemSatsTxt) {
        RedeemSatsTxt->SetText(std::to_string(Totalsats) + " sats");
    }
    // A retry needs a planned time that has passed. Login clears that time and marks the request
    // as running, so later frames do not start another.
    if (!playFab.IsLoggedIn() && !loginInFlight && nextLoginAttempt >= 0 &&
        engine::Time::realtimeSinceStartup() >= nextLoginAttempt) {
        Login();
    }
}

void PlayfabGameController::LateUpdate() {
    // The overlay covers the online panels only: the home screen and the levels stay usable.
    const bool shown = loading && AnyOnlinePanelOpen();
    // Compared first, so SetActive is called only when the state changes and not on every frame.
    if (loding_canva && loding_canva->activeSelf() != shown) {
        loding_canva->SetActive(shown);
    }
}

void PlayfabGameController::Run(
    const char* function, const cloud::Params& params, bool event,
    std::function<void(PlayfabGameController&, const json&)> onResult,
    std::function<void(PlayfabGameController&, const PlayFabError&)> onError) {
    // The callbacks hold a Ref and pass the controller on only if it still exists, so handlers
    // given to Run can use their reference without a test.
    engine::Ref<PlayfabGameController> self(this);
    std::string name = function;
    playFab.ExecuteCloudScript(
        function, params, event, this,
        [self, onResult](const json& result) {
            if (auto* c = self.Get(); c != nullptr && onResult) {
                onResult(*c, result);
            }
        },
        [self, onError, name](const PlayFabError& error) {
            // With no onError a failure ends here without a log line; a caller that wants a trace
            // or a reaction has to pass a handler.
            auto* c = self.Get();
            if (c != nullptr && onError) {
                onError(*c, error);
            }
        });
}

// Balances.

void PlayfabGameController::AddPoint(int amount, PointsDone done) {
    AddPointWith(cloud::Amount(amount), amount, std::move(done));
}

void PlayfabGameController::AddPointForLink(int amount, const std::string& link, PointsDone done) {
    // The amount goes in twice: inside the parameters for the server and on its own for the local
    // mirror. The two must agree.
    AddPointWith(cloud::LinkReward(amount, link), amount, std::move(done));
}

void PlayfabGameController::AddPointWith(const cloud::Params& params, int amount, PointsDone done) {
    Run(
        "addPoint", params, false,
        [amount, done](PlayfabGameController& c, const json& result) {
            // Only a grant the server confirmed moves the mirror; the balance read next wins.
            const std::optional<ResponseData> r = ResponseData::From(result);
            // An answered call is not yet a payment: the reply must have a known shape and report
            // success.
            const bool paid = r && r->success;
            if (paid) {
                // With 120 sats and a grant of 10 the screen shows 130 at once; the reply to
                // GetPoint then overwrites that with the server's balance.
                c.Totalsats += amount;
            }
            c.GetPoint();
            if (done) {
                // The text is empty when paid, the server's own words on a refusal and a fixed
                // sentence when the reply is unreadable. OpenUrl compares this text, so the
                // server's words must pass through unchanged.
                done(paid, paid ? std::string() : (r ? r->data : "The server refused the points."));
            }
        },
        [done](PlayfabGameController&, const PlayFabError& error) {
            engine::log::Warning("[PlayFab] addPoint failed: " + error.GenerateErrorReport());
            if (done) {
                done(false, "No connection to the server. Try again later.");
            }
        });
}

void PlayfabGameController::SubtractPoint(int amount) {
    Run("subtractPoint", cloud::Amount(amount), false,
        [amount](PlayfabGameController& c, const json& result) {
            const std::optional<ResponseData> r = ResponseData::From(result);
            // The mirror drops only after a confirmed deduction; the balance is read again either
            // way.
            if (r && r->success) {
                c.Totalsats -= amount;
            }
            c.GetPoint();
        });
}

void PlayfabGameController::GetPoint() {
    Run(
        "getPoints", nullptr, true,
        [](PlayfabGameController& c, const json& r) { c.HandlePointsReply(r); },
        [](PlayfabGameController&, const PlayFabError& error) {
            engine::log::Warning("[PlayFab] getPoints failed: " + error.GenerateErrorReport());
        });
}

void PlayfabGameController::GetsatRedeemed() {
    Run(
        "getsatRedeemed", nullptr, true,
        [](PlayfabGameController& c, const json& r) { c.HandlePointsReply(r); },
        [](PlayfabGameController&, const PlayFabError& error) {
            engine::log::Warning("[PlayFab] getsatRedeemed failed: " + error.GenerateErrorReport());
        });
}

void PlayfabGameController::HandlePointsReply(const json& functionResult) {
    const std::optional<ResponseData> r = ResponseData::From(functionResult);
    if (!r) {
        engine::log::Warning("[PlayFab] a balance reply of an unknown shape was ignored");
        return;
    }
    engine::log::Info("type " + r->type + " Success: " + (r->success ? "True" : "False") +
                      " Data: " + r->data);
    // The balance arrives as text. If it is not an integer, the last known value stays instead of
    // becoming 0.
    const std::optional<int> value = ParseIntegerText(r->data);
    if (!value) {
        return;
    }
    // One handler serves both balance requests, so the type in the reply picks the mirror; another
    // type changes nothing.
    if (r->type == "getPoints") {
        Totalsats = *value;
    } else if (r->type == "getsatRedeemed") {
        satsRedeemed = *value;
    }
}

void PlayfabGameController::AddCoinsToGame(int coins) {
    const int total = engine::Prefs::GetInt(kTotalCoinsKey, 0) + coins;
    engine::Prefs::SetInt(kTotalCoinsKey, total);
    // Whole units only: a total of 250 with PerUnit 100 gives 2. A PerUnit of 0 gives 0 instead of
    // a division by zero.
    const int v = PerUnit != 0 ? total / PerUnit : 0;
    AddPoint(std::abs(Totalsats - v));
}

void PlayfabGameController::GetKovra() {
    Run("getKovra", nullptr, false,
        [](PlayfabGameController& c, const json& r) { c.HandleKovraReply(r); });
}

void PlayfabGameController::HandleKovraReply(const json& functionResult) {
    const std::optional<ResponseGetKovra> r = ResponseGetKovra::From(functionResult);
    if (!r) {
        engine::log::Warning("[PlayFab] a Kovra reply of an unknown shape was ignored");
        return;
    }
    // Saved as a preference because HandleEnrolmentReply reads the amount from there when it
    // decides whether the player can pay.
    engine::Prefs::SetFloat(kKovraKey, r->data);
    GetPoint();
    TotalKovra = r->data;
}

void PlayfabGameController::AddKovra(int score, const std::string& type, bool isTrounament) {
    // Nothing is added locally: the new amount appears only when the GetKovra sent after the reply
    // is answered.
    Run(
        "addKovra", cloud::AddKovra(score, type, UnixNow(), isTrounament), false,
        [](PlayfabGameController& c, const json&) { c.GetKovra(); },
        [](PlayfabGameController&, const PlayFabError& error) {
            engine::log::Warning("[PlayFab] addKovra failed: " + error.GenerateErrorReport());
        });
}

// Tournaments.

void PlayfabGameController::ShowTournament(const std::string& value) {
    if (value == "daily") {
        tournamentType = TournamentType::DAILY;
    } else if (value == "weekly") {
        tournamentType = TournamentType::WEEKLY;
    } else if (value == "monthly") {
        tournamentType = TournamentType::MONTHLY;
    } else {
        engine::log::Error("[PlayFab] unknown tournament \"" + value + "\"");
        // The match is exact and in lower case; "Daily" ends here, with the earlier tournament
        // still selected and no request sent.
        return;
    }
    // With a board manager in the scene, its GetPlayer takes over; the direct enrolment check runs
    // only when there is none.
    if (MyLeaderboardManager* board = MyLeaderboardManager::instance()) {
        board->GetPlayer();
    } else {
        EnrolledInTournament();
    }
}

void PlayfabGameController::EnrolledInTournament() {
    Run("isEnrolledInTournament", cloud::LeaderBoard(LeaderboardName(tournamentType)), true,
        [](PlayfabGameController& c, const json& r) { c.HandleEnrolmentReply(r); });
}

void PlayfabGameController::HandleEnrolmentReply(const json& functionResult) {
    const std::optional<ResponseData> r = ResponseData::From(functionResult);
    if (!r) {
        // An unreadable reply leaves the panels and the selected tournament as they were.
        return;
    }
    tournamentType = TournamentType::WEEKLY;
    MyLeaderboardManager* board = MyLeaderboardManager::instance();
    if (r->success) {
        if (board != nullptr) {
            board->GetPlayerLeaderboardData();
            SetShown(board->LeaderboardPanel, true);
            SetShown(board->EntryFee, false);
        }
        SetChildShown(go_leaderboard, 0, true);
        SetChildShown(go_leaderboard, 1, false);
        SetWinningPrize("17000 SATS");
        return;
    }
    SetChildShown(go_leaderboard, 0, false);
    // Uses the amount last saved by HandleKovraReply, or 0 if none was. With 9.5 Kovra child 1 is
    // shown, with 10 child 2; the two are never on together in this branch.
    const bool canPay = engine::Prefs::GetFloat(kKovraKey, 0) >= kLeastKovraToEnrol;
    SetChildShown(go_leaderboard, 2, canPay);
    SetChildShown(go_leaderboard, 1, !canPay);
    SetLowBalance("10 Kovra \nneeds to participate");
    SetWinningPrize("17000 Satoshi");
    SetEntryRewardFee("The Top Player will get 17000 satoshi at the end of tournament");
    SetEntryFee("Pay 10 Kovra");
}

void PlayfabGameController::subtractKovraForTournament() {
    // Fee and board name are both taken from tournamentType now, so a change of selection before
    // the reply cannot mix them.
    const int fee = TournamentFee(tournamentType);
    Run("subtractKovraForTournament",
        cloud::TournamentFee(fee, true, LeaderboardName(tournamentType)), false,
        [](PlayfabGameController& c, const json& result) {
            const std::optional<ResponseData> r = ResponseData::From(result);
            engine::log::Info("[PlayFab] tournament fee: " + (r ? r->type : std::string("?")));
            // Both balances are read again whatever the outcome, as the local figures are not
            // adjusted here.
            c.GetPoint();
            c.GetKovra();
            if (r && r->success) {
                // The enrolment is asked of the server again, so the panels follow its answer and
                // not the payment reply.
                c.EnrolledInTournament();  // the paid board opens
            } else if (r) {
                // A refusal puts the server's reason in the low-balance text; an unreadable reply
                // leaves that text alone.
                c.SetLowBalance(r->data);
            }
        });
}

}  // namespace game
