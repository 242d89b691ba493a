/*
 * Judges the network by fetching one address through the HTTP client. Both reply paths of a probe
 * end in one closure, which stores the verdict in a process-wide value before telling the caller.
 */
#include "engine/platform/Reachability.h"

#include "engine/log/Log.h"

namespace engine {

namespace {
NetworkReachability current = NetworkReachability::ReachableViaLocalAreaNetwork;
}

ReachabilityProbe::ReachabilityProbe(HttpClient& client, std::string probeUrl,
                                     double timeoutSeconds)
    : client(client), url(std::move(probeUrl)), timeout(timeoutSeconds) {}

ReachabilityProbe::~ReachabilityProbe() {
    // The reply callbacks hold `this`, so the request must not outlive the probe.
    client.Cancel(pending);
}

void ReachabilityProbe::Probe(const std::function<void(bool reachable)>& done) {
    client.Cancel(pending);
    HttpRequest request;
    request.url = url;
    request.timeoutSeconds = timeout;
    request.maxReplyBytes = 64u << 10;
    request.expectText = false;  // any page will do, even a binary one
    auto finish = [this, done](bool reachable) {
        // Cleared before `done` runs: a callback that starts a new probe would otherwise have its
        // fresh id wiped.
        pending = {};
        SetCurrent(reachable ? NetworkReachability::ReachableViaLocalAreaNetwork
                             : NetworkReachability::NotReachable);
        if (done) {
            done(reachable);
        }
    };
    pending = client.Send(
        request, [finish](const HttpResponse&) { finish(true); },
        [finish](const HttpResponse& r) {
            // A page too large still proves the network works.
            finish(r.error == HttpError::TooLarge);
        });
}

bool ReachabilityProbe::IsProbing() const {
    return client.IsPending(pending);
}

NetworkReachability ReachabilityProbe::Current() {
    return current;
}

void ReachabilityProbe::SetCurrent(NetworkReachability value) {
    // Logs only changes, so repeated probes with the same result stay quiet.
    if (value != current) {
        log::Info(value == NetworkReachability::NotReachable ? "[Network] not reachable"
                                                             : "[Network] reachable");
    }
    current = value;
}

}  // namespace engine
