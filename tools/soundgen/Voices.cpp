/*
 * Renders single notes into a Signal, each voice adding its samples to whatever is already there,
 * so overlapping notes mix. The start time and envelope length fix the span of sample indexes;
 * inside it a tone, filtered noise or swept sine is computed per sample, scaled by level and
 * envelope, and passed to Signal::Add, which drops or wraps indexes outside the signal.
 */
#include <cmath>

#include "tools/soundgen/Sounds.h"

namespace soundgen {

namespace {

int SampleOf(const Signal& out, double seconds) {
    return static_cast<int>(std::lround(seconds * out.sampleRate));
}

int LengthOf(const Signal& out, const Envelope& envelope) {
    return static_cast<int>(std::ceil(envelope.length * out.sampleRate));
}

}  // namespace

void AddBell(Signal& out, const Voice& voice, double brightness, double ratio) {
    const int first = SampleOf(out, voice.start);
    const int count = LengthOf(out, voice.envelope);
    const double rate = out.sampleRate;
    for (int i = 0; i < count; ++i) {
        const double t = i / rate;
        const double env = voice.envelope.At(t);
        // The modulation fades faster than the tone: bright strike, mellow ring.
        const double index = brightness * Exp(-t / 0.08);
        const double modulator = Sine(voice.hz * ratio * t);
        // Sine takes cycles, so the index, in radians, is divided by 2 pi: an index of 2 swings
        // the phase by up to about 0.32 cycles.
        const double value = Sine(voice.hz * t + index * modulator / (2.0 * kPi));
        out.Add(first + i, voice.level * env * value, voice.wrap);
    }
}

void AddRound(Signal& out, const Voice& voice, double second, double third) {
    const int first = SampleOf(out, voice.start);
    const int count = LengthOf(out, voice.envelope);
    const double rate = out.sampleRate;
    // Dividing by the summed weights keeps the peak within 1 for non-negative weights: 0.5 and
    // 0.25 give 1 / 1.75, about 0.57.
    const double norm = 1.0 / (1.0 + second + third);
    for (int i = 0; i < count; ++i) {
        const double t = i / rate;
        const double p = voice.hz * t;
        const double value = Sine(p) + second * Sine(2.0 * p) + third * Sine(3.0 * p);
        out.Add(first + i, voice.level * norm * voice.envelope.At(t) * value, voice.wrap);
    }
}

void AddPad(Signal& out, const Voice& voice, double cutoffHz) {
    const int first = SampleOf(out, voice.start);
    const int count = LengthOf(out, voice.envelope);
    const double rate = out.sampleRate;
    // Partials up to about 3 kHz: warm, and far from the Nyquist frequency.
    const int harmonics = std::max(1, std::min(10, static_cast<int>(3000.0 / voice.hz)));
    // At 440 Hz the two saws run at 441.1 and 438.9 Hz and beat about 2.2 times a second.
    const double detune = 0.0025;  // about 4 cents either way
    OnePole tone;
    tone.Set(cutoffHz, out.sampleRate);
    OnePole tone2;
    tone2.Set(cutoffHz * 1.5, out.sampleRate);
    for (int i = 0; i < count; ++i) {
        const double t = i / rate;
        const double a = SoftSaw(voice.hz * (1.0 + detune) * t, harmonics);
        const double b = SoftSaw(voice.hz * (1.0 - detune) * t + 0.37, harmonics);
        const double value = tone2.Process(tone.Process(0.5 * (a + b)));
        out.Add(first + i, voice.level * voice.envelope.At(t) * value, voice.wrap);
    }
}

void AddNoise(Signal& out, const Voice& voice, Rng& rng, double fromHz, double toHz, double glide,
              double q) {
    const int first = SampleOf(out, voice.start);
    const int count = LengthOf(out, voice.envelope);
    const double rate = out.sampleRate;
    // Gliding in the logarithm makes equal times cover equal pitch ratios: from 200 to 800 Hz, the
    // halfway point is 400. Both frequencies must be positive.
    const double span = Log(toHz / fromHz);
    StateVariableFilter filter;
    for (int i = 0; i < count; ++i) {
        const double t = i / rate;
        const double u = glide > 0.0 ? std::min(1.0, t / glide) : 1.0;
        filter.Set(fromHz * Exp(span * u), q, out.sampleRate);
        // One draw per sample, even where Add drops the result, so the envelope length decides
        // where the caller's rng stands afterwards.
        filter.Process(rng.Noise());
        out.Add(first + i, voice.level * voice.envelope.At(t) * filter.Band(), voice.wrap);
    }
}

void AddChirp(Signal& out, const Voice& voice, double toHz, double glide) {
    const int first = SampleOf(out, voice.start);
    const int count = LengthOf(out, voice.envelope);
    const double span = Log(toHz / voice.hz);
    Oscillator osc;
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / out.sampleRate;
        const double u = glide > 0.0 ? std::min(1.0, t / glide) : 1.0;
        // Phase is accumulated because multiplying a changing frequency by t would also rescale
        // the cycles already elapsed and bend the pitch.
        const double phase = osc.Step(voice.hz * Exp(span * u), out.sampleRate);
        out.Add(first + i, voice.level * voice.envelope.At(t) * Sine(phase), voice.wrap);
    }
}

}  // namespace soundgen
