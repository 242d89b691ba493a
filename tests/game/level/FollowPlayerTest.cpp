#include "game/level/FollowPlayer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Render.h"
#include "tests/game/level/LevelFixture.h"

namespace game::testing {
namespace {

// A ground of `scale` at `groundAt`, the character at `playerAt`, and the camera (orthographic
// size 8) carrying the follow.
class FollowPlayerTest : public LevelFixture {
  protected:
    void Build(engine::Vec3 groundAt, engine::Vec3 scale, engine::Vec3 playerAt) {
        engine::GameObject* g = world().CreateObject("Ground");
        g->SetTag("Ground");
        g->transform().SetPosition(groundAt);
        g->transform().SetLocalScale(scale);
        playerObject = world().CreateObject("Player");
        playerObject->SetTag("Player");
        playerObject->transform().SetPosition(playerAt);
        engine::GameObject* cam = world().CreateObject("Main Camera");
        cam->AddComponent<engine::Camera>()->orthographicSize = 8;
        follow = cam->AddComponent<FollowPlayer>();
        Step();  // first frame: the follow subscribes
    }
    void StartLevel() {
        EventDispatcher::Instance()->Dispatch(EventKey::StartNewGame(1, false));
        controller().SetIsStart(true);
    }
    engine::GameObject* AddGuard(const char* tag, engine::Vec3 at) {
        engine::GameObject* e = world().CreateObject(tag);
        e->SetTag(tag);
        e->transform().SetPosition(at);
        return e;
    }
    engine::Vec3 Camera() const { return follow->transform().position(); }

