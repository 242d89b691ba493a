/*
 * Assembles the whole file image in memory, where the sample count already fixes the size fields
 * in the header, then writes it in one go to a path ending in .part and renames that to the
 * target. The Put helpers fix the byte order regardless of the host machine.
 */
#include "tools/soundgen/Wav.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace soundgen {

namespace {

// Low byte first, as WAV requires: 0x1234 is stored as 34 12.
void PutU16(std::vector<unsigned char>& out, uint32_t v) {
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}

void PutU32(std::vector<unsigned char>& out, uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

void PutTag(std::vector<unsigned char>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

}  // namespace

bool WriteWav(const std::string& path, int sampleRate, const std::vector<int16_t>& samples,
              std::string& error) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<unsigned char> bytes;
    bytes.reserve(44 + dataBytes);
    PutTag(bytes, "RIFF");
    // This size leaves out the 8 bytes of the tag and the field itself, so 44 - 8 = 36; 100
    // samples give 236.
    PutU32(bytes, 36 + dataBytes);
    PutTag(bytes, "WAVE");
    PutTag(bytes, "fmt ");
    PutU32(bytes, 16);  // size of the format chunk
    PutU16(bytes, 1);   // PCM
    PutU16(bytes, 1);   // mono
    PutU32(bytes, static_cast<uint32_t>(sampleRate));
    PutU32(bytes, static_cast<uint32_t>(sampleRate) * 2);  // bytes per second
    PutU16(bytes, 2);                                      // bytes per frame
    PutU16(bytes, 16);                                     // bits per sample
    PutTag(bytes, "data");
    PutU32(bytes, dataBytes);
    for (int16_t s : samples) {
        PutU16(bytes, static_cast<uint16_t>(s));
    }

    const std::string temporary = path + ".part";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) {
            error = "cannot create " + temporary + ": " + std::strerror(errno);
            return false;
        }
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        // Closing flushes buffered data, so a full disk may show up only here; the check must come
        // after it.
        file.close();
        if (!file) {
            error = "cannot write " + temporary;
            std::filesystem::remove(temporary);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        // The message is built before the cleanup below, which overwrites ec.
        error = "cannot rename " + temporary + " to " + path + ": " + ec.message();
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace soundgen
