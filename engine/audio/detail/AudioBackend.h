#pragma once
// What the audio system needs from a sound output: decode, play, stop, ask, pause.

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Result.h"

namespace engine {
class Clock;
}

namespace engine::detail {

struct DecodedClip {
    std::shared_ptr<void> data;  // backend-specific, never nullptr
    double seconds = 0;
};

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual const char* Name() const = 0;
    // A failure says why the file cannot be played.
    virtual Result<DecodedClip> Decode(const std::filesystem::path& file) = 0;
    // Returns a handle for the other calls, or -1 when nothing could play.
    virtual int Play(void* clipData, double seconds, float volume, bool loop) = 0;
    virtual void Stop(int handle) = 0;
    virtual bool IsPlaying(int handle) const = 0;
    virtual void SetVolume(int handle, float volume) = 0;
    virtual void SetPaused(bool paused) = 0;
};

// Length in seconds of a 16-bit or 8-bit PCM WAV file, or a failure naming what is wrong.
Result<double> ReadWavLength(const std::filesystem::path& file);

// Plays nothing; a voice plays for its clip's length on `clock` (for ever when looping), and
// pausing stops that time.
std::unique_ptr<AudioBackend> MakeSilentBackend(const Clock& clock);

// SDL2_mixer on an opened audio device; a failure saying why when no device opens.
Result<std::unique_ptr<AudioBackend>> MakeMixerBackend(bool acceptDummyDriver);

}  // namespace engine::detail
