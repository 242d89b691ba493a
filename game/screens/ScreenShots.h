#pragma once
// Pictures of the screens in typical states, drawn on a virtual clock with a saved state kept
// in memory (the player's own saved data is never touched).

#include <functional>
#include <string>
#include <vector>

#include "engine/render/Render.h"

namespace game {

// What a module built after the screens (the shop) is given to take its own pictures: `run`
// advances the virtual clock by that many seconds, `save` writes a PNG of that name into the
// folder.
struct ScreenShotSteps {
    std::function<void(double seconds)> run;
    std::function<bool(const std::string& file)> save;
};
// Takes more pictures on the booted game scene, starting and ending with no screen shown;
// returns false when one failed.
using MoreScreenShots = std::function<bool(const ScreenShotSteps&)>;

// Saves loading.png, home.png, home_settings.png, home_toast.png, notice.png, ingame_fog.png,
// ingame_fog_button.png, ingame.png, result_won.png, result_lost.png, rate_us.png,
// gift_box.png and gift_skin.png (a skin gift closed, then opened), prize_box.png and
// prize_box_keys.png (chests open, then the extra keys offered) into
// `folder` (created when missing), drawn offscreen or, with RenderBackend::Window, in a real
// window, then runs each of `more` after the home screen's pictures. Returns 0, or 1 after
// logging what failed.
int CaptureScreens(const std::string& folder, int width = 540, int height = 960,
                   engine::RenderBackend backend = engine::RenderBackend::Offscreen,
                   const std::vector<MoreScreenShots>& more = {});

}  // namespace game
