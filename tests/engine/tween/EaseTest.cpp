/*
 * Compares EaseValue with worked-out numbers and with properties shared by the curves. The short
 * call takes an ease and a position, the long one adds duration, overshoot and period, and both
 * are tested because the Flash count differs between them. Two tests walk the Ease enumeration by
 * number, and the last turns each name back into its value through ParseEase.
 */
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

struct EaseCase {
    Ease ease;
    float u;
    float expected;
};

// Values worked out by hand from the curve formulas, with the defaults a tween gets from
// SetEase(ease) alone (overshoot 1.70158, period 0, Flash count truncated to 1).
TEST(EaseTest, CurvesMatchHandComputedValues) {
    // Some values can be followed by hand: OutQuad at 0.25 is 1 - 0.75 * 0.75 = 0.4375, and InExpo
    // at 0.5 is 2 to the power -5 = 0.03125. InExpo at 1e-4 is already near 0.00098 although it is
    // exactly 0 at 0, so the start is a case of its own. InBounce mirrors OutBounce: at 0.25 it is
    // 1 - 0.97265625 = 0.02734375.
    const EaseCase cases[] = {
        {Ease::Linear, 0.0f, 0.0f},
        {Ease::Linear, 0.25f, 0.25f},
        {Ease::Linear, 0.5f, 0.5f},
        {Ease::Linear, 0.75f, 0.75f},
        {Ease::Linear, 1.0f, 1.0f},
        {Ease::OutQuad, 0.25f, 0.4375f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::OutQuad, 0.75f, 0.9375f},
        {Ease::OutQuad, 1.0f, 1.0f},
        {Ease::InBack, 0.0f, 0.0f},
        {Ease::InBack, 0.25f, -0.0641366f},
        {Ease::InBack, 0.42f, -0.1000041f},
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::InBack, 0.75f, 0.1825903f},
        {Ease::InBack, 1.0f, 1.0f},
        {Ease::InExpo, 0.0f, 0.0f},
        {Ease::InExpo, 1e-4f, 0.00097724f},
        {Ease::InExpo, 0.25f, 0.00552427f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::InExpo, 0.75f, 0.1767767f},
        {Ease::InExpo, 1.0f, 1.0f},
        {Ease::OutBounce, 0.0f, 0.0f},
        {Ease::OutBounce, 0.25f, 0.47265625f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::OutBounce, 0.75f, 0.97265625f},
        {Ease::OutBounce, 0.95f, 0.98453125f},
        {Ease::OutBounce, 1.0f, 1.0f},
        {Ease::InBounce, 0.0f, 0.0f},
        {Ease::InBounce, 0.1f, 0.011875f},
        {Ease::InBounce, 0.25f, 0.02734375f},
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::InBounce, 0.75f, 0.52734375f},
        {Ease::InBounce, 1.0f, 1.0f},
        {Ease::Flash, 0.0f, 0.0f},
        {Ease::Flash, 0.25f, 0.25f},
        {Ease::Flash, 0.5f, 0.5f},
        {Ease::Flash, 0.75f, 0.75f},
        {Ease::Flash, 1.0f, 1.0f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InSine, 0.5f, 0.2928932f},
        {Ease::OutSine, 0.5f, 0.7071068f},
        {Ease::InCirc, 0.5f, 0.1339746f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InOutBounce, 0.25f, 0.1171875f},
    };
    for (const EaseCase& c : cases) {
        EXPECT_NEAR(EaseValue(c.ease, c.u), c.expected, 2e-6f)
            << EaseName(c.ease) << " at u = " << c.u;
    }
}

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOne) {
    // The loop relies on InOutFlash being the last enumerator and on the values running from 0
    // without gaps. A curve added after it would not be visited here or in the name test.
    for (int i = 0; i <= static_cast<int>(Ease::InOutFlash); ++i) {
        const Ease ease = static_cast<Ease>(i);
        EXPECT_NEAR(EaseValue(ease, 0.0f), 0.0f, 1e-6f) << EaseName(ease);
        EXPECT_NEAR(EaseValue(ease, 1.0f), 1.0f, 1e-6f) << EaseName(ease);
    }
}

