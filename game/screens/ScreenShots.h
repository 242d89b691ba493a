#pragma once
// Pictures of the screens in typical states, drawn on a virtual clock with a saved state kept
// in memory (the player's own saved data is never touched).

#include <string>

#include "engine/render/Render.h"

namespace game {

// Saves loading.png, home.png, home_settings.png, home_toast.png, notice.png, ingame_fog.png,
// ingame_fog_button.png, ingame.png, result_won.png, result_lost.png and rate_us.png into
// `folder` (created when missing), drawn offscreen or, with RenderBackend::Window, in a real
// window. Returns 0, or 1 after logging what failed.
int CaptureScreens(const std::string& folder, int width = 540, int height = 960,
                   engine::RenderBackend backend = engine::RenderBackend::Offscreen);

}  // namespace game
