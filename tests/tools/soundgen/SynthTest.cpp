/*
 * Holds the sound generator's building blocks to references worked out independently: the standard
 * library for the math helpers, plain Fourier sums for the waveforms, and hand-set bounds for
 * clipping, random numbers and envelopes. The later tests follow the path of a sound, mixing
 * samples into a Signal and turning it into 16-bit output with Finish. The tests share no state,
 * so they can run in any order.
 */
#include "tools/soundgen/Synth.h"

#include <gtest/gtest.h>

#include <cmath>

namespace soundgen {
namespace {

// Sine and Cosine take their phase in turns, not radians, so 0.25 is a quarter period. The values
// straddle the quarter points and go negative as well.
TEST(SynthTest, MathMatchesTheStandardLibraryOverItsRange) {
    const double values[] = {-1000.37, -3.75, -1.0, -0.5, -0.26, -0.25, -0.1,  0.0,
                             1e-7,     0.125, 0.24, 0.25, 0.5,   0.75,  0.999, 12345.678};
    for (double c : values) {
        EXPECT_NEAR(Sine(c), std::sin(2.0 * kPi * c), 1e-9) << "Sine(" << c << ")";
        EXPECT_NEAR(Cosine(c), std::cos(2.0 * kPi * c), 1e-9) << "Cosine(" << c << ")";
    }
    const double exponents[] = {-700.0, -50.0, -3.3, -0.4, 0.0, 0.3466, 1.0, 7.5, 300.0};
    for (double x : exponents) {
        // A ratio tests relative error: exp(-700) is near 1e-304, so an absolute tolerance would
        // accept even a result of zero.
        EXPECT_NEAR(Exp(x) / std::exp(x), 1.0, 1e-12) << "Exp(" << x << ")";
    }
    const double positives[] = {1e-300, 1e-5, 0.3, 0.5, 0.999, 1.0, 2.0, 440.0, 1e200};
    for (double x : positives) {
        EXPECT_NEAR(Log(x), std::log(x), 1e-12 * std::max(1.0, std::abs(std::log(x))))
            << "Log(" << x << ")";
    }
    EXPECT_DOUBLE_EQ(NoteHz(69), 440.0);
    EXPECT_NEAR(NoteHz(81), 880.0, 1e-9);
    EXPECT_NEAR(NoteHz(60), 261.6255653, 1e-6);
}

TEST(SynthTest, WaveformsAreTheirFourierSums) {
    for (double c = -1.0; c <= 2.0; c += 0.0137) {
        double saw = 0.0;
        double square = 0.0;
        for (int n = 1; n <= 10; ++n) {
            saw += std::sin(2.0 * kPi * n * c) / n;
            // Ten is the highest harmonic, not the number of terms: the square wave sums n = 1, 3,
            // 5, 7 and 9.
            square += n % 2 == 1 ? std::sin(2.0 * kPi * n * c) / n : 0.0;
        }
        EXPECT_NEAR(SoftSaw(c, 10), saw * 2.0 / kPi, 1e-9) << c;
        EXPECT_NEAR(SoftSquare(c, 10), square * 4.0 / kPi, 1e-9) << c;
    }
}

TEST(SynthTest, SoftClipIsOddMonotonicAndBounded) {
    // Starting at -1 with a strict comparison also rejects a curve that rounds to exactly -1 at x
    // = -20.
    double previous = -1.0;
    for (double x = -20.0; x <= 20.0; x += 0.25) {
        const double y = SoftClip(x);
        EXPECT_GT(y, previous) << "at " << x;
        EXPECT_LT(std::abs(y), 1.0) << "at " << x;
        EXPECT_DOUBLE_EQ(SoftClip(-x), -y);
        previous = y;
    }
}

TEST(SynthTest, RngIsFixedBySeedAndStaysInRange) {
    Rng a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        const uint64_t x = a.Next();
        EXPECT_EQ(x, b.Next());
        differs = differs || x != c.Next();
    }
    EXPECT_TRUE(differs) << "neighbouring seeds should give different streams";
    int counts[5] = {};
    for (int i = 0; i < 5000; ++i) {
        const double u = a.Uniform();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        const int k = a.Index(5);
        ASSERT_GE(k, 0);
        ASSERT_LT(k, 5);
        ++counts[k];
    }
    for (int count : counts) {
        // 5000 draws over 5 values average 1000 each with a standard deviation near 28, so 150 is
        // a wide margin, and the fixed seed repeats the same counts on each run.
        EXPECT_NEAR(count, 1000, 150) << "Index should be roughly uniform";
    }
    EXPECT_NE(SeedFor(1, "Kill_1"), SeedFor(1, "Kill_2"));
    EXPECT_NE(SeedFor(1, "Kill_1"), SeedFor(2, "Kill_1"));
}

TEST(SynthTest, EnvelopeRisesAndFallsWithoutJumps) {
    const Envelope env{0.01, 0.1, 0.2, 0.05, 0.5};
    EXPECT_DOUBLE_EQ(env.At(0.0), 0.0);
    EXPECT_DOUBLE_EQ(env.At(-0.1), 0.0);
    EXPECT_DOUBLE_EQ(env.At(0.5), 0.0);
    EXPECT_NEAR(env.At(0.01), 1.0, 1e-9);
    const double dt = 1.0 / 44100.0;
    double previous = 0.0;
    for (double t = 0.0; t < 0.5; t += dt) {
        const double v = env.At(t);
        // A linear 10 ms rise takes 441 samples, so no step may exceed 1/441, about 0.0023.
        EXPECT_LE(std::abs(v - previous), 1.0 / (0.01 * 44100.0) + 1e-9)
            << "the envelope jumps at t=" << t;
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 1.0);
        previous = v;
    }
    EXPECT_LT(previous, 0.01) << "the envelope should have faded out by its end";
}

