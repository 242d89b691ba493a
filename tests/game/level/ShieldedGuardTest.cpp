// The shielded guard as its template builds it: the shield is carried in front of the guard,
// so a character coming from behind or from the side touches the guard itself, and one coming
// from the front lands on the shield and is thrown back.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/trigonometric.hpp>

#include "engine/core/Resources.h"
#include "game/level/Enemy.h"
#include "tests/game/level/LevelPlayFixture.h"

namespace game::testing {
namespace {

class ShieldedGuardTest : public LevelPlayFixture {
  protected:
    // A shielded guard standing still at `at`, facing along +z, without sight.
    Enemy* StillShieldedGuard(engine::Vec3 at) {
        engine::GameObject* prefab = engine::Resources::Load("Prefabs/Level/GuardShield");
        EXPECT_NE(prefab, nullptr);
        engine::GameObject* copy = engine::Instantiate(*prefab, at, engine::Quat(1, 0, 0, 0),
                                                       &controller().Level()->transform());
        Step();
        Enemy* guard = copy->GetComponent<Enemy>();
        guard->SetEnabled(false);
        guard->fieldOfView->gameObject().SetActive(false);
        guard->Agent()->SetIsStopped(true);
        guard->transform().SetRotation(engine::Quat(1, 0, 0, 0));
        return guard;
    }
};

TEST_F(ShieldedGuardTest, ATouchFromBehindOrTheSideEliminatesAndFromTheFrontDoesNot) {
    struct Case {
        float bearing;  // [deg] of the approach, from the guard's facing
        bool eliminated;
    };
    for (const Case c :
         {Case{180, true}, Case{90, true}, Case{-120, true}, Case{0, false}, Case{25, false}}) {
        Play(1);
        Guard("Guard")->gameObject().SetActive(false);
        const engine::Vec3 at(0, 0, 0);
        Enemy* guard = StillShieldedGuard(at);
        const float a = glm::radians(c.bearing);
        const engine::Vec3 from(std::sin(a), 0, std::cos(a));
        // The character is walked in by hand, a few centimetres a frame, up to the guard.
        for (float d = 3.0f; d > 0.3f && events.onHitEnemy == 0; d -= 0.05f) {
            player().agent->Warp(at + from * d);
            player().transform().SetPosition(at + from * d);
            Step();
        }
        EXPECT_EQ(events.onHitEnemy == 1, c.eliminated) << "approach at " << c.bearing << " deg";
        EXPECT_EQ(guard->gameObject().activeSelf(), !c.eliminated) << c.bearing;
        controller().Clear();
        events = {};
    }
}

TEST_F(ShieldedGuardTest, TheShieldThrowsTheCharacterBackAndThenLetsItGo) {
    Play(1);
    Guard("Guard")->gameObject().SetActive(false);
    Enemy* guard = StillShieldedGuard(engine::Vec3(0, 0, 0));
    engine::GameObject* shield = world().FindWithTag("Shield");
    ASSERT_NE(shield, nullptr);
    const engine::Vec3 s = shield->transform().position();
    // Coming from the front, a few centimetres a frame, until the shield stops the character.
    engine::Vec3 at;
    for (float d = 3.0f; d > 0.3f && !player().agent->isStopped(); d -= 0.05f) {
        at = s + engine::Vec3(0, 0, d);
        player().agent->Warp(at);
        player().transform().SetPosition(at);
        Step();
    }
    ASSERT_TRUE(player().agent->isStopped()) << "the shield holds the character";
    EXPECT_TRUE(guard->ProtectByShield());
    const engine::Vec3 p = at;
    const engine::Vec3 thrown = p + (p - s);
    StepSeconds(0.15);
    EXPECT_NEAR(engine::math::Distance(player().transform().position(), thrown), 0, 0.05f)
        << "thrown back as far again from the shield as it stood";
    EXPECT_FALSE(player().agent->isStopped()) << "and free to walk once it lands";
    EXPECT_EQ(events.onHitEnemy, 0);
    EXPECT_TRUE(guard->gameObject().activeSelf());
}

}  // namespace
}  // namespace game::testing
