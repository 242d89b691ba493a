/*
 * Shows the player's own referral code and lets a player without the referral badge redeem another
 * one. The sign-in event of the controller on the same game object supplies the code and starts an
 * inventory request, and the badge in that inventory decides whether the redeem entry is visible.
 * Redeeming sends the typed code to a cloud function; a successful reply hides the entry,
 * refreshes the balance and opens the reward panel. Both requests go through the controller's
 * client and need it to be signed in.
 */
#include "game/online/ReferralCodeDemo.h"

#include <optional>

#include "engine/log/Log.h"
#include "game/online/CloudFunctions.h"
#include "game/online/PlayfabGameController.h"

namespace game {

using nlohmann::json;

// Starts with the entry hidden and the button disabled until HandleInventory has run. Listening
// from Awake registers the handler early, as a sign-in that finished before it would not be seen
// here.
void ReferralCodeDemo::Awake() {
    if (redeemGroup) {
        redeemGroup->SetActive(false);
    }
    if (redeemEntry) {
        redeemEntry->SetActive(false);
    }
    if (redeem) {
        redeem->interactable = false;
    }
    if (auto* c = gameObject().GetComponent<PlayfabGameController>()) {
        c->onLoginSuccess.AddListener([self = engine::Ref<ReferralCodeDemo>(this)](const json& r) {
            if (ReferralCodeDemo* referral = self.Get()) {
                referral->OnLoginCallback(r);
            }
        });
    }
}

// Runs after each sign-in. A reply without a text id keeps the previous code, and the inventory is
// requested either way.
void ReferralCodeDemo::OnLoginCallback(const json& result) {
    if (result.is_object() && result.contains("PlayFabId") && result["PlayFabId"].is_string()) {
        referralCode = result["PlayFabId"].get<std::string>();
    }
    if (myReferralCode) {
        myReferralCode->SetText(referralCode);
    }
    GetInventory();
}

void ReferralCodeDemo::GetInventory() {
    auto* c = gameObject().GetComponent<PlayfabGameController>();
    if (c == nullptr || !c->IsSignedIn()) {
        return;
    }
    // The reply may arrive after this component is gone, so the callbacks hold a reference they
    // can test and not a bare pointer.
    engine::Ref<ReferralCodeDemo> self(this);
    c->client().Call(
        "GetUserInventory", json::object(), this,
        [self](const json& data) {
            if (ReferralCodeDemo* r = self.Get()) {
                r->HandleInventory(data);
            }
        },
        [self](const PlayFabError& error) {
            if (ReferralCodeDemo* r = self.Get()) {
                r->ShowError(error);
            }
        });
}

void ReferralCodeDemo::HandleInventory(const json& data) {
    if (!data.is_object()) {
        return;
    }
    // List and flag are rebuilt from nothing on each reply, so a repeated read neither duplicates
    // items nor keeps an old badge. A reply object without an inventory array counts as an empty
    // inventory, which shows the entry.
    inventory.clear();
    wasReferralBageFound = false;
    if (const auto it = data.find("Inventory"); it != data.end() && it->is_array()) {
        for (const json& item : *it) {
            if (item.is_object() && item.contains("ItemId") && item["ItemId"].is_string()) {
                inventory.push_back(item["ItemId"].get<std::string>());
                if (inventory.back() == badgeName) {
                    wasReferralBageFound = true;
                }
            }
        }
    }
    inventoryRead = true;
    RefreshGroup();
    if (redeem) {
        redeem->interactable = true;
    }
}

void ReferralCodeDemo::RefreshGroup() {
    // Until the inventory is read the entry stays hidden: a referred player must never see it.
    const bool show = inventoryRead && !wasReferralBageFound;
    if (redeemGroup) {
        redeemGroup->SetActive(show);
    }
    if (redeemEntry) {
        redeemEntry->SetActive(show);
    }
}

void ReferralCodeDemo::OnRedeemClicked() {
    auto* c = gameObject().GetComponent<PlayfabGameController>();
    if (c == nullptr || !c->IsSignedIn()) {
        ShowMessage("No connection to the server. Try again later.");
        return;
    }
    // The code is sent as typed, with no check here; HandleRedeemReply shows the server's verdict.
    const std::string code = inputReferralCode ? inputReferralCode->text : std::string();
    engine::Ref<ReferralCodeDemo> self(this);
    c->client().ExecuteCloudScript(
        "RedeemReferral", cloud::Referral(code), true, this,
        [self](const json& result) {
            if (ReferralCodeDemo* r = self.Get()) {
                r->HandleRedeemReply(result);
            }
        },
        [self](const PlayFabError& error) {
            if (ReferralCodeDemo* r = self.Get()) {
                r->ShowError(error);
            }
        });
}

void ReferralCodeDemo::HandleRedeemReply(const json& functionResult) {
    // The same reply is read in two shapes. Error details are shown if present, but the success
    // flag of the second shape alone decides whether the redemption went through.
    if (const std::optional<Response> details = Response::From(functionResult)) {
        ShowMessage(details->errorDetails);
    }
    const std::optional<ResponseData> r = ResponseData::From(functionResult);
    if (!r) {
        engine::log::Warning("[PlayFab] a referral reply of an unknown shape was ignored");
        return;
    }
    if (!r->success) {
        ShowMessage(r->data);
        return;
    }
    GetInventory();
    // The inventory reply comes later, so the flags are set by hand to hide the entry at once.
    // HandleInventory then overwrites the badge flag with what the server lists.
    inventoryRead = true;
    wasReferralBageFound = true;  // the badge is granted with the reward
    RefreshGroup();
    auto* c = gameObject().GetComponent<PlayfabGameController>();
    if (c != nullptr) {
        c->GetPoint();
        if (c->ReferralPanel) {
            c->ReferralPanel->SetActive(false);
        }
    }
    if (redeemedText) {
        redeemedText->SetText(r->data);
    }
    if (redeemedReferralPanel) {
        redeemedReferralPanel->SetActive(true);
    }
}

// Builds one block of text: status 400, error "A", message "B" and a detail "c" give the lines
// "HTTP:400", "ERROR:A -- B" and "c", followed by an empty line.
std::string ReferralCodeDemo::ErrorText(const PlayFabError& error) {
    const std::string http = "HTTP:" + std::to_string(error.httpStatus);
    const std::string name = "ERROR:" + error.error + " -- " + error.errorMessage;
    std::string details;
    for (const std::string& detail : error.errorDetails) {
        details += detail + " \n";
    }
    return http + "\n " + name + "\n " + details + "\n";
}

void ReferralCodeDemo::ShowError(const PlayFabError& error) {
    engine::log::Warning("[PlayFab] referral: " + error.GenerateErrorReport());
    ShowMessage(ErrorText(error));
}

void ReferralCodeDemo::ShowMessage(const std::string& text) {
    if (!errorMsg) {
        return;
    }
    errorMsg->SetText(text);
    // Each message takes the next serial and starts its own countdown; earlier countdowns are left
    // running.
    StartCoroutine(ClearMessageLater(++messageSerial));
}

engine::Coroutine ReferralCodeDemo::ClearMessageLater(int serial) {
    co_await engine::WaitForSecondsRealtime(kMessageSeconds);
    // A newer message keeps its own 3 seconds.
    if (serial == messageSerial && errorMsg) {
        errorMsg->SetText("");
    }
}

}  // namespace game
