/*
 * Keeps the handlers given to SetEvents and records requests in public members that a test can
 * read. Two requests can report by themselves: InitializeSdk while initializeAtOnce is set, and
 * Show while failShowAtOnce is set. Other reports come from the test through Fire, once SetEvents
 * has supplied the handlers.
 */
#pragma once
// An advert network for tests: every advert is ready unless told otherwise, each call is
// counted, and the test fires the network's reports itself, at once, in any order it wants.
//
//     testing_support::ScriptedAdNetwork ads;   // installed while it lives
//     ... ads.shows[AdFormat::Rewarded] ... ads.Fire().rewardReceived({"Reward", 1},
//     ads.Info(...));

#include <map>
#include <string>
#include <vector>

#include "engine/platform/AdNetwork.h"

namespace testing_support {

class ScriptedAdNetwork final : public engine::AdNetwork {
  public:
    ScriptedAdNetwork() { engine::AdNetwork::Install(this); }
    ~ScriptedAdNetwork() override {
        // Uninstalls only itself: if another network was installed meanwhile, that one stays
        // current.
        if (engine::AdNetwork::Current() == this) {
            engine::AdNetwork::Install(nullptr);
        }
    }
    // The installed pointer is this object's address, so a copy would hold its own counts without
    // being the network in use.
    ScriptedAdNetwork(const ScriptedAdNetwork&) = delete;
    ScriptedAdNetwork& operator=(const ScriptedAdNetwork&) = delete;

    void SetEvents(engine::AdNetworkEvents value) override { events = std::move(value); }
    void SetSdkKey(const std::string& key) override { sdkKey = key; }
    void InitializeSdk() override {
        // Set before the report, so a handler that asks IsInitialized already gets true. With
        // initializeAtOnce off the flag still turns true, but the event waits for the test.
        initialized = true;
        if (initializeAtOnce && events.sdkInitialized) {
            events.sdkInitialized();
        }
    }
    bool IsInitialized() const override { return initialized; }
    void Load(engine::AdFormat format, const std::string& unit) override {
        ++loads[format];
        loadUnits.push_back(unit);
    }
    bool IsReady(engine::AdFormat format, const std::string&) const override {
        // A format with no entry counts as ready; setting ready[format] to false makes just that
        // format unavailable.
        const auto it = ready.find(format);
        return it == ready.end() || it->second;
    }
    void Show(engine::AdFormat format, const std::string& unit) override {
        // Counted before the possible failure, so a failed show is included in the count.
        ++shows[format];
        if (failShowAtOnce && events.displayFailed) {
            events.displayFailed({engine::AdErrorCode::AdDisplayFailed, "scripted"},
                                 Info(format, unit));
        }
    }
    bool IsShowingFullscreen() const override { return false; }
    void CreateAdView(engine::AdFormat format, const std::string&,
                      engine::AdViewPosition p) override {
        // The unit is ignored, so a second view of the same format replaces the recorded position.
        created[format] = p;
    }
    void ShowAdView(engine::AdFormat format, const std::string&) override {
        viewShown[format] = true;
    }
    void HideAdView(engine::AdFormat format, const std::string&) override {
        viewShown[format] = false;
    }

    static engine::AdInfo Info(engine::AdFormat format, const std::string& unit = "unit") {
        engine::AdInfo info;
        info.format = format;
        info.adUnitId = unit;
        return info;
    }
    // The manager's handlers, to report through.
    const engine::AdNetworkEvents& Fire() const { return events; }

    // Reading with [] adds a missing format with the value 0, so a test can compare counts for
    // formats that were not requested.
    std::map<engine::AdFormat, int> loads;
    // Units of all formats share this one list, in the order of the Load calls.
    std::vector<std::string> loadUnits;
    std::map<engine::AdFormat, int> shows;
    std::map<engine::AdFormat, bool> ready;
    std::map<engine::AdFormat, engine::AdViewPosition> created;
    std::map<engine::AdFormat, bool> viewShown;
    std::string sdkKey;
    bool initialized = false;
    bool initializeAtOnce = true;
    bool failShowAtOnce = false;

  private:
    engine::AdNetworkEvents events;
};

}  // namespace testing_support
