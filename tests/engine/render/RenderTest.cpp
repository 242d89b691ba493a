/*
 * Draws small scenes with the engine's renderer and checks the result by reading single pixels
 * back. A typical test builds objects in a world, steps it so that a frame is drawn, and compares
 * pixel colours with positions worked out from the camera's scale. Further tests cover render
 * textures and their release, text measuring, preloading of pictures, and the headless and window
 * backends. Settings, the resource root, the log and environment variables outlive a single test,
 * so the tests that change them put them back.
 */
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "engine/render/Render.h"
#include "engine/settings/Settings.h"
#include "tests/support/WorldFixture.h"

namespace engine {
namespace {

// A 100 x 100 offscreen screen with a camera at the origin showing 10 m top to bottom, so one
// metre is ten pixels and world (x, z) lands on pixel (50 + 10 x, 50 - 10 z).
class RenderTest : public testing::WorldFixture {
  protected:
    // The background is pure black because IsBackground tells drawn pixels from empty ones by
    // comparing with zero. orthographicSize is half the visible height, so 5 gives 10 m over 100
    // pixels.
    RenderTest() {
        render().Init({RenderBackend::Offscreen, 100, 100});
        auto* cam = world().CreateObject("Camera")->AddComponent<Camera>();
        cam->orthographicSize = 5;
        cam->backgroundColor = {0, 0, 0, 1};
        camera = cam;
    }
    RenderSystem& render() { return world().GetSystem<RenderSystem>(); }

    uint32_t Pixel(int x, int y) { return render().PixelAt(x, y); }
    // Drops the alpha byte from a pixel packed as red, green, blue, alpha from the top down:
    // opaque red 0xff0000ff becomes 0xff0000.
    static uint32_t Rgb(uint32_t rgba) { return rgba >> 8; }
    // Anything drawn in black also counts as background, so objects looked for this way need a
    // colour that is not black.
    bool IsBackground(int x, int y) { return Rgb(Pixel(x, y)) == 0; }

    // Adds a flat square of side 2 * half centred on a ground point, in one colour. With half = 1
    // at the origin it covers pixels 40 to 60 both ways.
    MeshRenderer* Square(Vec3 at, float half, Color color, int order = 0) {
        auto* go = world().CreateObject("Square");
        go->transform().SetPosition(at);
        // The corners lie in the local xy plane. Turning by 90 degrees about x lays that plane on
        // the ground, with local y along world z; left upright, the square would be edge-on to the
        // camera and cover nothing.
        go->transform().SetLocalEulerAngles({90, 0, 0});
        auto* mesh = go->AddComponent<MeshRenderer>();
        mesh->SetMesh({{-half, half, 0}, {half, half, 0}, {half, -half, 0}, {-half, -half, 0}},
                      {color, color, color, color}, {0, 1, 2, 0, 2, 3});
        mesh->order = order;
        return mesh;
    }

