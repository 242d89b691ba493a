#pragma once
// Plays frames of a test world that talks to a server, until something it waits for holds.

#include "engine/net/HttpSystem.h"

namespace testing_support {

// Calls `step` (one frame) until `done` holds, waiting up to 20 ms for network activity before
// a frame while requests are pending; returns `done()` after at most `maxFrames` frames.
template <class Step, class Done>
bool PumpUntil(Step&& step, Done&& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) {
            return true;
        }
        if (auto* client = engine::Http::Client(); client && client->PendingCount() > 0) {
            client->WaitForActivity(20);
        }
        step();
    }
    return done();
}

}  // namespace testing_support
