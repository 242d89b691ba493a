/*
 * Checks ReadPng and WritePng against SDL_image, which serves as the reference for pixels and for
 * file bytes. WriteKind makes PNG files of random content with libpng, ReadPng reads them, and
 * ThroughSdlImage gives the picture to compare with. Other tests damage a good file and expect a
 * refusal with a reason, or write a frame with both libraries and compare the two files. Random
 * seeds are fixed, so a failure comes back on the next run, and the files live in a ScratchDir.
 */
#include "engine/render/detail/PngFile.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/render/detail/TextCache.h"
#include "tests/support/ScratchDir.h"

namespace engine::detail {
namespace {

// A PNG file of the given kind, written with libpng; `bytes` holds the packed rows.
struct PngKind {
    // Used in failure messages only; it has no effect on the file.
    const char* name;
    int colorType;
    // Bits per sample, or per palette index, not per pixel: 16-bit RGBA takes 64 bits a pixel.
    int bitDepth;
    bool interlaced;
    bool transparency;  // a tRNS chunk: palette alphas, or a transparent grey or colour
};

// Samples stored per pixel. A palette picture stores one index, whatever colours the palette
// holds; RGBA falls to the default.
int Channels(int colorType) {
    switch (colorType) {
        case PNG_COLOR_TYPE_GRAY:
        case PNG_COLOR_TYPE_PALETTE:
            return 1;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return 2;
        case PNG_COLOR_TYPE_RGB:
            return 3;
        default:
            return 4;
    }
}

// `chunk` false leaves the tRNS chunk out while the pixels stay as they would be with it.
bool WriteKind(const std::string& file, const PngKind& kind, int width, int height, Random& random,
               bool chunk = true) {
    FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const int bitsPerPixel = Channels(kind.colorType) * kind.bitDepth;
    // Rows are packed and rounded up to whole bytes: 37 pixels of 4 bits are 148 bits, which take
    // 19 bytes, and 37 of 1 bit take 5.
    const size_t rowBytes = (static_cast<size_t>(width) * bitsPerPixel + 7) / 8;
    std::vector<std::vector<png_byte>> rows(static_cast<size_t>(height),
                                            std::vector<png_byte>(rowBytes));
    // One entry for each value an index can have, 256 or 16 here, so that random bytes never point
    // outside the palette.
    const int entries = kind.colorType == PNG_COLOR_TYPE_PALETTE ? 1 << kind.bitDepth : 0;
    std::vector<png_color> palette(static_cast<size_t>(entries));
    std::vector<png_byte> alphas(static_cast<size_t>(entries));
    for (int i = 0; i < entries; ++i) {
        palette[static_cast<size_t>(i)] = {static_cast<png_byte>(random.RangeInt(0, 255)),
                                           static_cast<png_byte>(random.RangeInt(0, 255)),
                                           static_cast<png_byte>(random.RangeInt(0, 255))};
        // Alphas cycle through clear, opaque and partial: entry 0 gets 0, entry 1 gets 255 and
        // entry 2 a value from 1 to 254. They are drawn even when no tRNS chunk is written, so the
        // random sequence does not depend on `chunk`.
        alphas[static_cast<size_t>(i)] =
            static_cast<png_byte>(i % 3 == 0   ? 0
                                  : i % 3 == 1 ? 255
                                               : random.RangeInt(1, 254));
    }
    for (auto& row : rows) {
        for (png_byte& b : row) {
            b = static_cast<png_byte>(random.RangeInt(0, 255));
        }
    }
    if (kind.transparency && kind.colorType != PNG_COLOR_TYPE_PALETTE) {
        // The first sample of the first row is the transparent one, and it comes back often.
        for (auto& row : rows) {
            // Copies the first pixel over every third one. For RGB at width 37 a row is 111 bytes,
            // so a pixel is 3 bytes and the step 9. The depth must be at least 8 bits: with less
            // than a byte per pixel the step could be 0 and the loop would not end.
            for (size_t i = 0; i + rowBytes / static_cast<size_t>(width) <= rowBytes;
                 i += 3 * rowBytes / static_cast<size_t>(width)) {
                std::copy_n(rows[0].begin(), rowBytes / static_cast<size_t>(width),
                            row.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
    // An error in the libpng calls below jumps back here with a non-zero value; the structures and
    // the file are then released and the caller gets false.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 kind.bitDepth, kind.colorType,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (kind.colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, palette.data(), entries);
        if (kind.transparency && chunk) {
            png_set_tRNS(png, info, alphas.data(), entries, nullptr);
        }
    } else if (kind.transparency && chunk) {
        png_color_16 key{};
        const auto sample = [&](size_t i) -> png_uint_16 {
            // PNG stores 16-bit samples with the high byte first, so the bytes 0x12 0x34 make
            // 0x1234.
            return kind.bitDepth == 16
                       ? static_cast<png_uint_16>((rows[0][2 * i] << 8) | rows[0][2 * i + 1])
                       : rows[0][i];
        };
        if (kind.colorType == PNG_COLOR_TYPE_GRAY) {
            // The key is given in the picture's own depth. The leftmost pixel sits in the high
            // bits of a byte, so a 1-bit picture shifts by 7 to keep the top bit; 8 and 16 bits
            // shift by 0.
            key.gray = static_cast<png_uint_16>(sample(0) >> (8 - std::min(kind.bitDepth, 8)));
        } else {
            key.red = sample(0);
            key.green = sample(1);
            key.blue = sample(2);
        }
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    // Writes the chunks that come before the pixels, so the palette and the transparency must be
    // set by now.
    png_write_info(png, info);
    std::vector<png_bytep> pointers;
    for (auto& row : rows) {
        pointers.push_back(row.data());
    }
    // Makes the Adam7 passes itself when the kind is interlaced, so whole rows are handed over
    // either way.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes what is still buffered, so a write that fails only here counts as a failure
    // too.
    return std::fclose(out) == 0;
}

// The picture as SDL_image gives it, premultiplied as sprites always were.
raster::Image ThroughSdlImage(const std::string& file) {
    SDL_Surface* surface = IMG_Load(file.c_str());
    if (surface == nullptr) {
        // ASSERT macros need a function returning void, so the failure is recorded and an empty
        // picture returned.
        ADD_FAILURE() << "SDL_image cannot read " << file << ": " << IMG_GetError();
        return {};
    }
    raster::Image image = ToImage(surface);
    SDL_FreeSurface(surface);
    return image;
}

TEST(PngFileTest, EveryKindOfPngGivesThePixelsSdlImageGave) {
    // Sprites were read with SDL_image and premultiplied after; whatever a PNG holds, the
    // reader must give the very same pixels, so that no picture changes.
    const PngKind kinds[] = {
        {"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
        {"RGB", PNG_COLOR_TYPE_RGB, 8, false, false},
        {"RGB with a transparent colour", PNG_COLOR_TYPE_RGB, 8, false, true},
        {"grey", PNG_COLOR_TYPE_GRAY, 8, false, false},
        {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
        {"one-bit grey", PNG_COLOR_TYPE_GRAY, 1, false, false},
        {"palette", PNG_COLOR_TYPE_PALETTE, 8, false, false},
        {"palette with alphas", PNG_COLOR_TYPE_PALETTE, 8, false, true},
        {"four-bit palette with alphas", PNG_COLOR_TYPE_PALETTE, 4, false, true},
        {"16-bit RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
        {"16-bit grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false},
        {"interlaced RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false},
        {"interlaced palette", PNG_COLOR_TYPE_PALETTE, 8, true, true},
    };
    testing_support::ScratchDir dir;
    Random random(41);
    for (const PngKind& kind : kinds) {
        const std::string file = dir.File("picture.png");
        // Neither 37 nor 23 is a multiple of 8, so rows of 4 bits or 1 bit end inside a byte and
        // the interlaced passes do not divide evenly.
        ASSERT_TRUE(WriteKind(file, kind, 37, 23, random)) << kind.name;
        raster::Image read;
        std::string error;
        ASSERT_TRUE(ReadPng(file, read, error)) << kind.name << ": " << error;
        const raster::Image expected = ThroughSdlImage(file);
        EXPECT_EQ(read.width, 37) << kind.name;
        EXPECT_EQ(read.height, 23) << kind.name;
        EXPECT_EQ(read.pixels, expected.pixels) << kind.name;
    }
}

TEST(PngFileTest, AGreyPictureWithATransparentGreyIsGreyAndClearThere) {
    // SDL_image gave such a file colours it does not have; no sprite of the game is one. The
    // reader gives what the file says: its greys, and nothing where the transparent grey is.
    testing_support::ScratchDir dir;
    Random keyed(53);
    // Both generators must start from the same seed, and both kinds must ask for transparency, or
    // the repeated key pixels would differ between the files.
    Random plain(53);  // the same pixels, written without the transparent grey
    const std::string file = dir.File("keyed.png");
    const std::string reference = dir.File("plain.png");
    ASSERT_TRUE(WriteKind(file, {"keyed", PNG_COLOR_TYPE_GRAY, 8, false, true}, 37, 23, keyed));
    ASSERT_TRUE(
        WriteKind(reference, {"plain", PNG_COLOR_TYPE_GRAY, 8, false, true}, 37, 23, plain, false));
    raster::Image read;
    std::string error;
    ASSERT_TRUE(ReadPng(file, read, error)) << error;
    raster::Image expected = ThroughSdlImage(reference);
    ASSERT_FALSE(expected.pixels.empty());
    // The first pixel holds the transparent grey. The reference is opaque, so an equal value means
    // the same grey, and each such pixel is expected to be 0, clear and premultiplied.
    const std::uint32_t key = expected.pixels[0];
    int clear = 0;
    for (std::uint32_t& p : expected.pixels) {
        if (p == key) {
            p = 0;
            ++clear;
        }
    }
    // WriteKind puts the key on 13 pixels in each of 23 rows, 299 in all, besides those that match
    // by chance.
    EXPECT_GT(clear, 100);
    EXPECT_EQ(read.pixels, expected.pixels);
}

TEST(PngFileTest, DamagedOrForeignFilesAreRefusedWithTheReason) {
    testing_support::ScratchDir dir;
    Random random(43);
    const std::string good = dir.File("good.png");
    ASSERT_TRUE(
        WriteKind(good, {"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false}, 64, 64, random));
    const std::string bytes = testing_support::ScratchDir::Read(good);
    // Where the picture's compressed data lies: damage there must be found.
    const size_t data = bytes.find("IDAT") + 4;
    std::string flipped = bytes;
    // Flips a single bit. The 64 x 64 x 4 = 16384 random bytes hardly compress, so offset 40 lies
    // well inside the data.
    flipped[data + 40] = static_cast<char>(flipped[data + 40] ^ 0x10);
    std::string huge = bytes;
    // The signature, chunk length and chunk type take 16 bytes, and the width follows with its
    // high byte first: 64 becomes 0x7f000040.
    huge[16] = 0x7f;  // the width: two thousand million pixels
    struct Case {
        const char* what;
        std::string file;
    };
    const Case cases[] = {
        {"no such file", dir.File("missing.png")},
        {"an empty file", dir.Write("empty.png", "")},
        {"not a PNG", dir.Write("text.png", "these are not the bytes of a picture")},
        {"cut short", dir.Write("short.png", bytes.substr(0, bytes.size() / 2))},
        {"a byte of the picture changed", dir.Write("flipped.png", flipped)},
        {"a width beyond any sprite", dir.Write("huge.png", huge)},
    };
    for (const Case& c : cases) {
        // Starts with pixels in it, so that the check below proves a refusal empties the picture.
        raster::Image read(3, 3, 7);
        std::string error;
        EXPECT_FALSE(ReadPng(c.file, read, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_TRUE(read.pixels.empty()) << c.what << ": no half-read picture is kept";
    }
    // The undamaged file still reads, so the refusals come from the changes made to it.
    raster::Image read;
    std::string error;
    EXPECT_TRUE(ReadPng(good, read, error)) << error;
}

TEST(PngFileTest, ScreenshotsAreWrittenAsSdlImageWroteThem) {
    // Screenshots are compared file by file from run to run: the writer must give the bytes
    // SDL_image gave for the same frame, and a picture that reads back the same.
    Random random(47);
    raster::Image frame(61, 29);
    for (std::uint32_t& p : frame.pixels) {
        p = 0xff000000u | static_cast<std::uint32_t>(random.RangeInt(0, 0xffffff));
    }
    frame.pixels[5] = 0x80402010u;  // not opaque: written as it is
    testing_support::ScratchDir dir;
    const std::string ours = dir.File("ours.png");
    std::string error;
    ASSERT_TRUE(WritePng(ours, frame, error)) << error;
    // The surface borrows the frame's pixels without copying them, so the frame must stay in place
    // until the surface is freed. The pitch is in bytes: 61 x 4 = 244.
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormatFrom(
        frame.pixels.data(), frame.width, frame.height, 32,
        frame.width * static_cast<int>(sizeof(std::uint32_t)), SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(shot, nullptr);
    const std::string theirs = dir.File("theirs.png");
    ASSERT_EQ(IMG_SavePNG(shot, theirs.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(shot);
    EXPECT_EQ(testing_support::ScratchDir::Read(ours), testing_support::ScratchDir::Read(theirs));
    SDL_Surface* back = IMG_Load(ours.c_str());
    ASSERT_NE(back, nullptr);
    // IMG_Load may choose another pixel layout, so the surface is converted before whole 32-bit
    // values are compared.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(back, SDL_PIXELFORMAT_ARGB8888, 0);
    ASSERT_NE(argb, nullptr);
    for (int y = 0; y < frame.height; ++y) {
        // The pitch counts bytes and may exceed the width times 4, so the row is found on a byte
        // pointer and cast afterwards.
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < frame.width; ++x) {
            ASSERT_EQ(row[x], frame.Row(y)[x]) << x << "," << y;
        }
    }
    SDL_FreeSurface(argb);
    SDL_FreeSurface(back);
    // The folder does not exist, and WritePng must report that rather than create it.
    EXPECT_FALSE(WritePng(dir.File("no/such/folder/shot.png"), frame, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace engine::detail
