/*
 * Plays a world's sounds through a backend that is picked once, when the AudioSystem is built: the
 * mixer if it opens, otherwise a silent one that works out from the clock whether a sound would
 * still be heard. LoadClip decodes files with that backend and caches the results, Play turns a
 * clip into a voice tied to a backend handle, and AfterFrame drops the voices that have ended.
 * Each voice keeps its own volume, and the backend is given that volume times the listener's. The
 * AudioListener functions forward to the system of the current world.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "engine/audio/detail/AudioBackend.h"
#include "engine/core/Resources.h"
#include "engine/log/Log.h"

namespace engine {

namespace detail {

namespace {

// Little-endian whatever the host's byte order: 44 AC 00 00 gives 0xAC44, which is 44100.
uint32_t ReadU32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t ReadU16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Remembers only when each voice started. A voice that has run out stays in the map until Stop is
// called for it.
class SilentBackend final : public AudioBackend {
  public:
    explicit SilentBackend(const Clock& clock) : clock(clock) {}

    const char* Name() const override { return "silent"; }

    Result<DecodedClip> Decode(const std::filesystem::path& file) override {
        const Result<double> seconds = ReadWavLength(file);
        if (!seconds) {
            return Failure{seconds.Error()};
        }
        // Nothing to keep but the length.
        return DecodedClip{std::make_shared<int>(0), *seconds};
    }

    // The start is in sound time, so a sound started during a pause has its full length left when
    // the pause ends.
    int Play(void* /*clipData*/, double seconds, float /*volume*/, bool loop) override {
        const int handle = next++;
        voices[handle] = {Now(), seconds, loop};
        return handle;
    }

    void Stop(int handle) override { voices.erase(handle); }

    bool IsPlaying(int handle) const override {
        auto it = voices.find(handle);
        if (it == voices.end()) {
            return false;
        }
        return it->second.loop || Now() - it->second.start < it->second.seconds;
    }

    void SetVolume(int /*handle*/, float /*volume*/) override {}

    // A repeated call must change nothing: a second pause would move `pausedAt`, and a second
    // resume would add the same gap again. Paused at 10 s and resumed at 14 s, `pausedTotal` is 4,
    // so at clock time 15 the sound time is 11.
    void SetPaused(bool paused) override {
        if (paused == isPaused) {
            return;
        }
        if (paused) {
            pausedAt = clock.Now();
        } else {
            pausedTotal += clock.Now() - pausedAt;
        }
        isPaused = paused;
    }

  private:
    struct Voice {
        double start;
        double seconds;
        bool loop;
    };
    // Sound time: the clock without the time spent paused.
    double Now() const { return (isPaused ? pausedAt : clock.Now()) - pausedTotal; }

    // Held by reference, so the clock must outlive the backend.
    const Clock& clock;
    std::map<int, Voice> voices;
    int next = 1;
    bool isPaused = false;
    double pausedAt = 0;
    double pausedTotal = 0;
};

}  // namespace

// Walks the chunks up to the sound data and divides its declared size by the byte rate, without
// reading the samples. At 44100 Hz with 2 channels of 16 bits the rate is 176400 bytes a second,
// so 88200 bytes last 0.5 s.
Result<double> ReadWavLength(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return Failure{"no such file"};
    }
    unsigned char header[12];
    if (!in.read(reinterpret_cast<char*>(header), 12) ||
        std::string_view(reinterpret_cast<char*>(header), 4) != "RIFF" ||
        std::string_view(reinterpret_cast<char*>(header) + 8, 4) != "WAVE") {
        return Failure{"not a WAV file"};
    }
    uint32_t bytesPerSecond = 0;
    unsigned char chunk[8];
    while (in.read(reinterpret_cast<char*>(chunk), 8)) {
        const std::string_view id(reinterpret_cast<char*>(chunk), 4);
        const uint32_t size = ReadU32(chunk + 4);
        if (id == "fmt ") {
            unsigned char fmt[16];
            if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) {
                return Failure{"broken format chunk"};
            }
            const uint16_t channels = ReadU16(fmt + 2);
            const uint32_t rate = ReadU32(fmt + 4);
            const uint16_t bits = ReadU16(fmt + 14);
            // A zero here would make the byte rate, the later divisor, zero.
            if (channels == 0 || rate == 0 || bits == 0 || bits % 8 != 0) {
                return Failure{"unsupported sample format"};
            }
            bytesPerSecond = rate * channels * (bits / 8u);
            // Skips what the chunk holds beyond the 16 bytes read, plus the pad byte that RIFF
            // puts after a chunk of odd size: size 18 skips 2 bytes, size 16 none.
            in.seekg(static_cast<std::streamoff>(size) - 16 + (size & 1), std::ios::cur);
        } else if (id == "data") {
            if (bytesPerSecond == 0) {
                return Failure{"data before the format chunk"};
            }
            return static_cast<double>(size) / bytesPerSecond;
        } else {
            in.seekg(static_cast<std::streamoff>(size) + (size & 1), std::ios::cur);
        }
    }
    return Failure{"no sound data in the file"};
}

std::unique_ptr<AudioBackend> MakeSilentBackend(const Clock& clock) {
    return std::make_unique<SilentBackend>(clock);
}

}  // namespace detail

namespace {
// Shared by all worlds and read when an AudioSystem is built; a later change leaves existing
// systems as they are.
AudioMode defaultMode = AudioMode::Auto;

AudioSystem* CurrentSystem() {
    World* world = World::Current();
    return world != nullptr ? &world->GetSystem<AudioSystem>() : nullptr;
}
}  // namespace

