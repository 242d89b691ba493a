#pragma once
// Network reachability, desktop form: a probe address (a setting) fetched on request; a
// connection failure or an HTTP error status means the network is down.

#include <functional>
#include <string>

#include "engine/net/Http.h"

namespace engine {

enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork,
};

class ReachabilityProbe {
  public:
    // `client` must outlive the probe.
    ReachabilityProbe(HttpClient& client, std::string probeUrl, double timeoutSeconds = 5.0);
    ~ReachabilityProbe();
    ReachabilityProbe(const ReachabilityProbe&) = delete;
    ReachabilityProbe& operator=(const ReachabilityProbe&) = delete;

    // Fetches the probe address once; `done` gets whether it answered. A probe still running is
    // replaced.
    void Probe(const std::function<void(bool reachable)>& done = {});
    bool IsProbing() const;

    // The last probe's verdict; reachable until a probe has said otherwise.
    static NetworkReachability Current();
    static void SetCurrent(NetworkReachability value);

  private:
    HttpClient& client;
    std::string url;
    double timeout;
    HttpRequestId pending;
};

}  // namespace engine
