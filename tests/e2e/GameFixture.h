#pragma once
// The whole game booted headless on the virtual clock, driven by the pointer: the saved data in
// a temporary file, the boot scene, the game scene and its screens.

#include <filesystem>
#include <functional>

#include "engine/core/Core.h"
#include "game/screens/HomePanel.h"
#include "game/screens/ResultPanel.h"
#include "tests/support/WorldFixture.h"

namespace game::testing {

class GameFixture : public engine::testing::WorldFixture {
  protected:
    GameFixture();
    ~GameFixture() override;

    // Opens the saved data and loads the boot scene.
    void Boot();
    // Opens the saved data and boots the game up to its home screen; the levels played are the
    // small test maps.
    HomePanel& BootToHome();
    // Taps the middle of a shown widget; false (and no tap) when it is not shown.
    bool TapOn(const engine::GameObject& object);
    // Taps play and wins the level by holding the pointer on each guard in turn; returns the
    // result screen with its collect button shown (null, with a failure, when that goes wrong).
    ResultPanel* PlayAndWin(HomePanel& home);
    ResultPanel* PlayAndWinLevelOne(HomePanel& home) { return PlayAndWin(home); }

    std::filesystem::path prefsFile;
    // Called by Boot right after the saved data is opened, before the first scene loads.
    std::function<void()> afterPrefsOpen;
    // Called by PlayAndWin while the level is in play: when the pointer first holds a guard,
    // and each time a guard falls and others are left.
    std::function<void()> midLevel;
    // Boot adds the online panels to the game scene.
    bool online = false;
};

}  // namespace game::testing
