/*
 * Lets a scene object play one sound at a time through its world's AudioSystem. The source holds a
 * path, the clip loaded for it and the id of its latest voice; Play replaces that voice, and
 * disabling or destroying the source stops it.
 */
#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"

namespace engine {

AudioSystem* AudioSource::System(bool create) const {
    World* world = gameObject().world();
    if (world == nullptr) {
        return nullptr;  // a template plays nothing
    }
    // Stopping or asking never creates the system (a world being torn down must not open an
    // audio device); playing does.
    return create ? &world->GetSystem<AudioSystem>() : world->FindSystem<AudioSystem>();
}

void AudioSource::SetClip(std::string_view path) {
    clipPath = std::string(path);
}

// Setting both paths alike makes clip() return this clip without loading anything; a null clip
// clears them.
void AudioSource::SetClip(const AudioClipPtr& clip) {
    loaded = clip;
    clipPath = clip != nullptr ? clip->name() : std::string();
    loadedPath = clipPath;
}

AudioClipPtr AudioSource::clip() {
    // Comparing the paths also catches a `clipPath` written directly, without SetClip.
    if (clipPath != loadedPath || (loaded == nullptr && !clipPath.empty())) {
        AudioSystem* system = System(true);
        loaded = system != nullptr && !clipPath.empty() ? system->LoadClip(clipPath) : nullptr;
        loadedPath = clipPath;
    }
    return clipPath.empty() ? nullptr : loaded;
}

void AudioSource::Play() {
    AudioSystem* system = System(true);
    if (system == nullptr) {
        return;
    }
    system->Stop(voice);
    // Without a clip this stores the zero id, so isPlaying() is false.
    voice = system->Play(clip(), volume, loop);
}

void AudioSource::Stop() {
    if (AudioSystem* system = System(false)) {
        system->Stop(voice);
    }
    voice = {};
}

bool AudioSource::isPlaying() const {
    const AudioSystem* system = System(false);
    return system != nullptr && system->IsPlaying(voice);
}

// Kept for the next Play as well as applied to the current voice.
void AudioSource::SetVolume(float value) {
    volume = value;
    if (AudioSystem* system = System(false)) {
        system->SetVolume(voice, value);
    }
}

void AudioSource::Awake() {
    if (playOnAwake) {
        Play();
    }
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
}

}  // namespace engine
