#pragma once
// Writing 16-bit PCM mono WAV files.

#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

// Writes `samples` as a canonical 44-byte-header RIFF/WAVE file (PCM, mono, 16 bit). The file
// is written beside its final name and renamed into place, so a failed run never leaves a
// half-written sound behind. Returns false and fills `error` when the file cannot be written.
bool WriteWav(const std::string& path, int sampleRate, const std::vector<int16_t>& samples,
              std::string& error);

}  // namespace soundgen
