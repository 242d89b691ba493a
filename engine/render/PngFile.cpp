// PNG files through libpng: sprites decoded straight into premultiplied pixels, screenshots
// written from the finished frame.

#include "engine/render/detail/PngFile.h"

#include <SDL.h>
#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

namespace engine::detail {
namespace {

// The largest picture side read [px]: sprites are far smaller, and a file claiming more is
// refused before any memory is taken for it.
constexpr png_uint_32 kLargestSide = 8192;

// What libpng reports, kept until the error path returns it.
struct Failure {
    std::string message;
};

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<Failure*>(png_get_error_ptr(png));
    if (failure != nullptr && failure->message.empty()) {
        failure->message = message != nullptr ? message : "unknown libpng error";
    }
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// The file's bytes, read through SDL so that packaged assets open the same way everywhere.
bool ReadAll(const std::string& file, std::vector<unsigned char>& bytes, std::string& error) {
    SDL_RWops* in = SDL_RWFromFile(file.c_str(), "rb");
    if (in == nullptr) {
        error = std::string("cannot open it: ") + SDL_GetError();
        return false;
    }
    const Sint64 size = SDL_RWsize(in);
    if (size < 0) {
        error = std::string("cannot tell its size: ") + SDL_GetError();
        SDL_RWclose(in);
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    const size_t read = size > 0 ? SDL_RWread(in, bytes.data(), 1, bytes.size()) : 0;
    SDL_RWclose(in);
    if (read != bytes.size()) {
        error = "cannot read all of it";
        return false;
    }
    return true;
}

struct Source {
    const unsigned char* data;
    size_t size;
    size_t at;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (source->size - source->at < count) {
        png_error(png, "the file ends in the middle of the picture");
    }
    std::memcpy(out, source->data + source->at, count);
    source->at += count;
}

// Colour channels times alpha, rounded, in place; clear pixels lose their colour.
void Premultiply(raster::Image& image) {
    for (std::uint32_t& p : image.pixels) {
        const std::uint32_t a = p >> 24;
        if (a == 0 || a == 255) {
            p = a == 0 ? 0u : p;  // most pixels: clear or opaque, nothing to scale
            continue;
        }
        auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
        p = (a << 24) | (mul((p >> 16) & 0xff) << 16) | (mul((p >> 8) & 0xff) << 8) | mul(p & 0xff);
    }
}

// Decodes `bytes` into `out`; libpng's errors come back here through longjmp, so no object of
// this frame is made or changed after setjmp (the pixels go into the caller's picture).
bool Decode(const std::vector<unsigned char>& bytes, raster::Image& out, Failure& failure) {
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
        failure.message = "not a PNG file";
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, OnError, OnWarning);
    if (png == nullptr) {
        failure.message = "libpng cannot start";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    Source source{bytes.data(), bytes.size(), 0};
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        out = raster::Image();
        return false;
    }
    if (info == nullptr) {
        png_error(png, "libpng cannot start");
    }
    png_set_read_fn(png, &source, ReadBytes);
    png_set_user_limits(png, kLargestSide, kLargestSide);
#if defined(PNG_IGNORE_ADLER32)
    // Every compressed byte is checked already by the CRC-32 of the chunk that carries it
    // (a damaged file is still refused), so zlib's own Adler-32 over the same data, a
    // tenth of the decoding, is left out.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(png, info);
    // Whatever the file holds comes out as 8-bit RGBA: palettes and grey expanded, a
    // transparent colour turned into alpha, 16-bit channels cut to their high bytes, and
    // alpha added as opaque where the file has none.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    // The bytes of 0xAARRGGBB in memory.
    if constexpr (std::endian::native == std::endian::little) {
        png_set_bgr(png);
    } else {
        png_set_swap_alpha(png);
    }
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) {
        png_error(png, "unexpected row layout");
    }
    // Rows go straight into the picture (an interlaced file fills them over several passes).
    out = raster::Image(static_cast<int>(width), static_cast<int>(height));
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(
                png,
                reinterpret_cast<png_bytep>(out.pixels.data() + static_cast<size_t>(y) * width),
                nullptr);
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    Premultiply(out);
    return true;
}

struct Sink {
    SDL_RWops* out;
    bool failed;
};

void WriteBytes(png_structp png, png_bytep data, png_size_t count) {
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    if (SDL_RWwrite(sink->out, data, 1, count) != count) {
        sink->failed = true;
        png_error(png, "cannot write the file");
    }
}

void Flush(png_structp) {}

bool Encode(SDL_RWops* file, const raster::Image& argb, Failure& failure) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnError, OnWarning);
    if (png == nullptr) {
        failure.message = "libpng cannot start";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    Sink sink{file, false};
    std::vector<std::uint8_t> row(static_cast<size_t>(argb.width) * 4);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    if (info == nullptr) {
        png_error(png, "libpng cannot start");
    }
    png_set_write_fn(png, &sink, WriteBytes, Flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(argb.width),
                 static_cast<png_uint_32>(argb.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < argb.height; ++y) {
        const std::uint32_t* src = argb.Row(y);
        for (int x = 0; x < argb.width; ++x) {
            const std::uint32_t p = src[x];
            std::uint8_t* o = row.data() + static_cast<size_t>(x) * 4;
            o[0] = static_cast<std::uint8_t>(p >> 16);
            o[1] = static_cast<std::uint8_t>(p >> 8);
            o[2] = static_cast<std::uint8_t>(p);
            o[3] = static_cast<std::uint8_t>(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool ReadPng(const std::string& file, raster::Image& out, std::string& error) {
    out = raster::Image();
    std::vector<unsigned char> bytes;
    if (!ReadAll(file, bytes, error)) {
        return false;
    }
    Failure failure;
    if (!Decode(bytes, out, failure)) {
        error = failure.message;
        return false;
    }
    return true;
}

bool WritePng(const std::string& file, const raster::Image& argb, std::string& error) {
    if (argb.width <= 0 || argb.height <= 0) {
        error = "the picture is empty";
        return false;
    }
    SDL_RWops* out = SDL_RWFromFile(file.c_str(), "wb");
    if (out == nullptr) {
        error = SDL_GetError();
        return false;
    }
    Failure failure;
    const bool written = Encode(out, argb, failure);
    if (SDL_RWclose(out) != 0 && written) {
        error = std::string("cannot finish the file: ") + SDL_GetError();
        return false;
    }
    if (!written) {
        error = failure.message;
        return false;
    }
    return true;
}

}  // namespace engine::detail
