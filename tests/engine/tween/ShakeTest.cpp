/*
 * Samples shake and punch tweens on a glm::vec3 and checks the offset from a fixed start. ShakeAt
 * and PunchAt build a new TweenManager for each sample and reach the wanted time in a single
 * Update, so samples share no state and are comparable only because the seed and the def match.
 * Most samples sit at segment ends, where a swing has its full size and the expected length is a
 * simple fraction of the strength.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/log/Log.h"
#include "engine/tween/Tween.h"

namespace engine {
namespace {

// Segment ends of a 1 s tween with vibrato 10: ten segments of length (i + 1) / 55 s.
float GrowingSegmentEnd(int segment) {
    // Sums the lengths up to this segment: (1 + 2 + ... + (segment + 1)) / 55. Segment 0 ends at
    // 2/110 = 0.018 s, segment 1 at 6/110 = 0.055 s and segment 9 at 110/110 = 1 s.
    return static_cast<float>((segment + 1) * (segment + 2)) / 110.0f;
}

class ShakeTest : public ::testing::Test {
  protected:
    // The offset from `start` after `time` seconds of a fresh shake, sampled in one update.
    glm::vec3 ShakeAt(const ShakeDef& def, float time, std::uint64_t seed = 7) {
        TweenManager tweens;
        // Seeded before the shake exists, so whatever it draws comes from this seed and two calls
        // with equal arguments agree.
        tweens.SetRandomSeed(seed);
        glm::vec3 v = start;
        tweens.Shake([&] { return v; }, [&](glm::vec3 x) { v = x; }, def);
        tweens.Update(time, time);
        return v - start;
    }
    glm::vec3 PunchAt(const PunchDef& def, float time) {
        TweenManager tweens;
        glm::vec3 v = start;
        tweens.Punch([&] { return v; }, [&](glm::vec3 x) { v = x; }, def);
        tweens.Update(time, time);
        return v - start;
    }

    glm::vec3 start{10.0f, 20.0f, 30.0f};
};

TEST_F(ShakeTest, SwingsShrinkBySizeOverSegmentsAndEndAtTheStart) {
    ShakeDef def;
    def.duration = 1.0f;
    def.strength = 2.0f;
    // Swing i has the size 2 * (1 - i / 10), so swing 3 reaches 1.4. The loop stops before the
    // tenth segment because that one ends at the start, which the last check covers.
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(glm::length(ShakeAt(def, GrowingSegmentEnd(i))), 2.0f - 0.2f * i, 1e-3f)
            << "swing " << i;
    }
    EXPECT_NEAR(glm::length(ShakeAt(def, 1.0f)), 0.0f, 1e-6f) << "a shake ends at its start";
}

TEST_F(ShakeTest, WithoutFadeOutSegmentsAreEqualAndSwingsKeepTheirSize) {
    ShakeDef def;
    def.duration = 1.0f;
    def.strength = 2.0f;
    def.fadeOut = false;
    for (int i = 0; i < 9; ++i) {
        // Equal segments last 0.1 s each, so swing 3 ends at 0.4 s, still with length 2.
        EXPECT_NEAR(glm::length(ShakeAt(def, 0.1f * (i + 1))), 2.0f, 1e-3f) << "swing " << i;
    }
}

TEST_F(ShakeTest, WithoutRandomnessEachSwingPointsBackTheWayItCame) {
    ShakeDef def;
    def.duration = 1.0f;
    def.randomness = 0.0f;
    // Two separate shakes, but with the same seed, so the second sample belongs to the same first
    // direction and can be compared with it.
    const glm::vec3 first = ShakeAt(def, GrowingSegmentEnd(0));
    const glm::vec3 second = ShakeAt(def, GrowingSegmentEnd(1));
    EXPECT_NEAR(first.z, 0.0f, 1e-6f) << "no random turn: the swing stays in the x-y plane";
    EXPECT_NEAR(second.x, -0.9f * first.x, 1e-4f);
    EXPECT_NEAR(second.y, -0.9f * first.y, 1e-4f);
}

TEST_F(ShakeTest, RandomTurnReachesDepthAndTheSeedRepeatsTheShake) {
    ShakeDef def;
    def.duration = 1.0f;
    bool reachedZ = false;
    for (int i = 0; i < 9; ++i) {
        const glm::vec3 a = ShakeAt(def, GrowingSegmentEnd(i), 3);
        const glm::vec3 b = ShakeAt(def, GrowingSegmentEnd(i), 3);
        EXPECT_EQ(a, b) << "the same seed must give the same swing " << i;
        // One swing may happen to lie almost flat, so it is enough that some swing of the nine
        // leaves the plane.
        reachedZ = reachedZ || std::fabs(a.z) > 0.05f;
    }
    EXPECT_TRUE(reachedZ);
    EXPECT_NE(ShakeAt(def, 0.05f, 3), ShakeAt(def, 0.05f, 4));
}

TEST_F(ShakeTest, PlanarShakeNeverLeavesTheXYPlane) {
    ShakeDef def;
    def.duration = 1.0f;
    def.keepToPlane = true;
    for (int i = 0; i < 9; ++i) {
        const glm::vec3 offset = ShakeAt(def, GrowingSegmentEnd(i));
        // Exact equality holds only if the written z is exactly 30; even a rounding error in z
        // would fail here.
        EXPECT_EQ(offset.z, 0.0f) << "swing " << i;
        EXPECT_NEAR(glm::length(offset), 1.0f - 0.1f * i, 1e-3f) << "swing " << i;
    }
}

TEST_F(ShakeTest, AxisStrengthClampsEveryAxisToItsOwnSize) {
    ShakeDef def;
    def.duration = 1.0f;
    def.hasAxisStrength = true;
    def.axisStrength = glm::vec3(0.5f, 0.0f, 0.0f);
    // Samples fall at 0.01, 0.08, ... 0.99 s, mostly inside swings, so the limit is checked on the
    // way as well as at the ends.
    for (float t = 0.01f; t < 1.0f; t += 0.07f) {
        const glm::vec3 offset = ShakeAt(def, t);
        EXPECT_LE(std::fabs(offset.x), 0.5f + 1e-5f) << "at " << t;
        EXPECT_EQ(offset.y, 0.0f) << "at " << t;
        EXPECT_EQ(offset.z, 0.0f) << "at " << t;
    }
}

TEST_F(ShakeTest, SnappingWritesWholeNumbers) {
    ShakeDef def;
    def.duration = 1.5f;
    def.strength = 25.0f;
    def.vibrato = 15;
    def.randomness = -30.0f;
    def.snapping = true;
    for (float t = 0.013f; t < 1.5f; t += 0.1f) {
        const glm::vec3 offset = ShakeAt(def, t);
        // `start` has whole coordinates, so the offset is whole exactly when the written position
        // is.
        EXPECT_EQ(offset, glm::round(offset)) << "at " << t;
    }
}

TEST_F(ShakeTest, TheTweensOwnEaseDoesNotBendTheShake) {
    TweenManager plain;
    TweenManager eased;
    glm::vec3 a{0.0f};
    glm::vec3 b{0.0f};
    ShakeDef def;
    def.duration = 1.0f;
    plain.Shake([&] { return a; }, [&](glm::vec3 x) { a = x; }, def);
    // Neither manager is seeded, so the exact match also needs both to begin with the same random
    // state. InBack first runs backwards, which would show clearly at 0.3 s if it were applied.
    eased.Shake([&] { return b; }, [&](glm::vec3 x) { b = x; }, def).SetEase(Ease::InBack);
    plain.Update(0.3f, 0.3f);
    eased.Update(0.3f, 0.3f);
    EXPECT_EQ(a, b);
}

TEST_F(ShakeTest, ZeroDurationCreatesNothing) {
    LogCapture log;
    TweenManager tweens;
    glm::vec3 v{0.0f};
    Tween shake = tweens.Shake([&] { return v; }, [&](glm::vec3 x) { v = x; }, ShakeDef{});
    PunchDef punch;
    // A real punch vector, so the missing duration is what gets the tween refused. Each refusal
    // gives an inactive handle and one warning.
    punch.punch = glm::vec3(1.0f);
    Tween punched = tweens.Punch([&] { return v; }, [&](glm::vec3 x) { v = x; }, punch);
    EXPECT_FALSE(shake.IsActive());
    EXPECT_FALSE(punched.IsActive());
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
}

TEST_F(ShakeTest, PunchSpringsBackPastTheStartAndSettles) {
    struct PunchCase {
        float elasticity;
        float time;
        float expectedX;  // offset along the punch direction
    };
    // Even segments swing along the punch by 1 - i / 10, odd ones go back by that size times the
    // elasticity: segment 1 at elasticity 0.5 gives -0.9 * 0.5 = -0.45. Half way through segment
    // 0, OutQuad gives 1 - 0.5 * 0.5 = 0.75.
    const PunchCase cases[] = {
        {1.0f, GrowingSegmentEnd(0) * 0.5f, 0.75f},  // half way through an OutQuad segment
        {1.0f, GrowingSegmentEnd(0), 1.0f},
        {1.0f, GrowingSegmentEnd(1), -0.9f},
        {1.0f, GrowingSegmentEnd(2), 0.8f},
        {1.0f, GrowingSegmentEnd(3), -0.7f},
        {0.5f, GrowingSegmentEnd(1), -0.45f},
        {0.0f, GrowingSegmentEnd(1), 0.0f},
        {1.0f, 1.0f, 0.0f},
    };
    for (const PunchCase& c : cases) {
        PunchDef def;
        def.duration = 1.0f;
        def.punch = glm::vec3(1.0f, 0.0f, 0.0f);
        def.elasticity = c.elasticity;
        const glm::vec3 offset = PunchAt(def, c.time);
        EXPECT_NEAR(offset.x, c.expectedX, 1e-3f)
            << "elasticity " << c.elasticity << " at " << c.time;
        EXPECT_EQ(offset.y, 0.0f);
    }
}

}  // namespace
}  // namespace engine