    // Set by the constructor and belonging to the fixture's world, so tests use it without
    // deleting it.
    Camera* camera = nullptr;
};

// Each screen point goes to the ground and back, from a camera moved off the origin so that its
// position has to enter both conversions. The fixed points that follow pin the directions down,
// since a round trip alone would also succeed if both conversions were mirrored alike.
TEST_F(RenderTest, CameraMapsTheGroundPlaneToTheScreenAndBack) {
    camera->transform().SetPosition({3, 10, -2});
    const Vec2 cases[] = {{0, 0}, {50, 50}, {99, 12}, {7.5f, 80}};
    for (Vec2 screen : cases) {
        Vec3 w = camera->ScreenToWorldPoint(screen);
        Vec2 back = camera->WorldToScreenPoint(w);
        EXPECT_NEAR(back.x, screen.x, 1e-3f);
        EXPECT_NEAR(back.y, screen.y, 1e-3f);
    }
    Vec2 centre = camera->WorldToScreenPoint({3, 0, -2});
    EXPECT_NEAR(centre.x, 50, 1e-4f);
    EXPECT_NEAR(centre.y, 50, 1e-4f);
    // One metre right and one metre up in z is ten pixels each way, and screen y grows downwards:
    // (50 + 10, 50 - 10) = (60, 40).
    Vec2 upRight = camera->WorldToScreenPoint({4, 0, -1});
    EXPECT_NEAR(upRight.x, 60, 1e-4f) << "world x points right";
    EXPECT_NEAR(upRight.y, 40, 1e-4f) << "world z points up the screen";
    Vec3 origin;
    Vec3 direction;
    // The way back from the pixel just computed. The projection is orthographic, so the ray starts
    // above the ground point (4, -1) and runs straight down instead of fanning out from the
    // camera.
    camera->ScreenPointToRay({60, 40}, origin, direction);
    EXPECT_NEAR(origin.x, 4, 1e-4f);
    EXPECT_NEAR(origin.z, -1, 1e-4f);
    EXPECT_GT(origin.y, 0);
    EXPECT_EQ(direction, Vec3(0, -1, 0));
}

// The object at (2, 0, 1) lands on pixel (70, 40), and a 1 m tile covers 65 to 75 across and 35 to
// 45 down. Pixel (66, 36) is just inside a corner, and (30, 60) is the same place mirrored through
// the centre, which would be covered if the axes were flipped.
TEST_F(RenderTest, SpriteLyingOnTheGroundIsDrawnWhereItsObjectIs) {
    auto* go = world().CreateObject("Tile");
    go->transform().SetPosition({2, 0, 1});
    go->transform().SetLocalEulerAngles({90, 0, 0});
    auto* sprite = go->AddComponent<SpriteRenderer>();
    sprite->sprite = "Sprites/Tiles/floor_0";  // 128 px at 128 px per metre: 1 m
    Step();
    EXPECT_FALSE(IsBackground(70, 40)) << "the tile's centre";
    EXPECT_FALSE(IsBackground(66, 36));
    EXPECT_TRUE(IsBackground(80, 40)) << "beyond the tile's half metre";
    EXPECT_TRUE(IsBackground(30, 60));

    sprite->color = {1, 0, 0, 1};
    Step();
    uint32_t tinted = Pixel(70, 40);
    EXPECT_EQ((tinted >> 8) & 0xff, 0u) << "a red tint removes green";
    // Red is the top byte. The picture's own red decides how bright the tinted pixel is, so only a
    // lower bound is checked.
    EXPECT_GT(tinted >> 24, 100u);

    // A sprite standing upright is seen edge-on from above and covers nothing.
    go->transform().SetLocalEulerAngles({0, 0, 0});
    Step();
    // Row 36 lay inside the flat tile, which reached from row 35 to 45. The centre row 40 is
    // avoided because the edge-on sprite lies exactly along it.
    EXPECT_TRUE(IsBackground(70, 36));
}

// The square with the higher order is created first on purpose: drawing in order of creation would
// leave the blue one on top.
TEST_F(RenderTest, DrawOrderPutsHigherOrdersOnTop) {
    Square({0, 0, 0}, 1, {1, 0, 0, 1}, 5);
    Square({0, 0, 0}, 1, {0, 0, 1, 1}, 2);
    Step();
    EXPECT_EQ(Rgb(Pixel(50, 50)), 0xff0000u) << "order 5 covers order 2 although created first";
}

TEST_F(RenderTest, VisionFanClippedByAWallStopsAtTheWall) {
    // A fan from the origin towards +x whose rays are cut where they meet a wall at x = 2,
    // as the field of view builds it.
    auto* go = world().CreateObject("Fan");
    // Laid on the ground, so the local x and y used for the points below become world x and z.
    go->transform().SetLocalEulerAngles({90, 0, 0});
    auto* fan = go->AddComponent<MeshRenderer>();
    std::vector<Vec3> points = {{0, 0, 0}};
    std::vector<Color> colors = {{1, 1, 0, 1}};
    std::vector<int> tris;
    const float wallX = 2;
    const float viewRadius = 4;
    // 61 rays, one degree apart, from -30 to 30. Point 0 is the apex, so ray i is stored at index
    // i + 1.
    for (int i = 0; i <= 60; ++i) {
        float a = glm::radians(-30.0f + i);
        Vec2 dir(std::cos(a), std::sin(a));
        // The distance along the ray to the line x = wallX is wallX / cos(a). At 30 degrees that
        // is 2 / 0.866 = 2.31, below the view radius of 4, so the wall cuts each ray of this fan.
        // The cosine stays at 0.866 or more, so the division is well defined.
        float reach = std::min(viewRadius, wallX / dir.x);
        points.push_back({dir.x * reach, dir.y * reach, 0});
        colors.push_back({1, 1, 0, 1});
        // Each triangle joins the apex to the previous ray's end (index i) and this one's (i + 1).
        // The first ray has no predecessor, so 61 rays make 60 triangles.
        if (i > 0) {
            tris.insert(tris.end(), {0, i, i + 1});
        }
    }
    fan->SetMesh(points, colors, tris);
    // Covers x from 2.1 to 2.9, pixels 71 to 79. Being under the fan, it shows at pixel 76 only if
    // the fan really ends at x = 2.
    Square({2.5f, 0, 0}, 0.4f, {0.3f, 0.3f, 0.3f, 1}, -1);  // the wall, under the fan
    Step();
    EXPECT_EQ(Rgb(Pixel(65, 50)), 0xffff00u) << "the fan before the wall";
    EXPECT_EQ(Rgb(Pixel(76, 50)), 0x4d4d4du) << "the wall shows: the fan stops at x = 2";
    // Pixel 85 is 3.5 m out, still within the view radius of 4, so an uncut fan would light it.
    EXPECT_TRUE(IsBackground(85, 50)) << "nothing behind the wall";
    EXPECT_TRUE(IsBackground(40, 50)) << "nothing behind the guard";
}

TEST_F(RenderTest, FogCoversTheLevelExceptARoundHoleThatCanShrink) {
    // A white floor filling the whole view, so that a dark pixel can only come from the fog.
    Square({0, 0, 0}, 5, {1, 1, 1, 1}, 0);
    auto* holeObject = world().CreateObject("Fog");
    holeObject->transform().SetPosition({1, 0, 0});
    auto* fog = holeObject->AddComponent<ViewMask>();
    // In pixels, around the hole's centre at (60, 50): clear up to 20 away, fading from 20 to 25,
    // dark beyond. The samples at 74, 82 and 90 are 14, 22 and 30 pixels out, one in each zone.
    fog->radius = 2;
    fog->softness = 0.5f;
    fog->maskColor = {0, 0, 0, 1};
    Step();
    EXPECT_EQ(Rgb(Pixel(60, 50)), 0xffffffu) << "clear in the hole's centre";
    EXPECT_EQ(Rgb(Pixel(74, 50)), 0xffffffu) << "clear inside the radius";
    EXPECT_EQ(Rgb(Pixel(90, 50)), 0u) << "dark outside";
    EXPECT_EQ(Rgb(Pixel(5, 5)), 0u);
    uint32_t edge = Rgb(Pixel(60 + 22, 50)) & 0xff;
    EXPECT_GT(edge, 0u) << "the edge is soft";
    EXPECT_LT(edge, 255u);

    // Now 5 pixels clear and 5 soft, so the fog is full from 10 pixels on, and pixel 74, 14 away,
    // turns dark.
    fog->SetRadius(0.5f);
    Step();
    EXPECT_EQ(Rgb(Pixel(74, 50)), 0u) << "the shrunk hole no longer reaches";
    EXPECT_EQ(Rgb(Pixel(60, 50)), 0xffffffu);
    // The softness is still 0.5 m, yet even the centre must be dark: radius 0 closes the hole
    // completely instead of leaving a faint spot.
    fog->SetRadius(0);
    Step();
    EXPECT_EQ(Rgb(Pixel(60, 50)), 0u) << "radius 0 hides everything";
}

TEST_F(RenderTest, CameraWithATargetTextureDrawsItsLayersIntoTheTextureOnly) {
    // A light on layer 14 seen only by a second camera that draws a 50 x 50 one-channel
    // texture of the same 10 m view: one texel is 0.2 m.
    constexpr int kMaskLayer = 14;
    // Each bit of the mask admits one layer. The main camera takes every layer but the light's,
    // and the second camera below takes that layer alone.
    camera->cullingMask = ~(1 << kMaskLayer);
    Square({0, 0, 0}, 5, {0, 0.5f, 0, 1}, -1);  // the floor, seen by the main camera only
    auto* lightObject = world().CreateObject("Light");
    lightObject->SetLayer(kMaskLayer);
    lightObject->transform().SetPosition({2, 0, 1});
    lightObject->transform().SetLocalEulerAngles({90, 0, 0});
    auto* light = lightObject->AddComponent<SoftLight>();
    light->radius = 1;
    light->softness = 1;
    auto* eye = world().CreateObject("MaskEye")->AddComponent<Camera>();
    eye->orthographicSize = 5;
    eye->backgroundColor = {0, 0, 0, 1};
    eye->cullingMask = 1 << kMaskLayer;
    RenderTexture* mask = render().CreateRenderTexture({"Mask", 50, 50, 1});
    eye->SetTargetTexture(mask);
    render().SetGlobalTexture("_Mask", mask);
    // One step draws both cameras: the second into the texture, the main one to the screen.
    Step();

    EXPECT_EQ(render().MainCamera(), camera) << "a camera drawing a texture is not the main one";
    EXPECT_EQ(render().GlobalTexture("_Mask"), mask);
    EXPECT_EQ(mask->channels(), 1);
    // The texture shows 10 m in 50 texels, five to a metre, with the origin at (25, 25): (25 + 2 *
    // 5, 25 - 1 * 5) = (35, 20).
    Vec2 centre = mask->TexelOf({2, 0, 1});
    EXPECT_NEAR(centre.x, 35, 1e-3f);
    EXPECT_NEAR(centre.y, 20, 1e-3f);
    EXPECT_EQ(mask->At(35, 20), 255) << "full light at its centre";
    EXPECT_EQ(mask->At(35, 24), 255) << "and within its radius (0.8 m away)";
    int ring = mask->At(35 + 7, 20);  // 1.4 m away: in the soft edge
    EXPECT_GT(ring, 0);
    EXPECT_LT(ring, 255);
    // 11 texels are 2.2 m, past the 2 m at which radius plus softness end.
    EXPECT_EQ(mask->At(35 + 11, 20), 0) << "dark beyond radius and softness";
    EXPECT_EQ(mask->At(5, 45), 0);
    // The light reaches 2 m, or 10 texels, to each side of column 35. The pair is the first lit
    // column and one past the last, so columns 25 to 44 are lit; a row without light gives (0, 0).
    EXPECT_EQ(mask->LitColumns(20), std::make_pair(25, 45));
    EXPECT_EQ(mask->LitColumns(45), std::make_pair(0, 0));
    // Sample takes positions in texels, with texel centres at the halves, and returns 0 to 1. At
    // (35.5, 20.5) it hits texel (35, 20) exactly, so no neighbour is blended in and the value
    // equals At divided by 255.
    EXPECT_NEAR(mask->Sample({35.5f, 20.5f}), 1.0f, 1e-6f);
    EXPECT_NEAR(mask->Sample({35.0f + 7.5f, 20.5f}), ring / 255.0f, 1e-6f);

    // The floor's green of 0.5 is 127.5 of 255 and rounds up to 0x80.
    EXPECT_EQ(Rgb(Pixel(70, 40)), 0x008000u) << "the screen shows the floor, not the light";

    // The texture follows what its camera sees, frame by frame.
    lightObject->transform().SetPosition({-2, 0, -1});
    Step();
    // The old spot must go dark again, which shows that the texture is cleared to its camera's
    // background for each frame.
    EXPECT_EQ(mask->At(35, 20), 0);
    EXPECT_EQ(mask->At(15, 30), 255);

    // Releasing takes the texture away from both places that refer to it, the published name and
    // the camera drawing into it.
    render().ReleaseRenderTexture(mask);
    EXPECT_EQ(render().GlobalTexture("_Mask"), nullptr) << "released textures are unpublished";
    EXPECT_EQ(eye->targetTexture, nullptr);

    // Released while its camera is off: the camera forgets it when it comes back.
    RenderTexture* second = render().CreateRenderTexture({"Second", 20, 20, 4});
    eye->SetTargetTexture(second);
    eye->SetEnabled(false);
    render().ReleaseRenderTexture(second);
    // With its target gone the camera measures itself against the screen again, already while it
    // is disabled.
    EXPECT_EQ(eye->ScreenSize(), render().ScreenSize()) << "no longer the texture's size";
    eye->SetEnabled(true);
    EXPECT_EQ(eye->targetTexture, nullptr);
    // Draws one frame after both releases, so a camera still holding on to either texture would
    // use it here.
    Step();
}

// A camera compared by address alone would mistake a new texture at the same address for its old
// one. The camera is off during the release, so it has to notice later, when the address already
// belongs to another texture.
TEST_F(RenderTest, ANewTextureInAReleasedOnesPlaceIsNotTakenForIt) {
    auto* eye = world().CreateObject("MaskEye")->AddComponent<Camera>();
    RenderTexture* first = render().CreateRenderTexture({"First", 20, 20, 1});
    eye->SetTargetTexture(first);
    eye->SetEnabled(false);
    render().ReleaseRenderTexture(first);
    RenderTexture* next = render().CreateRenderTexture({"Next", 30, 40, 4});
    render().SetGlobalTexture("_Next", next);
    // The rest of the test proves something only if the address is reused, so it stops here if it
    // is not.
    ASSERT_EQ(next, first) << "the new texture takes the released one's place in memory";

    EXPECT_FALSE(eye->targetTexture)
        << "the camera's texture was released, whatever sits there now";
    EXPECT_EQ(eye->ScreenSize(), render().ScreenSize()) << "not the new texture's size";
    eye->SetEnabled(true);
    EXPECT_EQ(eye->targetTexture, nullptr);
    // The camera is on again and gets its chance to draw into the wrong texture; the texture's own
    // frame count of 0 shows that it did not.
    Step();
    EXPECT_EQ(next->framesDrawn(), 0) << "no camera draws into the new texture";
    EXPECT_EQ(render().GlobalTexture("_Next"), next);
    render().ReleaseRenderTexture(next);
    EXPECT_EQ(render().GlobalTexture("_Next"), nullptr);
}

TEST_F(RenderTest, SoftLightIsFullInsideItsRadiusAndFadesAcrossItsSoftness) {
    // Drawn on the screen here (10 px per metre); sizes from a light smaller than a pixel to
    // one without a soft edge, at a centre between pixel centres.
    struct Case {
        float radius;
        float softness;
        float scale;
    };
    // As inner and outer radius in pixels: 10 and 20, 0.3 and 10.3, 10 and 10 (a hard edge), 20
    // and 28 after scaling by 4, and 0 and 3.
    const Case cases[] = {{1, 1, 1}, {0.03f, 1, 1}, {1, 0, 1}, {0.5f, 0.2f, 4}, {0, 0.3f, 1}};
    auto* go = world().CreateObject("Light");
    go->transform().SetPosition({0, 0, 0.05f});  // centre (50, 49.5): on a row's centre
    go->transform().SetLocalEulerAngles({90, 0, 0});
    auto* light = go->AddComponent<SoftLight>();
    for (const Case& c : cases) {
        light->radius = c.radius;
        light->softness = c.softness;
        go->transform().SetLocalScale(Vec3(c.scale));
        Step();
        // The object's scale stretches radius and softness alike, and 10 turns metres into pixels.
        float inner = c.radius * c.scale * 10;
        float outer = (c.radius + c.softness) * c.scale * 10;
        std::string label = std::to_string(c.radius) + " " + std::to_string(c.softness);
        // With a core under one pixel no pixel has to lie wholly inside it, so the centre must
        // merely be lit. From one pixel up, the centre and the last pixel within the core must be
        // pure white.
        if (inner >= 1) {
            EXPECT_EQ(Rgb(Pixel(50, 50)), 0xffffffu) << label;
            EXPECT_EQ(Rgb(Pixel(50 + static_cast<int>(inner) - 1, 50)), 0xffffffu) << label;
        } else {
            EXPECT_GT(Rgb(Pixel(50, 50)) & 0xff, 0u) << label;
        }
        // Two pixels beyond the outer radius allow for rounding and for the centre lying between
        // pixel centres. For the first case that checks column 72, with the light ending at 70.
        EXPECT_TRUE(IsBackground(50 + static_cast<int>(outer) + 2, 50)) << label;
        EXPECT_TRUE(IsBackground(50, 50 - static_cast<int>(outer) - 2)) << label;
        // Only a rim at least 4 pixels wide surely has a partly lit pixel in its middle. The
        // hard-edged case and the one with a 3 pixel rim skip this.
        if (c.softness * c.scale * 10 >= 4) {
            uint32_t mid = Rgb(Pixel(50 + static_cast<int>((inner + outer) / 2), 50)) & 0xff;
            EXPECT_GT(mid, 0u) << label;
            EXPECT_LT(mid, 255u) << label;
        }
    }
}

TEST_F(RenderTest, FogDarkensWhereThePublishedMaskIsDarkAndFallsBackToAHole) {
    Square({0, 0, 0}, 5, {1, 1, 1, 1}, 0);
    auto* fogObject = world().CreateObject("Fog");
    auto* fog = fogObject->AddComponent<ViewMask>();
    fog->maskColor = {0, 0, 0, 1};
    // Names a texture published through SetGlobalTexture. The name is looked up as frames are
    // drawn, so the mask may appear after the fog was set up, as it does here.
    fog->maskTexture = "_ViewMask";
    fog->radius = 1;
    fog->softness = 0;
    // Not published yet: the round hole around the fog's object.
    Step();
    // The hole has a radius of 10 pixels and no soft edge: the centre is clear, and pixel 70, 20
    // away, is dark.
    EXPECT_EQ(Rgb(Pixel(50, 50)), 0xffffffu);
    EXPECT_EQ(Rgb(Pixel(70, 50)), 0u);

    // A mask at half the screen's resolution, lit around (2, 0, 1).
    camera->cullingMask = ~(1 << 14);
    auto* lightObject = world().CreateObject("Light");
    lightObject->SetLayer(14);
    lightObject->transform().SetPosition({2, 0, 1});
    lightObject->transform().SetLocalEulerAngles({90, 0, 0});
    auto* light = lightObject->AddComponent<SoftLight>();
    light->radius = 1.5f;
    light->softness = 1;
    auto* eye = world().CreateObject("MaskEye")->AddComponent<Camera>();
    eye->orthographicSize = 5;
    eye->backgroundColor = {0, 0, 0, 1};
    eye->cullingMask = 1 << 14;
    RenderTexture* mask = render().CreateRenderTexture({"ViewMaskTex", 50, 50, 1});
    eye->SetTargetTexture(mask);
    render().SetGlobalTexture("_ViewMask", mask);
    Step();
    EXPECT_EQ(Rgb(Pixel(70, 40)), 0xffffffu) << "clear where the mask is lit";
    // This pixel was dark while the round hole was in use, so the mask has replaced the hole.
    EXPECT_EQ(Rgb(Pixel(70, 50)), 0xffffffu) << "1 m away, inside the light's radius";
    EXPECT_EQ(Rgb(Pixel(20, 70)), 0u) << "dark where the mask is dark";
    EXPECT_EQ(Rgb(Pixel(5, 95)), 0u);
    // The light ends 25 pixels from column 70, at 95. A sample at the last column must read the
    // mask's dark border and not wrap round or fall outside it.
    EXPECT_EQ(Rgb(Pixel(99, 40)), 0u) << "the screen's edge is not the mask's edge";
    std::uint32_t edge = Rgb(Pixel(70 + 20, 40)) & 0xff;  // 2 m away: in the soft ring
    EXPECT_GT(edge, 0u);
    EXPECT_LT(edge, 255u);
    // Brightness falls off smoothly from the light outwards.
    std::uint32_t previous = 255;
    // Runs from 14 to 26 pixels off the light's centre, from just inside the full core (15) to
    // just past the rim (25). Equal neighbours are allowed because the ends are flat and two
    // pixels share a mask texel.
    for (int x = 84; x < 97; ++x) {
        std::uint32_t value = Rgb(Pixel(x, 40)) & 0xff;
        EXPECT_LE(value, previous) << "at " << x;
        previous = value;
    }
}

TEST_F(RenderTest, RouteLineDrawsDashesThatScroll) {
    auto* go = world().CreateObject("Route");
    auto* line = go->AddComponent<LineRenderer>();
    line->SetPositions({{-4, 0, 0}, {0, 0, 0}, {4, 0, 0}});
    line->startWidth = line->endWidth = 0.6f;
    line->texture = "Sprites/Route/dash";
    line->textureTileLength = 1.0f;
    line->startColor = line->endColor = {0, 1, 0, 1};
    Step();
    // The middle row as text, '#' for drawn and '.' for empty. The line spans pixels 10 to 90, and
    // the scan stays 2 pixels inside its ends so that they do not count.
    auto covered = [&] {
        std::string row;
        for (int x = 12; x < 88; ++x) {
            row += IsBackground(x, 50) ? '.' : '#';
        }
        return row;
    };
    std::string first = covered();
    size_t dashes = 0;
    // Counts the starts of dashes, an empty pixel followed by a drawn one. A 1 m tile is 10
    // pixels, so the 76 scanned pixels hold about 7.6 tiles, and 6 leaves room for those cut at
    // the ends.
    for (size_t i = 1; i < first.size(); ++i) {
        dashes += first[i] == '#' && first[i - 1] == '.';
    }
    EXPECT_GE(dashes, 6u) << first;
    // 0.6 m is 6 pixels, rows 47 to 53, so row 44 lies outside the line.
    EXPECT_EQ(Rgb(Pixel(50, 44)), 0u) << "the line is 0.6 m wide";
    // The offset is counted in tiles: half a tile moves the dashes by 5 pixels.
    line->textureOffset = 0.5f;
    Step();
    EXPECT_NE(covered(), first) << "scrolling moves the dashes";

    // Tiles that do not divide the segments evenly give texture coordinates a hair outside
    // [0, 1]; the line must still draw (SDL drops such a batch whole).
    line->SetPositions({{-1, 0, -5}, {-0.5f, 0, -3.5f}, {1, 0, -2.5f}, {2.2f, 0, -1.5f}});
    line->textureTileLength = 0.45f;
    line->textureOffset = 0.13f;
    Step();
    // The route now runs diagonally, so the whole picture is counted instead of one row.
    int lit = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            lit += IsBackground(x, y) ? 0 : 1;
        }
    }
    EXPECT_GT(lit, 40) << "the dashed diagonal route is drawn";
    // Back to the straight line, since covered() looks at the middle row only.
    line->SetPositions({{-4, 0, 0}, {0, 0, 0}, {4, 0, 0}});
    line->textureTileLength = 1.0f;
    line->textureOffset = 0.5f;

