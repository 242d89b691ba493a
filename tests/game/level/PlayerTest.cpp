/*
 * Plays whole levels through the shared fixture and checks the character by its visible results:
 * health, tint, agent, route line, fog and the gems and keys it spills. Play starts a level; a
 * test then drives it by direct calls, dispatched events or stepped time and reads the state back
 * from the player, the level controller and the recorded events. Much of the behaviour unfolds
 * over frames, so how much time is stepped between two checks is part of what is tested. Loops
 * that play several levels clear the controller at the end of each round.
 */
#include "game/level/Player.h"

#include <gtest/gtest.h>

#include "engine/render/Render.h"
#include "game/data/SaveData.h"
#include "game/level/Pickups.h"
#include "tests/game/level/LevelPlayFixture.h"

namespace game::testing {
namespace {

const engine::Color kWhite{1, 1, 1, 1};
const engine::Color kRed{1, 0, 0, 1};

class PlayerTest : public LevelPlayFixture {
  protected:
    engine::Color Tint() { return player().playerSprite->color; }
    int CountTagged(const char* tag) {
        return static_cast<int>(world().FindGameObjectsWithTag(tag).size());
    }
    // Hits until health is zero, so it works from whatever health is left. The character must be
    // able to take damage: while it is immune, or once the level is decided, a hit leaves health
    // as it is and this loop would not end.
    void Kill() {
        while (player().Health() > 0) {
            player().DamagePlayer();
        }
    }
};

// The value is a percentage of the base of 5, rounded up to a whole unit before it is added. For
// example, 30 % of 5 is 1.5, which becomes 2 and gives health 7, while 10 % and 20 % speed both
// end at 6.
TEST_F(PlayerTest, SkinEffectRaisesHealthOrSpeedByWholeUnits) {
    struct Case {
        EffectType type;
        int value;
        int health;
        float speed;
    };
    // Health 5 with 20 %: ceil(1.0) = 1, not 2 from a float product that lands above 1.
    const Case cases[] = {{EffectType::Health, 20, 6, 5.0f},
                          {EffectType::Health, 30, 7, 5.0f},
                          {EffectType::Speed, 10, 5, 6.0f},  // 5 + ceil(0.5)
                          {EffectType::Standard, 0, 5, 5.0f},
                          {EffectType::Speed, 20, 5, 6.0f}};  // 5 + ceil(1.0)
    for (const Case& c : cases) {
        // Stored before Play, so that the character of the new level starts with the effect.
        SaveData::SetEffectType(c.type);
        SaveData::SetValueEffect(c.value);
        Play(1);
        EXPECT_EQ(player().Health(), c.health) << static_cast<int>(c.type) << " " << c.value;
        EXPECT_EQ(player().StartHealth(), c.health);
        EXPECT_FLOAT_EQ(player().agent->speed, c.speed);
        controller().Clear();
    }
}

// Checks the order as well as the size of the list. The test of two equally distant guards further
// down depends on GuardBehindWall coming first.
TEST_F(PlayerTest, ListsGuardsByKindForTheDash) {
    Play(2);
    const auto& list = player().ListEnemy();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->gameObject().name(), "GuardBehindWall");
    EXPECT_EQ(list[1]->gameObject().name(), "GuardInTheOpen");
}

TEST_F(PlayerTest, HitsTintRedAndTheLastOneKillsAndSpillsTheGems) {
    Play(1);
    // Set by hand so that the death has four gems and one key to spill, without collecting them
    // first.
    controller().SetTempGemInLevel(4);
    controller().SetTempKeyInLevel(1);
    player().DamagePlayer();
    EXPECT_EQ(player().Health(), 4);
    EXPECT_TRUE(controller().TakenDamage());
    EXPECT_EQ(Tint(), kRed);
    Kill();
    EXPECT_FALSE(player().gameObject().activeSelf()) << "the agent's object is off";
    EXPECT_TRUE(controller().IsFinish());
    // Read before the next frame on purpose. The spill sets the count to zero, and each gem adds
    // itself back on its first frame, so 0 becomes 4 only after the Step below.
    EXPECT_EQ(controller().TempGemInLevel(), 0) << "zero right after the spill";
    EXPECT_EQ(player().playerSprite->sprite, "Sprites/Character/skin_00/dead");
    // The player's object is off here, so the sprite can be active in the hierarchy only if it no
    // longer hangs below that object.
    EXPECT_TRUE(player().playerSprite->gameObject().activeInHierarchy())
        << "the body stays drawn where it fell";
    Step();
    EXPECT_EQ(controller().TempGemInLevel(), 4) << "the spilled gems count themselves back";
    EXPECT_EQ(CountTagged("Token"), 4);
    EXPECT_EQ(CountTagged("Key"), 1);
    StepSeconds(1);
    EXPECT_EQ(CountTagged("Token"), 4) << "no active character: the gems rest";
}

TEST_F(PlayerTest, DeathWithoutGemsSpillsNone) {
    Play(1);
    Kill();
    // Spilled gems count themselves on their first frame, so the zeros below say something only
    // after a frame has run.
    Step();
    EXPECT_EQ(CountTagged("Token"), 0);
    EXPECT_EQ(controller().TempGemInLevel(), 0);
}

TEST_F(PlayerTest, EveryContinueGivesThreeSecondsOfImmunity) {
    Play(1);
    Guard("Guard")->gameObject().SetActive(false);  // only this test's bullets hit
    // The second round starts from a character already hurt by the last hit of the first, and
    // shows that immunity is granted anew and not just once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Kill();
        StepSeconds(0.5);
        EventDispatcher::Instance()->Dispatch(EventKey::RetryLevel());
        EXPECT_TRUE(player().gameObject().activeSelf());
        EXPECT_EQ(player().Health(), player().StartHealth());
        EXPECT_TRUE(controller().Immortal());
        // Immune: a bullet changes nothing, the tint flickers at the physics rate.
        StepSeconds(1);
        player().DamagePlayer();
        EXPECT_EQ(player().Health(), player().StartHealth()) << "attempt " << attempt;
        int flips = 0;
        engine::Color last = Tint();
        // Each round is one step of 0.02 s, so an alternating tint can flip up to 30 times; 25
        // leaves some room for frames that do not line up with physics steps.
        for (int i = 0; i < 30; ++i) {
            Step(1, 0.02);
            flips += Tint() != last ? 1 : 0;
            last = Tint();
        }
        EXPECT_GE(flips, 25) << "red and white alternate every physics step";
        // Time since the continue: 1 s, plus 30 steps of 0.02 s, plus 1.3 s makes 2.9 s, just
        // inside the 3 s. The 0.2 s that follow reach 3.1 s, just past them.
        StepSeconds(1.3);
        EXPECT_TRUE(controller().Immortal()) << "still immune before 3 s, attempt " << attempt;
        StepSeconds(0.2);
        EXPECT_FALSE(controller().Immortal()) << "immunity ends after 3 s, attempt " << attempt;
        EXPECT_EQ(Tint(), kWhite);
        player().DamagePlayer();
        EXPECT_EQ(player().Health(), player().StartHealth() - 1);
    }
}

