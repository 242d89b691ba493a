/*
 * Signs the device in to PlayFab at most once per component, using the authored id or else the
 * device's identifier. The client is configured before the login call.
 */
#include "game/online/PlayfabManager.h"

#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/settings/Settings.h"

namespace game {

void PlayfabManager::OnEnable() {
    if (started) {
        return;
    }
    // Set before the request goes out, so enabling the component again does not retry a failed
    // sign-in.
    started = true;
    playFab.Configure(PlayFabClient::FromSettings(titleId));
    std::string id = customId;
    if (id.empty()) {
        id = engine::Platform::DeviceIdentifier(engine::UserDataFolder(
            engine::Settings::Current().GetString("game.dataFolderName", "vantrel")));
    }
    playFab.LoginWithCustomID(
        id, true, nullptr, this,
        [](const nlohmann::json&) { engine::log::Info("[PlayFab] signed in"); },
        [](const PlayFabError& error) {
            engine::log::Warning("[PlayFab] sign-in failed: " + error.GenerateErrorReport());
        });
}

}  // namespace game
