#pragma once
// The automatic player: plays one level of the game headless, on a virtual clock, only through
// the pointer as a person would: it looks at where the guards, the keys and the tutorial zones
// are, holds its finger on the ground or on a guard, and lets go.

#include <string>
#include <vector>

#include "engine/render/Render.h"

namespace autoplay {

struct Result {
    int level = 0;  // as the player counts levels, from 1
    std::string map;
    bool loaded = false;
    bool won = false;
    double seconds = 0;  // simulated time to the win (or to giving up)
    int eliminations = 0;
    int gems = 0;
    int hitsTaken = 0;
    int tries = 1;      // played in all, counting the one that won; 1: it won at the first
    std::string fault;  // a try that crashed or stopped without an outcome; empty when none
};

// How a level is played for a measurement: where the game draws, and where the wall time of
// each frame (the game's whole frame, drawing included, not the player's thinking) goes, and
// the processor time the thread spent on it (which a busy machine does not inflate by
// running others in between).
struct PlayHooks {
    engine::RenderBackend backend = engine::RenderBackend::Headless;
    std::vector<double>* frameMilliseconds = nullptr;     // appended to, one entry a frame
    std::vector<double>* frameCpuMilliseconds = nullptr;  // the same, processor time
    // How many tries a level may take: a lost try is played again from a checkpoint before
    // the loss (a copy of the process forked there). 1 plays the first try alone, as a
    // measurement must: the frames of other tries are played in other processes.
    int maxTries = 96;
};

// Plays level `level` (1 to 50 and beyond) for at most `maxSeconds` of simulated time; `seed`
// seeds the game's randomness (the guards' patrols), so a run can be repeated exactly.
Result PlayLevel(int level, double maxSeconds = 240.0, unsigned seed = 2024,
                 const PlayHooks& hooks = {});

// One line of the results table, and its header.
std::string TableHeader();
std::string TableRow(const Result& r);

}  // namespace autoplay