    line->texture.clear();
    Step();
    EXPECT_EQ(covered(), std::string(first.size(), '#')) << "without a texture the line is solid";
    EXPECT_NEAR(line->WidthAt(0.5f), 0.6f, 1e-6f);
    // The curve takes the place of the start and end widths and does not multiply them. Halfway it
    // gives 0.2 + 0.5 * 0.8 = 0.6, and a position past the end keeps the last key's 1.0.
    line->widthCurve = {{0, 0.2f}, {1, 1.0f}};
    EXPECT_NEAR(line->WidthAt(0.5f), 0.6f, 1e-6f);
    EXPECT_NEAR(line->WidthAt(2.0f), 1.0f, 1e-6f);
}

TEST_F(RenderTest, MissingSpriteLogsOnceAndDrawsAPlaceholder) {
    // Must exist before the first step, because the one error appears when the sprite is first
    // looked up.
    LogCapture capture;
    auto* go = world().CreateObject("Broken");
    go->transform().SetLocalEulerAngles({90, 0, 0});
    go->AddComponent<SpriteRenderer>()->sprite = "Sprites/NoSuchPicture";
    Step(3);
    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Sprites/NoSuchPicture"));
    EXPECT_FALSE(IsBackground(50, 50)) << "the placeholder is visible";
    // A failed lookup still returns a sprite, marked as a placeholder, so callers can draw the
    // result without a null check.
    const Sprite* s = render().LoadSprite("Sprites/NoSuchPicture");
    EXPECT_TRUE(s->isPlaceholder);
    EXPECT_EQ(render().LoadSprite("Sprites/../../etc/passwd")->isPlaceholder, true)
        << "paths leaving the resource folder are refused";
}

