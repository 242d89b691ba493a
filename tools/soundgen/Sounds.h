#pragma once
// The game's sounds: each one a recipe that renders a signal from a seed.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/soundgen/Synth.h"

namespace soundgen {

struct SoundRecipe {
    std::string name;  // file name without ".wav", under assets/Resources/Sounds/
    int sampleRate;
    Signal (*render)(uint64_t seed, int variant, int sampleRate);
    int variant;  // which variant of a family (the elimination sounds); 0 otherwise
    FinishOptions finish;
};

// Every sound the game plays, in the order they are written.
std::vector<SoundRecipe> Catalogue();

// The background music: a seamless loop of twelve bars at 90 beats per minute (32 s).
Signal RenderMusic(uint64_t seed, int variant, int sampleRate);

// One-shot effects.
Signal RenderElimination(uint64_t seed, int variant, int sampleRate);
Signal RenderShot(uint64_t seed, int variant, int sampleRate);
Signal RenderButtonClick(uint64_t seed, int variant, int sampleRate);
Signal RenderSkinSwitch(uint64_t seed, int variant, int sampleRate);
Signal RenderNotEnough(uint64_t seed, int variant, int sampleRate);
Signal RenderCleared(uint64_t seed, int variant, int sampleRate);
Signal RenderToken(uint64_t seed, int variant, int sampleRate);
Signal RenderScore(uint64_t seed, int variant, int sampleRate);

// Shared voices used by the music and the effects. Times are in seconds from the start of
// `out`; with `wrap` set, whatever runs past the end continues from the beginning (loops).
struct Voice {
    double start = 0.0;
    double hz = 440.0;
    double level = 0.5;
    Envelope envelope;
    bool wrap = false;
};
// A soft bell: sine carrier with a decaying frequency-modulation brightness.
void AddBell(Signal& out, const Voice& voice, double brightness, double ratio);
// Sine plus a little second and third harmonic: round, warm bass or body.
void AddRound(Signal& out, const Voice& voice, double second, double third);
// Detuned soft sawtooth pair through a gentle low-pass: a pad.
void AddPad(Signal& out, const Voice& voice, double cutoffHz);
// Noise through a band-pass whose centre glides exponentially from `fromHz` to `toHz`
// over `glide` seconds.
void AddNoise(Signal& out, const Voice& voice, Rng& rng, double fromHz, double toHz, double glide,
              double q);
// Sine whose pitch glides exponentially from `voice.hz` to `toHz` over `glide` seconds.
void AddChirp(Signal& out, const Voice& voice, double toHz, double glide);

}  // namespace soundgen
