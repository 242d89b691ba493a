#pragma once
// A headless world with a fresh preference store, event dispatcher and level controller, and a
// scratch resource folder that a test fills with small level maps.

#include <filesystem>
#include <string>
#include <vector>

#include "game/core/EventDispatcher.h"
#include "game/level/GameController.h"
#include "tests/support/WorldFixture.h"

namespace game::testing {

class LevelFixture : public engine::testing::WorldFixture {
  protected:
    LevelFixture();
    ~LevelFixture() override;

    // Writes `json` as the resource at `path` ("Levels/Level_001") in the scratch folder.
    void WriteResource(const std::string& path, const std::string& json);
    // Points the resources at the repository's assets again (the shipped templates and maps).
    void UseShippedResources();

    GameController& controller() { return *gameController; }

    // Counts the records of every level event published while the fixture lives.
    struct Events : EventSubscriber {
        int startNewGame = 0, endGame = 0, activeFog = 0, onHitEnemy = 0, collectKey = 0;
        std::vector<EventKey::EndGame> ends;
        std::vector<EventKey::StartNewGame> starts;
        int lastTotalKeys = 0;
        void OnStart(EventKey::StartNewGame e) {
            ++startNewGame;
            starts.push_back(e);
        }
        void OnEnd(EventKey::EndGame e) {
            ++endGame;
            ends.push_back(e);
        }
        void OnFog() { ++activeFog; }
        void OnHit() { ++onHitEnemy; }
        void OnKey(EventKey::OnCollectKey e) {
            ++collectKey;
            lastTotalKeys = e.totalKeys;
        }
    } events;

    std::filesystem::path scratch;

  private:
    GameController* gameController = nullptr;
};

}  // namespace game::testing