    engine::GameObject* playerObject = nullptr;
    FollowPlayer* follow = nullptr;
};

// Ground 20 x 40 at the origin, size 8: x within +-|10 - 4 - 1| = 5, z within
// +-(|20 - 8| + 1.5) = +-13.5.
TEST_F(FollowPlayerTest, StartJumpsToTheCharacterClampedAtEachLimit) {
    struct Case {
        const char* what;
        engine::Vec3 player;
        engine::Vec3 camera;
    };
    const float zMax = 13.5f, zMin = -13.5f;
    const Case cases[] = {
        {"inside", {2, 0, 1}, {2, 5, 1}},         {"beyond +x", {9, 0, 0}, {5, 5, 0}},
        {"beyond -x", {-9, 0, 0}, {-5, 5, 0}},    {"beyond +z", {0, 0, 19}, {0, 5, zMax}},
        {"beyond -z", {0, 0, -19}, {0, 5, zMin}},
    };
    Build({0, 0, 0}, {20, 1, 40}, {0, 0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        playerObject->transform().SetPosition(c.player);
        StartLevel();
        EXPECT_NEAR(Camera().x, c.camera.x, 1e-4);
        EXPECT_NEAR(Camera().y, c.camera.y, 1e-4);
        EXPECT_NEAR(Camera().z, c.camera.z, 1e-4);
        // And it stays clamped while following.
        StepSeconds(2);
        EXPECT_NEAR(Camera().x, c.camera.x, 1e-3);
        EXPECT_NEAR(Camera().z, c.camera.z, 1e-3);
    }
}

// The camera looks straight down with a view 8 m up and down the screen: at its z limits the
// view shows the ground's top and bottom rows, and 1.5 m beyond them for the banner and the
// top bar, on tall and short maps alike. A character standing on the first or last row is
// always on the screen.
TEST_F(FollowPlayerTest, AtItsZLimitsTheViewReachesTheGroundsEdgesAndTheBarsRoom) {
    struct Case {
        engine::Vec3 groundAt;
        engine::Vec3 scale;
    };
    const Case cases[] = {
        {{0, 0, 0}, {18, 1, 32}},
        {{0, 0, 0}, {20, 1, 38}},
        {{2, 0, -5}, {20, 1, 44}},
        {{0, 0, 0}, {16, 1, 22}},
    };
    Build({0, 0, 0}, {20, 1, 40}, {0, 0, 0});
    engine::GameObject* ground = world().FindWithTag("Ground");
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "ground " << c.scale.x << " x " << c.scale.z);
        ground->transform().SetPosition(c.groundAt);
        ground->transform().SetLocalScale(c.scale);
        playerObject->transform().SetPosition(c.groundAt);
        StartLevel();
        const float top = c.groundAt.z + c.scale.z * 0.5f;
        const float bottom = c.groundAt.z - c.scale.z * 0.5f;
        EXPECT_NEAR(follow->BoundaryMax().y + 8, top + 1.5f, 1e-4);
        EXPECT_NEAR(follow->BoundaryMin().y - 8, bottom - 1.5f, 1e-4);
        for (const float z : {top - 0.5f, bottom + 0.5f}) {
            playerObject->transform().SetPosition({c.groundAt.x, 0, z});
            StepSeconds(3);
            EXPECT_LT(std::abs(Camera().z - z), 8 - 1.5f + 1e-3f) << "character at z " << z;
        }
    }
}

TEST_F(FollowPlayerTest, TheFirstPlacementAddsTheGroundsPosition) {
    Build({3, 0, 10}, {20, 1, 40}, {3, 0, 10});
    StartLevel();
    // (3, 0, 10) + (3, 5, 10) = (6, 5, 20), clamped to x <= 3 + 5 and z <= 10 + 13.5.
    EXPECT_NEAR(Camera().x, 6, 1e-4);
    EXPECT_NEAR(Camera().z, 20, 1e-4);
    StepSeconds(3);
    EXPECT_NEAR(Camera().x, 3, 1e-2);
    EXPECT_NEAR(Camera().z, 10, 1e-2);
}

TEST_F(FollowPlayerTest, AGroundSmallerThanTheViewKeepsTheLimitsOrdered) {
    Build({0, 0, 0}, {4, 1, 6}, {0, 0, 0});
    StartLevel();
    EXPECT_LT(follow->BoundaryMin().x, follow->BoundaryMax().x);
    EXPECT_LT(follow->BoundaryMin().y, follow->BoundaryMax().y);
    EXPECT_NEAR(follow->BoundaryMax().x, 3, 1e-4);  // |2 - 4 - 1|
    playerObject->transform().SetPosition({40, 0, 0});
    StepSeconds(3);
    EXPECT_NEAR(Camera().x, 3, 1e-2);
}

TEST_F(FollowPlayerTest, ANearRegularGuardIsFramedAndTheCameraReturnsWhenItGoes) {
    Build({0, 0, 0}, {60, 1, 80}, {0, 0, 0});
    engine::GameObject* guard = AddGuard("Enemy", {0, 0, 12.9f});
    AddGuard("EnemyShield", {2, 0, 0});  // shielded and bonus guards are never framed
    AddGuard("EnemyBonus", {-2, 0, 0});
    StartLevel();
    StepSeconds(3);
    // Framed, as far towards the guard as keeps the character 2 m inside the view (8 - 2).
    EXPECT_NEAR(Camera().z, 6, 1e-2);
    guard->transform().SetPosition({0, 0, 13});
    StepSeconds(3);
    EXPECT_NEAR(Camera().z, 0, 1e-2);
    guard->transform().SetPosition({0, 0, 6});
    StepSeconds(3);
    EXPECT_NEAR(Camera().z, 3, 1e-2);
    guard->SetActive(false);  // eliminated: the character alone
    StepSeconds(3);
    EXPECT_NEAR(Camera().z, 0, 1e-2);
}

// The view of the 540 x 960 screen at size 8 reaches 4.5 m sideways and 8 m up and down: the
// framed point stays within 2.5 m sideways and 6 m up and down of the character, so that the
// character is on the screen with room to spare, however far the framed guard stands.
TEST_F(FollowPlayerTest, TheCharacterStaysInViewWhateverGuardIsFramed) {
    struct Case {
        engine::Vec3 guard;
        engine::Vec2 camera;  // (x, z)
    };
    const Case cases[] = {
        {{12.9f, 0, 0}, {2.5f, 0}}, {{-12, 0, 0}, {-2.5f, 0}}, {{0, 0, -12.9f}, {0, -6}},
        {{9, 0, 9}, {2.5f, 4.5f}},  {{3, 0, 4}, {1.5f, 2}},    {{-4, 0, -10}, {-2, -5}},
    };
    Build({0, 0, 0}, {60, 1, 80}, {0, 0, 0});
    engine::GameObject* guard = AddGuard("Enemy", {0, 0, 0});
    StartLevel();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "guard at " << c.guard.x << ", " << c.guard.z);
        guard->transform().SetPosition(c.guard);
        StepSeconds(3);
        EXPECT_NEAR(Camera().x, c.camera.x, 1e-2);
        EXPECT_NEAR(Camera().z, c.camera.y, 1e-2);
    }
}

