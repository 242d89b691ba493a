#include "engine/render/detail/Raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/render/Render.h"

namespace engine::raster {
namespace {

constexpr std::uint32_t kBlack = 0xff000000u;
constexpr std::uint32_t kWhite = 0xffffffffu;
constexpr std::uint32_t kRed = 0xffff0000u;
constexpr std::uint32_t kBlue = 0xff0000ffu;

const Rect kAll{0, 0, 1 << 20, 1 << 20};

Vertex At(float x, float y, Color c = {1, 1, 1, 1}, Vec2 uv = {0, 0}) {
    return {{x, y}, c, uv};
}

// Each row as '#' where the pixel differs from `background`, '.' where it does not.
std::string Coverage(const Image& image, std::uint32_t background) {
    std::string out;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            out += image.Row(y)[x] == background ? '.' : '#';
        }
        out += '\n';
    }
    return out;
}

TEST(RasterTest, BlendsPremultipliedColoursOverExactly) {
    struct Case {
        Color src;
        std::uint32_t dst;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {{1, 0, 0, 1}, kBlue, kRed},                  // opaque replaces
        {{1, 0, 0, 0}, kBlue, kBlue},                 // clear leaves
        {{1, 0, 0, 0.5f}, kBlue, 0xff80007fu},        // half: 128 red, 255 * 127 / 255 blue
        {{1, 1, 1, 0.5f}, 0x00000000u, 0x80808080u},  // onto nothing: the source itself
        {{0, 0, 0, 0.25f}, kWhite, 0xffbfbfbfu},      // a quarter darker
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Over(Premultiplied(c.src), c.dst), c.expected)
            << c.src.r << " " << c.src.g << " " << c.src.b << " " << c.src.a;
    }
    EXPECT_EQ(Unpremultiplied(0x80808080u), 0xffffff80u) << "straight white at half alpha";
    EXPECT_EQ(Unpremultiplied(0u), 0u);
}

TEST(RasterTest, RowBlendsMatchThePixelBlendAtEveryLength) {
    // The row routines work four pixels at a time with a tail: every length and every kind of
    // pixel (clear, opaque, partly covered) must give what Over gives one pixel at a time.
    Random random(11);
    for (int count = 0; count <= 11; ++count) {
        std::vector<std::uint32_t> src(static_cast<size_t>(count));
        std::vector<std::uint32_t> dst(src.size());
        for (size_t i = 0; i < src.size(); ++i) {
            float a = i % 3 == 0 ? 0.0f : i % 3 == 1 ? 1.0f : random.Range(0.0f, 1.0f);
            src[i] = Premultiplied(
                {random.Range(0.0f, 1.0f), random.Range(0.0f, 1.0f), random.Range(0.0f, 1.0f), a});
            dst[i] = Premultiplied({random.Range(0.0f, 1.0f), random.Range(0.0f, 1.0f),
                                    random.Range(0.0f, 1.0f), random.Range(0.0f, 1.0f)});
        }
        std::vector<std::uint32_t> row = dst;
        OverRow(row.data(), src.data(), count);
        std::uint32_t colour = Premultiplied({0.2f, 0.7f, 0.4f, 0.6f});
        std::vector<std::uint32_t> span = dst;
        OverSpan(span.data(), colour, count);
        for (size_t i = 0; i < src.size(); ++i) {
            EXPECT_EQ(row[i], Over(src[i], dst[i])) << "length " << count << " pixel " << i;
            EXPECT_EQ(span[i], Over(colour, dst[i])) << "length " << count << " pixel " << i;
        }
    }
}

