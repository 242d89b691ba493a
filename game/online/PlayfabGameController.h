#pragma once
// The one long-lived online controller: signs the device in to the PlayFab title, mirrors the
// player's balances (points shown as sats, the Kovra token), asks for a display name when the
// account has none, checks whether a new withdrawal day began, opens the online panels of the
// main menu, and carries the balance and tournament calls.
//
// Every backend call is asynchronous; replies arrive on the main thread in any order, and each
// handler overwrites only the field it owns. Without a backend the game plays on: the balances
// stay 0, the loading overlay covers only the online panels, and sign-in is tried again with a
// growing pause until it succeeds.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "game/online/CloudFunctions.h"
#include "game/online/PlayFabClient.h"

namespace game {

class mithdraw;

enum class TournamentType : int { DAILY = 0, WEEKLY = 1, MONTHLY = 2 };

class PlayfabGameController : public engine::Component {
  public:
    // The surviving instance of the current world; null before one is created.
    static PlayfabGameController* Instance();
    // The earn-satoshi panel was already shown in this process.
    static inline bool EarnSatBool = false;

    // Statistic name of a tournament ("Daily", "PlayerScore", "Monthly"; empty for others).
    static std::string LeaderboardName(TournamentType type);
    // Entry fee in Kovra of a tournament.
    static int TournamentFee(TournamentType type);
    // The preference keys owned here.
    static inline const std::string kWalletTutorialKey = "kovraWalletTutorial";
    static inline const std::string kKovraKey = "kovra";
    static inline const std::string kTotalCoinsKey = "TotalCoins";
    static inline const std::string kDisplayNameKey = "DisplayName";
    static inline const std::string kNameTaken = "*Name is already exist.";

    // Authored.
    std::string titleId = "V4N7R";  // used when the settings carry no title id
    bool WannaUseLeaderboard = true;
    int PerUnit = 0;  // coins per point
    // The sign-in id; empty: the device's identifier (tests give each player their own).
    std::string customId;

    // Mirrors of the backend, in memory only.
    int Totalsats = 0;
    int satsRedeemed = 0;
    int satsRedeemedValue = 200;
    int totalSatoshiRedeemed = 0;
    int satoshiToDetuct = 0;
    float TotalKovra = 0;
    TournamentType tournamentType = TournamentType::DAILY;

    // Texts and inputs.
    engine::Ref<engine::InputField> UserNameField;
    engine::Ref<engine::Text> UserNoticeText;
    engine::Ref<engine::Text> ErrorMsg;
    engine::Ref<engine::GameObject> NoticeMsg;
    engine::Ref<engine::Text> RedeemSatsTxt;
    engine::Ref<engine::Slider> FillSlider;
    engine::Ref<engine::Text> FillText;
    engine::Ref<engine::Text> errorMessage;
    engine::Ref<engine::InputField> withdrawalAmountInput;
    engine::Ref<engine::Text> dropDownCurrencyText;
    engine::Ref<engine::Text> lowBalanceText;
    engine::Ref<engine::Text> entryFeeText;
    engine::Ref<engine::Text> entryRewardText;
    engine::Ref<engine::Text> winningPrizeText;
    engine::Ref<engine::GameObject> go_leaderboard;
    // What the loading overlay says.
    engine::Ref<engine::Text> lodingText;

    // Panels.
    engine::Ref<engine::GameObject> loding_canva;
    engine::Ref<engine::GameObject> UserNamePanel;
    engine::Ref<engine::GameObject> ReferralPanel;
    engine::Ref<engine::GameObject> ReferPanel;
    engine::Ref<engine::GameObject> FollowAndWinPanel;
    engine::Ref<engine::GameObject> SharePanel;
    engine::Ref<engine::GameObject> LuckyWheelPanel;
    engine::Ref<engine::GameObject> LeaderboardPanel;
    engine::Ref<engine::GameObject> EarnSatPanel;
    engine::Ref<engine::GameObject> TutorialPanel;
    engine::Ref<engine::GameObject> parentPanel;
    engine::Ref<engine::GameObject> withdrawPanel;
    engine::Ref<engine::GameObject> messagePanel;
    engine::Ref<engine::GameObject> installPanel;

    // Runs with the whole sign-in reply (ticket removed) after each sign-in: the referral code
    // is the player's PlayFab id.
    engine::UiEvent<const nlohmann::json&> onLoginSuccess;

    std::string lowBalance() const { return TextOf(lowBalanceText); }
    void SetLowBalance(const std::string& v) { SetTextOf(lowBalanceText, v); }
    std::string entryFee() const { return TextOf(entryFeeText); }
    void SetEntryFee(const std::string& v) { SetTextOf(entryFeeText, v); }
    std::string entryRewardFee() const { return TextOf(entryRewardText); }
    void SetEntryRewardFee(const std::string& v) { SetTextOf(entryRewardText, v); }
    std::string winningPrize() const { return TextOf(winningPrizeText); }
    void SetWinningPrize(const std::string& v) { SetTextOf(winningPrizeText, v); }

