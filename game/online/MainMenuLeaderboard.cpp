/*
 * Keeps the profile header current by polling instead of listening for changes. Each activation
 * starts two coroutines: one waits for a stored display name, shows it and ends, and the other
 * rewrites the balances about once a second. The tournament timer button, which belongs to another
 * header component, appears once a name is known and is hidden again when this object is disabled.
 */
#include "game/online/MainMenuLeaderboard.h"

#include <charconv>

#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "game/online/PlayfabGameController.h"
#include "game/online/fetchBalance.h"

namespace game {

// `to_chars` writes the fewest digits that read back as the same float: 12.5 gives "12.5", where
// `std::to_string` would give "12.500000".
std::string MainMenuLeaderboard::DefaultNumber(float value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

void MainMenuLeaderboard::Start() {
    if (btnTournament) {
        // The button may outlive this component, so the listener holds a reference and a late
        // click does nothing.
        btnTournament->onClick.AddListener([ref = engine::Ref<MainMenuLeaderboard>(this)] {
            if (ref) {
                ref->OpenTournament();
            }
        });
    }
}

void MainMenuLeaderboard::OnEnable() {
    StartCoroutine(NameCheck());
    StartCoroutine(Balances());
}

void MainMenuLeaderboard::OnDisable() {
    if (PlayfabGameController::Instance() != nullptr) {
        if (fetchBalance* header = fetchBalance::instance();
            header && header->LeaderboardTimerBtn) {
            header->LeaderboardTimerBtn->SetActive(false);
        }
    }
}

engine::Coroutine MainMenuLeaderboard::NameCheck() {
    co_await engine::WaitForSecondsRealtime(0.5f);
    // The name may be stored only after the menu has opened, so this looks again every 0.1 s.
    // After the first hit it stops; a later change of name shows at the next activation.
    for (;;) {
        const std::string name = engine::Prefs::GetString(PlayfabGameController::kDisplayNameKey);
        if (!name.empty()) {
            if (userProfileName) {
                userProfileName->SetText(name);
            }
            if (fetchBalance* header = fetchBalance::instance();
                header && header->LeaderboardTimerBtn) {
                header->LeaderboardTimerBtn->SetActive(true);
            }
            co_return;
        }
        co_await engine::WaitForSecondsRealtime(0.1f);
    }
}

engine::Coroutine MainMenuLeaderboard::Balances() {
    co_await engine::WaitForSecondsRealtime(0.25f);
    // Has no end of its own; it runs until the coroutine is stopped with the object's activation.
    for (;;) {
        UpdateSatsKovra();
        co_await engine::WaitForSecondsRealtime(1.0f);
    }
}

void MainMenuLeaderboard::UpdateSatsKovra() {
    if (txt_kovra) {
        txt_kovra->SetText(
            DefaultNumber(engine::Prefs::GetFloat(PlayfabGameController::kKovraKey, 0)) + " kovra");
    }
    if (txt_sats) {
        // The kovra balance comes from the saved preferences, but sats live in the controller, so
        // they read 0 until it exists.
        const PlayfabGameController* c = PlayfabGameController::Instance();
        txt_sats->SetText(std::to_string(c != nullptr ? c->Totalsats : 0) + " sats");
    }
}

void MainMenuLeaderboard::OpenTournament() {
    OpenTournamentPanel();
}

void MainMenuLeaderboard::OpenURL(const std::string& url) {
    engine::Platform::OpenUrl(url);
}

}  // namespace game
