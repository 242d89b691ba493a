#include "game/online/InternetChecking.h"

#include "engine/net/HttpSystem.h"
#include "engine/settings/Settings.h"

namespace game {

void InternetChecking::OnEnable() {
    // One endless routine per activation; it ends with the object's activation.
    StartCoroutine(CheckForever());
}

void InternetChecking::OnDisable() {
    probe.reset();
}

engine::Coroutine InternetChecking::CheckForever() {
    for (;;) {
        co_await engine::WaitForSecondsRealtime(checkInterval);
        engine::HttpClient* client = engine::Http::Client();
        if (client == nullptr) {
            continue;
        }
        if (probe == nullptr) {
            probe = std::make_unique<engine::ReachabilityProbe>(
                *client, engine::Settings::Current().GetString("connectivity.probeUrl"));
        }
        bool answered = false;
        bool reachable = true;
        probe->Probe([&answered, &reachable](bool up) {
            answered = true;
            reachable = up;
        });
        // The probe's callback runs from the frame loop while this routine waits; the routine
        // and the probe end together, so the captured locals outlive the callback.
        co_await engine::WaitUntil([&answered] { return answered; });
        isConnected = reachable;
        if (InternetConnectionPanel) {
            InternetConnectionPanel->SetActive(!isConnected);
        }
    }
}

}  // namespace game