    PlayFabClient& client() { return playFab; }
    bool IsSignedIn() const { return playFab.IsLoggedIn(); }
    // Whether the loading overlay is asked for (it only shows over an open online panel).
    bool IsLoading() const { return loading; }
    void ShowLoading(bool shown, const std::string& text);

    // Sign-in and its follow-ups.
    void Login();
    void SetName();
    void SetPlayerDisplayName(const std::string& displayName);
    void CheckHasDayPassed();
    void CheckHighScore(int score);
    void PostScoreToLeaderboard(int score);

    // Panel openers of the main-menu header.
    void OnStartReset();
    void OpenWithdrawPanel();
    void OpenSharePanel();
    void OpenLuckyWheelPanel();
    void OpenLeaderboardPanel();
    void OpenReferPanel();
    void OpenFollowAndWinPanel();
    // Shows the tournament panel (the panel that holds `go_leaderboard`).
    void OpenTournamentView();
    // Hides every online panel: the way out of the loading overlay.
    void CloseOnlinePanels();

    // Balances. `done` (optional) runs once with the server's answer: paid, or refused with the
    // server's reason (a failed call gives a connection message).
    using PointsDone = std::function<void(bool paid, const std::string& message)>;
    void AddPoint(int amount, PointsDone done = {});
    // Points for a visited follow-and-win link, which the server pays once per link and player.
    void AddPointForLink(int amount, const std::string& link, PointsDone done = {});
    void SubtractPoint(int amount);
    void GetPoint();
    void GetsatRedeemed();
    void AddCoinsToGame(int coins);
    void GetKovra();
    void AddKovra(int score, const std::string& type, bool isTrounament);

    // Withdrawals: the satoshi withdrawal to the player's ZEBEDEE account (the amount asked for
    // is what is left of the day's limit, up to the balance; the argument is not used), its
    // bookkeeping, the daily progress bar, and the amount check of the wallet-app transfer.
    static inline const std::string kNotEnoughBalance = "NOT ENOUGH BALANCE!";
    static inline const std::string kWithdrawSuccessful = "WITHDRAW SUCCESSFUL!";
    static inline const std::string kPleaseLogin = "please login with ZEBEDEE";
    static inline const std::string kInvalidAmount = "Invalid Amount";
    static inline const std::string kInsufficientBalance = "Insufficient Balance";
    void Withdraw(int amount);
    void WithdrawAll();
    void PaymentSuccessful();
    void OnOpenWithdrawPanel();
    void HandleWithdrawReply(const nlohmann::json& functionResult);
    void HandleSetsatRedeemedReply(const nlohmann::json& functionResult);
    // The wallet-app transfer: the amount typed in `withdrawalAmountInput`, in the currency of
    // `dropDownCurrencyText` ("KVR" or sats), checked against its balance, then handed to the
    // wallet app through `withdrawalObject`.
    void AmountValidate();
    void OpenWalletApponStore();
    engine::Ref<mithdraw> withdrawalObject;

    // Tournaments.
    void ShowTournament(const std::string& value);
    void EnrolledInTournament();
    void subtractKovraForTournament();

    // The reply handlers, one per kind of reply, exposed so that tests can feed them.
    void HandlePointsReply(const nlohmann::json& functionResult);
    void HandleKovraReply(const nlohmann::json& functionResult);
    void HandleDayPassedReply(const nlohmann::json& functionResult);
    void HandleEnrolmentReply(const nlohmann::json& functionResult);
    void HandleLoginReply(const nlohmann::json& loginResult);
    void HandleAccountInfoReply(const nlohmann::json& accountInfo);

    // Unix seconds now: the device clock as the backend wants it for `timestamp`.
    static std::int64_t UnixNow();
    // Tests move the device clock: Unix seconds at the world's real time 0.
    static void SetUnixTimeAtStart(double unixSeconds);

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

  private:
    void AddPointWith(const cloud::Params& params, int amount, PointsDone done);
    static std::string TextOf(const engine::Ref<engine::Text>& text);
    static void SetTextOf(const engine::Ref<engine::Text>& text, const std::string& value);
    // Calls a cloud function; the result reaches `onResult` only while this component exists.
    void Run(const char* function, const cloud::Params& params, bool event,
             std::function<void(PlayfabGameController&, const nlohmann::json&)> onResult,
             std::function<void(PlayfabGameController&, const PlayFabError&)> onError = {});
    void AfterLogin();
    void LoginFailed(const PlayFabError& error);
    bool AnyOnlinePanelOpen() const;
    engine::Coroutine LoginDorvaleServerLater();
    void loginDorvaleServer();

    void ShowNotice(const std::string& text);
    engine::Coroutine HideErrorLater();
    engine::RoutineId hideError;

    PlayFabClient playFab;
    bool isDuplicate = false;
    bool withdrawInFlight = false;
    bool loading = false;
    bool loginInFlight = false;
    double nextLoginAttempt = -1;  // [s] real time of the next try; -1: none planned
    double loginRetryDelay = 5;    // [s] doubles after each failure, up to a minute
};

}  // namespace game
