/*
 * Plays the hand's nudge on the virtual clock and samples its world position at chosen moments,
 * once with isUI set and once without. The hand hangs under a displaced parent, so the stroke is
 * measured from where the hand stands, not from the origin.
 */
#include "game/level/AnimHand.h"

#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "tests/support/WorldFixture.h"

namespace game {
namespace {

using engine::Vec3;

class AnimHandTest : public engine::testing::WorldFixture {};

TEST_F(AnimHandTest, NudgesBackAndForthForeverFourTenthsOfASecondEachWay) {
    struct Case {
        bool isUI;
        Vec3 stroke;  // offset at the far end
    };
    for (const Case& c : {Case{true, Vec3(0, -100, 0)}, Case{false, Vec3(-1.5f, 0, -1.5f)}}) {
        auto* root = world().CreateObject("Screen");
        root->transform().SetPosition(Vec3(5, 0, 5));
        auto* hand = world().CreateObject("Hand", &root->transform());
        hand->transform().SetLocalPosition(Vec3(10, 20, 0));
        const Vec3 home = hand->transform().position();
        hand->AddComponent<AnimHand>()->isUI = c.isUI;
        Step();  // first frame: the nudge starts
        const double t0 = clock().Now();
        struct Mark {
            double at;
            float fraction;  // of the stroke
        };
        // One way takes 0.4 s and a round trip 0.8 s, so 4.4 s is five round trips plus one way:
        // the far end again.
        for (const Mark& m :
             {Mark{0.2, 0.5f}, Mark{0.4, 1}, Mark{0.8, 0}, Mark{1.0, 0.5f}, Mark{4.4, 1}}) {
            StepSeconds(t0 + m.at - clock().Now());
            const Vec3 expected = home + c.stroke * m.fraction;
            const Vec3 p = hand->transform().position();
            // The tolerance grows with the stroke: 0.05 on an axis that stays put, 0.125 for a
            // stroke of 1.5, 5.05 for one of 100.
            EXPECT_NEAR(p.x, expected.x, 0.05f * (1 + std::abs(c.stroke.x)))
                << (c.isUI ? "screen" : "level") << " at " << m.at;
            EXPECT_NEAR(p.y, expected.y, 0.05f * (1 + std::abs(c.stroke.y)))
                << (c.isUI ? "screen" : "level") << " at " << m.at;
            EXPECT_NEAR(p.z, expected.z, 0.05f * (1 + std::abs(c.stroke.z)))
                << (c.isUI ? "screen" : "level") << " at " << m.at;
        }
        engine::DestroyImmediate(root);
    }
}

}  // namespace
}  // namespace game