TEST_F(PlayerTest, BulletAfterTheLevelIsDecidedOnlyStopsTheCharacter) {
    Play(1);
    // Marks the level as decided while the character is still at full health, so the hit below
    // meets a finished level and not a dead character.
    controller().SetIsFinish(true);
    player().DamagePlayer();
    EXPECT_EQ(player().Health(), player().StartHealth());
    EXPECT_EQ(Tint(), kWhite);
    EXPECT_TRUE(player().agent->isStopped());
}

TEST_F(PlayerTest, GemsAreCountedOnceEachAndFlyIntoTheCharacter) {
    Play(1);
    player().ThrowOutTokens(10);
    EXPECT_EQ(controller().TempGemInLevel(), 0);
    Step();
    EXPECT_EQ(controller().TempGemInLevel(), 10) << "ten gems count ten on their first frame";
    EXPECT_EQ(CountTagged("Token"), 10);
    // With the frame before, this reaches about 0.47 s, still short of the shortest rest of 0.5 s.
    // The next 0.5 s lead to about 0.97 s, past the slowest gem: 0.7 s of rest and 2.9 / 20 =
    // 0.145 s of flight.
    StepSeconds(0.45);
    EXPECT_EQ(CountTagged("Token"), 10) << "they rest 0.5 to 0.7 s";
    StepSeconds(0.5);
    EXPECT_EQ(CountTagged("Token"), 0) << "then fly in at 20 m/s from at most 2.9 m";
    EXPECT_EQ(controller().TempGemInLevel(), 10) << "arriving does not count again";
}

