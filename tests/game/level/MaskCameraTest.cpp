/*
 * Tests the view mask with an offscreen renderer, by reading textures and pixels back. Two tests
 * build a mask camera by hand and check its texture, its global name and the case without a
 * camera; the last plays the fog map and compares brightness on the screen. In each test the
 * renderer is initialised before the first frame that draws a mask, since the mask's size follows
 * from the screen's.
 */
#include "game/level/MaskCamera.h"

#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "tests/game/level/LevelPlayFixture.h"

namespace game::testing {
namespace {

constexpr int kMaskLayer = 14;

class MaskCameraTest : public LevelPlayFixture {
  protected:
    engine::RenderSystem& render() { return world().GetSystem<engine::RenderSystem>(); }
    // Red + green + blue of the screen pixel where a ground point is drawn.
    int Brightness(engine::Vec3 ground) {
        // The pixel holds red in its top byte, then green and blue; the lowest byte is left out.
        // The sum runs from 0 to 765, for example 255 + 128 + 64 = 447 for 0xFF804000.
        engine::Vec2 s = camera->WorldToScreenPoint(ground);
        std::uint32_t p = render().PixelAt(static_cast<int>(s.x), static_cast<int>(s.y));
        return static_cast<int>((p >> 24) + ((p >> 16) & 0xff) + ((p >> 8) & 0xff));
    }
};

TEST_F(MaskCameraTest, FirstFrameMakesAHalfSizeOneChannelTextureItsCameraDrawsAndPublishes) {
    // A screen of 120 x 200 makes the expected mask 60 x 100.
    render().Init({engine::RenderBackend::Offscreen, 120, 200});
    engine::GameObject* eye = world().CreateObject("MaskCamera");
    auto* cam = eye->AddComponent<engine::Camera>();
    cam->cullingMask = 1 << kMaskLayer;
    auto* mask = eye->AddComponent<MaskCamera>();
    // Set after AddComponent but before the first Step, in which the component uses it.
    mask->cam = engine::Ref<engine::Camera>(cam);
    EXPECT_EQ(mask->texture(), nullptr) << "nothing before its first frame";
    Step();
    engine::RenderTexture* texture = mask->texture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->name(), "ViewMaskTex");
    EXPECT_EQ(texture->width(), 60);
    EXPECT_EQ(texture->height(), 100);
    EXPECT_EQ(texture->channels(), 1);
    EXPECT_EQ(cam->targetTexture, texture);
    EXPECT_EQ(render().GlobalTexture("_ViewMask"), texture);
    EXPECT_EQ(render().MainCamera(), camera) << "the mask camera never becomes the main one";
    // Layer 14 is bit 14 of the culling mask, which the main camera has to lose, while bit 0 has
    // to stay set.
    EXPECT_EQ(camera->cullingMask & (1 << kMaskLayer), 0)
        << "what only the mask shows leaves the screen";
    EXPECT_NE(camera->cullingMask & 1, 0) << "everything else stays";
    EXPECT_EQ(texture->framesDrawn(), 1);
    Step();
    EXPECT_EQ(mask->texture(), texture) << "made once";
    EXPECT_EQ(texture->framesDrawn(), 2) << "and drawn every frame";

    // Destroyed at once, so the global texture has to be gone without another frame.
    world().DestroyImmediate(eye);
    EXPECT_EQ(render().GlobalTexture("_ViewMask"), nullptr) << "gone with its camera";
}

TEST_F(MaskCameraTest, WithoutACameraItSaysSoAndPublishesNothing) {
    render().Init({engine::RenderBackend::Offscreen, 120, 200});
    // Has to exist before the Step below, in which the error is logged. The component's `cam` is
    // left unset on purpose.
    engine::LogCapture capture;
    world().CreateObject("MaskCamera")->AddComponent<MaskCamera>();
    Step();
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 1);
    EXPECT_EQ(render().GlobalTexture("_ViewMask"), nullptr);
}

TEST_F(MaskCameraTest, ViewMaskFollowsTheCharacterOnAFogLevel) {
    // The camera's orthographicSize of 8 is half the height it shows, so 192 pixels cover 16 m,
    // and 108 pixels cover 9 m.
    render().Init({engine::RenderBackend::Offscreen, 108, 192});  // 12 px per metre
    Play(3);
    StepSeconds(3.6);  // the power cut, then the fog closes round the character
    ASSERT_TRUE(player().FOG->activeSelf());
    ASSERT_FALSE(controller().IsPause);
    // The test adds no mask camera of its own here and finds the texture by its global name.
    const engine::RenderTexture* mask = render().GlobalTexture("_ViewMask");
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->width(), 54);
    EXPECT_EQ(mask->height(), 96);

    const engine::Vec3 side(1.2f, 0, 0);  // inside the light, clear of the character's picture
    const engine::Vec3 start = player().transform().position();
    // The mask has half the screen's resolution, so a metre is 6 texels here, and positions need
    // TexelOf instead of the camera's screen point.
    engine::Vec2 texel = mask->TexelOf(start);
    EXPECT_EQ(mask->At(static_cast<int>(texel.x), static_cast<int>(texel.y)), 255)
        << "the mask is lit at the character";
    const int lit = Brightness(start + side);
    const int far = Brightness(start + engine::Vec3(0, 0, 4));
    // Compares brightness as a ratio, so the test does not depend on the exact colours of the map.
    EXPECT_GT(lit, 3 * far) << "clear beside the character, dark 4 m away";

    // Walk 4 m away: the clear spot goes along.
    const engine::Vec3 target = start + engine::Vec3(-3, 0, 3);
    HoldPointerOn(target);
    StepSeconds(1.5);
    ReleasePointer();
    // One more frame after the release, so that the picture and the position read next belong to
    // the character at rest from input.
    Step();
    const engine::Vec3 now = player().transform().position();
    // The target is about 4.24 m away, the length of (-3, 0, 3), so 3.5 m allows for a character
    // that has not quite arrived.
    ASSERT_GT(glm::distance(now, start), 3.5f) << "the character walked";
    texel = mask->TexelOf(now);
    EXPECT_EQ(mask->At(static_cast<int>(texel.x), static_cast<int>(texel.y)), 255);
    EXPECT_GT(Brightness(now + side), 3 * far) << "clear where the character is now";
    // From the target this spot is about 5.2 m away, more than the 4 m that were dark before. With
    // `lit` at 300 it has to fall below 100.
    EXPECT_LT(Brightness(start + side), lit / 3) << "dark where it was";
}

}  // namespace
}  // namespace game::testing
