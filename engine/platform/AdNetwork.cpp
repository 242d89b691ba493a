/*
 * Holds one process-wide pointer to the advert network, which Install overwrites and Current
 * reads, and gives advert formats their fixed text names.
 */
#include "engine/platform/AdNetwork.h"

namespace engine {

namespace {

// Returns a reference so that Install can assign through it; the pointer is null until then.
AdNetwork*& Installed() {
    static AdNetwork* network = nullptr;
    return network;
}

}  // namespace

const char* AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::RewardedInterstitial:
            return "rewarded-interstitial";
        case AdFormat::Banner:
            return "banner";
        case AdFormat::MRec:
            return "mrec";
        case AdFormat::AppOpen:
            return "app-open";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "unknown";
}

AdNetwork* AdNetwork::Current() {
    return Installed();
}

void AdNetwork::Install(AdNetwork* network) {
    Installed() = network;
}

}  // namespace engine