// Only Device mode accepts SDL's dummy driver. A mixer that fails to open is not fatal: its error
// becomes the reason in the log line, and "headless" remains the reason only in Silent mode.
AudioSystem::AudioSystem(World& world) {
    std::string why = "headless";
    if (defaultMode != AudioMode::Silent) {
        Result<std::unique_ptr<detail::AudioBackend>> mixer =
            detail::MakeMixerBackend(defaultMode == AudioMode::Device);
        if (mixer) {
            backend = *std::move(mixer);
        } else {
            why = mixer.Error();
        }
    }
    if (backend == nullptr) {
        backend = detail::MakeSilentBackend(world.clock());
        log::Info("[Audio] no sound output (" + why + "); sounds play silently");
    }
}

// Voices stop first, so that the backend is no longer playing a clip's data when the cache lets go
// of it.
AudioSystem::~AudioSystem() {
    for (auto& [id, voice] : voices) {
        backend->Stop(voice.handle);
    }
    voices.clear();
    clips.clear();  // before the backend that decoded them
}

void AudioSystem::SetDefaultMode(AudioMode mode) {
    defaultMode = mode;
}

AudioMode AudioSystem::DefaultMode() {
    return defaultMode;
}

// The cache key is the path as given, so "Sounds/Shoot" and "Sounds/Shoot.wav" are separate
// entries for the same file.
AudioClipPtr AudioSystem::LoadClip(std::string_view path) {
    const std::string key(path);
    if (auto it = clips.find(key); it != clips.end()) {
        return it->second;
    }
    std::filesystem::path file = Resources::Root() / key;
    if (!file.has_extension()) {
        file += ".wav";
    }
    AudioClipPtr clip;
    if (key.empty()) {
        log::Error("[Audio] a sound was asked for without a name");
    } else {
        Result<detail::DecodedClip> decoded = backend->Decode(file);
        if (decoded) {
            clip = std::make_shared<AudioClip>(key, decoded->seconds, std::move(decoded->data));
        } else {
            log::Error("[Audio] cannot load the sound \"" + key + "\" from " + file.string() +
                       ": " + decoded.Error());
        }
    }
    // A failure is stored too, as nullptr, so the file is not tried again and the error is logged
    // once.
    clips.emplace(key, clip);
    return clip;
}

// Returns the zero id when there is no clip or the backend refuses, as the mixer does with every
// channel busy.
VoiceId AudioSystem::Play(const AudioClipPtr& clip, float volume, bool loop) {
    if (clip == nullptr) {
        return {};
    }
    Voice voice;
    voice.volume = std::clamp(volume, 0.0f, 1.0f);
    voice.handle = backend->Play(clip->data(), clip->length(), voice.volume * listener, loop);
    if (voice.handle < 0) {
        return {};
    }
    const VoiceId id{nextVoice++};
    voices.emplace(id.value, voice);
    return id;
}

// Ids start at 1, so the zero id is never found and stopping it does nothing, like stopping a
// voice that has already been dropped.
void AudioSystem::Stop(VoiceId voice) {
    auto it = voices.find(voice.value);
    if (it == voices.end()) {
        return;
    }
    backend->Stop(it->second.handle);
    voices.erase(it);
}

bool AudioSystem::IsPlaying(VoiceId voice) const {
    auto it = voices.find(voice.value);
    return it != voices.end() && backend->IsPlaying(it->second.handle);
}

void AudioSystem::SetVolume(VoiceId voice, float volume) {
    auto it = voices.find(voice.value);
    if (it == voices.end()) {
        return;
    }
    it->second.volume = std::clamp(volume, 0.0f, 1.0f);
    backend->SetVolume(it->second.handle, it->second.volume * listener);
}

// Asks the backend about each voice, because ended ones stay in the map until the next AfterFrame.
int AudioSystem::PlayingCount() const {
    int count = 0;
    for (const auto& [id, voice] : voices) {
        count += backend->IsPlaying(voice.handle) ? 1 : 0;
    }
    return count;
}

// Computed from each voice's own volume, so nothing is lost at zero: a voice at 0.5 goes silent
// with the listener at 0 and returns to 0.5 with it at 1.
void AudioSystem::SetListenerVolume(float volume) {
    listener = std::clamp(volume, 0.0f, 1.0f);
    for (auto& [id, voice] : voices) {
        backend->SetVolume(voice.handle, voice.volume * listener);
    }
}

void AudioSystem::SetPaused(bool paused) {
    isPaused = paused;
    backend->SetPaused(paused);
}

const char* AudioSystem::BackendName() const {
    return backend->Name();
}

// Relies on the exact text that SilentBackend::Name returns.
bool AudioSystem::IsSilent() const {
    return std::string_view(backend->Name()) == "silent";
}

// Stop is called even for ended voices, because both backends keep a handle's entry until then.
void AudioSystem::AfterFrame() {
    for (auto it = voices.begin(); it != voices.end();) {
        if (!backend->IsPlaying(it->second.handle)) {
            backend->Stop(it->second.handle);
            it = voices.erase(it);
        } else {
            ++it;
        }
    }
}

// Without a current world the volume reads as full.
float AudioListener::volume() {
    AudioSystem* system = CurrentSystem();
    return system != nullptr ? system->listenerVolume() : 1.0f;
}

void AudioListener::SetVolume(float volume) {
    if (AudioSystem* system = CurrentSystem()) {
        system->SetListenerVolume(volume);
    }
}

bool AudioListener::pause() {
    AudioSystem* system = CurrentSystem();
    return system != nullptr && system->paused();
}

void AudioListener::SetPause(bool paused) {
    if (AudioSystem* system = CurrentSystem()) {
        system->SetPaused(paused);
    }
}

}  // namespace engine
