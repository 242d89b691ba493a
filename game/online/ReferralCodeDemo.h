#pragma once
// The player's referral code and the redemption of a friend's. The code is the player's PlayFab
// id, known after sign-in; the badge item in the inventory marks an account that was referred,
// whose owner never sees the entry controls. A friend's code goes to the cloud function
// "RedeemReferral", which grants the reward once per account and never for one's own or an
// unknown code; every answer is shown in `errorMsg` for 3 seconds.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "game/online/PlayFabClient.h"

namespace game {

class ReferralCodeDemo : public engine::Component {
  public:
    static constexpr float kMessageSeconds = 3;

    engine::Ref<engine::Button> redeem;
    engine::Ref<engine::GameObject> redeemedReferralPanel;
    engine::Ref<engine::InputField> inputReferralCode;
    engine::Ref<engine::Text> myReferralCode;
    engine::Ref<engine::GameObject> redeemGroup;
    // Optional: a way to the entry controls from elsewhere (shown with them).
    engine::Ref<engine::GameObject> redeemEntry;
    std::string referralCode;
    std::string badgeName = "referralBadge";
    std::vector<std::string> inventory;  // catalogue ids of the player's items
    bool wasReferralBageFound = false;
    engine::Ref<engine::Text> errorMsg;
    // Optional: where the server's welcome text shows after a redemption.
    engine::Ref<engine::Text> redeemedText;

    // The sign-in reply: the code is the player's PlayFab id; the inventory is read next.
    void OnLoginCallback(const nlohmann::json& result);
    void OnRedeemClicked();
    void RedeemReferralCode() { OnRedeemClicked(); }

    // The reply handlers, exposed so that tests can feed them.
    void HandleInventory(const nlohmann::json& data);
    void HandleRedeemReply(const nlohmann::json& functionResult);
    // A backend error as the player reads it: "HTTP:500", "ERROR:name -- message", one line per
    // detail, combined as "{0}\n {1}\n {2}\n".
    static std::string ErrorText(const PlayFabError& error);

    void Awake() override;

  private:
    void GetInventory();
    void ShowMessage(const std::string& text);
    void ShowError(const PlayFabError& error);
    void RefreshGroup();
    engine::Coroutine ClearMessageLater(int serial);

    int messageSerial = 0;
    bool inventoryRead = false;
};

}  // namespace game