TEST_F(RenderTest, AFontSettingNamingNoFileLogsItOnceAndTextsStillShow) {
    // The process id keeps test runs going on at the same time from sharing the file.
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("vantrel-font-" + std::to_string(getpid()) + ".json");
    std::ofstream(file) << R"({ "render": { "font": "/no/such/Font.ttf" } })";
    Result<Settings> loaded = Settings::Load({file.string(), {}, {}});
    // Removed before the result is checked, so a failed load leaves no file behind.
    std::filesystem::remove(file);
    ASSERT_TRUE(loaded) << loaded.Error();
    // The current settings are shared by the whole process. This copy is put back before the final
    // checks so that later tests do not inherit the broken font.
    const Settings saved = Settings::Current();
    Settings::SetCurrent(*loaded);
    LogCapture capture;
    // This test's system has drawn no text yet: it reads the setting on its first one.
    auto* label = world().CreateObject("Label")->AddComponent<TextMesh>();
    label->text = "Hi";
    label->characterSize = 2;
    label->bold = false;
    label->color = {1, 1, 1, 1};
    // Three frames draw the label, and the error count below must still be 1: the fallback font is
    // kept and the search is not repeated for each frame.
    Step(3);
    int lit = 0;
    for (int x = 30; x < 70; ++x) {
        lit += IsBackground(x, 50) ? 0 : 1;
    }
    EXPECT_GT(lit, 2) << "the text is drawn with the font found instead";
    Settings::SetCurrent(saved);
    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "/no/such/Font.ttf"));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "render.font"));
}

