/*
 * Follows an AudioSource through its life in a world: given a clip by path or by pointer, played,
 * restarted, copied, disabled and destroyed. Each test reads the effect back through isPlaying(),
 * the fields that were set or loaded, or the audio system's count of voices. Tests that wait for
 * an end step the world past the known length of the fixture's WAV files, 0.5 s for Half and 10 s
 * for Long.
 */
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "tests/engine/audio/AudioFixture.h"

namespace engine {
namespace {

class AudioSourceTest : public AudioFixture {
  protected:
    // Makes a new GameObject on each call, so sources from two calls can be disabled or destroyed
    // apart. The clip is a path under the resources folder without its extension; nothing plays
    // until Play is called.
    AudioSource* MakeSource(const char* clip, bool loop = false) {
        auto* source = world().CreateObject("Sound")->AddComponent<AudioSource>();
        source->SetClip(clip);
        source->loop = loop;
        return source;
    }
};

TEST_F(AudioSourceTest, PlayRestartsASoundAlreadyPlaying) {
    AudioSource* source = MakeSource("Sounds/Half");
    source->Play();
    StepSeconds(0.3);
    EXPECT_TRUE(source->isPlaying());
    source->Play();
    // This is 0.65 s after the first Play, past the 0.5 s clip, so only a restart can keep it
    // playing. The next step reaches 0.55 s after the second Play, where it must be over.
    StepSeconds(0.35);
    EXPECT_TRUE(source->isPlaying()) << "the second Play started the clip again";
    StepSeconds(0.2);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, ACopyPlaysIndependentlyOfItsOriginal) {
    AudioSource* original = MakeSource("Sounds/Half", true);
    original->volume = 0.25f;
    original->Play();
    // Copied while the original is playing, so a voice shared by mistake would show up as the copy
    // playing too.
    GameObject* copyObject = Instantiate(original->gameObject());
    auto* copy = copyObject->GetComponent<AudioSource>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->clipPath, "Sounds/Half");
    EXPECT_FLOAT_EQ(copy->volume, 0.25f);
    EXPECT_TRUE(copy->loop);
    EXPECT_FALSE(copy->isPlaying()) << "a copy does not inherit the original's voice";
    copy->Play();
    original->Stop();
    EXPECT_FALSE(original->isPlaying());
    EXPECT_TRUE(copy->isPlaying());
    world().Destroy(copyObject);
    Step();
    EXPECT_TRUE(original->clip() != nullptr);
}

TEST_F(AudioSourceTest, StopsWhenDisabledOrDestroyed) {
    AudioSource* a = MakeSource("Sounds/Long");
    AudioSource* b = MakeSource("Sounds/Long");
    a->Play();
    b->Play();
    EXPECT_EQ(audio().PlayingCount(), 2);
    // No frame is stepped in this test and both clips last 10 s, so a voice can end here only
    // through the disabling or the destruction.
    a->gameObject().SetActive(false);
    EXPECT_FALSE(a->isPlaying());
    EXPECT_TRUE(b->isPlaying());
    world().DestroyImmediate(&b->gameObject());
    EXPECT_EQ(audio().PlayingCount(), 0) << "a destroyed source's sound stops with it";
}

TEST_F(AudioSourceTest, ASourceThatNeverPlayedOpensNoAudio) {
    AudioSource* source = MakeSource("Sounds/Half");
    EXPECT_FALSE(source->isPlaying());
    source->Stop();
    world().DestroyImmediate(&source->gameObject());
    // Uses FindSystem because audio() goes through GetSystem, which returns a reference and so
    // needs a system to exist. Calling audio() earlier in this test would defeat the check.
    EXPECT_EQ(world().FindSystem<AudioSystem>(), nullptr)
        << "asking or stopping must not open an audio device";
}

TEST_F(AudioSourceTest, AuthoredFieldsLoadFromATemplate) {
    GameObject* templateRoot = Resources::LoadFromText(R"({
        "name": "Music",
        "components": [ { "type": "AudioSource", "clip": "Sounds/Long", "volume": 0.4,
                          "loop": true, "playOnAwake": true } ] })",
                                                       "test:Music");
    ASSERT_NE(templateRoot, nullptr);
    GameObject* music = Instantiate(*templateRoot);
    auto* source = music->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->clipPath, "Sounds/Long");
    EXPECT_FLOAT_EQ(source->volume, 0.4f);
    EXPECT_TRUE(source->loop);
    // No Step comes between Instantiate and this check, so playOnAwake has to act during
    // Instantiate itself.
    EXPECT_TRUE(source->isPlaying()) << "playOnAwake starts it when the copy wakes";
}

TEST_F(AudioSourceTest, AMissingClipLogsOnceAndNeverPlays) {
    LogCapture capture;
    AudioSource* source = MakeSource("Sounds/Nowhere");
    for (int i = 0; i < 3; ++i) {
        source->Play();
        EXPECT_FALSE(source->isPlaying());
    }
    // A second source with the same bad path brings the attempts to four, still with one error:
    // the failure is remembered for the path, not for the source.
    AudioSource* other = MakeSource("Sounds/Nowhere");
    other->Play();
    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Sounds/Nowhere"));
}

TEST_F(AudioSourceTest, SettingAClipByPointerKeepsItsName) {
    AudioSource* source = MakeSource("");
    source->Play();
    EXPECT_FALSE(source->isPlaying()) << "no clip, nothing to play";
    // The loaded clip carries the path it was asked for by, and SetClip copies that into clipPath,
    // so both ways of setting a clip leave the same name.
    source->SetClip(audio().LoadClip("Sounds/Half"));
    EXPECT_EQ(source->clipPath, "Sounds/Half");
    source->Play();
    EXPECT_TRUE(source->isPlaying());
}

}  // namespace
}  // namespace engine
