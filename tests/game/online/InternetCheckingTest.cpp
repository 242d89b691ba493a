/*
 * Checks how the game reacts to a lost network, once by probing a server and once by reading the
 * last known verdict. The checker probes the emulator at intervals, and the tests choose the
 * answer through the emulator's "/faults" hook. The popup tests send no probe: they set the
 * reachability verdict by hand and then change scenes. That verdict and the emulator are shared
 * beyond a single test, so the fixtures put back what they changed.
 */
#include "game/online/InternetChecking.h"

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/platform/Reachability.h"
#include "engine/prefs/Prefs.h"
#include "engine/time/Time.h"
#include "game/online/NoInternetPopup.h"
#include "tests/game/online/OnlineFixture.h"

namespace game {
namespace {

// Needs the running emulator. A failed ASSERT in SetUp keeps the test body from running, while
// TearDown still runs.
class InternetCheckingTest : public testing::OnlineFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(EmulatorRunning()) << testing::Emulator::Shared().error();
        UseBackend();
    }
    void TearDown() override {
        // The fault lives in the shared emulator, so a 503 left behind would also answer the
        // probes of later tests.
        testing::Emulator::Shared().Hook("/faults", R"({"probeStatus": null})");
        engine::ReachabilityProbe::SetCurrent(
            engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    }
    // Both objects are inactive while they are wired, so the checker becomes active only once it
    // has its panel. The panel is handed back through the reference parameter.
    InternetChecking& MakeChecker(engine::GameObject*& panel) {
        panel = world().CreateObject("NoConnection");
        panel->SetActive(false);
        engine::GameObject* object = world().CreateObject("Checker");
        object->SetActive(false);
        auto* checking = object->AddComponent<InternetChecking>();
        checking->InternetConnectionPanel = engine::Ref<engine::GameObject>(panel);
        object->SetActive(true);
        return *checking;
    }
};

TEST_F(InternetCheckingTest, TheFirstProbeWaitsOneIntervalAndThePanelFollowsEachVerdict) {
    ASSERT_TRUE(testing::Emulator::Shared().Hook("/faults", R"({"probeStatus": 503})"));
    engine::GameObject* panel = nullptr;
    auto& checking = MakeChecker(panel);
    StepSeconds(4.9);
    EXPECT_FALSE(panel->activeSelf()) << "no probe before the interval";
    EXPECT_TRUE(checking.IsConnected());
    // The verdict depends on a reply from the server, so the test pumps until the panel changes
    // instead of relying on a fixed number of steps.
    ASSERT_TRUE(Pump([&] { return panel->activeSelf(); })) << "an error status means offline";
    EXPECT_FALSE(checking.IsConnected());
    EXPECT_EQ(engine::ReachabilityProbe::Current(), engine::NetworkReachability::NotReachable);

    ASSERT_TRUE(testing::Emulator::Shared().Hook("/faults", R"({"probeStatus": null})"));
    // Clearing the fault changes nothing by itself; the panel goes only after the next probe, one
    // five-second interval later.
    StepSeconds(5.0);
    ASSERT_TRUE(Pump([&] { return !panel->activeSelf(); })) << "the panel goes with the network";
    EXPECT_TRUE(checking.IsConnected());
}

TEST_F(InternetCheckingTest, AnUnreachableProbeShowsThePanel) {
    // Replaces the address set in SetUp. No HTTP status comes back at all here, unlike the 503 of
    // the test above.
    UseBackend("http://127.0.0.1:9");  // nothing listens there
    engine::GameObject* panel = nullptr;
    auto& checking = MakeChecker(panel);
    StepSeconds(5.0);
    ASSERT_TRUE(Pump([&] { return panel->activeSelf(); }));
    EXPECT_FALSE(checking.IsConnected());
}

// Drives the popup without the emulator. The popup may leave the time scale at 0, so TearDown sets
// it back to 1.
class NoInternetPopupTest : public testing::OnlineFixture {
  protected:
    void TearDown() override {
        engine::ReachabilityProbe::SetCurrent(
            engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        engine::Time::SetTimeScale(1);
    }
    NoInternetPopup& MakePopup() {
        // Two empty scenes give the tests something to switch between. The popup and its view are
        // both kept alive, because they must outlast those switches.
        world().AddScene("A", [](engine::World&) {});
        world().AddScene("B", [](engine::World&) {});
        world().LoadSceneNow("A");
        engine::GameObject* object = world().CreateObject("NoInternet");
        world().KeepAlive(object);
        auto* popup = object->AddComponent<NoInternetPopup>();
        engine::GameObject* view = world().CreateObject("Popup");
        world().KeepAlive(view);
        view->SetActive(false);
        popup->Popup = engine::Ref<engine::GameObject>(view);
        popup->PauseTimeScale = true;
        popup->MuteAudioListner = true;
        Step();
        return *popup;
    }
};

TEST_F(NoInternetPopupTest, ASceneChangeWithoutNetworkShowsThePopupUntilARetryFindsIt) {
    auto& popup = MakePopup();
    engine::ReachabilityProbe::SetCurrent(engine::NetworkReachability::NotReachable);
    world().LoadSceneNow("B");
    Step();
    EXPECT_FALSE(popup.Popup->activeSelf()) << "not in the first three seconds";

    // Waiting gets past the quiet first three seconds, and a second scene change then brings up
    // the popup.
    StepSeconds(3.0);
    world().LoadSceneNow("A");
    Step();
    ASSERT_TRUE(popup.Popup->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_TRUE(engine::AudioListener::pause());

    popup.Retry();
    EXPECT_TRUE(popup.Popup->activeSelf()) << "still offline: the retry does nothing";
    engine::ReachabilityProbe::SetCurrent(
        engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    popup.Retry();
    EXPECT_FALSE(popup.Popup->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(engine::AudioListener::pause());
}

TEST_F(NoInternetPopupTest, TheStoredRemoteSettingWinsOverTheAsset) {
    auto& popup = MakePopup();
    EXPECT_TRUE(AdsRemoteSettings::Current().ShowInternetPopup) << "the asset's value";
    EXPECT_FALSE(engine::Prefs::GetString(AdsRemoteSettings::kPrefsKey, "").empty())
        << "stored on the first read";
    // The setting is changed after the popup exists and after Current() was first read, so the new
    // value must still be picked up at the scene change.
    engine::Prefs::SetString(AdsRemoteSettings::kPrefsKey, R"({"ShowInternetPopup":false})");
    engine::ReachabilityProbe::SetCurrent(engine::NetworkReachability::NotReachable);
    // Past the first three seconds, only the setting can be what keeps the popup away.
    StepSeconds(3.0);
    world().LoadSceneNow("B");
    Step();
    EXPECT_FALSE(popup.Popup->activeSelf()) << "the popup is switched off remotely";
}

}  // namespace
}  // namespace game
