/*
 * Tests the audio system below the component: which backend it picks, how long its voices live,
 * how the listener's pause and volume act, and how sound files are read or refused. A backend is
 * chosen when a system is built, so tests about that choice set the driver variable or the mode
 * first and then build their own AudioSystem. The others use the world's system through audio().
 * Play hands out a VoiceId, which IsPlaying and Stop then take.
 */
#include "engine/audio/Audio.h"

#include <gtest/gtest.h>

#include "engine/audio/detail/AudioBackend.h"
#include "engine/log/Log.h"
#include "tests/engine/audio/AudioFixture.h"
#include "tests/support/ScopedEnv.h"

namespace engine {
namespace {

using testing_support::ScopedEnv;

class AudioTest : public AudioFixture {};

TEST_F(AudioTest, WithoutAnAudioDeviceSoundIsSilentWithOneInfoLine) {
    // The first name matches no SDL driver; the second is SDL's own driver that discards its
    // output. No mode is set here, and both must end in silence, while Device mode accepts the
    // dummy driver, as MixerBackendPlaysAndStops shows.
    const char* drivers[] = {"no-such-driver", "dummy"};
    for (const char* driver : drivers) {
        ScopedEnv env("SDL_AUDIODRIVER", driver);
        // Must exist before the system, whose constructor writes the info line.
        LogCapture capture;
        AudioSystem system(world());
        EXPECT_TRUE(system.IsSilent()) << driver;
        EXPECT_EQ(capture.Count(LogLevel::Info), 1) << driver;
        EXPECT_TRUE(capture.Contains(LogLevel::Info, "silently")) << driver;
        EXPECT_EQ(capture.Count(LogLevel::Warning) + capture.Count(LogLevel::Error), 0) << driver;
        // A silent system still hands out live voices, so code that waits for a sound to end
        // behaves the same without a device.
        const VoiceId voice = system.Play(system.LoadClip("Sounds/Half"), 1, false);
        EXPECT_TRUE(system.IsPlaying(voice)) << driver;
    }
}

TEST_F(AudioTest, HeadlessModeNeverOpensADevice) {
    // Read when a system is built, so it has to be set before the constructor runs. The fixture's
    // destructor puts Auto back for the next test.
    AudioSystem::SetDefaultMode(AudioMode::Silent);
    ScopedEnv env("SDL_AUDIODRIVER", "dummy");
    AudioSystem system(world());
    EXPECT_TRUE(system.IsSilent());
    EXPECT_STREQ(system.BackendName(), "silent");
}

TEST_F(AudioTest, MixerBackendPlaysAndStops) {
    // Device mode with the dummy driver gives the real mixer backend on a machine without sound
    // hardware.
    AudioSystem::SetDefaultMode(AudioMode::Device);
    ScopedEnv env("SDL_AUDIODRIVER", "dummy");
    AudioSystem system(world());
    ASSERT_STREQ(system.BackendName(), "SDL2_mixer");
    const AudioClipPtr clip = system.LoadClip("Sounds/Long");
    ASSERT_NE(clip, nullptr);
    // 80000 frames at 8000 Hz make 10 s.
    EXPECT_NEAR(clip->length(), 10.0, 0.01);
    // The same clip is played twice, looping, so the two ids must be told apart by voice and
    // neither can run out during the checks.
    const VoiceId a = system.Play(clip, 0.5f, true);
    const VoiceId b = system.Play(clip, 0.5f, true);
    EXPECT_TRUE(system.IsPlaying(a));
    EXPECT_TRUE(system.IsPlaying(b));
    system.Stop(a);
    EXPECT_FALSE(system.IsPlaying(a));
    EXPECT_TRUE(system.IsPlaying(b)) << "stopping one voice leaves the other";
    // IsPlaying tells whether the voice exists, not whether it can be heard, so pausing does not
    // change its answer.
    system.SetPaused(true);
    EXPECT_TRUE(system.IsPlaying(b)) << "a paused voice is still there";
    system.SetPaused(false);
    system.Stop(b);
    EXPECT_FALSE(system.IsPlaying(b));
}

TEST_F(AudioTest, SilentVoicesLastTheirClipsLengthOnTheWorldClock) {
    const AudioClipPtr clip = audio().LoadClip("Sounds/Half");
    ASSERT_NE(clip, nullptr);
    const VoiceId once = audio().Play(clip, 1, false);
    const VoiceId looped = audio().Play(clip, 1, true);
    StepSeconds(0.45);
    EXPECT_TRUE(audio().IsPlaying(once));
    StepSeconds(0.1);
    EXPECT_FALSE(audio().IsPlaying(once)) << "a 0.5 s clip is over after 0.55 s";
    // The looping voice is now at 5.55 s, more than eleven times the length of its clip.
    StepSeconds(5);
    EXPECT_TRUE(audio().IsPlaying(looped)) << "a looping voice plays until stopped";
    audio().Stop(looped);
    EXPECT_FALSE(audio().IsPlaying(looped));
}

TEST_F(AudioTest, PauseHoldsTheListenersTime) {
    const VoiceId voice = audio().Play(audio().LoadClip("Sounds/Half"), 1, false);
    StepSeconds(0.3);
    AudioListener::SetPause(true);
    EXPECT_TRUE(AudioListener::pause());
    StepSeconds(2);
    EXPECT_TRUE(audio().IsPlaying(voice)) << "no time passes for sound while paused";
    AudioListener::SetPause(false);
    // The two paused seconds do not count: the voice stands at 0.3 + 0.1 = 0.4 s here, and the
    // last step takes it to 0.55 s, past its 0.5 s.
    StepSeconds(0.1);
    EXPECT_TRUE(audio().IsPlaying(voice));
    StepSeconds(0.15);
    EXPECT_FALSE(audio().IsPlaying(voice));
}

TEST_F(AudioTest, ListenerVolumeIsClamped) {
    // Values below 0 become 0 and values above 1 become 1; both limits themselves pass unchanged.
    // The last case also leaves the listener at full volume.
    const struct { float set, expected; } cases[] = {{0.5f, 0.5f}, {-1, 0}, {3, 1}, {0, 0}, {1, 1}};
    for (const auto& c : cases) {
        AudioListener::SetVolume(c.set);
        EXPECT_FLOAT_EQ(AudioListener::volume(), c.expected) << c.set;
    }
}

TEST_F(AudioTest, ABadSoundFileGivesOneErrorNamingItAndPlaysNothing) {
    const struct {
        const char* path;
        const char* why;
    } cases[] = {
        {"Sounds/Missing", "no such file"},
        {"Sounds/Text", "not a WAV file"},
    };
    for (const auto& c : cases) {
        LogCapture capture;
        EXPECT_EQ(audio().LoadClip(c.path), nullptr);
        // The second load of the same path must fail again without logging again. A new capture
        // for each case keeps the counts apart.
        EXPECT_EQ(audio().LoadClip(c.path), nullptr);
        EXPECT_EQ(capture.Count(LogLevel::Error), 1) << c.path << ": once, not per call";
        EXPECT_TRUE(capture.Contains(LogLevel::Error, c.path)) << c.path;
        EXPECT_TRUE(capture.Contains(LogLevel::Error, c.why)) << c.path;
        EXPECT_FALSE(audio().Play(nullptr, 1, false)) << "no clip, no voice";
    }
}

// Needs no world or audio system: the length is read straight from the file's bytes.
TEST(AudioWavTest, LengthComesFromTheFormatAndDataChunks) {
    testing_support::ScratchDir dir;
    const struct {
        int rate, channels, bits, frames;
        bool extraChunk;
        double seconds;
    } cases[] = {
        {8000, 1, 16, 4000, false, 0.5},
        {44100, 2, 16, 44100, false, 1.0},
        {22050, 1, 8, 11025, true, 0.5},
    };
    for (const auto& c : cases) {
        const std::string file =
            dir.Write("a.wav", MakeWav(c.rate, c.channels, c.bits, c.frames, c.extraChunk));
        // The length is the data size over the bytes per second. For the stereo case that is 44100
        // frames of 4 bytes, 176400, over 44100 * 4, so 1 s. The last case has a LIST chunk of odd
        // size 3 before the data, so the reader must also skip its padding byte to find the data
        // chunk.
        const Result<double> seconds = detail::ReadWavLength(file);
        ASSERT_TRUE(seconds) << seconds.Error();
        EXPECT_NEAR(*seconds, c.seconds, 1e-9) << c.rate << " Hz, " << c.channels << " ch";
    }
    // The format fields occupy bytes 20 to 35, so a cut at 30 ends inside them and leaves no data
    // chunk at all.
    const std::string truncated = MakeWav(8000, 1, 16, 10).substr(0, 30);
    EXPECT_FALSE(detail::ReadWavLength(dir.Write("b.wav", truncated)).Error().empty());
}

}  // namespace
}  // namespace engine
