/*
 * Turns a press on a link button into one payment. VisitUrl opens the page and sets isVisiting;
 * the next OnApplicationFocus call sees that flag and sends a claim through the shared
 * PlayfabGameController. A paid reply clears the flag, stores the preference and shows the mark,
 * while claiming keeps focus changes during the wait from sending a second claim.
 */
#include "game/online/OpenUrl.h"

#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/settings/Settings.h"
#include "game/core/Shown.h"
#include "game/online/PlayfabGameController.h"

namespace game {

namespace {
// Compared with the server's refusal text letter for letter, so other wording would leave the page
// unmarked on this device.
constexpr const char* kAlreadyPaid = "This page has already paid its reward.";
}

void OpenUrl::Awake() {
    if (url.empty()) {
        url = engine::Settings::Current().GetString("links.followAndWin." +
                                                    std::to_string(linkIndex));
    }
    playfabGameController = engine::Ref<PlayfabGameController>(PlayfabGameController::Instance());
    ShowCheck(IsPaid());
    if (auto* button = gameObject().GetComponent<engine::Button>()) {
        button->onClick.AddListener([self = engine::Ref<OpenUrl>(this)] {
            if (OpenUrl* link = self.Get()) {
                link->VisitUrl();
            }
        });
    }
}

bool OpenUrl::IsPaid() const {
    return !url.empty() && engine::Prefs::GetInt(url, 0) != 0;
}

void OpenUrl::VisitUrl() {
    if (url.empty()) {
        return;
    }
    if (isRewarding) {
        isVisiting = true;
    }
    engine::Platform::OpenUrl(url);
}

void OpenUrl::OnApplicationFocus(bool) {
    if (!isVisiting || claiming) {
        return;
    }
    if (IsPaid()) {
        ShowCheck(true);
        isVisiting = false;
        return;
    }
    // Looked up again because the controller may not have existed when Awake ran.
    if (!playfabGameController) {
        playfabGameController =
            engine::Ref<PlayfabGameController>(PlayfabGameController::Instance());
    }
    PlayfabGameController* online = playfabGameController.Get();
    // isVisiting stays set here, so the next focus change tries the claim again even without a new
    // press.
    if (online == nullptr || !online->IsSignedIn()) {
        // Kept for the next visit: a page pays only once the server has paid it.
        Say("No connection to the server: visit again later for your " + std::to_string(kReward) +
            " sats.");
        return;
    }
    claiming = true;
    engine::Ref<OpenUrl> self(this);
    online->AddPointForLink(kReward, url, [self](bool paid, const std::string& message) {
        OpenUrl* link = self.Get();
        if (link == nullptr) {
            return;
        }
        // Cleared on refusals too; otherwise one failed claim would block later ones.
        link->claiming = false;
        // The server's own record of a paid page also marks it here (a device that forgot).
        if (paid || message == kAlreadyPaid) {
            link->isVisiting = false;
            engine::Prefs::SetInt(link->url, 1);
            link->ShowCheck(true);
        }
        link->Say(paid ? "+" + std::to_string(kReward) + " sats" : message);
    });
}

void OpenUrl::ShowCheck(bool shown) {
    SetShown(checkImage, shown);
}

void OpenUrl::Say(const std::string& text) {
    if (messageText) {
        messageText->SetText(text);
    }
}

}  // namespace game