TEST(RasterTest, RowBlendsOfClearOpaqueAndMixedRunsMatchThePixelBlend) {
    // Rows are blended eight and four pixels at a time where the processor allows, skipping or
    // copying runs that are wholly clear or opaque: runs of every kind at every offset and length
    // must give what Over gives one pixel at a time.
    Random random(17);
    for (int count = 0; count <= 27; ++count) {
        for (int pattern = 0; pattern < 4; ++pattern) {
            std::vector<std::uint32_t> src(static_cast<size_t>(count));
            std::vector<std::uint32_t> dst(src.size());
            for (size_t i = 0; i < src.size(); ++i) {
                const int kind = static_cast<int>((i / 4 + static_cast<size_t>(pattern)) % 4);
                float a = kind == 0   ? 0.0f
                          : kind == 1 ? 1.0f
                          : kind == 2 ? (i % 2 == 0 ? 1.0f : 0.0f)
                                      : random.Range(0.0f, 1.0f);
                src[i] = Premultiplied({random.Range(0.0f, 1.0f), random.Range(0.0f, 1.0f),
                                        random.Range(0.0f, 1.0f), a});
                dst[i] = Premultiplied({random.Range(0.0f, 1.0f), random.Range(0.0f, 1.0f),
                                        random.Range(0.0f, 1.0f), random.Range(0.0f, 1.0f)});
            }
            std::vector<std::uint32_t> row = dst;
            OverRow(row.data(), src.data(), count);
            const std::uint32_t colour = src.empty() ? 0x80402010u : src.back();
            std::vector<std::uint32_t> span = dst;
            OverSpan(span.data(), colour, count);
            for (size_t i = 0; i < src.size(); ++i) {
                EXPECT_EQ(row[i], Over(src[i], dst[i]))
                    << "length " << count << " pattern " << pattern << " pixel " << i;
                EXPECT_EQ(span[i], Over(colour, dst[i]))
                    << "length " << count << " pattern " << pattern << " pixel " << i;
            }
        }
    }
}

TEST(RasterTest, TrianglesCoverPixelCentresWithoutSeamsOrGaps) {
    // A square from 1.5 to 4.5 covers the pixels whose centres lie inside: 1, 2 and 3 (the
    // right and bottom edges are exclusive).
    Image image(6, 6, kBlack);
    std::vector<Vertex> square = {At(1.5f, 1.5f), At(4.5f, 1.5f), At(4.5f, 4.5f), At(1.5f, 4.5f)};
    Triangles(image.View(), kAll, nullptr, square, {0, 1, 2, 0, 2, 3});
    EXPECT_EQ(Coverage(image, kBlack),
              "......\n"
              ".###..\n"
              ".###..\n"
              ".###..\n"
              "......\n"
              "......\n");

    // Half-transparent triangles meeting on a diagonal, in both windings and with odd
    // coordinates: a pixel on the shared edge is blended once, so every covered pixel has
    // the same colour.
    const Color half{1, 1, 1, 0.5f};
    struct Case {
        std::vector<Vertex> corners;
        std::vector<int> indices;
    };
    const Case cases[] = {
        {{At(0.3f, 0.2f, half), At(7.7f, 0.4f, half), At(7.6f, 7.9f, half), At(0.1f, 7.3f, half)},
         {0, 1, 2, 0, 2, 3}},
        {{At(0.3f, 0.2f, half), At(7.7f, 0.4f, half), At(7.6f, 7.9f, half), At(0.1f, 7.3f, half)},
         {0, 2, 1, 3, 2, 0}},
        {{At(4, 0, half), At(8, 4, half), At(4, 8, half), At(0, 4, half), At(4.3f, 3.7f, half)},
         {4, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0}},
    };
    for (const Case& c : cases) {
        Image picture(8, 8, kBlack);
        Triangles(picture.View(), kAll, nullptr, c.corners, c.indices);
        int covered = 0;
        for (std::uint32_t p : picture.pixels) {
            if (p != kBlack) {
                EXPECT_EQ(p, Over(Premultiplied(half), kBlack));
                ++covered;
            }
        }
        EXPECT_GT(covered, 20);
    }
}

