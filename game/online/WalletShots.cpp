/*
 * Stages each wallet screen in a fixed order and saves a picture of it, so that no backend is
 * needed. Each scene follows the same path: state is written straight into the live components,
 * `run` lets the game advance, and `save` writes the frame. The scenes share one set of
 * components, so panels are closed or reset between pictures. A picture that fails to save does
 * not stop the later ones; it only turns the final result to false.
 */
#include "game/online/WalletShots.h"

#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/online/InternetChecking.h"
#include "game/online/NoInternetPopup.h"
#include "game/online/PlayfabGameController.h"
#include "game/online/TimeCashOutMnager.h"
#include "game/online/TimeManger.h"
#include "game/online/ZBDLoginController.h"
#include "game/online/mithdraw.h"

namespace game {

bool CaptureWallet(engine::World& world, const std::function<void(double seconds)>& run,
                   const std::function<bool(const std::string& name)>& save) {
    PlayfabGameController* online = PlayfabGameController::Instance();
    TimeManger* time = TimeManger::sharedInstance();
    TimeCashOutMnager* timer = TimeCashOutMnager::instance();
    auto* popup = world.FindObjectOfType<NoInternetPopup>();
    // InternetChecking is not part of this test: without it the earlier pictures are still taken,
    // and only the banner scene at the end fails.
    if (online == nullptr || time == nullptr || timer == nullptr || popup == nullptr) {
        engine::log::Error("the wallet's components did not load");
        return false;
    }
    bool ok = true;
    auto* checking = world.FindObjectOfType<InternetChecking>();
    // No backend runs for the pictures: neither its loading overlay nor the offline banner shows
    // except where pictured.
    auto shoot = [&](const std::string& name) {
        online->ShowLoading(false, "");
        if (checking != nullptr && checking->InternetConnectionPanel) {
            checking->InternetConnectionPanel->SetActive(false);
        }
        // The short run comes after the hiding, so the game advances once more before the frame is
        // saved.
        run(0.05);
        return save(name);
    };
    // The withdrawal panel of a player signed in to ZEBEDEE with 120 of the day's 200 sats out.
    if (ZBDLoginController* zbd = ZBDLoginController::instance()) {
        zbd->HandleUserData(nlohmann::json::parse(
            R"({"type":"getUserData","success":true,"data":{"email":"nightfox@zbd.gg","gamertag":"nightfox"}})"));
    }
    online->satsRedeemed = 120;
    online->CloseOnlinePanels();
    online->OpenWithdrawPanel();
    run(0.3);
    // The call stands left of `&& ok` on purpose: with `ok` first, one failed picture would
    // short-circuit and skip all the later ones.
    ok = shoot("online_withdraw_progress.png") && ok;
    online->CloseOnlinePanels();
    // The day's limit was reached at 08:30 of the internet time; it is 13:47:42 now.
    time->SetServerTime(*TimeManger::ParseDateTime("2027-03-01T13:47:42Z"), 0);
    // The clock is set before this, because the date stored with the time is asked of the same
    // TimeManger. From 08:30:00 to 13:47:42 is 5 h 17 min 42 s, or 19062 seconds, since the limit
    // was reached.
    engine::Prefs::SetString(timer->DataName, "08:30:00");
    engine::Prefs::SetInt(timer->DataName_2, time->getCurrentDateNow());
    timer->CheckTime();
    run(1.0);
    online->CloseOnlinePanels();
    online->OpenWithdrawPanel();
    run(0.3);
    ok = shoot("online_withdraw_locked.png") && ok;
    online->CloseOnlinePanels();

    // The wallet-app transfer: the amount in Kovra, then the wallet's answer, and the view for a
    // device without the wallet app.
    if (mithdraw* wallet = online->withdrawalObject.Get()) {
        online->OpenWithdrawPanel();
        if (online->withdrawalAmountInput) {
            online->withdrawalAmountInput->SetText("2.5");
        }
        if (online->dropDownCurrencyText) {
            online->dropDownCurrencyText->SetText("KVR");
        }
        run(0.3);
        ok = shoot("online_wallet_transfer.png") && ok;
        if (MainScriptKovraWallet* screen = wallet->mainScriptKovraWallet.Get()) {
            // No transfer takes place here, so the amount is filled in by hand before the success
            // call, equal to the 2.5 typed above.
            screen->transactedAmount = 2.5f;
        }
        wallet->TransactionSuccessful("screens");
        run(0.3);
        ok = shoot("online_wallet_done.png") && ok;
        // Clears the success view before the failure is staged on the same panels.
        online->OnStartReset();
        wallet->TransactionFailed("The transfer was declined in the wallet.");
        run(0.3);
        ok = shoot("online_wallet_failed.png") && ok;
        online->OnStartReset();
        wallet->InstallPanel->SetActive(true);
        wallet->WithdrawPanel->SetActive(false);
        run(0.3);
        ok = shoot("online_wallet_install.png") && ok;
        online->CloseOnlinePanels();
    }
    if (popup->Popup) {
        popup->Popup->SetActive(true);
    }
    run(0.2);
    ok = shoot("online_no_internet.png") && ok;
    popup->Popup->SetActive(false);
    if (checking == nullptr || !checking->InternetConnectionPanel) {
        engine::log::Error("the offline banner is missing");
        return false;
    }
    checking->InternetConnectionPanel->SetActive(true);
    run(0.2);
    // Calls `save` directly, since `shoot` would switch the banner off just before the picture.
    ok = save("online_offline_banner.png") && ok;
    checking->InternetConnectionPanel->SetActive(false);
    return ok;
}

}  // namespace game
