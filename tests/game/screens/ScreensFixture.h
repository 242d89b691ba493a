#pragma once
// A headless game scene for the screens: a fresh in-memory save, the shipped layouts and test
// maps, the level controller, and the screen manager on its canvas (540 x 960 screen). Taps
// go through the pointer and the UI's hit testing, as a player's would.

#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/ui/Ui.h"
#include "game/core/EventDispatcher.h"
#include "game/level/GameController.h"
#include "game/screens/UIManagerSystem.h"
#include "tests/support/ScriptedAdNetwork.h"
#include "tests/support/WorldFixture.h"

namespace game::testing {

class ScreensFixture : public engine::testing::WorldFixture {
  protected:
    ScreensFixture();
    ~ScreensFixture() override;

    // Builds the game scene (camera, sound, controller, manager) and runs its first frame.
    void BuildScene();
    UIManagerSystem& manager() { return *UIManagerSystem::Instance(); }
    GameController& controller() { return *GameController::Instance(); }
    engine::UiSystem& ui() { return world().GetSystem<engine::UiSystem>(); }

    // Taps the middle of `object`'s rectangle; false when the object is not shown.
    bool TapOn(const engine::GameObject* object);
    bool TapOn(const engine::Ref<engine::GameObject>& object) { return TapOn(object.Get()); }
    template <class C>
    bool TapOn(const engine::Ref<C>& component) {
        return component && TapOn(&component->gameObject());
    }
    // The stack's panels, bottom first, by class name.
    std::vector<std::string> StackNames();
    static bool Shown(const engine::GameObject* object) {
        return object != nullptr && object->activeInHierarchy();
    }
    static bool Shown(const engine::Ref<engine::GameObject>& object) { return Shown(object.Get()); }
    template <class C>
    static bool Shown(const engine::Ref<C>& component) {
        return component && Shown(&component->gameObject());
    }

    // Counts the screens' events.
    struct Events : EventSubscriber {
        int retry = 0, outTime = 0, deActiveFog = 0;
        void OnRetry() { ++retry; }
        void OnOutTime() { ++outTime; }
        void OnFog() { ++deActiveFog; }
    } events;
    // Every advert but the interstitial is ready; the counts are the advert manager's show calls.
    testing_support::ScriptedAdNetwork ads;
    int interstitials() { return ads.shows[engine::AdFormat::Interstitial]; }
    int rewardedAds() { return ads.shows[engine::AdFormat::Rewarded]; }
    engine::LogCapture logs;
};

}  // namespace game::testing
