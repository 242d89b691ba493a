// The guards' patrol, alarm and firing rules played on the shipped templates, each guard held
// in the state a rule starts from.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include <glm/trigonometric.hpp>

#include "engine/core/Resources.h"
#include "game/core/PoolManager.h"
#include "game/level/Enemy.h"
#include "game/level/EnemyTut.h"
#include "tests/game/level/LevelPlayFixture.h"

namespace game::testing {
namespace {

// Adds to the level fixture the means to hold a guard in a chosen state and to count shots, so
// that one rule can be tried without sight, patrol or a running routine getting in its way.
class EnemyBehaviourTest : public LevelPlayFixture {
  protected:
    // A copy of the guard template `name` ("Guard", "GuardBonus", ...) inside the level.
    engine::GameObject* AddGuard(const std::string& name, engine::Vec3 at) {
        engine::GameObject* prefab = engine::Resources::Load("Prefabs/Level/" + name);
        EXPECT_NE(prefab, nullptr) << name;
        // The copy hangs under the level object, so a level has to be playing before the call. The
        // quaternion is the identity, which leaves the guard facing +z.
        return engine::Instantiate(*prefab, at, engine::Quat(1, 0, 0, 0),
                                   &controller().Level()->transform());
    }
    // The guard sees nothing and its running routines (the first turn) are stopped.
    static void Blind(Enemy& guard) {
        // Both steps are needed: without sight no new alarm starts, and stopping the routines
        // keeps those already begun from steering the guard. A chase started after this call
        // brings a new routine, which callers stop again if they want only the state it sets.
        guard.fieldOfView->gameObject().SetActive(false);
        guard.StopAllCoroutines();
    }
    // Agent and transform are moved together so that they agree on the position in the next frame.
    // With a null agent only the transform moves.
    static void Place(engine::Component& actor, engine::NavMeshAgent* agent, engine::Vec3 at) {
        if (agent != nullptr) {
            agent->Warp(at);
        }
        actor.transform().SetPosition(at);
    }
    // Works for any starting health and does nothing if the character is already dead.
    void Kill() {
        while (player().Health() > 0) {
            player().DamagePlayer();
        }
    }
    // The bullets that appeared since the last call; each is sent back to the pool at once, so
    // every shot is counted once.
    int TakeNewShots() {
        int shots = 0;
        for (Bullet* b : world().FindObjectsOfType<Bullet>()) {
            // Bullets resting in the pool are inactive and must not count as shots.
            if (b->gameObject().activeInHierarchy()) {
                ++shots;
                PoolExtensions::Recycle(&b->gameObject());
            }
        }
        return shots;
    }
    // Heading around the vertical axis in degrees, from -180 to 180: 0 along +z, 90 along +x. It
    // jumps where the range ends, so a difference of two headings has to be wrapped.
    static float Yaw(const engine::Transform& t) {
        const engine::Vec3 f = t.forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
};

TEST_F(EnemyBehaviourTest, TheCharactersDeathResetsTheRegularGuardsAndNoOtherKind) {
    Play(1);
    Enemy* regular = Guard("Guard");
    Enemy* bonus = AddGuard("GuardBonus", engine::Vec3(-2, 0, 2))->GetComponent<Enemy>();
    Enemy* shielded = AddGuard("GuardShield", engine::Vec3(2, 0, 2))->GetComponent<Enemy>();
    Step();
    for (Enemy* guard : {regular, bonus, shielded}) {
        Blind(*guard);
        // Starting a chase sets the fast pace, and stopping its routine at once freezes that
        // state, so all three guards meet the character's death in the same condition.
        guard->StartChasingPlayer();
        guard->StopAllCoroutines();
        ASSERT_TRUE(guard->FasterPatrol());
    }
    Kill();
    EXPECT_FALSE(regular->FasterPatrol()) << "a regular guard goes back to a slow patrol";
    EXPECT_FLOAT_EQ(regular->Agent()->speed, regular->FastSpeed() / 2.5f);
    for (Enemy* guard : {bonus, shielded}) {
        SCOPED_TRACE(guard->gameObject().tag());
        EXPECT_TRUE(guard->FasterPatrol()) << "the other kinds keep their state";
        EXPECT_FLOAT_EQ(guard->Agent()->speed, guard->FastSpeed());
    }
}

TEST_F(EnemyBehaviourTest, EachKindOfGuardReleasesItsOwnNumberOfGems) {
    struct Case {
        const char* prefab;
        int gems;
    };
    for (const Case c : {Case{"Guard", 15}, Case{"GuardBonus", 10}, Case{"GuardShield", 17},
                         Case{"GuardTutorial", 15}}) {
        SCOPED_TRACE(c.prefab);
        Play(1);
        // With the level's own guard out of the way, the hit and the gems counted below can only
        // come from the copy under test.
        Guard("Guard")->gameObject().SetActive(false);
        const engine::Vec3 at(0, 0, 0);
        engine::GameObject* object = AddGuard(c.prefab, at);
        Step();
        // A template without an Enemy component skips this block and is approached as it stands.
        if (Enemy* guard = object->GetComponent<Enemy>()) {
            Blind(*guard);
            guard->SetEnabled(false);
            guard->Agent()->SetIsStopped(true);
            guard->transform().SetRotation(engine::Quat(1, 0, 0, 0));
        }
        // From behind (the shield is carried in front), a few centimetres a frame.
        for (float d = 3.0f; d > 0.3f && events.onHitEnemy == 0; d -= 0.05f) {
            // The guard faces +z, so a negative z offset is at its back. Small steps keep the
            // character from jumping past the contact within one frame.
            Place(player(), player().agent.Get(), at - engine::Vec3(0, 0, d));
            Step();
        }
        ASSERT_EQ(events.onHitEnemy, 1);
        Step(2);
        EXPECT_EQ(controller().TempGemInLevel(), c.gems);
        controller().Clear();
        // The counters outlive the level. A hit count left at 1 would end the next case's approach
        // before its first step.
        events = {};
    }
}

TEST_F(EnemyBehaviourTest, PatrollingGuardsThatTouchPickNewPointsUntilTheyPart) {
    struct Case {
        const char* what;
        float apart;  // [m] between the two guards
        bool searching;
        bool repick;
    };
    // The third case has the same 0.3 m contact as the first but is not searching, which shows
    // that contact alone does not make a guard pick a new point.
    for (const Case c : {Case{"touching", 0.3f, true, true}, Case{"apart", 3.0f, true, false},
                         Case{"touching but engaged", 0.3f, false, false}}) {
        SCOPED_TRACE(c.what);
        Play(2);
        Enemy* a = Guard("GuardBehindWall");
        Enemy* b = Guard("GuardInTheOpen");
        for (Enemy* guard : {a, b}) {
            Blind(*guard);
            guard->startedTurning = true;  // no turn routine picks a point meanwhile
            guard->searchingForPlayer = c.searching;
            // At speed 0 neither guard walks off, so the distance set below holds and a guard
            // cannot pick a point because it arrived at one.
            guard->Agent()->speed = 0;
        }
        Place(*a, a->Agent(), engine::Vec3(2, 0, -4));
        Place(*b, b->Agent(), engine::Vec3(2 + c.apart, 0, -4));
        Step();
        // Holds the different points seen over 15 frames: a guard that keeps its point leaves one
        // entry. Asking for only five in the contact case allows for frames that bring no new
        // point.
        std::set<std::pair<float, float>> points;
        for (int i = 0; i < 15; ++i) {
            Step();
            points.insert({a->RandomPos().x, a->RandomPos().z});
        }
        if (c.repick) {
            EXPECT_GE(points.size(), 5u) << "a new point at every physics step of the contact";
        } else {
            EXPECT_EQ(points.size(), 1u);
        }
        controller().Clear();
    }
}

TEST_F(EnemyBehaviourTest, AGuardThatHeardAnEliminationRunsThereAndSlowsDownUnlessAlerted) {
    for (const bool alerted : {false, true}) {
        SCOPED_TRACE(alerted ? "alerted" : "patrolling");
        Play(1);
        Enemy* guard = Guard("Guard");
        Blind(*guard);
        if (alerted) {
            // Being alerted outlasts the chase routine, so the routine can be stopped and the
            // guard still keeps the fast pace.
            guard->StartChasingPlayer();
            guard->StopAllCoroutines();
        }
        const engine::Vec3 spot(2, 0, 1);
        guard->MoveToPosition(spot);
        EXPECT_TRUE(guard->MovingToDeathPoint());
        EXPECT_FLOAT_EQ(guard->Agent()->speed, guard->FastSpeed()) << "it runs to the spot";
        StepSeconds(0.5);
        EXPECT_TRUE(guard->MovingToDeathPoint()) << "still on its way";
        // The flag drops on arrival, so position and speed are read at the moment the guard
        // decides whether to slow down.
        ASSERT_TRUE(StepUntil([&] { return !guard->MovingToDeathPoint(); }, 5));
        EXPECT_LE(engine::math::Distance(guard->transform().position(), spot), 0.2f);
        EXPECT_FLOAT_EQ(guard->Agent()->speed,
                        alerted ? guard->FastSpeed() : guard->FastSpeed() / 2.5f);
        controller().Clear();
    }
}

TEST_F(EnemyBehaviourTest, AtAPatrolPointAGuardTurnsOnTheSpotOrWalksOn) {
    // Turning or walking on is a random choice, so eight fixed seeds are played and both outcomes
    // must occur among them; fixed seeds make a failure repeatable.
    int turned = 0;
    int walkedOn = 0;
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Seeded before the level starts, because the guard's first frame already makes the
        // choice.
        engine::Random::Shared().Seed(seed);
        Play(1);
        Enemy* guard = Guard("Guard");
        // Only the sight is switched off. Blind would also stop the routines, and the turn under
        // test is one of them.
        guard->fieldOfView->gameObject().SetActive(false);
        // Its first frame found it with nowhere to go: the pause at a patrol point began.
        if (!guard->StartedTurning()) {
            ++walkedOn;
            EXPECT_TRUE(guard->Agent()->hasPath()) << "no turn: straight on to a new point";
            controller().Clear();
            continue;
        }
        ++turned;
        const engine::Vec3 spot = guard->transform().position();
        const double start = engine::Time::time();
        float last = Yaw(guard->transform());
        std::set<int> steps;  // the turn per frame, in hundredths of a degree
        // The 5 s limit ends the loop for a turn that never finishes; the upper bound on its
        // duration then reports it.
        while (guard->StartedTurning() && engine::Time::time() - start < 5) {
            Step();
            const float yaw = Yaw(guard->transform());
            float d = yaw - last;
            // Wraps the difference into -180 to 180: going from 179.5 to -179.9 gives -359.4,
            // which rounds to -1 turn, and adding 360 leaves 0.6.
            d -= 360.0f * std::round(d / 360.0f);
            last = yaw;
            // Asked again after the step, because the turn may have ended in this frame, and then
            // neither its rate nor the fixed position need hold.
            if (guard->StartedTurning()) {
                steps.insert(static_cast<int>(std::lround(d * 100)));
                EXPECT_LT(engine::math::Distance(guard->transform().position(), spot), 1e-3f)
                    << "the turn is on the spot";
            }
        }
        const double lasted = engine::Time::time() - start;
        // A turn lasts 1 to 4 s. It starts and ends on whole frames and the start time is read
        // after it began, hence two frames of slack on both sides.
        EXPECT_GE(lasted, 1.0 - 2 * kFrame);
        EXPECT_LE(lasted, 4.0 + 2 * kFrame);
        ASSERT_FALSE(steps.empty());
        // The set is sorted, so last minus first is the whole spread, here at most 0.02 degrees a
        // frame.
        EXPECT_LE(*steps.rbegin() - *steps.begin(), 2) << "one steady turn rate";
        // The turn may go either way, so the sign is dropped. The bounds are 20 and 100 hundredths
        // with one hundredth of slack for rounding.
        const int rate = std::abs(*steps.begin());
        EXPECT_GE(rate, 19) << "at least 0.2 degrees a frame";
        EXPECT_LE(rate, 101) << "at most 1 degree a frame";
        EXPECT_TRUE(guard->Agent()->hasPath()) << "after the turn it walks to a new point";
        controller().Clear();
    }
    EXPECT_GT(turned, 0);
    EXPECT_GT(walkedOn, 0);
}

TEST_F(EnemyBehaviourTest, AChaseReAimsFourToSevenTimesHalfASecondApart) {
    Play(1);
    Enemy* guard = Guard("Guard");
    Blind(*guard);
    const engine::Vec3 target = player().transform().position();
    std::set<int> lengths;
    // Forty chases give each of the four possible lengths ample chance to occur, since the final
    // check wants exactly 4, 5, 6 and 7.
    for (int chase = 0; chase < 40; ++chase) {
        guard->searchingForPlayer = false;  // engaged: the chase ends by setting it again
        const double start = engine::Time::time();
        guard->StartChasingPlayer();
        // Has to come after StartChasingPlayer, which sets the fast pace and would undo it.
        guard->Agent()->speed = 0;  // it aims but stays put, far from the character
        EXPECT_EQ(guard->RandomPos(), target) << "a chase aims at the character";
        ASSERT_TRUE(StepUntil([&] { return guard->SearchingForPlayer(); }, 5));
        EXPECT_NE(guard->RandomPos(), target) << "then it patrols to a random point";
        const double lasted = engine::Time::time() - start;
        // Each half-second wait ends on the first frame after it, up to a frame late.
        const int aims = static_cast<int>(std::lround(lasted / (0.5 + kFrame / 2)));
        // With 60 frames a second, a chase of 2.05 s gives 2.05 / 0.508 = 4.03, so 4 aims, and
        // must then lie between 1.98 and 2.08 s.
        EXPECT_GE(lasted, aims * 0.5 - kFrame);
        EXPECT_LE(lasted, aims * (0.5 + kFrame) + kFrame);
        lengths.insert(aims);
    }
    EXPECT_EQ(lengths, (std::set<int>{4, 5, 6, 7}));
    EXPECT_TRUE(guard->FasterPatrol()) << "it patrols on at the fast pace";
}

TEST_F(EnemyBehaviourTest, OneFiringLoopShootsEveryReloadTime) {
    Play(1);
    Enemy* guard = Guard("Guard");
    ASSERT_FLOAT_EQ(guard->reloadTime, 0.3f);
    guard->StopAllCoroutines();
    guard->startedTurning = true;  // it stands and looks where it is turned
    // The character stands 4 m in front of the guard.
    const engine::Vec3 eye = guard->transform().position();
    Place(player(), player().agent.Get(), eye + engine::Vec3(0, 0, -4));
    guard->transform().SetRotation(engine::math::LookRotation(engine::Vec3(0, 0, -1)));
    ASSERT_TRUE(StepUntil([&] { return guard->fieldOfView->justSawPlayer; }, 0.5));
    // One search saw the character and started one loop; no further search starts another.
    guard->fieldOfView->gameObject().SetActive(false);
    // The firing loop runs for as long as this flag is set, so switching off the sight must not
    // clear it.
    ASSERT_TRUE(guard->fieldOfView->justSawPlayer);
    // The wait above ends on the frame of the sighting, so a bullet found now was fired without a
    // reload delay.
    int shots = TakeNewShots();
    ASSERT_EQ(shots, 1) << "the first shot leaves at once";
    // The count ends between the shot at 1.2 s and the one due at 1.5 s, so waits that end a frame
    // late do not change it. A second loop would show as extra shots.
    for (int frame = 0; frame < 84; ++frame) {  // 1.4 s
        Step();
        shots += TakeNewShots();
    }
    EXPECT_EQ(shots, 5) << "shots at 0, 0.3, 0.6, 0.9 and 1.2 s";
    guard->fieldOfView->justSawPlayer = false;
    // Longer than the 0.3 s reload time, so a loop still running would have fired again.
    StepSeconds(0.4);
    EXPECT_EQ(TakeNewShots(), 0) << "the loop ends once the sight is lost";
}

TEST_F(EnemyBehaviourTest, BulletsStopAtWalls) {
    Play(1);
    // With no guard to fire, the one pooled bullet expected at the end can only be the one spawned
    // here.
    Guard("Guard")->gameObject().SetActive(false);
    engine::GameObject* prefab = engine::Resources::Load("Prefabs/Level/Bullet");
    ASSERT_NE(prefab, nullptr);
    // Towards the north wall, whose face is at z = 7, away from the character.
    engine::GameObject* bullet =
        PoolExtensions::Spawn(prefab, engine::Vec3(2, 0.5f, 4), engine::Quat(1, 0, 0, 0), true);
    ASSERT_NE(bullet, nullptr);
    Step(3);
    EXPECT_TRUE(bullet->activeSelf()) << "in flight";
    EXPECT_GT(bullet->transform().position().z, 4.1f);
    // Followed frame by frame, because the last position alone would not tell whether the bullet
    // had been beyond the wall before.
    float furthest = 0;
    for (int i = 0; i < 60 && bullet->activeSelf(); ++i) {
        Step();
        furthest = std::max(furthest, bullet->transform().position().z);
    }
    EXPECT_FALSE(bullet->activeSelf()) << "the wall sends it back to the pool";
    EXPECT_LT(furthest, 7.5f) << "it never passed the wall";
    EXPECT_EQ(PoolManager::Instance()->PooledCount(prefab), 1);
    EXPECT_EQ(player().Health(), player().StartHealth());
}

}  // namespace
}  // namespace game::testing
