/*
 * Runs the fade on a sprite and reads its alpha at marks on the clock, for a limited and an
 * endless number of loops, then tries a fade that has no sprite.
 */
#include "game/level/AutoFade.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Core.h"
#include "tests/support/WorldFixture.h"

namespace game {
namespace {

class AutoFadeTest : public engine::testing::WorldFixture {};

TEST_F(AutoFadeTest, FadesOutAndBackTheAuthoredNumberOfTimesKeepingTheTint) {
    struct Mark {
        double at;    // [s] after the first frame
        float alpha;  // expected
    };
    struct Case {
        int loops;
        std::vector<Mark> marks;
    };
    // A loop is one way of 1 s, not a round trip: with 2 loops alpha goes from 1 to 0 and is back
    // at 1 by 2.0 s, where it stays. With -1 it goes on, so 3.0 s ends at 0 and 10.0 s at 1.
    const Case cases[] = {
        {2, {{0.5, 0.5f}, {1.0, 0.0f}, {1.5, 0.5f}, {2.0, 1.0f}, {3.0, 1.0f}}},
        {-1, {{1.0, 0.0f}, {2.0, 1.0f}, {3.0, 0.0f}, {10.0, 1.0f}}},
    };
    for (const Case& c : cases) {
        auto* glow = world().CreateObject("Glow");
        auto* sprite = glow->AddComponent<engine::SpriteRenderer>();
        sprite->SetColor(engine::Color(0.2f, 0.4f, 0.6f, 1));
        auto* fade = glow->AddComponent<AutoFade>();
        // The fields have to be filled in before the first frame, which starts the fade.
        fade->group = sprite;
        fade->durationFade = 1;
        fade->loops = c.loops;
        Step();  // first frame: the fade starts
        const double t0 = clock().Now();
        for (const Mark& m : c.marks) {
            StepSeconds(t0 + m.at - clock().Now());
            EXPECT_NEAR(sprite->color.a, m.alpha, 0.03f) << "loops " << c.loops << " at " << m.at;
            EXPECT_FLOAT_EQ(sprite->color.g, 0.4f) << "only the alpha changes";
        }
        engine::DestroyImmediate(glow);
    }
}

TEST_F(AutoFadeTest, WithoutASpriteItDoesNothing) {
    auto* fade = world().CreateObject("Glow")->AddComponent<AutoFade>();
    Step(3);
    EXPECT_FALSE(fade->group);
}

}  // namespace
}  // namespace game
