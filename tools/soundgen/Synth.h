#pragma once
// Small, deterministic sound synthesis primitives.
//
// Everything here uses only +, -, *, / and sqrt on doubles (no libm transcendental calls), so
// the same seed gives the same samples, bit for bit, on every IEEE-754 machine and with every
// optimisation level. That is what lets the generated files be checked in and re-checked.

#include <cstdint>
#include <vector>

namespace soundgen {

constexpr double kPi = 3.14159265358979323846;

// sin(2 * pi * cycles); error below 1e-9 over any range.
double Sine(double cycles);
// cos(2 * pi * cycles).
double Cosine(double cycles);
// e^x, relative error below 1e-12 for |x| < 700.
double Exp(double x);
// Natural logarithm of x > 0, relative error below 1e-14.
double Log(double x);
// A smooth saturating curve: ~x for small x, approaching +-1 for large |x|.
double SoftClip(double x);
// Frequency in Hz of a MIDI note number (69 = A4 = 440 Hz).
double NoteHz(double midiNote);

// splitmix64: a tiny, well-mixed generator whose sequence is fixed by its seed.
class Rng {
  public:
    explicit Rng(uint64_t seed) : state(seed) {}
    uint64_t Next();
    // Uniform in [0, 1).
    double Uniform();
    // Uniform in [lo, hi).
    double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
    // Uniform integer in [0, count).
    int Index(int count);
    // Uniform in [-1, 1): white noise.
    double Noise() { return 2.0 * Uniform() - 1.0; }

  private:
    uint64_t state;
};

// Mixes a name into a seed, so every sound draws from its own stream.
uint64_t SeedFor(uint64_t seed, const char* name);

// A mono signal in [-1, 1] nominal range, before conversion to 16-bit.
struct Signal {
    int sampleRate = 44100;
    std::vector<double> samples;

    Signal() = default;
    Signal(int rate, double seconds);
    int Length() const { return static_cast<int>(samples.size()); }
    double Seconds() const { return static_cast<double>(samples.size()) / sampleRate; }
    // Adds `value` at index `i`; outside the signal it is dropped, or wrapped when `wrap` is set.
    void Add(int i, double value, bool wrap = false);
};

// Attack / decay envelope: linear rise over `attack` seconds, then exponential decay with time
// constant `decay`, then a linear release to exactly zero over the last `release` seconds of
// `length`. Smooth at both ends, so a note never clicks.
struct Envelope {
    double attack = 0.005;
    double decay = 0.2;
    double sustain = 0.0;  // level the decay settles to, 0..1
    double release = 0.01;
    double length = 0.3;  // seconds from onset to silence

    double At(double t) const;
};

// Two-pole state-variable filter (Chamberlin form, oversampled twice for stability).
class StateVariableFilter {
  public:
    void Set(double cutoffHz, double q, int sampleRate);
    // Advances by one sample; returns nothing, read the outputs below.
    void Process(double in);
    double Low() const { return low; }
    double High() const { return high; }
    double Band() const { return band; }

  private:
    double f = 0.1, damp = 1.0;
    double low = 0, band = 0, high = 0;
};

// One-pole low-pass, for gentle darkening and smoothing of control signals.
class OnePole {
  public:
    void Set(double cutoffHz, int sampleRate);
    double Process(double in);

  private:
    double a = 1.0, z = 0.0;
};

// An oscillator whose frequency may change every sample without a jump in phase.
class Oscillator {
  public:
    explicit Oscillator(double startPhase = 0.0) : phase(startPhase) {}
    // Advances by one sample at `hz`; returns the phase (in cycles) before the step.
    double Step(double hz, int sampleRate);
    double Phase() const { return phase; }

  private:
    double phase;
};

// Band-limited waveforms from a phase in cycles, built from a few harmonics so they stay
// soft and alias-free. `harmonics` is the number of partials used.
double SoftSaw(double cycles, int harmonics);
double SoftSquare(double cycles, int harmonics);
double Triangle(double cycles);

// Conversion of a finished signal to 16-bit samples.
struct FinishOptions {
    double peak = 0.7;       // the loudest sample after normalisation, as a fraction of full scale
    bool loop = false;       // a loop keeps its ends as they are and loses only its mean;
                             // a one-shot is high-passed and faded in and out
    double fadeIn = 0.002;   // seconds of linear fade at the start of a one-shot
    double fadeOut = 0.010;  // seconds of linear fade at the end of a one-shot
};
std::vector<int16_t> Finish(Signal signal, const FinishOptions& options);

}  // namespace soundgen