// Follows one key through pickup, spill and continue. The continue puts it back into the count at
// once, before it has flown in, so its arrival raises the collect event a second time but leaves
// the total at 1.
TEST_F(PlayerTest, ContinueRestoresTheKeysOfTheAttempt) {
    Play(3);  // the fog room has a key lying at (-2.5, 0, 0)
    controller().ResumeGame();
    engine::GameObject* key = world().FindWithTag("Key");
    ASSERT_NE(key, nullptr);
    // Transform and agent are moved together, so that both agree on where the character stands
    // when the next frame runs.
    player().transform().SetPosition(key->transform().position());
    player().agent->Warp(key->transform().position());
    StepSeconds(0.1);
    EXPECT_EQ(controller().TempKeyInLevel(), 1) << "touching the key picks it up";
    EXPECT_EQ(events.collectKey, 1);
    EXPECT_EQ(events.lastTotalKeys, 1);
    StepSeconds(0.6);
    Kill();
    Step();
    EXPECT_EQ(CountTagged("Key"), 1) << "the key is spilled where the character fell";
    EventDispatcher::Instance()->Dispatch(EventKey::RetryLevel());
    EXPECT_EQ(controller().TempKeyInLevel(), 1) << "the continue counts the spilled key again";
    StepSeconds(1);
    EXPECT_EQ(CountTagged("Key"), 0) << "and it flies back to the character";
    EXPECT_EQ(controller().TempKeyInLevel(), 1) << "touching a key a continue counted adds none";
    EXPECT_EQ(events.collectKey, 2) << "the key row flashes again when it arrives";
    EXPECT_EQ(events.lastTotalKeys, 1);
}

TEST_F(PlayerTest, FogClosesThreeSecondsAfterItComesAndOpensWithTheLight) {
    Play(3);
    StepSeconds(0.2);
    ASSERT_TRUE(controller().IsPause);
    engine::GameObject* fog = player().FOG.Get();
    ASSERT_NE(fog, nullptr);
    // At 3.1 s after Play the fog is still off and at 3.3 s it is on, so the 3 s power cut must
    // begin between 0.1 and 0.3 s into the level. Play stays paused beyond that, until the fog has
    // shrunk to its closed scale of 3.5.
    StepSeconds(2.9);
    EXPECT_FALSE(fog->activeSelf()) << "the power cut lasts 3 s";
    StepSeconds(0.2);
    EXPECT_TRUE(fog->activeSelf());
    EXPECT_TRUE(controller().IsPause) << "still closing";
    StepSeconds(0.15);
    EXPECT_FALSE(controller().IsPause) << "play goes on once the fog lies";
    EXPECT_NEAR(fog->transform().localScale().x, 3.5f, 1e-4f);
    // Opening runs the other way: the fog grows to scale 12 and its object is then switched off,
    // which keeps the last scale readable.
    EventDispatcher::Instance()->Dispatch(EventKey::DeActiveFog());
    StepSeconds(0.3);
    EXPECT_FALSE(fog->activeSelf());
    EXPECT_NEAR(fog->transform().localScale().x, 12.0f, 1e-4f);
}

TEST_F(PlayerTest, HeldPointerOnTheGroundSetsTheRouteWithAnArrowHead) {
    Play(1);
    HoldPointerOn(engine::Vec3(2, 0, -1));
    Step();
    engine::LineRenderer* line = player().line.Get();
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->enabled()) << "the route is drawn while the agent has a path";
    EXPECT_EQ(line->positions.size() % 30, 0u) << "30 points per path corner";
    ASSERT_EQ(line->widthCurve.size(), 5u);
    // A width key holds its place along the line in x and the width there in y, so the last key is
    // (1, 0).
    EXPECT_FLOAT_EQ(line->widthCurve.back().x, 1);
    EXPECT_FLOAT_EQ(line->widthCurve.back().y, 0) << "the arrow ends in a point";
    EXPECT_NEAR(player().agent->destination().x, 2, 0.05f);
    EXPECT_NEAR(player().agent->destination().z, -1, 0.05f);
    EXPECT_EQ(player().playerSprite->transform().localEulerAngles(), engine::Vec3(90, 0, 0))
        << "faces right towards the point";
    ReleasePointer();
    StepSeconds(2);
    EXPECT_FALSE(line->enabled()) << "hidden once the character arrived";
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