// Flash counts its overshoot as flashes: odd flashes run 0 -> 1, even ones 1 -> 0; the
// period blends each flash towards a decayed value.
TEST(EaseTest, FlashFamilyFollowsCountAndDecay) {
    struct FlashCase {
        Ease ease;
        float overshoot;
        float period;
        float u;
        float expected;
    };
    // With a count of 2 each flash takes half the duration: the value is 0.5 at a quarter, 1 at
    // the middle and 0 at the end. InFlash, OutFlash and InOutFlash bend that line, so at a
    // quarter InFlash gives 0.5 * 0.5 = 0.25 and OutFlash 1 - 0.25 = 0.75. A period of 1 lowers
    // the peak at the middle from 1 to 0.5, while -1 lowers the value at a quarter from 0.5 to
    // 0.25.
    const FlashCase cases[] = {
        {Ease::Flash, 2.0f, 0.0f, 0.25f, 0.5f},
        {Ease::Flash, 2.0f, 0.0f, 0.5f, 1.0f},
        {Ease::Flash, 2.0f, 0.0f, 0.75f, 0.5f},
        {Ease::Flash, 2.0f, 0.0f, 1.0f, 0.0f},
        {Ease::Flash, 3.0f, 0.0f, 0.5f, 0.5f},
        {Ease::Flash, 3.0f, 0.0f, 1.0f, 1.0f},
        // An untruncated default overshoot would stop short of the end.
        {Ease::Flash, 1.70158f, 0.0f, 1.0f, 0.2984254f},
        {Ease::Flash, 2.0f, 1.0f, 0.5f, 0.5f},
        {Ease::Flash, 2.5f, 0.5f, 0.2f, 0.6f},
        {Ease::Flash, 2.0f, -1.0f, 0.25f, 0.25f},
        {Ease::InFlash, 2.0f, 0.0f, 0.25f, 0.25f},
        {Ease::OutFlash, 2.0f, 0.0f, 0.25f, 0.75f},
        {Ease::InOutFlash, 2.0f, 0.0f, 0.125f, 0.125f},
        {Ease::InOutFlash, 2.0f, 0.0f, 0.75f, 0.5f},
    };
    for (const FlashCase& c : cases) {
        // Time and duration are both doubled, so the expected values hold only if the curve
        // depends on their ratio.
        EXPECT_NEAR(EaseValue(c.ease, c.u * 2.0f, 2.0f, c.overshoot, c.period), c.expected, 1e-5f)
            << EaseName(c.ease) << " overshoot " << c.overshoot << " period " << c.period
            << " at u = " << c.u;
    }
}

TEST(EaseTest, BackAndElasticUseTheirParameters) {
    // InBack with overshoot 0 is a plain cube.
    EXPECT_NEAR(EaseValue(Ease::InBack, 0.5f, 1.0f, 0.0f, 0.0f), 0.125f, 1e-6f);
    // Elastic with period 0 rings at 0.3 of the duration whatever the duration is.
    EXPECT_NEAR(EaseValue(Ease::OutElastic, 0.5f, 1.0f, 1.70158f, 0.0f),
                EaseValue(Ease::OutElastic, 2.0f, 4.0f, 1.70158f, 0.0f), 1e-5f);
    // A tenth of the way in, the curve is already above its final value.
    EXPECT_GT(EaseValue(Ease::OutElastic, 0.1f, 1.0f, 1.70158f, 0.0f), 1.0f)
        << "an elastic curve overshoots its end";
}

TEST(EaseTest, ZeroDurationIsAlreadyAtTheEnd) {
    // Time and duration are both 0, so dividing them would give no number. The result has to be
    // exactly 1, which lets a tween without length land on its end value.
    EXPECT_EQ(EaseValue(Ease::InBack, 0.0f, 0.0f, kDefaultOvershoot, 0.0f), 1.0f);
}

TEST(EaseTest, NamesRoundTripAndUnknownNamesAreRejected) {
    for (int i = 0; i <= static_cast<int>(Ease::InOutFlash); ++i) {
        const Ease ease = static_cast<Ease>(i);
        const std::optional<Ease> parsed = ParseEase(EaseName(ease));
        // Checked before the value is dereferenced, so an enumerator without a usable name stops
        // the test with that name shown.
        ASSERT_TRUE(parsed.has_value()) << EaseName(ease);
        EXPECT_EQ(*parsed, ease);
    }
    // A name must match in full and in case: one letter too many, lower case and an empty text are
    // all refused.
    EXPECT_FALSE(ParseEase("OutBounces").has_value());
    EXPECT_FALSE(ParseEase("outbounce").has_value());
    EXPECT_FALSE(ParseEase("").has_value());
}

}  // namespace
}  // namespace engine
