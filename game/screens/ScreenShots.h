#pragma once
// Pictures of the screens in typical states, drawn offscreen on a virtual clock with a saved
// state kept in memory (the player's own saved data is never touched).

#include <string>

namespace game {

// Saves loading.png, home.png, ingame.png, result_won.png, result_lost.png and rate_us.png into
// `folder` (created when missing). Returns 0, or 1 after logging what failed.
int CaptureScreens(const std::string& folder, int width = 540, int height = 960);

}  // namespace game
