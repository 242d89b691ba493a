// The one-shot sounds: short, soft-edged, and tuned to the music's C major pentatonic so they
// sit well over it at low volume.

#include <cmath>

#include "tools/soundgen/Sounds.h"

namespace soundgen {

namespace {

Voice At(double start, double hz, double level, Envelope envelope) {
    Voice v;
    v.start = start;
    v.hz = hz;
    v.level = level;
    v.envelope = envelope;
    return v;
}

}  // namespace

// A guard eliminated: a soft thump, a puff of filtered noise and a falling pitched "bloop".
// Each variant has its own pitch, colour and length, so repeats do not tire the ear.
Signal RenderElimination(uint64_t seed, int variant, int sampleRate) {
    Rng rng(seed);
    const double length = rng.Range(0.42, 0.58);
    Signal out(sampleRate, length);

    const double thump = rng.Range(120.0, 190.0);
    AddChirp(out, At(0.0, thump, 0.75, {0.002, 0.09, 0.0, 0.05, 0.3}), 45.0, 0.18);

    const double puff = rng.Range(1800.0, 3200.0);
    AddNoise(out, At(0.0, 0.0, 0.9, {0.004, 0.11, 0.0, 0.08, length}), rng, puff,
             puff * rng.Range(0.12, 0.22), 0.3, 1.4);

    // The bloop's pitch walks the pentatonic scale from variant to variant.
    static const int kBloop[] = {84, 86, 88, 91, 93, 81, 79};
    const int note = kBloop[variant % 7];
    const double fall = rng.Range(5.0, 9.0);
    AddChirp(out, At(0.01, NoteHz(note), 0.35, {0.003, 0.07, 0.0, 0.04, 0.22}), NoteHz(note - fall),
             0.12);
    return out;
}

// A guard's shot: a short noise crack whose colour darkens fast, over a small low body.
Signal RenderShot(uint64_t seed, int /*variant*/, int sampleRate) {
    Rng rng(seed);
    Signal out(sampleRate, 0.3);
    AddNoise(out, At(0.0, 0.0, 1.0, {0.001, 0.045, 0.0, 0.08, 0.3}), rng, 4200.0, 600.0, 0.12, 0.9);
    AddChirp(out, At(0.0, 210.0, 0.8, {0.001, 0.06, 0.0, 0.05, 0.22}), 70.0, 0.1);
    for (double& v : out.samples) {
        v = SoftClip(1.6 * v);
    }
    return out;
}

// A button press: a short wooden "tock".
Signal RenderButtonClick(uint64_t /*seed*/, int /*variant*/, int sampleRate) {
    Signal out(sampleRate, 0.07);
    AddRound(out, At(0.0, 1760.0, 0.5, {0.0006, 0.012, 0.0, 0.01, 0.06}), 0.2, 0.0);
    AddRound(out, At(0.0, 660.0, 0.6, {0.0008, 0.02, 0.0, 0.015, 0.07}), 0.3, 0.1);
    return out;
}

// A skin equipped: a rising whoosh and two bright bell notes, a fourth apart.
Signal RenderSkinSwitch(uint64_t seed, int /*variant*/, int sampleRate) {
    Rng rng(seed);
    Signal out(sampleRate, 0.62);
    AddNoise(out, At(0.0, 0.0, 0.35, {0.14, 0.06, 0.0, 0.05, 0.26}), rng, 600.0, 4200.0, 0.22, 1.6);
    AddBell(out, At(0.1, NoteHz(83), 0.45, {0.003, 0.18, 0.0, 0.1, 0.42}), 1.6, 3.0);
    AddBell(out, At(0.19, NoteHz(88), 0.5, {0.003, 0.22, 0.0, 0.12, 0.43}), 1.6, 3.0);
    return out;
}

// Not enough gems: two soft, falling square-ish tones ("uh-uh").
Signal RenderNotEnough(uint64_t /*seed*/, int /*variant*/, int sampleRate) {
    Signal out(sampleRate, 0.5);
    const struct {
        double start, length;
        int note;
    } tones[] = {{0.0, 0.15, 63}, {0.18, 0.3, 59}};
    for (const auto& tone : tones) {
        const Envelope env{0.006, 0.3, 0.6, 0.05, tone.length};
        const int first = static_cast<int>(std::lround(tone.start * sampleRate));
        const int count = static_cast<int>(tone.length * sampleRate);
        const double hz = NoteHz(tone.note);
        OnePole soften;
        soften.Set(1400.0, sampleRate);
        for (int i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / sampleRate;
            const double vibrato = 1.0 + 0.004 * Sine(6.0 * t);
            const double value = soften.Process(SoftSquare(hz * vibrato * t, 7));
            out.Add(first + i, 0.5 * env.At(t) * value);
        }
    }
    return out;
}

// Level cleared: a rising arpeggio into a ringing major chord with a few sparkles on top.
Signal RenderCleared(uint64_t seed, int /*variant*/, int sampleRate) {
    Rng rng(seed);
    Signal out(sampleRate, 2.2);
    const int arpeggio[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        AddBell(out, At(0.11 * i, NoteHz(arpeggio[i]), 0.4, {0.004, 0.2, 0.0, 0.08, 0.4}), 1.4,
                2.0);
    }
    const int chord[] = {72, 76, 79, 84, 88};
    for (int note : chord) {
        AddBell(out, At(0.46, NoteHz(note), 0.22, {0.006, 0.6, 0.0, 0.4, 1.72}), 0.9, 2.0);
    }
    AddRound(out, At(0.46, NoteHz(48), 0.35, {0.01, 0.5, 0.0, 0.3, 1.5}), 0.3, 0.1);
    const int sparkle[] = {91, 93, 96, 98, 100};
    for (int i = 0; i < 6; ++i) {
        const int note = sparkle[rng.Index(5)];
        AddBell(out,
                At(0.55 + 0.13 * i + rng.Range(0.0, 0.04), NoteHz(note), 0.08,
                   {0.002, 0.08, 0.0, 0.05, 0.25}),
                1.0, 3.0);
    }
    return out;
}

// A token picked up: the classic two-note coin, B5 then E6.
Signal RenderToken(uint64_t /*seed*/, int /*variant*/, int sampleRate) {
    Signal out(sampleRate, 0.42);
    const struct {
        double start;
        int note;
        double length;
    } notes[] = {{0.0, 83, 0.09}, {0.075, 88, 0.34}};
    for (const auto& n : notes) {
        const Envelope env{0.002, 0.12, 0.0, 0.06, n.length};
        const int first = static_cast<int>(std::lround(n.start * sampleRate));
        const int count = static_cast<int>(n.length * sampleRate);
        const double hz = NoteHz(n.note);
        for (int i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / sampleRate;
            const double value = 0.6 * SoftSquare(hz * t, 5) + 0.4 * Sine(2.0 * hz * t);
            out.Add(first + i, 0.4 * env.At(t) * value);
        }
    }
    return out;
}

// A score tick while counting: a tiny, high metallic tick, short enough to repeat fast.
Signal RenderScore(uint64_t /*seed*/, int /*variant*/, int sampleRate) {
    Signal out(sampleRate, 0.09);
    AddBell(out, At(0.0, NoteHz(100), 0.5, {0.001, 0.02, 0.0, 0.03, 0.09}), 0.8, 1.5);
    AddBell(out, At(0.0, NoteHz(107), 0.2, {0.001, 0.012, 0.0, 0.02, 0.06}), 0.5, 2.0);
    return out;
}

std::vector<SoundRecipe> Catalogue() {
    FinishOptions loop;
    loop.peak = 0.5;
    loop.loop = true;
    FinishOptions effect;
    effect.peak = 0.7;
    FinishOptions soft = effect;
    soft.peak = 0.5;
    // The square-ish error tones carry more energy per peak than the rest.
    FinishOptions quiet = effect;
    quiet.peak = 0.28;
    FinishOptions click = soft;
    click.fadeIn = 0.0005;

    std::vector<SoundRecipe> all = {
        {"BackgroundMusic", 22050, RenderMusic, 0, loop},
        {"Shoot", 44100, RenderShot, 0, soft},
        {"ButtonClick", 44100, RenderButtonClick, 0, click},
        {"SkinSwitch", 44100, RenderSkinSwitch, 0, soft},
        {"NotEnoughToken", 44100, RenderNotEnough, 0, quiet},
        {"Cleared", 44100, RenderCleared, 0, effect},
        {"Token", 44100, RenderToken, 0, soft},
        {"Score", 44100, RenderScore, 0, click},
    };
    for (int k = 1; k <= 5; ++k) {
        all.push_back({"Kill_" + std::to_string(k), 44100, RenderElimination, k - 1, effect});
    }
    return all;
}

}  // namespace soundgen
