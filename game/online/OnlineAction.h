#pragma once
// What a button of the online panels does, authored as text on the button:
//   "close"                     hides `target`
//   "open"                      shows `target`
//   "Redeem"                    sends the friend's referral code typed in the referral panel
//   "ShareCode", "ShareBtn"     shares the player's referral code, or the game
//   "closeOnline"               hides every online panel
//   "SetName"                   sends the name typed in the name panel
//   "ShowTournament:<name>"     "daily", "weekly" or "monthly"
//   "EnrollTournament"          pays the tournament's entry fee
//   "notice:<text>"             shows the online notice with that text
//   "link:<setting path>"       opens the address held by that setting in the browser
//   "Withdraw"                  the satoshi withdrawal to the player's ZEBEDEE account
//   "WalletTransfer"            the typed amount to the wallet app
//   "WalletStore"               the wallet app's store page
//   "WalletBack"                back to the withdrawal view
//   "ToggleCurrency"            the transfer's currency: SATS or KVR
//   "RetryInternet"             the offline popup's retry
// Unknown actions do nothing but log once.

#include <string>

#include "engine/core/Core.h"

namespace game {

class OnlineAction : public engine::Component {
  public:
    std::string action;
    engine::Ref<engine::GameObject> target;

    void Run();
    void Start() override;
};

}  // namespace game
