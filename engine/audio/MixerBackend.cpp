// The SDL2_mixer output: one mixer channel per playing voice.

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/detail/AudioBackend.h"

namespace engine::detail {

namespace {

constexpr int kChannels = 32;

// The SDL2_mixer functions the backend calls.
// clang-format off
#define VANTREL_MIX_FUNCTIONS(X) \
    X(Mix_OpenAudio) \
    X(Mix_CloseAudio) \
    X(Mix_QuerySpec) \
    X(Mix_AllocateChannels) \
    X(Mix_LoadWAV) \
    X(Mix_FreeChunk) \
    X(Mix_PlayChannel) \
    X(Mix_HaltChannel) \
    X(Mix_Playing) \
    X(Mix_Volume) \
    X(Mix_Pause) \
    X(Mix_Resume)
// clang-format on

// SDL2_mixer and its decoders (a synthesizer with its own tree of libraries among them) are
// loaded when a sound device opens rather than with the program: headless runs, tests and
// tools never need them, and they would slow every start by several milliseconds.
struct MixerLibrary {
#define VANTREL_MIX_MEMBER(name) decltype(&::name) name = nullptr;
    VANTREL_MIX_FUNCTIONS(VANTREL_MIX_MEMBER)
#undef VANTREL_MIX_MEMBER
    std::string error;  // why it could not be loaded; empty when it was
};

MixerLibrary LoadMixer() {
    MixerLibrary lib;
    void* handle = ::dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        lib.error = std::string("cannot load SDL2_mixer: ") + (why != nullptr ? why : "unknown");
        return lib;
    }
#define VANTREL_MIX_LOOK_UP(name)                                                     \
    lib.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));           \
    if (lib.name == nullptr && lib.error.empty()) {                                   \
        lib.error = "the loaded SDL2_mixer has no " #name " (a newer one is needed)"; \
    }
    VANTREL_MIX_FUNCTIONS(VANTREL_MIX_LOOK_UP)
#undef VANTREL_MIX_LOOK_UP
    return lib;  // the library stays loaded to the end of the process
}

// The library, loaded on first use.
const MixerLibrary& Mixer() {
    static const MixerLibrary lib = LoadMixer();
    return lib;
}

class MixerBackend final : public AudioBackend {
  public:
    MixerBackend() : owners(kChannels, 0) { Mixer().Mix_AllocateChannels(kChannels); }

    ~MixerBackend() override {
        Mixer().Mix_HaltChannel(-1);
        Mixer().Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    const char* Name() const override { return "SDL2_mixer"; }

    Result<DecodedClip> Decode(const std::filesystem::path& file) override {
        // Checked first so that both backends refuse the same files with the same words.
        const Result<double> header = ReadWavLength(file);
        if (!header) {
            return Failure{header.Error()};
        }
        Mix_Chunk* chunk = Mixer().Mix_LoadWAV(file.string().c_str());
        if (chunk == nullptr) {
            return Failure{SDL_GetError()};
        }
        DecodedClip clip;
        int frequency = 0;
        int channels = 0;
        Uint16 format = 0;
        Mixer().Mix_QuerySpec(&frequency, &format, &channels);
        const int bytesPerFrame = channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
        clip.seconds = bytesPerFrame > 0 && frequency > 0
                           ? static_cast<double>(chunk->alen) / (bytesPerFrame * frequency)
                           : *header;
        clip.data = std::shared_ptr<void>(
            chunk, [](void* c) { Mixer().Mix_FreeChunk(static_cast<Mix_Chunk*>(c)); });
        return clip;
    }

    int Play(void* clipData, double /*seconds*/, float volume, bool loop) override {
        auto* chunk = static_cast<Mix_Chunk*>(clipData);
        const int channel = Mixer().Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (channel < 0 || channel >= kChannels) {
            return -1;  // every channel busy: the sound is skipped
        }
        Mixer().Mix_Volume(channel, static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
        if (paused) {
            Mixer().Mix_Pause(channel);
        }
        const int handle = next++;
        owners[static_cast<size_t>(channel)] = handle;
        channelOf[handle] = channel;
        return handle;
    }

    void Stop(int handle) override {
        auto it = channelOf.find(handle);
        if (it == channelOf.end()) {
            return;
        }
        if (owners[static_cast<size_t>(it->second)] == handle) {
            Mixer().Mix_HaltChannel(it->second);
            owners[static_cast<size_t>(it->second)] = 0;
        }
        channelOf.erase(it);
    }

    bool IsPlaying(int handle) const override {
        auto it = channelOf.find(handle);
        return it != channelOf.end() && owners[static_cast<size_t>(it->second)] == handle &&
               Mixer().Mix_Playing(it->second) != 0;
    }

    void SetVolume(int handle, float volume) override {
        auto it = channelOf.find(handle);
        if (it != channelOf.end() && owners[static_cast<size_t>(it->second)] == handle) {
            Mixer().Mix_Volume(it->second, static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
        }
    }

    void SetPaused(bool value) override {
        paused = value;
        if (paused) {
            Mixer().Mix_Pause(-1);
        } else {
            Mixer().Mix_Resume(-1);
        }
    }

  private:
    std::vector<int> owners;  // the handle playing on each channel
    std::map<int, int> channelOf;
    int next = 1;
    bool paused = false;
};

}  // namespace

Result<std::unique_ptr<AudioBackend>> MakeMixerBackend(bool acceptDummyDriver) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return Failure{SDL_GetError()};
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    if (!acceptDummyDriver && driver != nullptr && std::string_view(driver) == "dummy") {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return Failure{"SDL's dummy audio driver"};
    }
    if (const std::string& error = Mixer().error; !error.empty()) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return Failure{error};
    }
    if (Mixer().Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Failure failure{SDL_GetError()};
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return failure;
    }
    return std::unique_ptr<AudioBackend>(std::make_unique<MixerBackend>());
}

}  // namespace engine::detail