TEST(RasterTest, ClipAndPictureEdgesLimitEveryDrawing) {
    Image texture(2, 2, kRed);
    Image sprite(4, 4, kWhite);
    const Rect clip{2, 1, 5, 4};
    const std::string inside =
        "......\n"
        "..###.\n"
        "..###.\n"
        "..###.\n"
        "......\n"
        "......\n";
    // Every kind of drawing, each reaching far beyond the picture on all sides.
    auto triangles = [&](Image& im) {
        Triangles(im.View(), clip, nullptr,
                  {At(-100, -100), At(100, -100), At(100, 100), At(-100, 100)}, {0, 1, 2, 0, 2, 3});
    };
    auto textured = [&](Image& im) {
        Triangles(im.View(), clip, &texture,
                  {At(-50, -50, {1, 1, 1, 1}, {0, 0}), At(50, -50, {1, 1, 1, 1}, {1, 0}),
                   At(0, 90, {1, 1, 1, 1}, {1, 1})},
                  {0, 1, 2});
    };
    auto filled = [&](Image& im) {
        FillScratch scratch;
        FillTriangles(im.View(), clip, {At(-100, -100), At(100, -100), At(0, 200)}, {0, 1, 2},
                      kWhite, scratch);
    };
    auto spans = [&](Image& im) {
        std::vector<Vec4> rows;
        for (int y = -3; y < 10; ++y) {
            rows.push_back({-5, static_cast<float>(y), 20, 0});
        }
        FillSpans(im.View(), clip, rows, kWhite);
    };
    auto blit = [&](Image& im) { Blit(im.View(), clip, sprite, 1, 0, false, false, {1, 1, 1, 1}); };
    auto scaled = [&](Image& im) {
        BlitScaled(im.View(), clip, sprite, {0, 0, 4, 4}, {-10, -10, 30, 30}, true, true,
                   {1, 1, 1, 1});
    };
    const std::pair<const char*, std::function<void(Image&)>> draws[] = {
        {"triangles", triangles}, {"textured", textured}, {"filled", filled},
        {"spans", spans},         {"blit", blit},         {"scaled", scaled}};
    for (const auto& [name, draw] : draws) {
        Image image(6, 6, kBlack);
        draw(image);
        EXPECT_EQ(Coverage(image, kBlack), inside) << name;
    }
    // Coordinates that are not numbers draw nothing and do not crash.
    Image image(6, 6, kBlack);
    float nan = std::nanf("");
    Triangles(image.View(), kAll, nullptr, {At(nan, 0), At(5, 0), At(0, 5)}, {0, 1, 2});
    FillScratch scratch;
    FillTriangles(image.View(), kAll, {At(0, 0), At(5, nan), At(0, 5)}, {0, 1, 2}, kWhite, scratch);
    Triangles(image.View(), kAll, nullptr, {At(0, 0), At(5, 0)}, {0, 1, 7});  // bad index
    EXPECT_EQ(Coverage(image, kBlack), Coverage(Image(6, 6, kBlack), kBlack));
}

TEST(RasterTest, OneColourTrianglesCoverTheirOverlapOnce) {
    // Two overlapping triangles and one drawn twice, half transparent: the overlap gets the
    // same colour as the rest, unlike plain triangles, which blend it twice.
    const Color half{1, 0, 0, 0.5f};
    std::vector<Vertex> corners = {At(0, 0, half), At(8, 0, half), At(0, 8, half), At(8, 8, half),
                                   At(8, 2, half)};
    std::vector<int> indices = {0, 1, 2, 0, 3, 2, 0, 1, 4, 0, 4, 1};
    Image once(8, 8, kBlack);
    FillScratch scratch;
    FillTriangles(once.View(), kAll, corners, indices, Premultiplied(half), scratch);
    Image twice(8, 8, kBlack);
    Triangles(twice.View(), kAll, nullptr, corners, indices);
    const std::uint32_t single = Over(Premultiplied(half), kBlack);
    int covered = 0;
    for (std::uint32_t p : once.pixels) {
        if (p != kBlack) {
            EXPECT_EQ(p, single);
            ++covered;
        }
    }
    EXPECT_GT(covered, 40);
    EXPECT_EQ(once.Row(0)[5], single) << "covered by three of the triangles";
    EXPECT_NE(twice.Row(0)[5], single) << "plain triangles blend the overlap again";
    EXPECT_EQ(Coverage(once, kBlack), Coverage(twice, kBlack)) << "the same pixels, though";
}

