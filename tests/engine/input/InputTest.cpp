/*
 * Feeds events into the static Input state and checks that BeginFrame applies them, and that down,
 * up and text last for one frame while held lasts until release.
 */
#include "engine/input/Input.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(InputTest, PressedAndReleasedHoldForExactlyOneFrame) {
    Input::Reset();
    Input::InjectPointerDown({10, 20});
    EXPECT_FALSE(Input::GetPointerDown()) << "events apply at the next frame";
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetPointerDown());
    EXPECT_TRUE(Input::GetPointerHeld());
    EXPECT_EQ(Input::pointerPosition(), glm::vec2(10, 20));
    Input::InjectPointerMove({30, 40});
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetPointerDown());
    EXPECT_TRUE(Input::GetPointerHeld());
    EXPECT_EQ(Input::pointerPosition(), glm::vec2(30, 40));
    // Three kinds of event are queued together, and one BeginFrame must apply them all.
    Input::InjectPointerUp({31, 41});
    Input::InjectKeyDown(Key::Back);
    Input::InjectText("ab");
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetPointerUp());
    EXPECT_FALSE(Input::GetPointerHeld());
    EXPECT_TRUE(Input::GetKeyDown(Key::Back));
    EXPECT_FALSE(Input::GetKeyDown(Key::Escape));
    EXPECT_EQ(Input::TextEntered(), "ab");
    // Nothing was injected since the last frame, so this call only clears what that frame
    // reported.
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetPointerUp());
    EXPECT_FALSE(Input::GetKeyDown(Key::Back));
    EXPECT_TRUE(Input::TextEntered().empty());
}

}  // namespace
}  // namespace engine
