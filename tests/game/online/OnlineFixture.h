#pragma once
// A headless world with the online panels of the game, signed in to the backend emulator, with
// the preferences in memory.

#include <string>

#include "engine/core/Core.h"
#include "engine/net/HttpSystem.h"
#include "game/online/PlayfabGameController.h"
#include "tests/game/online/Emulator.h"
#include "tests/support/NetworkPump.h"
#include "tests/support/WorldFixture.h"

namespace game::testing {

class OnlineFixture : public engine::testing::WorldFixture {
  protected:
    OnlineFixture();
    ~OnlineFixture() override;

    // Settings that point the client at `baseUrl` (the emulator when empty).
    void UseBackend(const std::string& baseUrl = {});
    // Instantiates the online panels as the game scene does; `customId` names the player.
    PlayfabGameController& CreateController(const std::string& customId, bool signIn = true);
    // Steps frames, waiting for network activity between them, until `done` holds.
    template <class F>
    bool Pump(F&& done, int maxFrames = 600) {
        return testing_support::PumpUntil([this] { Step(); }, done, maxFrames);
    }
    // Steps until no request is pending (and one more frame to run their callbacks).
    void Settle(int maxFrames = 600);

    bool EmulatorRunning();
    PlayfabGameController* controller = nullptr;
    std::string settingsFile;
};

}  // namespace game::testing
