// The background music: a gentle loop of pad, bass, a light bell melody and a soft shaker.
//
// Twelve bars at 90 beats per minute, a sixteenth note being exactly 1/6 s. The progression
// Am - F - C - G plays three times: the first time with a sparse melody, then a motif, then
// the motif with a varied answer. Every note is written with wrap-around and the echo runs
// circularly, so the end of the file flows straight into its beginning: the loop is seamless.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "tools/soundgen/Sounds.h"

namespace soundgen {

namespace {

constexpr double kStep = 1.0 / 6.0;  // one sixteenth note, seconds
constexpr int kStepsPerBar = 16;
constexpr double kBar = kStep * kStepsPerBar;
constexpr int kBars = 12;

struct Chord {
    int bassRoot;               // MIDI note of the bass
    int bassFifth;              // the note a fifth (or fourth) away, for the bass's second hit
    std::array<int, 3> pad;     // close voicing around middle C, chosen for smooth voice leading
    std::array<int, 3> melody;  // chord tones the melody lands on in the fifth octave
};

// Am, F, C, G.
const std::array<Chord, 4> kProgression = {{
    {45, 52, {57, 60, 64}, {69, 72, 76}},
    {41, 48, {57, 60, 65}, {69, 72, 77}},
    {48, 43, {55, 60, 64}, {67, 72, 76}},
    {43, 50, {55, 59, 62}, {67, 74, 79}},
}};

// C major pentatonic from G4 to A5: no note of it clashes hard with any chord above.
const std::array<int, 8> kScale = {67, 69, 72, 74, 76, 79, 81, 84};

struct Hit {
    int step;
    int length;  // in steps
};

// Rhythms of one bar of melody, in sixteenth steps.
const std::vector<std::vector<Hit>> kRhythms = {
    {{0, 4}, {4, 2}, {6, 2}, {8, 6}}, {{0, 6}, {6, 2}, {8, 4}, {12, 4}},
    {{2, 2}, {4, 4}, {8, 8}},         {{0, 8}, {8, 4}, {12, 4}},
    {{0, 3}, {3, 3}, {6, 2}, {8, 8}}, {{0, 4}, {6, 2}, {8, 2}, {10, 6}},
};

// Bass rhythms: (step, length, use the fifth).
struct BassHit {
    int step;
    int length;
    bool fifth;
};
const std::vector<std::vector<BassHit>> kBassRhythms = {
    {{0, 5, false}, {6, 2, false}, {8, 5, true}, {14, 2, false}},
    {{0, 6, false}, {8, 4, false}, {12, 4, true}},
    {{0, 3, false}, {3, 3, false}, {8, 6, true}, {14, 2, true}},
};

int NearestIndex(int note) {
    int best = 0;
    for (int i = 1; i < static_cast<int>(kScale.size()); ++i) {
        if (std::abs(kScale[static_cast<size_t>(i)] - note) <
            std::abs(kScale[static_cast<size_t>(best)] - note)) {
            best = i;
        }
    }
    return best;
}

// The chord tone nearest to `previous`, ties broken by the generator.
int NearestChordTone(const Chord& chord, int previous, Rng& rng) {
    int best = chord.melody[0];
    for (int tone : chord.melody) {
        const int d = std::abs(tone - previous);
        const int bestD = std::abs(best - previous);
        if (d < bestD || (d == bestD && rng.Uniform() < 0.5)) {
            best = tone;
        }
    }
    return best;
}

struct Note {
    int step;    // from the start of the loop
    int length;  // steps
    int pitch;   // MIDI
};

// One bar of melody over `chord`: strong beats on chord tones, the rest moving by step.
std::vector<Note> MelodyBar(int bar, const Chord& chord, const std::vector<Hit>& rhythm, int& last,
                            Rng& rng) {
    std::vector<Note> notes;
    for (const Hit& hit : rhythm) {
        int pitch;
        if (hit.step % 8 == 0) {
            pitch = NearestChordTone(chord, last, rng);
        } else {
            int index = NearestIndex(last);
            const int move = rng.Index(5) - 2;  // -2 .. +2 scale steps
            index =
                std::clamp(index + (move == 0 ? 1 : move), 0, static_cast<int>(kScale.size()) - 1);
            pitch = kScale[static_cast<size_t>(index)];
        }
        notes.push_back({bar * kStepsPerBar + hit.step, hit.length, pitch});
        last = pitch;
    }
    return notes;
}

std::vector<Note> ComposeMelody(Rng& rng) {
    std::vector<Note> melody;
    int last = 72;
    // First pass: one long chord tone per bar, high and quiet, an invitation.
    for (int bar = 0; bar < 4; ++bar) {
        const Chord& chord = kProgression[static_cast<size_t>(bar)];
        const int step = rng.Uniform() < 0.5 ? 0 : 4;
        last = NearestChordTone(chord, last + 5, rng);
        melody.push_back({bar * kStepsPerBar + step, 10, last});
    }
    // Second pass: a two-bar motif stated, then answered.
    std::vector<std::vector<Note>> motif;
    std::array<size_t, 4> rhythms{};
    for (size_t& r : rhythms) {
        r = static_cast<size_t>(rng.Index(static_cast<int>(kRhythms.size())));
    }
    last = 72;
    for (int bar = 4; bar < 8; ++bar) {
        const size_t i = static_cast<size_t>(bar - 4);
        auto notes = MelodyBar(bar, kProgression[i], kRhythms[rhythms[i]], last, rng);
        melody.insert(melody.end(), notes.begin(), notes.end());
        motif.push_back(notes);
    }
    // Third pass: the motif's first half again, a new answer, and a close on the root.
    for (int bar = 8; bar < 12; ++bar) {
        const size_t i = static_cast<size_t>(bar - 8);
        if (i < 2) {
            for (Note note : motif[i]) {
                note.step += 4 * kStepsPerBar;
                melody.push_back(note);
            }
            last = motif[i].back().pitch;
        } else {
            const size_t r = static_cast<size_t>(rng.Index(static_cast<int>(kRhythms.size())));
            auto notes = MelodyBar(bar, kProgression[i], kRhythms[r], last, rng);
            if (bar == kBars - 1) {
                // End on the chord's root, held, so the return to the top feels like home.
                notes.back().pitch = kProgression[i].melody[0];
            }
            melody.insert(melody.end(), notes.begin(), notes.end());
        }
    }
    return melody;
}

// Circular feedback echo: the loop's end feeds its beginning, as it will when played.
void AddEcho(Signal& mix, const Signal& dry, double delaySeconds, double feedback, double wet) {
    const int n = dry.Length();
    const int d = static_cast<int>(std::lround(delaySeconds * dry.sampleRate));
    std::vector<double> echo(static_cast<size_t>(n), 0.0);
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < n; ++i) {
            const size_t from = static_cast<size_t>(((i - d) % n + n) % n);
            echo[static_cast<size_t>(i)] = dry.samples[from] + feedback * echo[from];
        }
    }
    for (int i = 0; i < n; ++i) {
        mix.samples[static_cast<size_t>(i)] += wet * echo[static_cast<size_t>(i)];
    }
}

}  // namespace

