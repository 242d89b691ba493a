#pragma once
// An opt-in aid for tests that drive the game's real window with real input events from
// outside the process: every few frames it writes where things are on the screen as JSON, so
// that the driver knows where to press. It reads the world and never changes it; the input
// still comes through the window system. Off unless `--ui-probe FILE` is given.
//
//   {"frame": 120, "scene": "GameScene", "screen": [540, 960],
//    "panels": ["HomePanel"],
//    "widgets": [{"name": "ButtonPlay", "path": "HomePanel/Root/ButtonPlay",
//                 "rect": [x, y, w, h], "hit": true, "sprite": "Sprites/UI/button_green",
//                 "texts": ["PLAY"]}],
//    "guards": [{"name": "Guard", "tag": "EnemyTut", "at": [x, y]}],
//    "player": [x, y]}
//
// Positions are window pixels, origin top-left, y down. A widget is a button, slider or input
// field that is shown and interactable; "hit" says whether a press at its centre reaches it
// (nothing drawn above it takes the press); "sprite" is its picture (empty without one) and
// "texts" the texts shown on it and inside it, in order. "player" is null outside a level.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Core.h"

namespace app {

// What the probe reports for this frame of `world`.
nlohmann::json DescribeScreen(engine::World& world, long frame);

class UiProbe {
  public:
    // Writes to `file` every `everyFrames` frames (and on the first).
    explicit UiProbe(std::string file, int everyFrames = 5);

    // Called once per frame after the world's step. The file is replaced whole (written
    // beside it, then renamed), so a reader never sees half of it.
    void AfterFrame(engine::World& world, long frame);

  private:
    std::string file;
    int everyFrames;
    bool warned = false;
};

}  // namespace app