TEST(SynthTest, SignalAddDropsOrWrapsOutsideSamples) {
    Signal s(10, 1.0);
    ASSERT_EQ(s.Length(), 10);
    s.Add(-1, 1.0);
    s.Add(10, 1.0);
    for (double v : s.samples) {
        EXPECT_EQ(v, 0.0);
    }
    // 12 wraps to 2 and -1 wraps to 9; a bare % would leave -1 negative in C++.
    s.Add(12, 1.0, true);
    s.Add(-1, 2.0, true);
    EXPECT_EQ(s.samples[2], 1.0);
    EXPECT_EQ(s.samples[9], 2.0);
}

TEST(SynthTest, FinishNormalisesAndFadesOneShotsButKeepsLoopEnds) {
    Signal s(1000, 1.0);
    for (int i = 0; i < s.Length(); ++i) {
        // An offset of 3 under a sine with a 50-sample period; 1000 samples hold 20 whole periods,
        // so the mean is the offset alone.
        s.samples[static_cast<size_t>(i)] = 3.0 + 2.0 * Sine(i / 50.0);
    }
    FinishOptions shot;
    shot.peak = 0.5;
    shot.fadeIn = 0.01;
    shot.fadeOut = 0.02;
    const auto a = Finish(s, shot);
    ASSERT_EQ(a.size(), 1000u);
    EXPECT_EQ(a.front(), 0);
    EXPECT_EQ(a.back(), 0);
    int peak = 0;
    for (int16_t v : a) {
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    }
    EXPECT_EQ(peak, std::lround(0.5 * 32767));

    FinishOptions loop;
    loop.loop = true;
    loop.peak = 0.5;
    const auto b = Finish(s, loop);
    long sum = 0;
    for (int16_t v : b) {
        sum += v;
    }
    EXPECT_LT(std::abs(sum / 1000.0), 2.0) << "a loop should lose its offset";
    EXPECT_NEAR(b.front(), 0, 2) << "a loop keeps its first sample (sine starts at zero)";
    EXPECT_GT(std::abs(static_cast<int>(b[12])), 3000) << "a loop is not faded in";

    // All-zero input has no peak to scale by, so normalising must not divide by it.
    const auto silent = Finish(Signal(1000, 0.1), shot);
    for (int16_t v : silent) {
        EXPECT_EQ(v, 0);
    }
}

}  // namespace
}  // namespace soundgen