Signal RenderMusic(uint64_t seed, int /*variant*/, int sampleRate) {
    Rng rng(seed);
    Signal mix(sampleRate, kBar * kBars);

    // Pad: each chord swells in and overlaps the next one by half a second.
    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& chord = kProgression[static_cast<size_t>(bar % 4)];
        for (int note : chord.pad) {
            Voice v;
            v.start = bar * kBar;
            v.hz = NoteHz(note);
            v.level = 0.16;
            v.envelope = {0.45, 1.2, 0.75, 0.7, kBar + 0.6};
            v.wrap = true;
            AddPad(mix, v, 900.0);
        }
    }

    // Bass: round plucked notes, one rhythm per pass of the progression.
    for (int pass = 0; pass < 3; ++pass) {
        const auto& rhythm =
            kBassRhythms[static_cast<size_t>(rng.Index(static_cast<int>(kBassRhythms.size())))];
        for (int b = 0; b < 4; ++b) {
            const Chord& chord = kProgression[static_cast<size_t>(b)];
            for (const BassHit& hit : rhythm) {
                Voice v;
                v.start = ((pass * 4 + b) * kStepsPerBar + hit.step) * kStep;
                v.hz = NoteHz(hit.fifth ? chord.bassFifth : chord.bassRoot);
                v.level = hit.step % 8 == 0 ? 0.42 : 0.32;
                v.envelope = {0.008, 0.35, 0.35, 0.06, hit.length * kStep + 0.05};
                v.wrap = true;
                AddRound(mix, v, 0.35, 0.12);
            }
        }
    }

    // Melody on a soft bell, with a dotted-eighth echo.
    Signal bells(sampleRate, kBar * kBars);
    for (const Note& note : ComposeMelody(rng)) {
        Voice v;
        v.start = note.step * kStep;
        v.hz = NoteHz(note.pitch);
        v.level = note.step < 4 * kStepsPerBar ? 0.16 : 0.22;
        v.envelope = {0.01, 0.45, 0.3, 0.2, note.length * kStep + 0.3};
        v.wrap = true;
        AddBell(bells, v, 1.2, 2.0);
    }
    for (int i = 0; i < mix.Length(); ++i) {
        mix.samples[static_cast<size_t>(i)] += bells.samples[static_cast<size_t>(i)];
    }
    AddEcho(mix, bells, 3 * kStep, 0.35, 0.28);

    // Shaker on the eighths, the off-beats a little stronger; it rests in the first pass.
    for (int step = 4 * kStepsPerBar; step < kBars * kStepsPerBar; step += 2) {
        Voice v;
        v.start = step * kStep;
        v.level = (step % 4 == 2 ? 0.05 : 0.03) * rng.Range(0.8, 1.0);
        v.envelope = {0.003, 0.025, 0.0, 0.02, 0.07};
        v.wrap = true;
        AddNoise(mix, v, rng, 5000.0, 4000.0, 0.05, 1.2);
    }
    return mix;
}

}  // namespace soundgen