// All twelve particles start together and live 0.5 s. One step leaves every one alive, and a
// further 0.6 s takes them past their lifetime, after which the burst stops by itself.
TEST_F(RenderTest, ParticleBurstFliesOutAndFades) {
    auto* go = world().CreateObject("Burst");
    auto* burst = go->AddComponent<ParticleBurst>();
    burst->count = 12;
    burst->lifetime = 0.5f;
    burst->startColor = {1, 0, 0, 1};
    burst->sprite = "Sprites/Fx/dot";
    burst->Play();
    Step();
    EXPECT_EQ(burst->aliveCount(), 12);
    StepSeconds(0.6);
    EXPECT_EQ(burst->aliveCount(), 0);
    EXPECT_FALSE(burst->isPlaying());
}

TEST_F(RenderTest, WorldTextIsDrawnCentredOnItsObject) {
    auto* go = world().CreateObject("Label");
    // The object keeps its default rotation: unlike a sprite, text is visible from above without
    // being laid on the ground.
    auto* label = go->AddComponent<TextMesh>();
    label->text = "+25";
    label->characterSize = 2;
    label->color = {1, 1, 1, 1};
    Step();
    int lit = 0;
    for (int x = 30; x < 70; ++x) {
        // Counts drawn pixels on the row through the object's position; text hanging above or
        // below its object would leave this row empty.
        lit += IsBackground(x, 50) ? 0 : 1;
    }
    EXPECT_GT(lit, 4) << "letters cross the middle row";
    EXPECT_TRUE(IsBackground(5, 50));
}

TEST_F(RenderTest, WorldTextWiderThanTheScreenBreaksIntoLinesThatFit) {
    auto* label = world().CreateObject("Hint")->AddComponent<TextMesh>();
    label->text = "Hold your finger on the ground to walk there";
    label->characterSize = 1;  // ten pixels a line: one line would be far wider than the screen
    label->color = {1, 1, 1, 1};
    Step();
    auto litInColumns = [&](int x0, int x1, int y0, int y1) {
        int lit = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                lit += IsBackground(x, y) ? 0 : 1;
            }
        }
        return lit;
    };
    // The outer three columns on each side must stay empty, so the wrapped lines keep a margin and
    // do not merely end at the edge.
    EXPECT_EQ(litInColumns(0, 3, 0, 100), 0) << "nothing runs off the left edge";
    EXPECT_EQ(litInColumns(97, 100, 0, 100), 0) << "nothing runs off the right edge";
    // A single line of 10 pixels centred on row 50 would stay within about rows 45 to 55. Ink
    // above row 42 and below row 58 therefore needs several lines, spread evenly around the
    // object.
    EXPECT_GT(litInColumns(0, 100, 0, 42), 0) << "lines above the middle";
    EXPECT_GT(litInColumns(0, 100, 58, 100), 0) << "and below it";
}

TEST_F(RenderTest, ScreenshotSavesTheDrawnFrame) {
    Square({0, 0, 0}, 1, {0, 1, 0, 1});
    Step();
    std::string file = (std::filesystem::temp_directory_path() /
                        ("render_shot_" + std::to_string(getpid()) + ".png"))
                           .string();
    ASSERT_TRUE(render().SaveScreenshot(file));
    // Read back through SDL_image, so the file has to be a valid picture of the screen's size. The
    // surface belongs to the caller and is freed below.
    SDL_Surface* shot = IMG_Load(file.c_str());
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, 100);
    EXPECT_EQ(shot->h, 100);
    SDL_FreeSurface(shot);
    std::filesystem::remove(file);
}

TEST_F(RenderTest, AnUprightPictureLooksTheSameFromItsFirstFrameOn) {
    // An upright picture at a new size is filtered as it is drawn, later copied from a copy
    // made at that size: the pixels must not change when the copy takes over.
    auto* tile = world().CreateObject("Tile");
    tile->transform().SetPosition({-1.3f, 0, 0.7f});
    tile->transform().SetLocalEulerAngles({90, 0, 0});
    // Uneven factors make the drawn size differ from the picture's own, so that drawing it really
    // needs filtering. The tint and the partial alpha add blending, where small differences would
    // show as well.
    tile->transform().SetLocalScale({5.37f, 3.11f, 1});
    auto* sprite = tile->AddComponent<SpriteRenderer>();
    sprite->sprite = "Sprites/Items/gem";
    sprite->color = {1, 0.7f, 0.4f, 0.8f};
    std::vector<std::vector<std::uint32_t>> frames;
    // Three frames cover the first drawing, the change to the copy and a repeat from the copy.
    for (int frame = 0; frame < 3; ++frame) {
        Step();
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                pixels.push_back(Pixel(x, y));
            }
        }
        frames.push_back(std::move(pixels));
    }
    int drawn = 0;
    for (std::uint32_t p : frames[0]) {
        drawn += Rgb(p) != 0 ? 1 : 0;
    }
    // Without this, three empty frames would compare equal and the test would show nothing.
    EXPECT_GT(drawn, 200) << "the picture covers a good part of the screen";
    EXPECT_EQ(frames[0], frames[1]) << "the first frame filtered as drawn, the second copied";
    EXPECT_EQ(frames[1], frames[2]);
}

