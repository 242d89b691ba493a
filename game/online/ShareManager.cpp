/*
 * Builds the texts a player shares and hands them to the platform. Both button actions compose
 * their text from the settings and end in an overload of ShareTextAndURL, which passes a single
 * string to Platform::ShareText. No field is changed on the way.
 */
#include "game/online/ShareManager.h"

#include "engine/platform/Platform.h"
#include "engine/settings/Settings.h"
#include "game/online/ReferralCodeDemo.h"

namespace game {

std::string ShareManager::StorePage() {
    return engine::Settings::Current().GetString("store.pageUrl");
}

std::string ShareManager::PackagePage() {
    const engine::Settings& s = engine::Settings::Current();
    return s.GetString("store.detailsUrl") + s.GetString("store.packageName");
}

std::string ShareManager::InviteText(const std::string& referralCode) {
    return "Install Vantrel now and earn 50 sats! Use my referral code on sign up and claim "
           "reward.\nReferral code: " +
           referralCode + "\nAvailable now on Android: " + StorePage() + " \nComing Soon on iOS";
}

void ShareManager::ShareCode() {
    std::string code;
    // The code comes from the ReferralCodeDemo on the same game object, so the two components must
    // sit together for a code to appear in the invitation.
    if (auto* referral = gameObject().GetComponent<ReferralCodeDemo>()) {
        code = referral->referralCode;
    }
    engine::Platform::SetClipboardText(code);
    ShareTextAndURL(InviteText(code));
}

void ShareManager::ShareBtn() {
    ShareTextAndURL(std::string("Hello, This is ") + kProductName, PackagePage());
}

void ShareManager::ShareTextAndURL(const std::string& text) {
    engine::Platform::ShareText(text);
}

void ShareManager::ShareTextAndURL(const std::string& text, const std::string& url) {
    engine::Platform::ShareText(text + "\n\n" + url);
}

}  // namespace game
