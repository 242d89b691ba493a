/*
 * Draws small shapes on a canvas and checks the resulting bytes, either straight from ToRgba8 or
 * after a round trip through a PNG file and SDL_image. At turns the flat byte buffer into one
 * readable pixel, so most checks look at a few chosen positions. Each test builds its own canvas,
 * so the tests share no state and can run in any order.
 */
#include "tools/artgen/Canvas.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <string>

namespace artgen {
namespace {

struct Pixel {
    int r, g, b, a;
};

// Four bytes per pixel, row by row: (24, 16) at width 32 starts at byte (16 * 32 + 24) * 4 = 2144.
// Nothing checks the range, so the caller must pass the buffer's real width and a position inside
// it.
Pixel At(const std::vector<uint8_t>& rgba, int width, int x, int y) {
    size_t i = static_cast<size_t>((y * width + x) * 4);
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

TEST(CanvasTest, FillCoversInsideAntiAliasesTheEdgeAndLeavesOutsideClear) {
    Canvas canvas(32, 32);
    canvas.Fill(Circle({16, 16}, 8.5f), Color::Hex(0xff0000));
    std::vector<uint8_t> px = canvas.ToRgba8();
    Pixel centre = At(px, 32, 16, 16);
    EXPECT_EQ(centre.r, 255);
    EXPECT_EQ(centre.a, 255);
    EXPECT_EQ(At(px, 32, 0, 0).a, 0);
    // The pixel whose centre lies on the edge (x + 0.5 = 24.5) is half covered.
    Pixel edge = At(px, 32, 24, 16);
    EXPECT_GT(edge.a, 90);
    EXPECT_LT(edge.a, 170);
    EXPECT_EQ(edge.r, 255) << "straight alpha keeps the colour of a partly covered pixel";
}

TEST(CanvasTest, TranslucentLayersBlendOverEachOther) {
    Canvas canvas(4, 4);
    // The second argument is half the size, so the square spans -1 to 5 and overlaps the 4 x 4
    // canvas; no soft edge disturbs the blend.
    canvas.Fill(RoundRect({2, 2}, {3, 3}, 0), Color::Hex(0x0000ff));
    canvas.Fill(RoundRect({2, 2}, {3, 3}, 0), Color::Hex(0xff0000, 0.5f));
    Pixel p = At(canvas.ToRgba8(), 4, 1, 1);
    // Half red over opaque blue is 255 * 0.5 = 127.5 in both channels; the tolerance accepts
    // rounding either way.
    EXPECT_NEAR(p.r, 128, 1);
    EXPECT_NEAR(p.b, 128, 1);
    EXPECT_EQ(p.a, 255);
}

TEST(CanvasTest, WrappedFillReappearsOnTheOppositeEdge) {
    Canvas canvas(32, 32);
    // The circle spans x 27 to 35, three pixels past the edge at 32. Column 1 stands for x = 33.5,
    // which is 2.5 from the centre and so fully inside.
    canvas.FillWrapped(Circle({31, 16}, 4), Color::Hex(0xffffff));
    std::vector<uint8_t> px = canvas.ToRgba8();
    EXPECT_EQ(At(px, 32, 31, 16).a, 255);
    EXPECT_EQ(At(px, 32, 1, 16).a, 255) << "the part beyond the right edge continues on the left";
    EXPECT_EQ(At(px, 32, 16, 16).a, 0);
}

TEST(CanvasTest, SavedPngReadsBackWithTheSamePixels) {
    Canvas canvas(20, 10);
    canvas.Fill(Capsule({4, 5}, {16, 5}, 3), Color::Hex(0x3e8ede, 0.75f));
    std::filesystem::path file = std::filesystem::temp_directory_path() /
                                 ("artgen_canvas_" + std::to_string(getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(canvas.SavePng(file.string(), error)) << error;
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    std::vector<uint8_t> expected = canvas.ToRgba8();
    std::vector<uint8_t> actual(expected.size());
    for (int y = 0; y < rgba->h; ++y) {
        // Copied row by row because a surface's pitch may be larger than its 20 * 4 bytes of
        // pixels.
        std::memcpy(&actual[static_cast<size_t>(y * 20 * 4)],
                    static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch, 20 * 4);
    }
    SDL_FreeSurface(rgba);
    std::filesystem::remove(file);
    EXPECT_EQ(actual, expected);
}

TEST(CanvasTest, SaveToAMissingFolderReportsTheFailure) {
    Canvas canvas(2, 2);
    std::string error;
    EXPECT_FALSE(canvas.SavePng("/nonexistent-folder-for-artgen/x.png", error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace artgen
