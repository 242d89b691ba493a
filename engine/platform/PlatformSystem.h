#pragma once
// Platform services in the frame loop: ended helper programs are reaped and queued deep links
// delivered at the start of every frame, on the main thread.

#include "engine/core/World.h"
#include "engine/platform/DeepLinks.h"
#include "engine/platform/Platform.h"

namespace engine {

class PlatformSystem : public WorldSystem {
  public:
    explicit PlatformSystem(World& /*world*/) {}
    void BeforeFrame() override {
        Platform::Poll();
        DeepLinks::Poll();
    }
};

}  // namespace engine
