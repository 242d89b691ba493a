#pragma once
// At each scene change, once 3 seconds of real time have passed since it started, shows
// `Popup` when the device reports no network and the remote setting `ShowInternetPopup` is on;
// optionally pauses the game and its sound until the player retries with the network back.
//
// `AdsRemoteSettings` comes from the data asset "RemoteSettings"; the first run stores it as
// JSON under the preference "AdsSettings_Key", and from then on the stored text wins over the
// asset's values.

#include <string>

#include "engine/core/Core.h"

namespace game {

class AdsRemoteSettings : public engine::Component {
  public:
    static inline const std::string kAssetPath = "RemoteSettings";
    static inline const std::string kPrefsKey = "AdsSettings_Key";

    bool ShowInternetPopup = true;

    struct Values {
        bool ShowInternetPopup = true;
    };
    // The asset's record, overridden by the stored one (which is written on the first call).
    static Values Current();
};

class NoInternetPopup : public engine::Component {
  public:
    static constexpr double kGraceSeconds = 3.0;  // [s] of real time after start

    engine::Ref<engine::GameObject> Popup;
    bool PauseTimeScale = false;
    bool MuteAudioListner = false;

    // The popup's button: does nothing while the network is down; otherwise hides the popup
    // and undoes the pause and the mute.
    void Retry();
    // What a scene change does; exposed for tests.
    void OnSceneChanged();

    void Start() override;
    void Update() override;

  private:
    double startedAt = 0;
    std::string sceneName;
    int sceneIndex = -1;
    bool paused = false;
    bool muted = false;
};

}  // namespace game
