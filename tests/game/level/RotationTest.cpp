/*
 * Lets a tilted object turn for one second at several time scales and compares the turn it made
 * with 150 degrees times the scale.
 */
#include "game/level/Rotation.h"

#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "tests/support/WorldFixture.h"

namespace game {
namespace {

class RotationTest : public engine::testing::WorldFixture {};

TEST_F(RotationTest, TurnsAboutItsOwnUpAxisAtOneHundredFiftyDegreesPerSecondOfGameTime) {
    struct Case {
        float timeScale;
        float expectedDeg;  // after one second of real time
    };
    for (const Case& c : {Case{1, 150}, Case{0.5f, 75}, Case{0, 0}}) {
        auto* coin = world().CreateObject("Coin");
        // Tilted, so that turning about world up instead of its own would show.
        coin->transform().SetRotation(engine::math::Euler(engine::Vec3(90, 0, 0)));
        const engine::Quat start = coin->transform().rotation();
        coin->AddComponent<Rotation>();
        engine::Time::SetTimeScale(c.timeScale);
        Step(60);
        // The scale belongs to Time and not to the coin, so it is put back before the next case
        // builds its object.
        engine::Time::SetTimeScale(1);
        // Multiplying by the inverse of the start takes the tilt out and leaves the turn in the
        // coin's own frame.
        const engine::Quat turn = glm::inverse(start) * coin->transform().rotation();
        const engine::Quat expected = engine::math::Euler(engine::Vec3(0, c.expectedDeg, 0));
        EXPECT_LT(engine::math::Angle(turn, expected), 0.5f) << "time scale " << c.timeScale;
        engine::DestroyImmediate(coin);
    }
}

}  // namespace
}  // namespace game
