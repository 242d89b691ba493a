/*
 * Checks the wheel's angle at moments spread over three turns, and that it holds still once
 * deactivated.
 */
#include "game/level/AutoRotate.h"

#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "tests/support/WorldFixture.h"

namespace game {
namespace {

class AutoRotateTest : public engine::testing::WorldFixture {};

TEST_F(AutoRotateTest, TurnsAFullCircleClockwiseEveryFifteenSecondsAndLoops) {
    auto* wheel = world().CreateObject("Rays");
    wheel->AddComponent<AutoRotate>();
    struct Case {
        double at;   // [s] since activation
        float zDeg;  // reported z angle, in [0, 360)
    };
    // Clockwise means a falling z angle at 360 / 15 = 24 degrees a second: 3.75 s gives -90,
    // reported as 270. The last two cases repeat angles of the first turn.
    const Case cases[] = {{3.75, 270}, {7.5, 180}, {11.25, 90}, {15 + 3.75, 270}, {30 + 7.5, 180}};
    const double t0 = clock().Now();
    for (const Case& c : cases) {
        StepSeconds(t0 + c.at - clock().Now());
        EXPECT_NEAR(wheel->transform().eulerAngles().z, c.zDeg, 1.0) << "at " << c.at << " s";
    }
}

TEST_F(AutoRotateTest, DeactivatingStopsTheTurn) {
    auto* wheel = world().CreateObject("Rays");
    wheel->AddComponent<AutoRotate>();
    StepSeconds(3.75);
    wheel->SetActive(false);
    // Read after the deactivation; two more seconds of turning would add 48 degrees.
    const engine::Quat held = wheel->transform().rotation();
    StepSeconds(2);
    EXPECT_LT(engine::math::Angle(wheel->transform().rotation(), held), 0.01f);
}

}  // namespace
}  // namespace game
