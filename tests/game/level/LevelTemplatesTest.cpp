// The shipped templates and maps carry the components that bring them to life: the guards'
// bobbing guns, the flowing route line, the tutorial hand and the pulsing step marks.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Resources.h"
#include "engine/render/Render.h"
#include "engine/tween/Shortcuts.h"
#include "game/level/AnimHand.h"
#include "game/level/AutoFade.h"
#include "game/level/Enemy.h"
#include "game/level/FollowPlayer.h"
#include "tests/game/level/LevelPlayFixture.h"

namespace game::testing {
namespace {

class LevelTemplatesTest : public LevelPlayFixture {};

TEST_F(LevelTemplatesTest, EveryArmedGuardCarriesAGunThatBobsWhileItWalksAndFallsAtItsDeath) {
    for (const char* name : {"Guard", "GuardBonus", "GuardShield"}) {
        SCOPED_TRACE(name);
        Play(1);
        // The map's own guard is switched off, so that the copy made below is the one guard under
        // test.
        Guard("Guard")->gameObject().SetActive(false);
        engine::GameObject* prefab = engine::Resources::Load(std::string("Prefabs/Level/") + name);
        ASSERT_NE(prefab, nullptr);
        // The copy is placed under the level's transform, so it belongs to the level that is
        // cleared at the end of each round.
        engine::GameObject* copy =
            engine::Instantiate(*prefab, engine::Vec3(0, 0, 0), engine::Quat(1, 0, 0, 0),
                                &controller().Level()->transform());
        Step();
        Enemy* guard = copy->GetComponent<Enemy>();
        // Without its view the guard has no reason to break off the walk because of the character.
        guard->fieldOfView->gameObject().SetActive(false);
        engine::GameObject* gun = guard->gun.Get();
        ASSERT_NE(gun, nullptr) << "the template names its gun";
        ASSERT_NE(gun->GetComponent<engine::SpriteRenderer>(), nullptr);
        EXPECT_EQ(gun->GetComponent<engine::SpriteRenderer>()->sprite, "Sprites/Guard/gun");
        EXPECT_TRUE(gun->activeInHierarchy());
        // The bob is measured in local space, where the guard's own walk does not show; `reach`
        // covers the gun's place in the world.
        const float rest = gun->transform().localPosition().y;
        const engine::Vec3 guardStart = guard->transform().position();
        const float reach = engine::math::Distance(gun->transform().position(), guardStart);
        // The guard's own routines are stopped before the destination is set by hand, so that none
        // of them replaces it during the walk.
        guard->StopAllCoroutines();
        guard->startedTurning = true;
        guard->Agent()->SetDestination(engine::Vec3(2, 0, -3));
        // Both extremes start at the rest height. A gun that never moves leaves `low` at `rest`
        // and fails the check for 0.1, and a gun that rises above its rest by more than 0.02 fails
        // the check on `high`.
        float low = rest;
        float high = rest;
        for (int i = 0; i < 30; ++i) {
            Step();
            low = std::min(low, gun->transform().localPosition().y);
            high = std::max(high, gun->transform().localPosition().y);
            // The gun is carried: it stays in the guard's hand wherever the guard walks.
            EXPECT_NEAR(
                engine::math::Distance(gun->transform().position(), guard->transform().position()),
                reach, 0.05f)
                << "frame " << i;
        }
        // Rules out a guard that stands still, for which the distance check in the loop would
        // prove nothing.
        EXPECT_GT(engine::math::Distance(guard->transform().position(), guardStart), 0.3f)
            << "the guard walked";
        EXPECT_NEAR(low, rest - 0.1f, 0.02f) << "the gun bobs down by 0.1 while walking";
        EXPECT_NEAR(high, rest, 0.02f);
        guard->OnDead();
        EXPECT_FALSE(gun->activeInHierarchy()) << "hidden at the guard's death";
        // Clears the level before the next template, so that every round starts from a newly
        // spawned map.
        controller().Clear();
    }
}

TEST_F(LevelTemplatesTest, TheRouteLineFlows) {
    Play(1);
    engine::LineRenderer* line = player().line.Get();
    ASSERT_NE(line, nullptr);
    auto* scroll = line->GetComponent<ScrollLineRenderer>();
    ASSERT_NE(scroll, nullptr) << "the route carries the scrolling";
    // The scrolling has to drive the renderer on its own object, which is the one whose offset is
    // read below.
    EXPECT_EQ(scroll->mat.Get(), line);
    HoldPointerOn(engine::Vec3(2, 0, 3));
    const float before = line->textureOffset;
    StepSeconds(1);
    // One second at 0.05 per second gives 0.05, and 0.045 to 0.055 is accepted.
    EXPECT_NEAR(line->textureOffset - before, 0.05f, 0.005f) << "0.05 of the dash per second";
    ReleasePointer();
}

// The real first maps, each with its tutorial overlays.
class TutorialMapsTest : public LevelFixture {
  protected:
    TutorialMapsTest() {
        engine::RegisterRenderTypes();
        UseShippedResources();
        // These are the game's own maps, not those in "Levels/Test/". The class derives from
        // LevelFixture directly, so it has neither the pointer helpers nor their camera.
        controller().levelsFolder = "Levels/";
    }
};

TEST_F(TutorialMapsTest, TheHandOfEachTutorialOverlayNudgesAndTheStepMarksPulse) {
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE("level " + std::to_string(level + 1));
        controller().SpawnLevel(level);
        ASSERT_NE(controller().Level(), nullptr);
        engine::Transform& root = controller().Level()->transform();
        engine::Transform* hand = root.Find("Tutorial/Mask_0/Hand");
        ASSERT_NE(hand, nullptr);
        ASSERT_NE(hand->gameObject().GetComponent<AnimHand>(), nullptr);
        EXPECT_FALSE(hand->gameObject().GetComponent<AnimHand>()->isUI);
        StepSeconds(0.8);  // the first overlay shows 0.75 s after the start
        ASSERT_TRUE(hand->gameObject().activeInHierarchy());
        // Read up to 0.05 s after the overlay appeared, so the hand may already have left its rest
        // position a little. The limits below are loose for that reason.
        const engine::Vec3 start = hand->position();
        float furthest = 0;
        engine::Vec3 at = start;
        for (int i = 0; i < 24; ++i) {  // 0.4 s: one stroke out
            Step();
            const float d = engine::math::Distance(hand->position(), start);
            // Keeps the farthest point, not the last one, since the hand may turn back within
            // these 24 frames. The full stroke is the length of (-1.5, 0, -1.5), about 2.12, of
            // which more than 1.5 has to be seen.
            if (d > furthest) {
                furthest = d;
                at = hand->position();
            }
        }
        EXPECT_GT(furthest, 1.5f) << "the hand nudges towards (-1.5, 0, -1.5)";
        EXPECT_LT(at.x, start.x);
        EXPECT_LT(at.z, start.z);
        StepSeconds(0.4);
        EXPECT_LT(engine::math::Distance(hand->position(), start), 0.6f) << "and back";

        int marks = 0;
        // The marks are counted from StepTut_0 upwards and the first missing number ends the loop,
        // so a mark behind a gap in the numbering would not be looked at. With no StepTut_0 the
        // count stays 0 and the check after the loop fails.
        for (int i = 0;; ++i) {
            engine::Transform* mark = root.Find("Tutorial/StepTut_" + std::to_string(i) + "/Mark");
            if (mark == nullptr) {
                break;
            }
            ++marks;
            auto* fade = mark->gameObject().GetComponent<AutoFade>();
            ASSERT_NE(fade, nullptr);
            auto* sprite = mark->gameObject().GetComponent<engine::SpriteRenderer>();
            // The fade has to act on the sprite of its own mark.
            EXPECT_EQ(fade->group.Get(), sprite);
        }
        EXPECT_GT(marks, 0) << "every tutorial map marks its steps";
        controller().Clear();
    }
}

TEST_F(TutorialMapsTest, TheFirstStepMarkPulsesOnTheClockAndTheMotionsEndWithTheLevel) {
    // Taken before the level is spawned, as the baseline the count has to return to once the level
    // is cleared.
    const int before = engine::tween::Manager().ActiveCount();
    controller().SpawnLevel(0);
    ASSERT_NE(controller().Level(), nullptr);
    engine::Transform& root = controller().Level()->transform();
    engine::Transform* mark = root.Find("Tutorial/StepTut_0/Mark");
    ASSERT_NE(mark, nullptr);
    auto* sprite = mark->gameObject().GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(sprite, nullptr);
    // Read before the first frame, because from then on the pulse changes it. The floor of 0.3
    // keeps the test meaningful: a mark with an alpha of 0.05 would stay within the tolerance at
    // any phase.
    const float authored = sprite->color.a;
    ASSERT_GT(authored, 0.3f);
    Step();  // the first frame: the pulse starts
    const double t0 = clock().Now();
    struct Mark {
        double at;    // [s] after the first frame
        float alpha;  // of the authored one; 0.6 s each way
    };
    // The alpha falls to 0 in 0.6 s and is back at 1.2 s. So 0.3 and 0.9 s lie halfway, 1.5 s is
    // 0.3 s into the second pulse, and 6.0 s is the end of the fifth, which shows that the pulse
    // keeps time.
    for (const Mark& m : {Mark{0.3, 0.5f}, Mark{0.6, 0}, Mark{0.9, 0.5f}, Mark{1.2, 1},
                          Mark{1.5, 0.5f}, Mark{6.0, 1}}) {
        // Steps by what is left until an absolute time, so that frame rounding does not add up
        // from mark to mark. The times in the list therefore have to rise.
        StepSeconds(t0 + m.at - clock().Now());
        EXPECT_NEAR(sprite->color.a, authored * m.alpha, 0.05f) << "at " << m.at << " s";
    }
    StepSeconds(0.8);  // the hand's nudge runs too
    // Proves that motions of this level are running, without which the equal counts at the end
    // would say nothing.
    ASSERT_GT(engine::tween::Manager().ActiveCount(), before);

    engine::Transform* hand = root.Find("Tutorial/Mask_0/Hand");
    ASSERT_NE(hand, nullptr);
    controller().Clear();
    Step();
    EXPECT_EQ(engine::tween::Manager().ActiveCount(), before)
        << "the hand's nudge and the marks' pulses end with their level";
}

}  // namespace
}  // namespace game::testing
