#pragma once
// Pictures of the wallet's screens for `--screens`: the locked withdrawal button with its
// countdown, the offline banner and popup. The states are set here, so the pictures do not
// depend on a backend.

#include <functional>
#include <string>

#include "engine/core/Core.h"

namespace game {

// `run` advances the game by some seconds, `save` writes the screen under a file name.
bool CaptureWallet(engine::World& world, const std::function<void(double seconds)>& run,
                   const std::function<bool(const std::string& name)>& save);

}  // namespace game
