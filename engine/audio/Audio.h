#pragma once
// Sound: clips loaded by resource path, sources that play them, and the listener's volume and
// pause.
//
//     auto* source = object->AddComponent<AudioSource>();
//     source->SetClip("Sounds/Shoot");   // assets/Resources/Sounds/Shoot.wav
//     source->Play();                    // from the start; restarts a sound already playing
//
// Every world has one AudioSystem. It plays through SDL2_mixer when an audio device opens, and
// otherwise (headless runs, tests, machines without sound) through a silent backend that keeps
// the same timing on the world's clock, so `isPlaying()` means the same in both. Choosing the
// silent backend is not an error: it is one information line in the log.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/World.h"

namespace engine {

namespace detail {
class AudioBackend;
}

// Decoded sound data, shared by every source that plays it.
class AudioClip {
  public:
    AudioClip(std::string name, double seconds, std::shared_ptr<void> data)
        : clipName(std::move(name)), seconds(seconds), backendData(std::move(data)) {}
    // The resource path it was loaded from ("Sounds/Shoot").
    const std::string& name() const { return clipName; }
    // Length in seconds.
    double length() const { return seconds; }
    // What the backend made of the file.
    void* data() const { return backendData.get(); }

  private:
    std::string clipName;
    double seconds;
    std::shared_ptr<void> backendData;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

enum class AudioMode {
    Auto,    // a device when one opens (SDL's dummy driver counts as none), else silent
    Silent,  // never open a device
    Device,  // open a device (any SDL driver, the dummy one too); silent if it fails
};

// One playing sound. Zero is none.
struct VoiceId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(VoiceId, VoiceId) = default;
};

class AudioSystem : public WorldSystem {
  public:
    explicit AudioSystem(World& world);
    ~AudioSystem() override;

    // The mode worlds created from now on use (default Auto). `--headless` sets Silent.
    static void SetDefaultMode(AudioMode mode);
    static AudioMode DefaultMode();

    // The clip at `path` under the resources folder; ".wav" is added when the path has no
    // extension. A file that is missing or cannot be decoded gives one error naming it and
    // nullptr, on this and every later call.
    AudioClipPtr LoadClip(std::string_view path);

    VoiceId Play(const AudioClipPtr& clip, float volume, bool loop);
    void Stop(VoiceId voice);
    bool IsPlaying(VoiceId voice) const;
    void SetVolume(VoiceId voice, float volume);
    // Voices still playing.
    int PlayingCount() const;

    // The listener: a factor on every voice's volume, and a pause of all sound.
    void SetListenerVolume(float volume);
    float listenerVolume() const { return listener; }
    void SetPaused(bool paused);
    bool paused() const { return isPaused; }

    // "SDL2_mixer" or "silent".
    const char* BackendName() const;
    bool IsSilent() const;

    void AfterFrame() override;

  private:
    struct Voice {
        float volume = 1;
        int handle = -1;  // the backend's
    };

    std::unique_ptr<detail::AudioBackend> backend;
    std::unordered_map<std::string, AudioClipPtr> clips;  // nullptr for files that failed
    std::map<std::uint64_t, Voice> voices;
    std::uint64_t nextVoice = 1;
    float listener = 1;
    bool isPaused = false;
};

// The listener of the current world, as game code reaches it: `AudioListener::SetPause(true)`.
class AudioListener {
  public:
    static float volume();
    static void SetVolume(float volume);  // clamped to [0, 1]
    static bool pause();
    static void SetPause(bool paused);
};

// A sound source on a scene object. Authored fields: "clip" (resource path), "volume" (0..1),
// "loop", "playOnAwake". A copy made by Instantiate plays independently of its original.
class AudioSource : public Component {
  public:
    std::string clipPath;
    float volume = 1;
    bool loop = false;
    bool playOnAwake = false;

    // The clip to play next; takes effect at the next Play.
    void SetClip(std::string_view path);
    void SetClip(const AudioClipPtr& clip);
    // The clip of `clipPath`, loaded on first use; nullptr when there is none or it failed.
    AudioClipPtr clip();

    // From the start; a sound already playing on this source restarts. Nothing without a clip.
    void Play();
    void Stop();
    bool isPlaying() const;
    void SetVolume(float value);

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    AudioSystem* System(bool create) const;

    AudioClipPtr loaded;
    std::string loadedPath;
    VoiceId voice;
};

// Registers the module's component (AudioSource) with the template loader. The app, the tools and
// the test programs call it once before loading templates; calling it again does nothing.
void RegisterAudioTypes();

}  // namespace engine