TEST(RasterTest, TextureCoordinatesPickTheTexelUnderEachPixel) {
    // A 2 x 2 texture of four colours on a 4 x 4 square: each quadrant shows its texel, and
    // u running from 1 to 0 mirrors it.
    Image texture(2, 2);
    texture.pixels = {kRed, 0xff00ff00u, kBlue, kWhite};
    struct Case {
        float u0;
        float u1;
        std::uint32_t topLeft;
        std::uint32_t topRight;
        std::uint32_t bottomLeft;
        std::uint32_t bottomRight;
    };
    const Case cases[] = {{0, 1, kRed, 0xff00ff00u, kBlue, kWhite},
                          {1, 0, 0xff00ff00u, kRed, kWhite, kBlue}};
    const Color white{1, 1, 1, 1};
    for (const Case& c : cases) {
        Image image(4, 4, kBlack);
        Triangles(image.View(), kAll, &texture,
                  {At(0, 0, white, {c.u0, 0}), At(4, 0, white, {c.u1, 0}),
                   At(4, 4, white, {c.u1, 1}), At(0, 4, white, {c.u0, 1})},
                  {0, 1, 2, 0, 2, 3});
        EXPECT_EQ(image.Row(0)[0], c.topLeft);
        EXPECT_EQ(image.Row(1)[1], c.topLeft);
        EXPECT_EQ(image.Row(0)[3], c.topRight);
        EXPECT_EQ(image.Row(3)[0], c.bottomLeft);
        EXPECT_EQ(image.Row(2)[2], c.bottomRight);
    }
    // Vertex colours multiply the texture and blend by their alpha.
    Image tinted(4, 4, kBlack);
    const Color halfRed{1, 0, 0, 0.5f};
    Triangles(tinted.View(), kAll, &texture,
              {At(0, 0, halfRed, {0, 0}), At(4, 0, halfRed, {1, 0}), At(4, 4, halfRed, {1, 1})},
              {0, 1, 2});
    EXPECT_EQ(tinted.Row(0)[3], kBlack) << "red times green is black";
    EXPECT_EQ(tinted.Row(3)[3], 0xff800000u) << "red times white at half alpha";
}

TEST(RasterTest, PicturesBlitMirroredTintedAndStretched) {
    Image picture(2, 1);
    picture.pixels = {kRed, 0x80808080u};  // opaque red, white at half alpha
    Image image(4, 1, kBlue);
    Blit(image.View(), kAll, picture, 0, 0, false, false, {1, 1, 1, 1});
    Blit(image.View(), kAll, picture, 2, 0, true, false, {0, 1, 1, 1});
    EXPECT_EQ(image.pixels[0], kRed);
    EXPECT_EQ(image.pixels[1], Over(0x80808080u, kBlue));
    EXPECT_EQ(image.pixels[2], Over(0x80008080u, kBlue)) << "mirrored, and the tint took red";
    EXPECT_EQ(image.pixels[3], kBlack) << "red tinted without red";

    // Stretching a region filters inside it only: the red frame around it never shows.
    Image framed(4, 1);
    framed.pixels = {kRed, kBlack, kWhite, kRed};
    Image wide = Resampled(framed, {1, 0, 2, 1}, 8, 1);
    std::uint32_t previous = 0;
    for (int x = 0; x < 8; ++x) {
        std::uint32_t p = wide.pixels[static_cast<size_t>(x)];
        EXPECT_EQ((p >> 16) & 0xff, p & 0xff) << "grey only, no red, at " << x;
        EXPECT_GE(p & 0xff, previous) << "from black to white";
        previous = p & 0xff;
    }
    EXPECT_EQ(wide.pixels[0], kBlack);
    EXPECT_EQ(wide.pixels[7], kWhite);
    // A copy at the same size is exact.
    EXPECT_EQ(Resampled(framed, {0, 0, 4, 1}, 4, 1).pixels, framed.pixels);
}

