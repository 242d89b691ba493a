/*
 * Keeps the menu's balance header in step with PlayfabGameController and passes its button presses
 * on to that controller. The balances are polled on each Update, so nothing has to notify the
 * header when they change. Start binds the buttons once, while the icon's pulse is switched only
 * when the Kovra balance moves between zero and above. The tournament buttons go through a free
 * function that also decides whether the tutorial is shown.
 */
#include "game/online/fetchBalance.h"

#include <cstdio>

#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/tween/Shortcuts.h"
#include "game/online/MyLeaderboardManager.h"
#include "game/online/PlayfabGameController.h"

namespace game {

namespace {

engine::Ref<fetchBalance>& Current() {
    static engine::Ref<fetchBalance> current;
    return current;
}

// Skips a button that is not assigned. The listener holds a reference to the header, so a press
// after the header is destroyed does nothing.
void Bind(const engine::Ref<engine::Button>& button, fetchBalance* header,
          void (fetchBalance::*handler)()) {
    if (!button) {
        return;
    }
    button->onClick.AddListener([ref = engine::Ref<fetchBalance>(header), handler] {
        if (fetchBalance* h = ref.Get()) {
            (h->*handler)();
        }
    });
}

}  // namespace

fetchBalance* fetchBalance::instance() {
    return Current().Get();
}

std::string fetchBalance::KovraLabel(float kovra) {
    // Large enough for any finite float: sign, 39 digits, point, 2 decimals, " kvr" and the
    // terminator come to 48.
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.2f kvr", static_cast<double>(kovra));
    return buffer;
}

void fetchBalance::Awake() {
    Current() = this;
}

void fetchBalance::Start() {
    Bind(btnRedeem, this, &fetchBalance::RedeemPanel);
    Bind(btnKovra, this, &fetchBalance::OpenTournament);
    Bind(btnLucky, this, &fetchBalance::LuckyPanel);
    Bind(btnShare, this, &fetchBalance::SharePanel);
    Bind(btnLeaderboard, this, &fetchBalance::LeaderboardPanel);
    Bind(btnTournament, this, &fetchBalance::OpenTournament);
    Bind(btnRefer, this, &fetchBalance::OpenReferrelPanel);
    Bind(btnFollow, this, &fetchBalance::FollowAndWinPanel);
}

void fetchBalance::Update() {
    PlayfabGameController* c = PlayfabGameController::Instance();
    if (c == nullptr) {
        return;
    }
    if (MenuSatValueTxt) {
        MenuSatValueTxt->SetText(std::to_string(c->Totalsats) + " sats");
    }
    if (kovraText) {
        kovraText->SetText(KovraLabel(c->TotalKovra));
    }
    const bool run = c->TotalKovra > 0;
    // Acts only on a change; restarting the tween every frame would hold the icon at its start.
    // Without an icon, animRunning stays as it was, so the pulse can still begin once one is
    // assigned.
    if (run != animRunning && kovraIcon) {
        animRunning = run;
        anim.Kill();
        // A killed tween can leave the icon part way, so the scale is put back to 1 before a new
        // pulse starts or the icon rests.
        kovraIcon->SetLocalScale({1, 1, 1});
        if (run) {
            // Goes from 1 to 1.15 in 0.6 seconds and back again, without end (-1).
            anim = engine::tween::Scale(*kovraIcon, 1.15f, 0.6f)
                       .SetEase(engine::Ease::Linear)
                       .SetLoops(-1, engine::LoopType::Yoyo);
        }
    }
}

void fetchBalance::OnDisable() {
    anim.Kill();
    // Clearing the flag lets the next Update after enabling see a change and restart the pulse if
    // Kovra is still held.
    animRunning = false;
    if (kovraIcon) {
        kovraIcon->SetLocalScale({1, 1, 1});
    }
}

void fetchBalance::ShowCountdown(const std::array<std::string, 4>& parts) {
    // The order fixes the meaning of `parts`: days, hours, minutes, seconds. An unassigned label
    // is skipped without shifting the others.
    const engine::Ref<engine::Text>* texts[4] = {&_menudaysText, &_menuHoursText, &_menuMinutesText,
                                                 &_menuSecondsText};
    for (int i = 0; i < 4; ++i) {
        if (*texts[i]) {
            (*texts[i])->SetText(parts[i]);
        }
    }
}

void fetchBalance::RedeemPanel() {
    if (auto* c = PlayfabGameController::Instance()) {
        c->OpenWithdrawPanel();
    }
}
void fetchBalance::LuckyPanel() {
    if (auto* c = PlayfabGameController::Instance()) {
        c->OpenLuckyWheelPanel();
    }
}
void fetchBalance::SharePanel() {
    if (auto* c = PlayfabGameController::Instance()) {
        c->OpenSharePanel();
    }
}
void fetchBalance::LeaderboardPanel() {
    if (auto* c = PlayfabGameController::Instance()) {
        c->OpenLeaderboardPanel();
    }
}
void fetchBalance::OpenReferrelPanel() {
    if (auto* c = PlayfabGameController::Instance()) {
        c->OpenReferPanel();
    }
}
void fetchBalance::FollowAndWinPanel() {
    if (auto* c = PlayfabGameController::Instance()) {
        c->OpenFollowAndWinPanel();
    }
}
void fetchBalance::RateUs(const std::string& url) {
    engine::Platform::OpenUrl(url);
}
void fetchBalance::MoreGames(const std::string& url) {
    engine::Platform::OpenUrl(url);
}
void fetchBalance::OpenLink(const std::string& url) {
    engine::Platform::OpenUrl(url);
}
void fetchBalance::OpenTournament() {
    // Inside the class this finds the free function, as the member has a different name.
    OpenTournamentPanel();
}

// Goes straight to the weekly tournament, without reading or advancing the tutorial counter.
void fetchBalance::TournamentBtn() {
    if (auto* c = PlayfabGameController::Instance()) {
        c->OpenTournamentView();
        c->ShowTournament("weekly");
    }
}

void OpenTournamentPanel() {
    PlayfabGameController* c = PlayfabGameController::Instance();
    MyLeaderboardManager* board = MyLeaderboardManager::instance();
    const int shown = engine::Prefs::GetInt(MyLeaderboardManager::kTutorialKey, 0);
    if (c != nullptr) {
        c->OpenTournamentView();
    }
    // Only the value 1 leads to the tutorial; the counter then becomes 2, so the next opening
    // shows the weekly tournament. The early return keeps that tournament from being requested
    // while the tutorial is up.
    if (shown == 1) {
        if (board != nullptr && board->leaderboardTutorial) {
            board->leaderboardTutorial->SetActive(true);
        }
        engine::Prefs::SetInt(MyLeaderboardManager::kTutorialKey, shown + 1);
        return;
    }
    if (c != nullptr) {
        c->ShowTournament("weekly");
    }
}

}  // namespace game
