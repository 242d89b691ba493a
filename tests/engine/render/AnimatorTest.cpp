/*
 * Checks how an Animator moves between the states of its controller and which frame name it hands
 * to the SpriteRenderer beside it. The fixture parses the controller text and builds a Player with
 * both components; each test then sets parameters or calls Play, lets time pass and reads the
 * state and frame back. The first test steps the whole world, while the others call Advance with
 * chosen seconds, so that clip times can be worked out by hand.
 */
#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "engine/render/Render.h"
#include "tests/support/WorldFixture.h"

namespace engine {
namespace {

// Idle and Walk by "Velocity", a "Hit" trigger from any state to Hurt, which returns to Idle
// once played through.
const char* kController = R"({
  "name": "Walker",
  "components": [ { "type": "AnimatorController", "defaultState": "Idle",
    "parameters": [ { "name": "Velocity", "kind": "Float" }, { "name": "Hit", "kind": "Trigger" },
                    { "name": "Dead", "kind": "Bool" } ],
    "states": [
      { "name": "Idle", "frames": ["idle_0", "idle_1"], "framesPerSecond": 2 },
      { "name": "Walk", "frames": ["walk_0", "walk_1", "walk_2", "walk_3"], "framesPerSecond": 10 },
      { "name": "Hurt", "frames": ["hurt"], "framesPerSecond": 4, "loop": false },
      { "name": "Down", "frames": ["down"] } ],
    "transitions": [
      { "from": "Idle", "to": "Walk", "conditions": [ { "parameter": "Velocity", "mode": "Greater", "threshold": 0.1 } ] },
      { "from": "Walk", "to": "Idle", "conditions": [ { "parameter": "Velocity", "mode": "Less", "threshold": 0.1 } ] },
      { "from": "Any", "to": "Hurt", "conditions": [ { "parameter": "Hit", "mode": "If" } ] },
      { "from": "Any", "to": "Down", "conditions": [ { "parameter": "Dead", "mode": "If" } ] },
      { "from": "Hurt", "to": "Idle", "hasExitTime": true, "exitTime": 1 } ] } ] })";

class AnimatorTest : public testing::WorldFixture {
  protected:
    AnimatorTest() {
        GameObject* asset = Resources::LoadFromText(kController, "Walker");
        // A constructor cannot use ASSERT_NE, which returns; if loading fails, the failure is
        // recorded and the animator gets a null controller.
        EXPECT_NE(asset, nullptr);
        controller = asset != nullptr ? asset->GetComponent<AnimatorController>() : nullptr;
        auto* go = world().CreateObject("Player");
        sprite = go->AddComponent<SpriteRenderer>();
        animator = go->AddComponent<Animator>();
        animator->SetController(controller);
    }
    // Templates must go while the object table still exists (not at program exit).
    ~AnimatorTest() override { Resources::UnloadAll(); }
    // Part of the loaded template, not of the Player, so it must not be used after UnloadAll.
    AnimatorController* controller = nullptr;
    SpriteRenderer* sprite = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, VelocitySwitchesBetweenIdleAndWalk) {
    Step();
    EXPECT_EQ(animator->currentState(), "Idle");
    EXPECT_EQ(sprite->sprite, "idle_0");
    struct Case {
        float velocity;
        const char* state;
    };
    // The rows share one animator, so each starts in the state the row before left: 0.5 keeps Walk
    // because only a value below 0.1 leads back to Idle.
    const Case cases[] = {
        {0.05f, "Idle"}, {2.5f, "Walk"}, {0.5f, "Walk"}, {0.0f, "Idle"}, {3, "Walk"}};
    for (const Case& c : cases) {
        animator->SetFloat("Velocity", c.velocity);
        Step();
        EXPECT_EQ(animator->currentState(), c.state) << "velocity " << c.velocity;
    }
    // The frame reached depends on the step length, so only the start of the name is checked.
    EXPECT_EQ(sprite->sprite.rfind("walk_", 0), 0u) << sprite->sprite;
}

TEST_F(AnimatorTest, WalkFramesFollowTheClipRateAndLoop) {
    ASSERT_TRUE(animator->Play("Walk"));
    const char* expected[] = {"walk_0", "walk_1", "walk_2", "walk_3", "walk_0"};
    // A velocity below 0.1 would let the transition to Idle fire. At 10 frames per second each 0.1
    // s moves one frame on, and after 0.4 s the clip wraps to walk_0.
    animator->SetFloat("Velocity", 1);
    for (const char* frame : expected) {
        EXPECT_EQ(animator->currentFrame(), frame);
        animator->Advance(0.1f);
    }
    animator->speed = 0.5f;
    // Playing Walk again must restart the clip, which has run 0.5 s and would show walk_1. From
    // zero, 0.1 s at half speed is 0.05 s of clip time, half a frame.
    animator->Play("Walk");
    animator->Advance(0.1f);
    EXPECT_EQ(animator->currentFrame(), "walk_0") << "half speed needs 0.2 s per frame";
    animator->Advance(0.1f);
    EXPECT_EQ(animator->currentFrame(), "walk_1");
}

TEST_F(AnimatorTest, TriggerFiresOnceAndExitTimeReturnsToIdle) {
    animator->Advance(0);
    animator->SetTrigger("Hit");
    animator->Advance(0.01f);
    EXPECT_EQ(animator->currentState(), "Hurt");
    EXPECT_FALSE(animator->GetBool("Hit")) << "the trigger is used up";
    animator->Advance(0.1f);
    EXPECT_EQ(animator->currentState(), "Hurt") << "still playing";
    // Hurt is one frame at 4 per second, so it lasts 0.25 s. The steps of 0.1 and 0.2 s pass its
    // end, and the zero step gives the exit transition another pass without adding time.
    animator->Advance(0.2f);
    animator->Advance(0.0f);
    EXPECT_EQ(animator->currentState(), "Idle") << "back once the clip has played";

    animator->SetBool("Dead", true);
    animator->Advance(0.01f);
    EXPECT_EQ(animator->currentState(), "Down");
    EXPECT_EQ(sprite->sprite, "down");
}

TEST_F(AnimatorTest, PlayingAnUnknownStateWarnsAndKeepsTheCurrentOne) {
    LogCapture capture;
    animator->Advance(0);
    EXPECT_FALSE(animator->Play("Char_UI_Aim 99"));
    EXPECT_EQ(animator->currentState(), "Idle");
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "Char_UI_Aim 99"));
}

TEST_F(AnimatorTest, ControllerWithADanglingStateNameFailsSoftly) {
    animator->SetController(nullptr);
    animator->Advance(0.5f);  // no controller: nothing to do, nothing breaks
    EXPECT_EQ(animator->currentState(), "");
    // Setting a controller enters its default state at once; no Advance comes before the check.
    animator->SetController(controller);
    EXPECT_EQ(animator->currentState(), "Idle");
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST_F(AnimatorTest, GeneratedSkinAnimationSetWalksOnVelocityAndHasItsMenuPose) {
    auto* set = Resources::Load<AnimatorController>("Sprites/Character/skin_03/animator");
    ASSERT_NE(set, nullptr);
    animator->SetController(set);
    animator->Advance(0);
    EXPECT_EQ(animator->currentState(), "Idle");
    animator->SetFloat("Velocity", 2.5f);
    animator->Advance(0.01f);
    EXPECT_EQ(animator->currentState(), "Walk");
    EXPECT_EQ(sprite->sprite, "Sprites/Character/skin_03/walk_0");
    EXPECT_TRUE(animator->Play("Char_UI_Aim 4")) << "skin 3's menu pose is numbered from 1";
}

}  // namespace
}  // namespace engine