TEST(RasterTest, TintedRowsGiveWhatEachPixelTintedAloneGives) {
    // Tinted rows are worked four pixels at a time with a tail: every length, mirrored or not,
    // must give what a one-pixel picture (tinted one pixel at a time) gives at each place.
    Random random(23);
    const Color tints[] = {
        {1, 0, 1, 1}, {0.3f, 0.8f, 0.5f, 1}, {1, 1, 1, 0.45f}, {0.9f, 0.2f, 0.6f, 0.7f}};
    for (const Color& tint : tints) {
        for (int count = 0; count <= 11; ++count) {
            Image picture(count, 1);
            Image under(count, 1);
            for (int i = 0; i < count; ++i) {
                float a = i % 3 == 0 ? 0.0f : i % 3 == 1 ? 1.0f : random.Range(0.0f, 1.0f);
                picture.pixels[static_cast<size_t>(i)] =
                    Premultiplied({random.Range(0.0f, 1.0f), random.Range(0.0f, 1.0f),
                                   random.Range(0.0f, 1.0f), a});
                under.pixels[static_cast<size_t>(i)] =
                    Premultiplied({random.Range(0.0f, 1.0f), random.Range(0.0f, 1.0f),
                                   random.Range(0.0f, 1.0f), 1});
            }
            for (bool mirrored : {false, true}) {
                Image row = under;
                Blit(row.View(), kAll, picture, 0, 0, mirrored, false, tint);
                Image alone = under;
                for (int x = 0; x < count; ++x) {
                    Image one(1, 1);
                    one.pixels[0] =
                        picture.pixels[static_cast<size_t>(mirrored ? count - 1 - x : x)];
                    Blit(alone.View(), kAll, one, x, 0, false, false, tint);
                }
                EXPECT_EQ(row.pixels, alone.pixels)
                    << "length " << count << (mirrored ? ", mirrored" : "") << ", tint alpha "
                    << tint.a;
            }
        }
    }
}

// Bilinear filtering of target pixel (tx, ty) straight from its four texels: the picture's
// region `from` stretched onto `to`, never reading outside the region.
std::uint32_t FilteredPixel(const Image& source, const Vec4& from, const Vec4& to, int tx, int ty,
                            bool flipX, bool flipY) {
    struct Tap {
        int i0;
        int i1;
        std::uint32_t w;
    };
    auto tapAt = [](float s, int lo, int hi) {
        float f = std::floor(s);
        int i = static_cast<int>(f);
        auto w = static_cast<std::uint32_t>(std::lround((s - f) * 256.0f));
        if (w >= 256) {
            ++i;
            w = 0;
        }
        return Tap{std::clamp(i, lo, hi), std::clamp(i + 1, lo, hi), w};
    };
    auto lerp = [](std::uint32_t a, std::uint32_t b, std::uint32_t w) {
        std::uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            std::uint32_t ca = (a >> shift) & 0xff;
            std::uint32_t cb = (b >> shift) & 0xff;
            out |= ((ca * (256 - w) + cb * w) >> 8) << shift;
        }
        return out;
    };
    int sx0 = std::clamp(static_cast<int>(std::floor(from.x)), 0, source.width - 1);
    int sy0 = std::clamp(static_cast<int>(std::floor(from.y)), 0, source.height - 1);
    int sx1 = std::clamp(static_cast<int>(std::ceil(from.x + from.z)) - 1, sx0, source.width - 1);
    int sy1 = std::clamp(static_cast<int>(std::ceil(from.y + from.w)) - 1, sy0, source.height - 1);
    float alongX = (static_cast<float>(tx) + 0.5f - to.x) * (from.z / to.z);
    float alongY = (static_cast<float>(ty) + 0.5f - to.y) * (from.w / to.w);
    Tap c = tapAt((flipX ? from.x + from.z - alongX : from.x + alongX) - 0.5f, sx0, sx1);
    Tap r = tapAt((flipY ? from.y + from.w - alongY : from.y + alongY) - 0.5f, sy0, sy1);
    std::uint32_t top = lerp(source.Row(r.i0)[c.i0], source.Row(r.i0)[c.i1], c.w);
    std::uint32_t bottom = lerp(source.Row(r.i1)[c.i0], source.Row(r.i1)[c.i1], c.w);
    return lerp(top, bottom, r.w);
}

