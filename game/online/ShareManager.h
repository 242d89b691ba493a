#pragma once
// Sharing the game and the player's referral code. On a phone the text goes to the share sheet;
// on the desktop it goes to the clipboard and a notice says so. The store addresses are the
// settings "store.pageUrl" (the game's page) and "store.detailsUrl" + "store.packageName" (the
// page built from the package identifier).

#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"

namespace game {

class ShareManager : public engine::Component {
  public:
    static constexpr const char* kProductName = "Vantrel";

    // The invite progress; no step of the game updates it.
    engine::Ref<engine::Text> TotalInvitedTxt;
    std::vector<engine::Ref<engine::GameObject>> Locks;
    std::vector<int> RewardSats;

    // Copies the player's referral code to the clipboard and shares the invitation with it.
    void ShareCode();
    // Shares the game's name with its store page.
    void ShareBtn();
    void ShareTextAndURL(const std::string& text);
    void ShareTextAndURL(const std::string& text, const std::string& url);

    // The texts shared, for a referral code and for the game.
    static std::string InviteText(const std::string& referralCode);
    static std::string StorePage();
    static std::string PackagePage();
};

}  // namespace game
