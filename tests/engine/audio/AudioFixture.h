#pragma once
// A world whose resources folder is a scratch folder holding small WAV files of known length.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Resources.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/WorldFixture.h"

namespace engine {

// A PCM WAV of `frames` silent frames; `extraChunk` puts a LIST chunk before the data.
inline std::string MakeWav(int rate, int channels, int bits, int frames, bool extraChunk = false) {
    auto u32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            s += static_cast<char>((v >> (8 * i)) & 0xFF);
        }
    };
    auto u16 = [](std::string& s, uint32_t v) {
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>((v >> 8) & 0xFF);
    };
    const uint32_t block = static_cast<uint32_t>(channels * bits / 8);
    const uint32_t data = block * static_cast<uint32_t>(frames);
    std::string body = "WAVEfmt ";
    u32(body, 16);
    u16(body, 1);
    u16(body, static_cast<uint32_t>(channels));
    u32(body, static_cast<uint32_t>(rate));
    u32(body, static_cast<uint32_t>(rate) * block);
    u16(body, block);
    u16(body, static_cast<uint32_t>(bits));
    if (extraChunk) {
        body += "LIST";
        u32(body, 3);
        body += std::string("abc\0", 4);  // odd size, padded
    }
    body += "data";
    u32(body, data);
    body += std::string(data, '\0');
    std::string file = "RIFF";
    u32(file, static_cast<uint32_t>(body.size()));
    return file + body;
}

class AudioFixture : public testing::WorldFixture {
  protected:
    AudioFixture() {
        previousRoot = Resources::Root();
        std::filesystem::create_directories(scratch.Path() / "Sounds");
        scratch.Write("Sounds/Half.wav", MakeWav(8000, 1, 16, 4000));   // 0.5 s
        scratch.Write("Sounds/Long.wav", MakeWav(8000, 1, 16, 80000));  // 10 s
        scratch.Write("Sounds/Text.wav", "this is not a sound");
        Resources::SetRoot(scratch.Path());
    }
    ~AudioFixture() override {
        Resources::UnloadAll();  // templates must not outlive the object table at exit
        Resources::SetRoot(previousRoot);
        AudioSystem::SetDefaultMode(AudioMode::Auto);
    }
    AudioSystem& audio() { return world().GetSystem<AudioSystem>(); }

    testing_support::ScratchDir scratch;
    std::filesystem::path previousRoot;
};

}  // namespace engine
