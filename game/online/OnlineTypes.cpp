/*
 * Makes the online components known to the engine's type registry. RegisterOnlineTypes first
 * registers the modules it depends on, then gives each component a text name and, where it has
 * fields to expose, a callback that pairs field names with member pointers, and finishes with the
 * wallet types. The whole sequence sits in the initializer of a static local, so repeated calls do
 * nothing more.
 */
#include "game/online/OnlineTypes.h"

#include "engine/core/Reflect.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Ui.h"
#include "game/core/CoreTypes.h"
#include "game/data/DataTypes.h"
#include "game/online/HomeScreen.h"
#include "game/online/HouseAdNetwork.h"
#include "game/online/ImageFillController.h"
#include "game/online/LeaderboardManager.h"
#include "game/online/LeaderboardPlayerContainer.h"
#include "game/online/MainMenuLeaderboard.h"
#include "game/online/MyLeaderboardManager.h"
#include "game/online/OnEnableScriptLeaderboard.h"
#include "game/online/OnlineAction.h"
#include "game/online/OpenUrl.h"
#include "game/online/PanelSpawner.h"
#include "game/online/PlayfabGameController.h"
#include "game/online/PlayfabManager.h"
#include "game/online/ReferralCodeDemo.h"
#include "game/online/ShareManager.h"
#include "game/online/WalletTypes.h"
#include "game/online/fetchBalance.h"
#include "game/online/mithdraw.h"

