/*
 * Turns seeds and note numbers into 16-bit samples. Sine, Exp and Log are summed from series here,
 * so the waveforms do not depend on a platform's own versions of them. Voices are added as doubles
 * into a Signal, which may exceed full scale until Finish removes the offset, scales the peak and
 * rounds. The filters and Oscillator carry state from one sample to the next, so each voice needs
 * its own object, fed in time order, with a filter's Set called before Process.
 */
#include "tools/soundgen/Synth.h"

#include <algorithm>
#include <cmath>

namespace soundgen {

namespace {

constexpr double kLn2 = 0.69314718055994530942;

// sin(theta) for theta in [-pi/2, pi/2]: Taylor series to theta^15 (error < 1e-11).
double SinKernel(double theta) {
    const double t2 = theta * theta;
    // Nested from the highest power down; each subtraction flips the sign of all that is inside
    // it, which yields the alternating series.
    double sum = 1.0 / 1307674368000.0;  // 1/15!
    sum = 1.0 / 6227020800.0 - t2 * sum;
    sum = 1.0 / 39916800.0 - t2 * sum;
    sum = 1.0 / 362880.0 - t2 * sum;
    sum = 1.0 / 5040.0 - t2 * sum;
    sum = 1.0 / 120.0 - t2 * sum;
    sum = 1.0 / 6.0 - t2 * sum;
    sum = 1.0 - t2 * sum;
    return theta * sum;
}

}  // namespace

double Sine(double cycles) {
    double x = cycles - std::floor(cycles);  // [0, 1)
    if (x >= 0.5) {
        x -= 1.0;  // [-0.5, 0.5)
    }
    // Mirrors the outer quarters into the range SinKernel accepts, since sin(pi - a) = sin(a): 0.4
    // cycles becomes 0.1, and -0.4 becomes -0.1.
    if (x > 0.25) {
        x = 0.5 - x;
    } else if (x < -0.25) {
        x = -0.5 - x;
    }
    return SinKernel(2.0 * kPi * x);
}

double Cosine(double cycles) {
    return Sine(cycles + 0.25);
}

double Exp(double x) {
    if (x < -700.0) {
        return 0.0;
    }
    if (x > 700.0) {
        x = 700.0;
    }
    // Splits off whole powers of two so the series sees only a small r. For x = 1, k is 1 and r
    // about 0.307; the sum gives 1.359 and ldexp doubles it to 2.718.
    const double k = std::floor(x / kLn2 + 0.5);
    const double r = x - k * kLn2;  // |r| <= ln2 / 2
    double sum = 1.0;
    for (int n = 13; n >= 1; --n) {
        sum = 1.0 + sum * r / n;
    }
    return std::ldexp(sum, static_cast<int>(k));
}

double Log(double x) {
    if (x <= 0.0) {
        return -745.0;
    }
    int exponent = 0;
    const double m = std::frexp(x, &exponent);  // x = m * 2^exponent, m in [0.5, 1)
    // Uses ln m = 2 (z + z^3/3 + z^5/5 + ...). As z2 is at most 1/9, each term is at least nine
    // times smaller than the one before.
    const double z = (m - 1.0) / (m + 1.0);     // |z| <= 1/3
    const double z2 = z * z;
    double term = z;
    double sum = 0.0;
    for (int k = 1; k <= 41; k += 2) {
        sum += term / k;
        term *= z2;
    }
    return exponent * kLn2 + 2.0 * sum;
}

double SoftClip(double x) {
    return x / std::sqrt(1.0 + x * x);
}

double NoteHz(double midiNote) {
    return 440.0 * Exp((midiNote - 69.0) / 12.0 * kLn2);
}

uint64_t Rng::Next() {
    state += 0x9E3779B97F4A7C15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Rng::Uniform() {
    // The top 53 bits over 2^53 fit a double exactly, so the result can be 0 but never 1.
    return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0);
}

int Rng::Index(int count) {
    // Returns without drawing, so the generator's sequence does not advance in this case.
    if (count <= 1) {
        return 0;
    }
    return static_cast<int>(Next() % static_cast<uint64_t>(count));
}

uint64_t SeedFor(uint64_t seed, const char* name) {
    uint64_t h = 0xCBF29CE484222325ull;  // FNV-1a
    for (const char* c = name; *c != '\0'; ++c) {
        h ^= static_cast<unsigned char>(*c);
        h *= 0x100000001B3ull;
    }
    Rng mix(seed ^ h);
    return mix.Next();
}

Signal::Signal(int rate, double seconds)
    : sampleRate(rate), samples(static_cast<size_t>(std::lround(seconds * rate)), 0.0) {}

void Signal::Add(int i, double value, bool wrap) {
    const int n = Length();
    if (n == 0) {
        return;
    }
    if (wrap) {
        // The remainder keeps the sign of i, hence the correction below: with n = 100, i = -3 ends
        // at 97.
        i %= n;
        if (i < 0) {
            i += n;
        }
    } else if (i < 0 || i >= n) {
        return;
    }
    samples[static_cast<size_t>(i)] += value;
}

double Envelope::At(double t) const {
    if (t < 0.0 || t >= length) {
        return 0.0;
    }
    double level;
    if (t < attack) {
        level = t / attack;
    } else {
        // Decay is a time constant, not a duration: with sustain 0.6, the level one decay after
        // the attack is 0.6 + 0.4 * 0.368, about 0.75.
        level = sustain + (1.0 - sustain) * Exp(-(t - attack) / decay);
    }
    const double untilEnd = length - t;
    // Release lies inside length and scales whatever level has been reached, so the voice fades to
    // zero even if the decay is unfinished. A zero release skips the division.
    if (untilEnd < release) {
        level *= untilEnd / release;
    }
    return level;
}

void StateVariableFilter::Set(double cutoffHz, double q, int sampleRate) {
    const double limited = std::clamp(cutoffHz, 10.0, 0.22 * sampleRate);
    // Two passes per sample, so the coefficient is that of twice the sample rate.
    f = 2.0 * Sine(limited / (4.0 * sampleRate));
    damp = 1.0 / std::max(q, 0.5);
}

void StateVariableFilter::Process(double in) {
    for (int pass = 0; pass < 2; ++pass) {
        // The order matters: high uses the low just updated, and band the new high. Both passes
        // see the same input.
        low += f * band;
        high = in - low - damp * band;
        band += f * high;
    }
}

void OnePole::Set(double cutoffHz, int sampleRate) {
    a = 1.0 - Exp(-2.0 * kPi * cutoffHz / sampleRate);
}

double OnePole::Process(double in) {
    z += a * (in - z);
    return z;
}

double Oscillator::Step(double hz, int sampleRate) {
    const double before = phase;
    phase += hz / sampleRate;
    if (phase >= 1.0) {
        phase -= std::floor(phase);
    }
    return before;
}

// Both sums use sin((n + k) x) = 2 cos(k x) sin(n x) - sin((n - k) x), so a sample costs two
// sines however many partials it has.
double SoftSaw(double cycles, int harmonics) {
    const double twoCos = 2.0 * Cosine(cycles);
    double previous = 0.0;  // sin(0 x)
    double current = Sine(cycles);
    double sum = 0.0;
    for (int n = 1; n <= harmonics; ++n) {
        sum += current / n;
        const double next = twoCos * current - previous;
        previous = current;
        current = next;
    }
    return sum * (2.0 / kPi);
}

double SoftSquare(double cycles, int harmonics) {
    // Doubling the angle makes the recurrence step from sin(x) to sin(3x), skipping even partials.
    // The argument harmonics is the highest partial, not a count: 7 sums 1, 3, 5 and 7.
    const double twoCos = 2.0 * Cosine(2.0 * cycles);
    double previous = -Sine(cycles);  // sin(-x)
    double current = Sine(cycles);
    double sum = 0.0;
    for (int n = 1; n <= harmonics; n += 2) {
        sum += current / n;
        const double next = twoCos * current - previous;
        previous = current;
        current = next;
    }
    return sum * (4.0 / kPi);
}

double Triangle(double cycles) {
    const double x = cycles - std::floor(cycles);
    return x < 0.5 ? 4.0 * x - 1.0 : 3.0 - 4.0 * x;
}

std::vector<int16_t> Finish(Signal signal, const FinishOptions& options) {
    std::vector<double>& s = signal.samples;
    const int n = signal.Length();
    // A loop only has its mean subtracted; a fade or a filter starting from rest would make the
    // two ends differ and the seam audible.
    if (options.loop) {
        double mean = 0.0;
        for (double v : s) {
            mean += v;
        }
        mean /= std::max(n, 1);
        for (double& v : s) {
            v -= mean;
        }
    } else {
        // High-pass at 15 Hz: takes away any offset without touching what is heard.
        OnePole dc;
        dc.Set(15.0, signal.sampleRate);
        for (double& v : s) {
            v -= dc.Process(v);
        }
        const int in = std::min(n, static_cast<int>(options.fadeIn * signal.sampleRate));
        for (int i = 0; i < in; ++i) {
            s[static_cast<size_t>(i)] *= static_cast<double>(i) / in;
        }
        const int out = std::min(n, static_cast<int>(options.fadeOut * signal.sampleRate));
        for (int i = 0; i < out; ++i) {
            s[static_cast<size_t>(n - 1 - i)] *= static_cast<double>(i) / out;
        }
    }
    double loudest = 0.0;
    for (double v : s) {
        loudest = std::max(loudest, std::abs(v));
    }
    // Measured after offset removal and fades, so the final peak is the one asked for. Silence
    // gets gain 0 instead of a division by zero.
    const double gain = loudest > 0.0 ? options.peak / loudest : 0.0;
    std::vector<int16_t> pcm(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const long q = std::lround(s[i] * gain * 32767.0);
        pcm[i] = static_cast<int16_t>(std::clamp(q, -32767L, 32767L));
    }
    return pcm;
}

}  // namespace soundgen
