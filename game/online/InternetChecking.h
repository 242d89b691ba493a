#pragma once
// Probes the network every `checkInterval` seconds of real time (the first probe one interval
// after activation) at the probe address (setting "connectivity.probeUrl"), and shows
// `InternetConnectionPanel` while the probe cannot connect or answers with an error status.
// Each verdict also becomes the device's reachability flag.

#include <memory>

#include "engine/core/Core.h"
#include "engine/platform/Reachability.h"

namespace game {

class InternetChecking : public engine::Component {
  public:
    engine::Ref<engine::GameObject> InternetConnectionPanel;
    float checkInterval = 5.0f;  // [s] of real time

    bool IsConnected() const { return isConnected; }

    void OnEnable() override;
    void OnDisable() override;

  private:
    engine::Coroutine CheckForever();
    std::unique_ptr<engine::ReachabilityProbe> probe;
    bool isConnected = true;
};

}  // namespace game