TEST_F(RenderTest, TextsMeasureAsTheFontSaysAtEverySizeWeightAndWrap) {
    // Text sizes are kept for the whole process, by font, size, weight, wrap width and text: the
    // second time, and in another render system, a text must still measure what the font says.
    const std::string fontPath = render().FontPath();
    if (fontPath.empty()) {
        GTEST_SKIP() << "no font installed";
    }
    struct Case {
        const char* text;
        int size;
        bool bold;
        int wrap;
    };
    // Neighbouring cases mostly differ in a single part of the key, such as size 20 and 40,
    // regular and bold, or wrap 90 and 140. A cache that ignored that part would hand back the
    // neighbour's size.
    const Case cases[] = {{"Vantrel 42", 20, false, 0},
                          {"Vantrel 42", 40, false, 0},
                          {"Vantrel 42", 40, true, 0},
                          {"Vantrel 4", 40, true, 0},
                          {"WWWW", 13, false, 0},
                          {"Vantrel forty two and more", 20, false, 90},
                          {"Vantrel forty two and more", 20, false, 140},
                          {"Vantrel forty two and more", 24, true, 90}};
    // Measures with a font freshly opened through SDL_ttf, bypassing the engine's cache, so that
    // the two answers are independent.
    auto expected = [&](const Case& c) {
        const std::string bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
        // Bold uses the separate bold face where it is installed and the regular font otherwise;
        // the engine has to make the same choice for the sizes to agree.
        const std::string path = c.bold && std::filesystem::exists(bold) ? bold : fontPath;
        TTF_Font* font = TTF_OpenFont(path.c_str(), c.size);
        EXPECT_NE(font, nullptr) << path;
        if (font == nullptr) {
            // No text measures -1, so a font that does not open also fails the comparison.
            return Vec2(-1, -1);
        }
        int w = 0;
        int h = 0;
        if (c.wrap > 0) {
            // Wrapped text is rendered and the surface measured, as its size depends on where the
            // lines break. Width 0 means no wrapping and takes the plain size query.
            SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, c.text, {255, 255, 255, 255},
                                                            static_cast<Uint32>(c.wrap));
            w = s != nullptr ? s->w : 0;
            h = s != nullptr ? s->h : 0;
            SDL_FreeSurface(s);
        } else {
            TTF_SizeUTF8(font, c.text, &w, &h);
        }
        TTF_CloseFont(font);
        return Vec2(static_cast<float>(w), static_cast<float>(h));
    };
    Painter painter(render(), {nullptr, 100, 100, 0});
    // The first round measures the texts, the second finds their sizes already kept.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            EXPECT_EQ(painter.MeasureText(c.text, c.size, c.bold, c.wrap), expected(c))
                << c.text << " at " << c.size << (c.bold ? " bold" : "") << " wrapped at " << c.wrap
                << ", round " << round;
        }
    }
    // A second world with a renderer of its own shares the sizes kept by the first, which must
    // hold for it too.
    World other(std::make_unique<VirtualClock>());
    RenderSystem& second = other.GetSystem<RenderSystem>();
    ASSERT_TRUE(second.Init({RenderBackend::Offscreen, 50, 50}));
    Painter again(second, {nullptr, 50, 50, 0});
    for (const Case& c : cases) {
        EXPECT_EQ(again.MeasureText(c.text, c.size, c.bold, c.wrap), expected(c))
            << "in another render system: " << c.text;
    }
}

TEST(RenderCopiesTest, ResampledCopiesOfPicturesDrawnLongAgoAreDroppedBeyondTheirBudget) {
    // A picture filling a 1000 x 1000 screen at ever new sizes: each size drawn twice gets a
    // copy of about 4 MB, and the copies must not pile up past the budget; a size drawn again
    // after its copy went draws the same pixels as before.
    World world(std::make_unique<VirtualClock>());
    RenderSystem& render = world.GetSystem<RenderSystem>();
    ASSERT_TRUE(render.Init({RenderBackend::Offscreen, 1000, 1000}));
    auto* cam = world.CreateObject("Camera")->AddComponent<Camera>();
    cam->orthographicSize = 5;
    auto* tile = world.CreateObject("Tile");
    tile->transform().SetLocalEulerAngles({90, 0, 0});
    tile->AddComponent<SpriteRenderer>()->sprite = "Sprites/Tiles/floor_0";
    // Takes every seventh pixel both ways, 143 * 143 = 20449 samples, which is enough to compare
    // two pictures without reading a million pixels.
    auto frame = [&] {
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < 1000; y += 7) {
            for (int x = 0; x < 1000; x += 7) {
                pixels.push_back(render.PixelAt(x, y));
            }
        }
        return pixels;
    };
    std::vector<std::uint32_t> first;
    // The bytes of one copy that fills the screen, at four bytes a pixel: 4,000,000.
    const size_t kCopy = 1000u * 1000u * 4u;
    for (int size = 0; size < 6; ++size) {
        // Widths from 10.2 to 10.7 m by 10.5 m, all larger than the 10 m view, so each one fills
        // the screen and is a new size to the cache.
        tile->transform().SetLocalScale({10.2f + 0.1f * static_cast<float>(size), 10.5f, 1});
        // The first step draws the new size filtered directly, the second makes it worth a copy.
        world.Step();
        world.Step();
        if (size == 0) {
            first = frame();
        }
        // One copy beyond the budget is allowed, for the one the current frame has just needed.
        EXPECT_LE(render.ScaledCopyBytes(), RenderSystem::kScaledCopyBudget + kCopy)
            << "after size " << size;
    }
    // Back to the oldest size, the first to go when copies are dropped. One step draws it and the
    // next may copy it again; both must match the pixels recorded at the start.
    tile->transform().SetLocalScale({10.2f, 10.5f, 1});
    world.Step();
    EXPECT_EQ(frame(), first) << "drawn again at the first size";
    world.Step();
    EXPECT_EQ(frame(), first) << "and from a new copy";
}

TEST(RenderHeadlessTest, HeadlessDrawsNothingAndRefusesScreenshots) {
    World world(std::make_unique<VirtualClock>());
    RenderSystem& render = world.GetSystem<RenderSystem>();
    // Default options select no backend that draws. Frames are still stepped and counted, which
    // lets game logic run without a screen.
    ASSERT_TRUE(render.Init({}));
    auto* go = world.CreateObject("Tile");
    go->AddComponent<SpriteRenderer>()->sprite = "Sprites/Tiles/floor_0";
    world.CreateObject("Camera")->AddComponent<Camera>();
    world.Step();
    EXPECT_EQ(render.framesDrawn(), 1);
    // Opened only now, so that the one error counted is the refused screenshot.
    LogCapture capture;
    EXPECT_FALSE(render.SaveScreenshot("/tmp/never.png"));
    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
}

