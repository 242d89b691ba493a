/*
 * Tells the engine's component registry about the wallet components, pairing a type name with a
 * function that lists the fields it exposes. Each field is given as a string and a member pointer.
 * The compiler checks the pointer but not the string, so renaming a member leaves the old string
 * in place without an error. Members left out here are filled by the code at run time.
 */
#include "game/online/WalletTypes.h"

#include "engine/core/Reflect.h"
#include "game/online/DayChecker.h"
#include "game/online/InternetChecking.h"
#include "game/online/NoInternetPopup.h"
#include "game/online/TimeCashOutMnager.h"
#include "game/online/TimeManger.h"
#include "game/online/ZBDLoginController.h"
#include "game/online/mithdraw.h"

namespace game {

void RegisterWalletTypes() {
    // A null builder registers the type by name with no fields listed.
    engine::RegisterComponent<TimeManger>("TimeManger", nullptr);
    engine::RegisterComponent<InternetChecking>(
        "InternetChecking", [](engine::TypeBuilder<InternetChecking>& t) {
            // This is the panel that CaptureWallet switches on for the offline banner.
            t.Field("InternetConnectionPanel", &InternetChecking::InternetConnectionPanel);
            t.Field("checkInterval", &InternetChecking::checkInterval);
        });
    engine::RegisterComponent<AdsRemoteSettings>(
        "AdsRemoteSettings", [](engine::TypeBuilder<AdsRemoteSettings>& t) {
            t.Field("ShowInternetPopup", &AdsRemoteSettings::ShowInternetPopup);
        });
    engine::RegisterComponent<NoInternetPopup>(
        "NoInternetPopup", [](engine::TypeBuilder<NoInternetPopup>& t) {
            t.Field("Popup", &NoInternetPopup::Popup);
            t.Field("PauseTimeScale", &NoInternetPopup::PauseTimeScale);
            t.Field("MuteAudioListner", &NoInternetPopup::MuteAudioListner);
        });
    engine::RegisterComponent<TimeCashOutMnager>(
        "TimeCashOutMnager", [](engine::TypeBuilder<TimeCashOutMnager>& t) {
            t.Field("timeLabel", &TimeCashOutMnager::timeLabel);
            t.Field("timerButton", &TimeCashOutMnager::timerButton);
            t.Field("_progress", &TimeCashOutMnager::_progress);
            t.Field("hours", &TimeCashOutMnager::hours);
            t.Field("minutes", &TimeCashOutMnager::minutes);
            t.Field("seconds", &TimeCashOutMnager::seconds);
            // DataName and DataName_2 hold the names of preference entries: CaptureWallet stores
            // the time of day under the first and the date under the second. Changing their values
            // makes entries saved under the earlier names unreachable.
            t.Field("DataName", &TimeCashOutMnager::DataName);
            t.Field("DataName_2", &TimeCashOutMnager::DataName_2);
            t.Field("lockedSprite", &TimeCashOutMnager::lockedSprite);
        });
    engine::RegisterComponent<ZBDLoginController>(
        "ZBDLoginController", [](engine::TypeBuilder<ZBDLoginController>& t) {
            // Only the labels and the database switch are listed. The addresses and client id are
            // read from the settings in Awake, and the tag, e-mail and LoggedIn come from the
            // getUserData reply.
            t.Field("emailText", &ZBDLoginController::emailText);
            t.Field("GamerTagText", &ZBDLoginController::GamerTagText);
            t.Field("WannaUseFirebase", &ZBDLoginController::WannaUseFirebase);
        });
    engine::RegisterComponent<FireBaseDatabaseController>("FireBaseDatabaseController", nullptr);
    engine::RegisterComponent<mithdraw>("mithdraw", [](engine::TypeBuilder<mithdraw>& t) {
        t.Field("InstallPanel", &mithdraw::InstallPanel);
        t.Field("WithdrawPanel", &mithdraw::WithdrawPanel);
        t.Field("MessagePanel", &mithdraw::MessagePanel);
        t.Field("MessageHeaderText", &mithdraw::MessageHeaderText);
        t.Field("MessageBodyText", &mithdraw::MessageBodyText);
        // Refers to the component registered next, which holds the amount of the transfer.
        t.Field("mainScriptKovraWallet", &mithdraw::mainScriptKovraWallet);
    });
    engine::RegisterComponent<MainScriptKovraWallet>(
        "MainScriptKovraWallet", [](engine::TypeBuilder<MainScriptKovraWallet>& t) {
            // transactedAmount is not listed, as it is state of a running transfer; CaptureWallet
            // sets it directly.
            t.Field("withdrawPanel", &MainScriptKovraWallet::withdrawPanel);
            t.Field("messagePanel", &MainScriptKovraWallet::messagePanel);
            t.Field("installPanel", &MainScriptKovraWallet::installPanel);
            t.Field("errorMessage", &MainScriptKovraWallet::errorMessage);
            // The spelling "withdrawl" is the member's own, and the string follows it letter for
            // letter. Correcting one side alone would make the two differ.
            t.Field("withdrawlAmountInput", &MainScriptKovraWallet::withdrawlAmountInput);
            t.Field("dropDownCurrencyText", &MainScriptKovraWallet::dropDownCurrencyText);
            t.Field("withdrawlObject", &MainScriptKovraWallet::withdrawlObject);
        });
    engine::RegisterComponent<DayChecker>("DayChecker", [](engine::TypeBuilder<DayChecker>& t) {
        t.Field("dayDurationInSeconds", &DayChecker::dayDurationInSeconds);
        t.Field("remainingTimeText", &DayChecker::remainingTimeText);
    });
}

}  // namespace game
