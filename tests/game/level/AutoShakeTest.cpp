#include "game/level/AutoShake.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Core.h"
#include "tests/support/WorldFixture.h"

namespace game {
namespace {

using engine::Vec3;

class AutoShakeTest : public engine::testing::WorldFixture {
  protected:
    AutoShakeTest() {
        badge = world().CreateObject("Badge");
        badge->transform().SetPosition(kHome);
        shake = badge->AddComponent<AutoShake>();
    }

    bool AtHome() const { return badge->transform().position() == kHome; }

    // Steps whole frames until the clock reaches `until` [s] and says whether the badge was
    // away from home in any of them.
    bool MovedUntil(double until) {
        bool moved = false;
        while (clock().Now() < until) {
            Step();
            moved = moved || !AtHome();
        }
        return moved;
    }
    // Whether the badge stayed home in every frame until `until`.
    bool StillUntil(double until) {
        bool still = true;
        while (clock().Now() < until) {
            Step();
            still = still && AtHome();
        }
        return still;
    }

    static constexpr Vec3 kHome{100, 200, 0};
    engine::GameObject* badge = nullptr;
    AutoShake* shake = nullptr;
};

TEST_F(AutoShakeTest, ShakesForOneAndAHalfSecondsThenRestsThreeAndRepeats) {
    const double t0 = clock().Now();
    struct Window {
        double from, until;  // [s] after the start
        bool moving;
    };
    // A few frames are left unjudged around each edge: the shake starts with the next tween
    // pass and the rest with the pass after the shake's last one.
    const Window windows[] = {{0.0, 1.45, true},
                              {1.6, 4.45, false},
                              {4.6, 5.95, true},
                              {6.1, 8.95, false},
                              {9.1, 10.45, true}};
    for (const Window& w : windows) {
        MovedUntil(t0 + w.from);
        if (w.moving) {
            EXPECT_TRUE(MovedUntil(t0 + w.until)) << "shaking from " << w.from << " s";
        } else {
            EXPECT_TRUE(StillUntil(t0 + w.until)) << "resting from " << w.from << " s";
        }
    }
    EXPECT_TRUE(shake->isInit);
    EXPECT_EQ(shake->startPos, kHome);
}

TEST_F(AutoShakeTest, ShakeOffsetsAreWholeUnitsWithinTheStrength) {
    const double end = clock().Now() + AutoShake::kShakeSeconds;
    while (clock().Now() < end) {
        Step();
        const Vec3 offset = badge->transform().position() - kHome;
        for (int axis = 0; axis < 3; ++axis) {
            ASSERT_EQ(offset[axis], std::round(offset[axis])) << "snapped to whole units";
            ASSERT_LE(std::abs(offset[axis]), AutoShake::kStrength);
        }
    }
}

TEST_F(AutoShakeTest, ReactivatingRestartsTheCycleFromTheStartPosition) {
    const double t0 = clock().Now();
    MovedUntil(t0 + 0.7);
    badge->SetActive(false);
    StepSeconds(0.5);
    badge->SetActive(true);
    EXPECT_TRUE(AtHome()) << "put back where it stood in its first frame";
    const double t1 = clock().Now();
    EXPECT_TRUE(MovedUntil(t1 + 1.4));
    MovedUntil(t1 + 1.6);
    EXPECT_TRUE(StillUntil(t1 + 4.4)) << "one cycle only: the old one was stopped";
}

TEST_F(AutoShakeTest, ARestInterruptedByDeactivationStartsNoShakeOfItsOwn) {
    const double t0 = clock().Now();
    MovedUntil(t0 + 3.0);  // one shake, then well into the rest
    badge->SetActive(false);
    EXPECT_TRUE(StillUntil(t0 + 6.0)) << "no shake while inactive";
    badge->SetActive(true);
    const double t1 = clock().Now();
    EXPECT_TRUE(MovedUntil(t1 + 1.4));
    MovedUntil(t1 + 1.6);
    EXPECT_TRUE(StillUntil(t1 + 4.4)) << "the old rest did not start a second cycle";
}

}  // namespace
}  // namespace game