TEST_F(FollowPlayerTest, TheNearestOfSeveralGuardsIsFramed) {
    Build({0, 0, 0}, {60, 1, 80}, {0, 0, 0});
    AddGuard("Enemy", {10, 0, 0});
    AddGuard("Enemy", {-4, 0, 0});
    AddGuard("Enemy", {0, 0, 8});
    StartLevel();
    StepSeconds(3);
    EXPECT_NEAR(Camera().x, -2, 1e-2);
    EXPECT_NEAR(Camera().z, 0, 1e-2);
}

TEST_F(FollowPlayerTest, StopsOnEndGameAndWhileTheLevelIsNotRunningResumesAfterAContinue) {
    Build({0, 0, 0}, {60, 1, 80}, {0, 0, 0});
    StartLevel();
    controller().SetIsStart(false);
    playerObject->transform().SetPosition({4, 0, 0});
    StepSeconds(1);
    EXPECT_NEAR(Camera().x, 0, 1e-4);  // the level is not running
    controller().SetIsStart(true);
    StepSeconds(3);
    EXPECT_NEAR(Camera().x, 4, 1e-2);

    EventDispatcher::Instance()->Dispatch(EventKey::EndGame(false, false));
    EXPECT_FALSE(follow->IsActive());
    playerObject->transform().SetPosition({-4, 0, 0});
    StepSeconds(1);
    EXPECT_NEAR(Camera().x, 4, 1e-2);

    EventDispatcher::Instance()->Dispatch(EventKey::RetryLevel());
    StepSeconds(0.15);
    EXPECT_FALSE(follow->IsActive());
    StepSeconds(0.1);
    EXPECT_TRUE(follow->IsActive());
    EXPECT_NEAR(Camera().x, -4, 1e-4);  // the restart places the camera at once
}

TEST_F(FollowPlayerTest, ALevelWithoutACharacterLeavesTheCameraAlone) {
    Build({0, 0, 0}, {20, 1, 40}, {0, 0, 0});
    engine::Destroy(playerObject);
    Step();
    StartLevel();
    EXPECT_FALSE(follow->IsActive());
    Step();
}

TEST(ScrollLineRendererTest, ScrollsAtATenthOfItsSpeedPerSecond) {
    engine::World world(std::make_unique<engine::VirtualClock>());
    auto* clock = static_cast<engine::VirtualClock*>(&world.clock());
    engine::GameObject* go = world.CreateObject("Route");
    auto* line = go->AddComponent<engine::LineRenderer>();
    auto* scroll = go->AddComponent<ScrollLineRenderer>();
    scroll->mat = engine::Ref<engine::LineRenderer>(line);
    for (int i = 0; i < 60; ++i) {
        clock->Advance(1.0 / 60.0);
        world.Step();
    }
    EXPECT_NEAR(line->textureOffset, 0.05f, 2e-3);
}

}  // namespace
}  // namespace game::testing
