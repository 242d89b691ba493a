// The SDL2_mixer output: one mixer channel per playing voice.

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <map>
#include <string_view>
#include <vector>

#include "engine/audio/detail/AudioBackend.h"

namespace engine::detail {

namespace {

constexpr int kChannels = 32;

class MixerBackend final : public AudioBackend {
  public:
    MixerBackend() : owners(kChannels, 0) { Mix_AllocateChannels(kChannels); }

    ~MixerBackend() override {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    const char* Name() const override { return "SDL2_mixer"; }

    DecodedClip Decode(const std::filesystem::path& file) override {
        DecodedClip clip;
        // Checked first so that both backends refuse the same files with the same words.
        DecodedClip header = ReadWavLength(file);
        if (!header.error.empty()) {
            return header;
        }
        Mix_Chunk* chunk = Mix_LoadWAV(file.string().c_str());
        if (chunk == nullptr) {
            clip.error = Mix_GetError();
            return clip;
        }
        int frequency = 0;
        int channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&frequency, &format, &channels);
        const int bytesPerFrame = channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
        clip.seconds = bytesPerFrame > 0 && frequency > 0
                           ? static_cast<double>(chunk->alen) / (bytesPerFrame * frequency)
                           : header.seconds;
        clip.data = std::shared_ptr<void>(
            chunk, [](void* c) { Mix_FreeChunk(static_cast<Mix_Chunk*>(c)); });
        return clip;
    }

    int Play(void* clipData, double /*seconds*/, float volume, bool loop) override {
        auto* chunk = static_cast<Mix_Chunk*>(clipData);
        const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (channel < 0 || channel >= kChannels) {
            return -1;  // every channel busy: the sound is skipped
        }
        Mix_Volume(channel, static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
        if (paused) {
            Mix_Pause(channel);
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
            Mix_HaltChannel(it->second);
            owners[static_cast<size_t>(it->second)] = 0;
        }
        channelOf.erase(it);
    }

    bool IsPlaying(int handle) const override {
        auto it = channelOf.find(handle);
        return it != channelOf.end() && owners[static_cast<size_t>(it->second)] == handle &&
               Mix_Playing(it->second) != 0;
    }

    void SetVolume(int handle, float volume) override {
        auto it = channelOf.find(handle);
        if (it != channelOf.end() && owners[static_cast<size_t>(it->second)] == handle) {
            Mix_Volume(it->second, static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
        }
    }

    void SetPaused(bool value) override {
        paused = value;
        if (paused) {
            Mix_Pause(-1);
        } else {
            Mix_Resume(-1);
        }
    }

  private:
    std::vector<int> owners;  // the handle playing on each channel
    std::map<int, int> channelOf;
    int next = 1;
    bool paused = false;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeMixerBackend(bool acceptDummyDriver, std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return nullptr;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    if (!acceptDummyDriver && driver != nullptr && std::string_view(driver) == "dummy") {
        why = "SDL's dummy audio driver";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        why = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::make_unique<MixerBackend>();
}

}  // namespace engine::detail