// Guards that hold still: no patrol, no sight.
class StillGuardsTest : public PlayerTest {
  protected:
    // Switches off the guard's component and its sight but leaves its object active, so it can
    // still be dashed at, touched and alerted. Agent and transform are both moved, so that they
    // agree on the position.
    Enemy* Hold(const std::string& name, engine::Vec3 at) {
        Enemy* guard = Guard(name);
        guard->SetEnabled(false);
        guard->fieldOfView->gameObject().SetActive(false);
        guard->Agent()->Warp(at);
        guard->transform().SetPosition(at);
        return guard;
    }
    void PlacePlayer(engine::Vec3 at) {
        player().agent->Warp(at);
        player().transform().SetPosition(at);
    }
};

TEST_F(StillGuardsTest, TheDashReachIsStrictlyBelowTwoAndAHalf) {
    struct Case {
        float distance;
        bool dashes;
    };
    for (const Case c : {Case{2.5f, false}, Case{2.49f, true}}) {
        Play(1);
        PlacePlayer(engine::Vec3(-2, 0, -3));
        Hold("Guard", engine::Vec3(-2 + c.distance, 0, -3));
        // Walking away at a right angle keeps the distance at least what it was.
        player().agent->SetDestination(engine::Vec3(-2, 0, -6));
        Step();
        EXPECT_EQ(player().agent->isStopped(), c.dashes) << "guard at " << c.distance;
        // Without a dash both sides are false whatever the nearest guard is; only the dashing case
        // demands a target.
        EXPECT_EQ(player().EnemyNearest() != nullptr && c.dashes, c.dashes) << c.distance;
        controller().Clear();
    }
}

TEST_F(StillGuardsTest, OfTwoGuardsAtTheSameDistanceTheDashAimsAtTheFirstListed) {
    Play(2);
    PlacePlayer(engine::Vec3(0, 0, -5));
    Enemy* first = Hold("GuardBehindWall", engine::Vec3(-2, 0, -5));
    Hold("GuardInTheOpen", engine::Vec3(2, 0, -5));
    // The character moves along z, midway between guards 2 m to either side, so both distances
    // stay equal and only the list order can decide.
    player().agent->SetDestination(engine::Vec3(0, 0, -6.4f));
    Step();
    ASSERT_NE(player().EnemyNearest(), nullptr);
    EXPECT_EQ(player().EnemyNearest(), &first->transform());
    StepSeconds(0.3);
    ASSERT_EQ(player().ListEnemy().size(), 1u) << "a finished dash takes its guard off the list";
    EXPECT_EQ(player().ListEnemy()[0]->gameObject().name(), "GuardInTheOpen");
}

// Victim and character stand at z = -6, so a listener at z = 4 is exactly 10 m away and does not
// react, while one at 3.99 is 9.99 m away and does.
TEST_F(StillGuardsTest, GuardsHearAnEliminationOnlyStrictlyWithinTheHearingDistance) {
    struct Case {
        float z;
        bool hears;
    };
    for (const Case c : {Case{4.0f, false}, Case{3.99f, true}}) {
        Play(2);
        Enemy* victim = Hold("GuardBehindWall", engine::Vec3(0, 0, -6));
        Enemy* listener = Hold("GuardInTheOpen", engine::Vec3(0, 0, c.z));
        PlacePlayer(victim->transform().position());
        StepSeconds(0.1);
        ASSERT_EQ(events.onHitEnemy, 1) << "the touch eliminates the guard";
        EXPECT_EQ(listener->MovingToDeathPoint(), c.hears)
            << "listener " << c.z + 6 << " m from the character";
        controller().Clear();
        // The hit count must start from zero again, because each case expects exactly one
        // elimination.
        events = {};
    }
}

}  // namespace
}  // namespace game::testing
