// The claim's confetti: a burst that lives its lifetime on real time and then is gone.
#include "game/wheel/UiConfetti.h"

#include <gtest/gtest.h>

#include "engine/time/Time.h"
#include "tests/support/WorldFixture.h"

namespace game::FortuneWheel {
namespace {

class UiConfettiTest : public engine::testing::WorldFixture {};

TEST_F(UiConfettiTest, ABurstFallsAndGoesAfterItsLifetimeEvenWhileTheGameIsPaused) {
    auto* confetti = world().CreateObject("Confetti")->AddComponent<UiConfetti>();
    confetti->count = 40;
    confetti->lifetime = 1.0f;
    Step();
    EXPECT_FALSE(confetti->isPlaying());
    engine::Time::SetTimeScale(0);
    confetti->Play();
    EXPECT_EQ(confetti->aliveCount(), 40);
    StepSeconds(0.5);
    EXPECT_EQ(confetti->aliveCount(), 40);
    StepSeconds(0.6);
    EXPECT_FALSE(confetti->isPlaying());
    engine::Time::SetTimeScale(1);
}

}  // namespace
}  // namespace game::FortuneWheel