// SDL's software renderer (the dummy video driver here) shows the rasteriser's own picture,
// pixel for pixel what the offscreen backend draws of the same scene.
TEST(RenderSoftwareWindowTest, TheSoftwareRendererShowsTheRasterisersPicture) {
    const char* before = std::getenv("SDL_VIDEODRIVER");
    // Copied because setenv may invalidate the pointer getenv returned. From here on that pointer
    // is only compared with null, to tell whether the variable was set at all.
    const std::string saved = before != nullptr ? before : "";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // Builds the same scene in a fresh world for the given backend and copies the whole picture to
    // out. Returns false if the backend does not start or the frame cannot be read back. The world
    // ends with the call, so the first renderer is gone before the second one starts.
    auto draw = [](RenderBackend backend, std::vector<std::uint32_t>& out, bool& bySdl) {
        World world(std::make_unique<VirtualClock>());
        RenderSystem& render = world.GetSystem<RenderSystem>();
        if (!render.Init({backend, 120, 160})) {
            return false;
        }
        bySdl = render.DrawsWithSdlRenderer();
        auto* cam = world.CreateObject("Camera")->AddComponent<Camera>();
        cam->orthographicSize = 8;
        cam->backgroundColor = {0.1f, 0.1f, 0.3f, 1};
        auto* tile = world.CreateObject("Tile");
        tile->transform().SetLocalEulerAngles({90, 0, 0});
        tile->transform().SetLocalScale({3, 3, 3});
        tile->AddComponent<SpriteRenderer>()->sprite = "Sprites/Tiles/floor_0";
        auto* gem = world.CreateObject("Gem");
        gem->transform().SetPosition({-1, 0, 2});
        gem->transform().SetLocalEulerAngles({90, 25, 0});  // turned: textured triangles
        auto* gemSprite = gem->AddComponent<SpriteRenderer>();
        gemSprite->sprite = "Sprites/Items/gem";
        gemSprite->color = {1, 0.6f, 0.6f, 0.8f};
        gemSprite->order = 1;
        auto* label = world.CreateObject("Label")->AddComponent<TextMesh>();
        label->gameObject().transform().SetPosition({0, 0, -4});
        label->text = "Vantrel 42";
        label->order = 2;
        // Two steps, so that the pictures are also drawn the way later frames draw them and not
        // just as they are on first use.
        world.Step();
        world.Step();
        // Has to come before PixelAt, which reads the picture fetched here.
        if (!render.ReadBackFrame()) {
            return false;
        }
        out.clear();
        for (int y = 0; y < 160; ++y) {
            for (int x = 0; x < 120; ++x) {
                out.push_back(render.PixelAt(x, y));
            }
        }
        return true;
    };
    std::vector<std::uint32_t> window;
    std::vector<std::uint32_t> offscreen;
    // Starts out true so that the check for false below passes only if the renderer really
    // reported it.
    bool windowBySdl = true;
    bool offscreenBySdl = true;
    const bool opened = draw(RenderBackend::Window, window, windowBySdl);
    ASSERT_TRUE(draw(RenderBackend::Offscreen, offscreen, offscreenBySdl));
    // A variable that was not set before is removed again, since an empty value is not the same as
    // none.
    if (before != nullptr) {
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    } else {
        unsetenv("SDL_VIDEODRIVER");
    }
    ASSERT_TRUE(opened) << "SDL's dummy video driver opens a window anywhere";
    EXPECT_FALSE(windowBySdl) << "the software renderer does not draw the frame itself";
    // Stops on a mismatch, because the loop below indexes both pictures by the first one's size.
    ASSERT_EQ(window.size(), offscreen.size());
    size_t differing = 0;
    for (size_t i = 0; i < window.size(); ++i) {
        differing += window[i] != offscreen[i] ? 1 : 0;
    }
    EXPECT_EQ(differing, 0u) << "pixels of the window that differ from the offscreen picture";
}

// ------------------------------------------------------------------ SpritePreloader

// A frame's count of sprites in the cache, and whether every path is among them already (a
// lookup of a cached one adds none).
bool AllCached(RenderSystem& render, const std::vector<std::string>& paths) {
    // The lookups load whatever is missing, so a false answer also leaves those paths in the cache
    // and a second call would return true.
    const size_t before = render.SpritesLoaded();
    for (const std::string& path : paths) {
        render.LoadSprite(path);
    }
    return render.SpritesLoaded() == before;
}

TEST_F(RenderTest, APreloadedPictureIsDecodedOnceAFrameAfterTheDelayAndDrawnFromTheCache) {
    const size_t start = render().SpritesLoaded();
    auto* preloader = world().CreateObject("Preloader")->AddComponent<SpritePreloader>();
    // With a delay of 2, frames 1 and 2 decode nothing, frame 3 takes the first picture and frame
    // 4 the second.
    preloader->delayFrames = 2;
    preloader->Preload({"Sprites/Items/gem", "Sprites/Tiles/floor_0", "Sprites/Items/gem"});
    EXPECT_EQ(preloader->Pending(), 2u) << "a path already queued is queued once";
    Step(2);
    EXPECT_EQ(render().SpritesLoaded(), start) << "nothing is decoded during the delay";
    Step();
    EXPECT_EQ(render().SpritesLoaded(), start + 1) << "one picture a frame";
    Step();
    EXPECT_EQ(render().SpritesLoaded(), start + 2);
    EXPECT_EQ(preloader->Pending(), 0u);
    const Sprite* gem = render().LoadSprite("Sprites/Items/gem");
    ASSERT_FALSE(gem->isPlaceholder);
    EXPECT_FALSE(gem->image.pixels.empty()) << "decoded for drawing";

    // Drawn: the same picture from the cache, decoded no second time.
    auto* go = world().CreateObject("Gem");
    go->transform().SetLocalEulerAngles({90, 0, 0});
    go->AddComponent<SpriteRenderer>()->sprite = "Sprites/Items/gem";
    Step();
    EXPECT_EQ(render().SpritesLoaded(), start + 2);
    // The same address as before: the cache kept its entry while the picture was drawn.
    EXPECT_EQ(render().LoadSprite("Sprites/Items/gem"), gem);
    EXPECT_FALSE(IsBackground(50, 50)) << "the picture is drawn";

    // An idle queue given more work waits its delay again (a new screen's first frames).
    preloader->Preload("Sprites/Fx/dot");
    Step(2);
    EXPECT_EQ(render().SpritesLoaded(), start + 2);
    Step();
    EXPECT_EQ(render().SpritesLoaded(), start + 3);
}

TEST_F(RenderTest, APreloadQueueStopsWithItsSceneAndWhatItDidNotReachLoadsWhenDrawn) {
    const std::vector<std::string> paths = {"Sprites/Items/gem", "Sprites/Tiles/floor_0",
                                            "Sprites/Route/dash", "Sprites/Fx/dot"};
    // The scene function holds a reference to paths, so the scene may be loaded only while this
    // test's list exists.
    world().AddScene("Boot", [&paths](World& w) {
        auto* preloader = w.CreateObject("Preloader")->AddComponent<SpritePreloader>();
        preloader->delayFrames = 0;
        preloader->Preload(paths);
    });
    world().AddScene("Next", [](World& w) { w.CreateObject("Marker"); });
    world().LoadSceneNow("Boot");
    // Taken after the scene is built, which only fills the queue. With no delay, the next step
    // decodes the first of the four pictures.
    const size_t start = render().SpritesLoaded();
    Step();
    ASSERT_EQ(render().SpritesLoaded(), start + 1);
    world().LoadSceneNow("Next");
    // Five frames would have been enough for the three pictures left, so an unchanged count shows
    // that the queue is gone and not just slow.
    Step(5);
    EXPECT_EQ(world().FindObjectOfType<SpritePreloader>(true), nullptr);
    EXPECT_EQ(render().SpritesLoaded(), start + 1) << "the queue went with its scene";
    // A picture the queue did not reach is loaded by an ordinary lookup, adding one more to the
    // count.
    EXPECT_FALSE(render().LoadSprite("Sprites/Fx/dot")->isPlaceholder);
    EXPECT_EQ(render().SpritesLoaded(), start + 2);
}