namespace game {

void RegisterOnlineTypes() {
    // The language runs this initializer once, even with several threads calling, and later calls
    // skip it. Nothing called inside may call RegisterOnlineTypes again: re-entering a static
    // local while it is being initialized is undefined behavior. A dependency of this module must
    // therefore not depend on it in turn.
    static const bool done = [] {
        // The modules this one builds on first.
        engine::RegisterUiTypes();
        engine::RegisterTweenTypes();
        RegisterCoreTypes();
        RegisterDataTypes();
        // The pattern for the components below: the template argument fixes the C++ type, the
        // string is its registered name, and the callback lists the fields. The strings are
        // separate from the C++ identifiers, so renaming a class or member leaves the registered
        // name as it was, while editing a string changes the name that data has to use.
        engine::RegisterComponent<HomeScreen>("HomeScreen", [](engine::TypeBuilder<HomeScreen>& t) {
            t.Field("isBannerShowing", &HomeScreen::isBannerShowing);
            t.Field("isMRecShowing", &HomeScreen::isMRecShowing);
        });
        // A null callback stands for a component that registers no fields here.
        engine::RegisterComponent<HouseAdNetwork>("HouseAdNetwork", nullptr);
        engine::RegisterComponent<ImageFillController>(
            "ImageFillController", [](engine::TypeBuilder<ImageFillController>& t) {
                t.Field("fillSlider", &ImageFillController::fillSlider);
                t.Field("targetFillValue", &ImageFillController::targetFillValue);
                t.Field("fillingTime", &ImageFillController::fillingTime);
            });
        // A different type from MyLeaderboardManager further down, although both have fields
        // called `URankTxt` and `UScoreTxt`. Each name belongs to its own component, so a change
        // to one list does not carry over to the other.
        engine::RegisterComponent<LeaderboardManager>(
            "LeaderboardManager", [](engine::TypeBuilder<LeaderboardManager>& t) {
                t.Field("WinnerTxt", &LeaderboardManager::WinnerTxt);
                t.Field("URankTxt", &LeaderboardManager::URankTxt);
                t.Field("UNameTxt", &LeaderboardManager::UNameTxt);
                t.Field("UScoreTxt", &LeaderboardManager::UScoreTxt);
                t.Field("RankTxt", &LeaderboardManager::RankTxt);
                t.Field("NameTxt", &LeaderboardManager::NameTxt);
                t.Field("ScoreTxt", &LeaderboardManager::ScoreTxt);
            });
        // The component MyLeaderboardManager looks for on each row it creates. A row without it
        // still appears, but gets no rank, name or score; `prize` is optional there and is tested
        // before use.
        engine::RegisterComponent<LeaderboardPlayerContainer>(
            "LeaderboardPlayerContainer", [](engine::TypeBuilder<LeaderboardPlayerContainer>& t) {
                t.Field("rankText", &LeaderboardPlayerContainer::rankText);
                t.Field("nameText", &LeaderboardPlayerContainer::nameText);
                t.Field("scoreText", &LeaderboardPlayerContainer::scoreText);
                t.Field("prize", &LeaderboardPlayerContainer::prize);
            });
        engine::RegisterComponent<MainMenuLeaderboard>(
            "MainMenuLeaderboard", [](engine::TypeBuilder<MainMenuLeaderboard>& t) {
                t.Field("userProfileName", &MainMenuLeaderboard::userProfileName);
                t.Field("txt_kovra", &MainMenuLeaderboard::txt_kovra);
                t.Field("txt_sats", &MainMenuLeaderboard::txt_sats);
                t.Field("btnTournament", &MainMenuLeaderboard::btnTournament);
            });
        // The object references the panel works with. `isTimerActive` has no entry because it is
        // running state, switched by StartTimer and GetPlayerLeaderboardData. The text references
        // may stay unassigned: the code that writes to them skips empty ones.
        engine::RegisterComponent<MyLeaderboardManager>(
            "MyLeaderboardManager", [](engine::TypeBuilder<MyLeaderboardManager>& t) {
                t.Field("leaderboardTutorial", &MyLeaderboardManager::leaderboardTutorial);
                // The container should hold nothing but board rows, since HandleTopPlayers removes
                // all its children before building new ones. The template in `leaderboardScoreUI`
                // therefore has to live outside it, or it would be cleared away with the old rows.
                t.Field("leaderboardContainer", &MyLeaderboardManager::leaderboardContainer);
                t.Field("leaderboardScoreUI", &MyLeaderboardManager::leaderboardScoreUI);
                t.Field("URankTxt", &MyLeaderboardManager::URankTxt);
                t.Field("UScoreTxt", &MyLeaderboardManager::UScoreTxt);
                t.Field("daysText", &MyLeaderboardManager::daysText);
                t.Field("HoursText", &MyLeaderboardManager::HoursText);
                t.Field("MinutesText", &MyLeaderboardManager::MinutesText);
                t.Field("SecondsText", &MyLeaderboardManager::SecondsText);
                t.Field("LeaderboardPanel", &MyLeaderboardManager::LeaderboardPanel);
                t.Field("EntryFee", &MyLeaderboardManager::EntryFee);
            });
        engine::RegisterComponent<OnEnableScriptLeaderboard>(
            "OnEnableScriptLeaderboard", [](engine::TypeBuilder<OnEnableScriptLeaderboard>& t) {
                // Seconds of real time, so the delay passes even while the time scale is 0. It
                // applies to the action on showing, not to the one on hiding.
                t.Field("DelayTime", &OnEnableScriptLeaderboard::DelayTime);
            });
        engine::RegisterComponent<OnlineAction>("OnlineAction",
                                                [](engine::TypeBuilder<OnlineAction>& t) {
                                                    // Holds the verb with its optional argument, such as
                                                    // "ShowTournament:weekly". The text is compared
                                                    // exactly, including case, so "Close" would be
                                                    // logged as unknown instead of hiding the target.
                                                    t.Field("action", &OnlineAction::action);
                                                    // Used by the "open" and "close" verbs; the others
                                                    // ignore it.
                                                    t.Field("target", &OnlineAction::target);
                                                });
        // The component that most OnlineAction verbs are passed to. Its `tournamentType`, which
        // decides the board that MyLeaderboardManager requests, has no entry in this list, so it
        // is not set through these fields.
        engine::RegisterComponent<PlayfabGameController>(
            "PlayfabGameController", [](engine::TypeBuilder<PlayfabGameController>& t) {
                t.Field("titleId", &PlayfabGameController::titleId);
                t.Field("WannaUseLeaderboard", &PlayfabGameController::WannaUseLeaderboard);
                t.Field("PerUnit", &PlayfabGameController::PerUnit);
                t.Field("satsRedeemedValue", &PlayfabGameController::satsRedeemedValue);
                t.Field("UserNameField", &PlayfabGameController::UserNameField);
                t.Field("UserNoticeText", &PlayfabGameController::UserNoticeText);
                // `ErrorMsg` and `NoticeMsg` work as a pair for the "notice" verb, which writes
                // its argument into the first and then shows the second. `errorMessage` below is a
                // separate field, despite the similar name.
                t.Field("ErrorMsg", &PlayfabGameController::ErrorMsg);
                t.Field("NoticeMsg", &PlayfabGameController::NoticeMsg);
                t.Field("RedeemSatsTxt", &PlayfabGameController::RedeemSatsTxt);
                t.Field("FillSlider", &PlayfabGameController::FillSlider);
                t.Field("FillText", &PlayfabGameController::FillText);
                t.Field("errorMessage", &PlayfabGameController::errorMessage);
                t.Field("withdrawalAmountInput", &PlayfabGameController::withdrawalAmountInput);
                // Also serves as the stored choice of currency: the "ToggleCurrency" verb reads
                // this label's text to decide what to write next, so an initial text other than
                // "KVR" turns into "KVR" on the first click.
                t.Field("dropDownCurrencyText", &PlayfabGameController::dropDownCurrencyText);
                t.Field("lowBalanceText", &PlayfabGameController::lowBalanceText);
                t.Field("entryFeeText", &PlayfabGameController::entryFeeText);
                t.Field("entryRewardText", &PlayfabGameController::entryRewardText);
                t.Field("winningPrizeText", &PlayfabGameController::winningPrizeText);
                t.Field("go_leaderboard", &PlayfabGameController::go_leaderboard);
                // The spelling of `lodingText` and `loding_canva` is part of the registered names;
                // correcting the strings would change the names by which the fields are known.
                t.Field("lodingText", &PlayfabGameController::lodingText);
                t.Field("loding_canva", &PlayfabGameController::loding_canva);
                t.Field("UserNamePanel", &PlayfabGameController::UserNamePanel);
                t.Field("ReferralPanel", &PlayfabGameController::ReferralPanel);
                t.Field("ReferPanel", &PlayfabGameController::ReferPanel);
                t.Field("FollowAndWinPanel", &PlayfabGameController::FollowAndWinPanel);
                t.Field("SharePanel", &PlayfabGameController::SharePanel);
                t.Field("LuckyWheelPanel", &PlayfabGameController::LuckyWheelPanel);
                t.Field("LeaderboardPanel", &PlayfabGameController::LeaderboardPanel);
                t.Field("EarnSatPanel", &PlayfabGameController::EarnSatPanel);
                t.Field("TutorialPanel", &PlayfabGameController::TutorialPanel);
                t.Field("parentPanel", &PlayfabGameController::parentPanel);
                t.Field("withdrawPanel", &PlayfabGameController::withdrawPanel);
                t.Field("messagePanel", &PlayfabGameController::messagePanel);
                t.Field("installPanel", &PlayfabGameController::installPanel);
                t.Field("withdrawalObject", &PlayfabGameController::withdrawalObject);
            });
        // A component of this module, not the engine::Platform::OpenUrl function that the "link"
        // verb calls.
        engine::RegisterComponent<OpenUrl>("OpenUrl", [](engine::TypeBuilder<OpenUrl>& t) {
            t.Field("url", &OpenUrl::url);
            t.Field("linkIndex", &OpenUrl::linkIndex);
            t.Field("isRewarding", &OpenUrl::isRewarding);
            t.Field("checkImage", &OpenUrl::checkImage);
            t.Field("messageText", &OpenUrl::messageText);
        });
        // The "Redeem" verb finds this component through the controller's GetComponent, so it has
        // to be reachable from there; otherwise the click has no effect.
        engine::RegisterComponent<ReferralCodeDemo>(
            "ReferralCodeDemo", [](engine::TypeBuilder<ReferralCodeDemo>& t) {
                t.Field("redeem", &ReferralCodeDemo::redeem);
                t.Field("redeemedReferralPanel", &ReferralCodeDemo::redeemedReferralPanel);
                t.Field("inputReferralCode", &ReferralCodeDemo::inputReferralCode);
                t.Field("myReferralCode", &ReferralCodeDemo::myReferralCode);
                t.Field("redeemGroup", &ReferralCodeDemo::redeemGroup);
                t.Field("redeemEntry", &ReferralCodeDemo::redeemEntry);
                t.Field("badgeName", &ReferralCodeDemo::badgeName);
                t.Field("errorMsg", &ReferralCodeDemo::errorMsg);
                t.Field("redeemedText", &ReferralCodeDemo::redeemedText);
            });
        // Looked up in the same way, for the "ShareCode" and "ShareBtn" verbs.
        engine::RegisterComponent<ShareManager>(
            "ShareManager", [](engine::TypeBuilder<ShareManager>& t) {
                t.Field("TotalInvitedTxt", &ShareManager::TotalInvitedTxt);
                t.Field("Locks", &ShareManager::Locks);
                t.Field("RewardSats", &ShareManager::RewardSats);
            });
        engine::RegisterComponent<PanelSpawner>(
            "PanelSpawner",
            [](engine::TypeBuilder<PanelSpawner>& t) { t.Field("prefab", &PanelSpawner::prefab); });
        // Has a `titleId` of its own, registered separately from the one on PlayfabGameController;
        // setting one does not set the other.
        engine::RegisterComponent<PlayfabManager>("PlayfabManager",
                                                  [](engine::TypeBuilder<PlayfabManager>& t) {
                                                      t.Field("titleId", &PlayfabManager::titleId);
                                                  });
        // Receives the four countdown texts that MyLeaderboardManager::ShowCountdown also writes
        // to its own panel, so both displays are fed from one calculation.
        engine::RegisterComponent<fetchBalance>(
            "fetchBalance", [](engine::TypeBuilder<fetchBalance>& t) {
                t.Field("MenuSatValueTxt", &fetchBalance::MenuSatValueTxt);
                t.Field("kovraText", &fetchBalance::kovraText);
                t.Field("kovraIcon", &fetchBalance::kovraIcon);
                t.Field("_menudaysText", &fetchBalance::_menudaysText);
                t.Field("_menuHoursText", &fetchBalance::_menuHoursText);
                t.Field("_menuMinutesText", &fetchBalance::_menuMinutesText);
                t.Field("_menuSecondsText", &fetchBalance::_menuSecondsText);
                t.Field("LeaderboardTimerBtn", &fetchBalance::LeaderboardTimerBtn);
                t.Field("btnRedeem", &fetchBalance::btnRedeem);
                t.Field("btnKovra", &fetchBalance::btnKovra);
                t.Field("btnLucky", &fetchBalance::btnLucky);
                t.Field("btnShare", &fetchBalance::btnShare);
                t.Field("btnLeaderboard", &fetchBalance::btnLeaderboard);
                t.Field("btnTournament", &fetchBalance::btnTournament);
                t.Field("btnRefer", &fetchBalance::btnRefer);
                t.Field("btnFollow", &fetchBalance::btnFollow);
            });
        // Kept inside the initializer so that the wallet types share the run-once guarantee.
        RegisterWalletTypes();
        // The value carries no information; the static needs one so that its initializer can do
        // the work.
        return true;
    }();
    (void)done;
}

}  // namespace game
