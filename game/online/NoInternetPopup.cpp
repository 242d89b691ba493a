/*
 * Polls the active scene each update and runs the network check when its name or index differs
 * from the one remembered. Two flags record whether this component paused time or sound, so Retry
 * undoes just what OnSceneChanged did.
 */
#include "game/online/NoInternetPopup.h"

#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "engine/platform/Reachability.h"
#include "engine/prefs/Prefs.h"
#include "engine/time/Time.h"

namespace game {

namespace {

bool Unreachable() {
    return engine::ReachabilityProbe::Current() == engine::NetworkReachability::NotReachable;
}

}  // namespace

AdsRemoteSettings::Values AdsRemoteSettings::Current() {
    Values out;
    if (const auto* asset = engine::Resources::Load<AdsRemoteSettings>(kAssetPath)) {
        out.ShowInternetPopup = asset->ShowInternetPopup;
    }
    const std::string stored = engine::Prefs::GetString(kPrefsKey, "");
    // Nothing stored yet: the asset's value, or the built-in true without an asset, is written and
    // returned.
    if (stored.empty()) {
        engine::Prefs::SetString(
            kPrefsKey, nlohmann::json{{"ShowInternetPopup", out.ShowInternetPopup}}.dump());
        return out;
    }
    // With exceptions turned off, malformed text gives a discarded value, which fails the
    // is_object test and leads to the warning; `out` then keeps the asset's value.
    const nlohmann::json saved = nlohmann::json::parse(stored, nullptr, false);
    if (saved.is_object() && saved.contains("ShowInternetPopup") &&
        saved["ShowInternetPopup"].is_boolean()) {
        out.ShowInternetPopup = saved["ShowInternetPopup"].get<bool>();
    } else {
        engine::log::Warning("the stored remote settings are not readable; using the defaults");
    }
    return out;
}

void NoInternetPopup::Start() {
    startedAt = engine::Time::realtimeSinceStartup();
    if (engine::World* w = gameObject().world()) {
        // Remembering the starting scene keeps the first Update from taking it for a change.
        sceneName = w->activeSceneName();
        sceneIndex = w->activeSceneIndex();
    }
}

void NoInternetPopup::Update() {
    engine::World* w = gameObject().world();
    if (w == nullptr ||
        (w->activeSceneName() == sceneName && w->activeSceneIndex() == sceneIndex)) {
        return;
    }
    // Stored before the check, so a change during the grace period is dropped, not postponed: one
    // at 2 seconds shows nothing until the scene changes again.
    sceneName = w->activeSceneName();
    sceneIndex = w->activeSceneIndex();
    OnSceneChanged();
}

void NoInternetPopup::OnSceneChanged() {
    if (engine::Time::realtimeSinceStartup() - startedAt < kGraceSeconds ||
        !AdsRemoteSettings::Current().ShowInternetPopup || !Unreachable()) {
        return;
    }
    if (Popup) {
        Popup->SetActive(true);
    }
    // The flag keeps a second scene change from pausing again while the popup is still up.
    if (PauseTimeScale && !paused) {
        engine::Time::SetTimeScale(0);
        paused = true;
    }
    if (MuteAudioListner && !muted) {
        engine::AudioListener::SetPause(true);
        muted = true;
    }
}

void NoInternetPopup::Retry() {
    if (Unreachable()) {
        return;
    }
    if (Popup) {
        Popup->SetActive(false);
    }
    if (paused) {
        engine::Time::SetTimeScale(1);
        paused = false;
    }
    if (muted) {
        engine::AudioListener::SetPause(false);
        muted = false;
    }
}

}  // namespace game