TEST(RasterTest, StretchedPicturesGiveWhatFilteringEachPixelFromItsFourTexelsGives) {
    // Stretching filters texel rows once and blends them in groups of pixels; whatever the
    // scale, region, mirroring, clip and tint, every pixel must be the one its four texels give,
    // blended as a one-pixel picture would be.
    Random random(31);
    auto picture = [&](int w, int h) {
        Image out(w, h);
        for (std::uint32_t& p : out.pixels) {
            int kind = random.RangeInt(0, 3);
            float a = kind == 0 ? 0.0f : kind == 1 ? 1.0f : random.Range(0.0f, 1.0f);
            p = Premultiplied(
                {random.Range(0.0f, 1.0f), random.Range(0.0f, 1.0f), random.Range(0.0f, 1.0f), a});
        }
        return out;
    };
    struct Case {
        int width;  // of the picture
        int height;
        Vec4 from;
        Vec4 to;
        Rect clip;
    };
    const Case cases[] = {
        {9, 7, {0, 0, 9, 7}, {0, 0, 9, 7}, kAll},                // its own size
        {9, 7, {0, 0, 9, 7}, {2.5f, 1.25f, 31, 23}, kAll},       // larger, off the pixel grid
        {40, 30, {0, 0, 40, 30}, {0, 0, 13, 11}, kAll},          // smaller
        {40, 30, {0, 0, 40, 30}, {-7, -3, 20, 15}, kAll},        // half, partly off the target
        {16, 16, {3, 2, 9, 11}, {1, 0, 33, 20}, kAll},           // a region inside a frame
        {16, 16, {0.5f, 0.25f, 7.5f, 3}, {0, 0, 35, 9}, kAll},   // a region off the texel grid
        {5, 40, {0, 0, 5, 40}, {0, 0, 26, 12}, {3, 2, 17, 10}},  // wider and shorter, clipped
        {1, 1, {0, 0, 1, 1}, {0, 0, 19, 3}, kAll},               // one texel
        {24, 3, {0, 0, 24, 3}, {4, 0, 24, 40}, {0, 5, 40, 33}},  // one axis only, clipped
    };
    const Color tints[] = {{1, 1, 1, 1}, {0.8f, 0.4f, 1, 0.6f}};
    for (const Case& c : cases) {
        const Image source = picture(c.width, c.height);
        const Image under = picture(40, 40);
        for (int flips = 0; flips < 4; ++flips) {
            const bool flipX = (flips & 1) != 0;
            const bool flipY = (flips & 2) != 0;
            for (const Color& tint : tints) {
                Image drawn = under;
                BlitScaled(drawn.View(), c.clip, source, c.from, c.to, flipX, flipY, tint);
                Image expected = under;
                const Rect area = Rect{static_cast<int>(std::ceil(c.to.x - 0.5f)),
                                       static_cast<int>(std::ceil(c.to.y - 0.5f)),
                                       static_cast<int>(std::ceil(c.to.x + c.to.z - 0.5f)),
                                       static_cast<int>(std::ceil(c.to.y + c.to.w - 0.5f))}
                                      .Intersect(c.clip)
                                      .Intersect({0, 0, 40, 40});
                for (int ty = area.y0; ty < area.y1; ++ty) {
                    for (int tx = area.x0; tx < area.x1; ++tx) {
                        Image one(1, 1);
                        one.pixels[0] = FilteredPixel(source, c.from, c.to, tx, ty, flipX, flipY);
                        Blit(expected.View(), kAll, one, tx, ty, false, false, tint);
                    }
                }
                ASSERT_EQ(drawn.pixels, expected.pixels)
                    << c.width << "x" << c.height << " onto " << c.to.z << "x" << c.to.w << " at "
                    << c.to.x << "," << c.to.y << ", flips " << flips << ", tint alpha " << tint.a;
            }
        }
        // A copy at a size holds the filtered pixels themselves.
        const int w = static_cast<int>(std::lround(c.to.z));
        const int h = static_cast<int>(std::lround(c.to.w));
        const Image copy = Resampled(source, c.from, w, h);
        Image expected(w, h);
        const Vec4 to(0, 0, static_cast<float>(w), static_cast<float>(h));
        for (int ty = 0; ty < h; ++ty) {
            for (int tx = 0; tx < w; ++tx) {
                expected.pixels[static_cast<size_t>(ty * w + tx)] =
                    FilteredPixel(source, c.from, to, tx, ty, false, false);
            }
        }
        EXPECT_EQ(copy.pixels, expected.pixels) << "copy of " << c.width << "x" << c.height;
    }
}

}  // namespace
}  // namespace engine::raster