TEST_F(RenderTest, AMissingPictureInAPreloadQueueLogsOneErrorAndTheQueueGoesOn) {
    LogCapture capture;
    const size_t start = render().SpritesLoaded();
    auto* preloader = world().CreateObject("Preloader")->AddComponent<SpritePreloader>();
    preloader->delayFrames = 0;
    // Three pictures at two a frame take two steps, two and then one.
    preloader->picturesPerFrame = 2;
    preloader->Preload({"Sprites/Items/gem", "Sprites/NoSuchPicture", "Sprites/Fx/dot"});
    Step(2);
    EXPECT_EQ(preloader->Pending(), 0u);
    // The missing picture counts as well: its placeholder is cached like any other sprite, which
    // is why drawing it later logs nothing new.
    EXPECT_EQ(render().SpritesLoaded(), start + 3);
    EXPECT_FALSE(render().LoadSprite("Sprites/Fx/dot")->isPlaceholder) << "the queue went on";
    auto* go = world().CreateObject("Broken");
    go->transform().SetLocalEulerAngles({90, 0, 0});
    go->AddComponent<SpriteRenderer>()->sprite = "Sprites/NoSuchPicture";
    Step(2);
    EXPECT_EQ(capture.Count(LogLevel::Error), 1) << "preloaded and drawn, it is named once";
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Sprites/NoSuchPicture"));
    EXPECT_FALSE(IsBackground(50, 50)) << "the placeholder is drawn";
}

TEST_F(RenderTest, ALayoutQueuesThePicturesOfItsEnabledComponentsOnActiveObjectsWithAFile) {
    // Restores the resource root and deletes the temporary folder when the test ends, also when a
    // failed ASSERT leaves it early. saved is read at construction, before SetRoot changes the
    // root below.
    struct Root {
        std::filesystem::path saved = Resources::Root();
        std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("vantrel-preload-" + std::to_string(getpid()));
        ~Root() {
            Resources::SetRoot(saved);
            std::filesystem::remove_all(path);
        }
    } root;
    std::filesystem::create_directories(root.path / "Sprites" / "A");
    std::filesystem::create_directories(root.path / "UI");
    // One real picture under five names, so each of these paths has a file and a path missing from
    // the list was left out for another reason.
    for (const char* name : {"one", "two", "three", "four", "five"}) {
        std::filesystem::copy_file(root.saved / "Sprites" / "Items" / "gem.png",
                                   root.path / "Sprites" / "A" / (std::string(name) + ".png"));
    }
    std::ofstream(root.path / "UI" / "Screen.json") << R"({
        "name": "Screen",
        "components": [{"type": "SpriteRenderer", "sprite": "Sprites/A/one"}],
        "children": [
            {"name": "Hidden", "active": false,
             "components": [{"type": "SpriteRenderer", "sprite": "Sprites/A/two"}]},
            {"name": "Off", "components": [{"type": "SpriteRenderer", "enabled": false,
                                            "sprite": "Sprites/A/three"}]},
            {"name": "Shown", "components": [{"type": "SpriteRenderer", "sprite": "Sprites/A/none"}],
             "children": [
                {"name": "Four", "components": [{"type": "SpriteRenderer", "sprite": "Sprites/A/four"}]},
                {"name": "Up", "components": [{"type": "SpriteRenderer", "sprite": "Sprites/../A/five"}]},
                {"name": "Empty", "components": [{"type": "SpriteRenderer", "sprite": ""}]},
                {"name": "Deep", "components": [{"type": "SpriteRenderer", "sprite": "Sprites/A/five"}]},
                {"name": "Again", "components": [{"type": "SpriteRenderer", "sprite": "Sprites/A/one"}]}]},
            {"name": "UnderHidden", "active": false, "children": [
                {"name": "Child", "components": [{"type": "SpriteRenderer", "sprite": "Sprites/A/two"}]}]}
        ]})";
    // A component type this program has not registered (yet): its pictures are listed, but its
    // template is left for its screen to load once the type is known.
    std::ofstream(root.path / "UI" / "Foreign.json") << R"({
        "name": "Foreign", "components": [{"type": "NoSuchWidget", "sprite": "Sprites/A/two"}]})";
    std::ofstream(root.path / "UI" / "Broken.json") << "{ not json";
    Resources::SetRoot(root.path);
    // In the layout's order, parents before children. Left out are "two" (its objects are inactive
    // or under an inactive parent), "three" (its component is disabled) and "none" (it has no
    // file), and the second use of "one" is not repeated.
    EXPECT_EQ(SpritePreloader::LayoutSprites("UI/Screen"),
              (std::vector<std::string>{"Sprites/A/one", "Sprites/A/four", "Sprites/A/five"}));
    EXPECT_EQ(SpritePreloader::LayoutSprites("UI/Foreign"),
              (std::vector<std::string>{"Sprites/A/two"}));
    // A layout that cannot be parsed and one that does not exist both give an empty list instead
    // of an error.
    EXPECT_TRUE(SpritePreloader::LayoutSprites("UI/Broken").empty());
    EXPECT_TRUE(SpritePreloader::LayoutSprites("UI/NoSuch").empty());

    // A layout step reads the layout and its template, then the pictures go one a frame.
    LogCapture capture;
    auto* preloader = world().CreateObject("Preloader")->AddComponent<SpritePreloader>();
    preloader->delayFrames = 0;
    for (const char* layout : {"UI/Screen", "UI/Foreign", "UI/Broken", "UI/NoSuch"}) {
        preloader->PreloadLayout(layout);
    }
    // Four layouts wait here. Four steps later the count is 4 again, but of pictures: three from
    // the first layout and one from the second, as the last two give none.
    EXPECT_EQ(preloader->Pending(), 4u);
    Step(4);
    EXPECT_EQ(preloader->Pending(), 4u) << "the layouts' pictures";
    EXPECT_TRUE(Resources::IsLoaded("UI/Screen")) << "the screen's template is read ahead";
    EXPECT_NE(Resources::Load("UI/Screen"), nullptr);
    EXPECT_FALSE(Resources::IsLoaded("UI/Foreign"));
    EXPECT_FALSE(Resources::IsLoaded("UI/Broken")) << "its screen's loader names the problem";
    Step(4);
    EXPECT_EQ(preloader->Pending(), 0u);
    EXPECT_TRUE(AllCached(render(),
                          {"Sprites/A/one", "Sprites/A/two", "Sprites/A/four", "Sprites/A/five"}));
    // The disabled component's picture was not preloaded. This check loads it, so it comes after
    // the one above.
    EXPECT_FALSE(AllCached(render(), {"Sprites/A/three"}));
    // Neither the broken nor the absent layout logged an error during preloading.
    EXPECT_EQ(capture.Count(LogLevel::Error), 0);
    // Loaded templates are kept for the whole process. This one came from the temporary folder and
    // would otherwise still be found by later tests.
    Resources::Unload("UI/Screen");
}

}  // namespace
}  // namespace engine
