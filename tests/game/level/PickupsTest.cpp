#include "game/level/Pickups.h"

#include <gtest/gtest.h>

#include "engine/core/Resources.h"
#include "tests/game/level/LevelPlayFixture.h"

namespace game::testing {
namespace {

class PickupsTest : public LevelPlayFixture {
  protected:
    int Gems() { return static_cast<int>(world().FindGameObjectsWithTag("Token").size()); }
};

// Gems left over from a level (outside its map, where nothing else would remove them) go away
// when the next level starts or when the player is sent home after a loss.
TEST_F(PickupsTest, LeftoverGemsRemoveThemselvesAtANewLevelOrWhenTheRunGoesHome) {
    struct Case {
        const char* what;
        bool newLevel;  // else: the continue countdown ran out
    };
    for (const Case c : {Case{"a new level starts", true}, Case{"back home", false}}) {
        SCOPED_TRACE(c.what);
        Play(1);
        controller().Clear();  // no character: the gems rest where they are
        engine::GameObject* prefab = engine::Resources::Load("Prefabs/Level/Gem");
        ASSERT_NE(prefab, nullptr);
        for (int i = 0; i < 3; ++i) {
            engine::Instantiate(*prefab, engine::Vec3(1, 0, 1), engine::Quat(1, 0, 0, 0));
        }
        StepSeconds(1);
        ASSERT_EQ(Gems(), 3) << "nothing collects them";
        if (c.newLevel) {
            controller().SpawnLevel(1);
        } else {
            EventDispatcher::Instance()->Dispatch(EventKey::OnOutTime());
        }
        Step();
        EXPECT_EQ(Gems(), 0);
        controller().Clear();
    }
}

}  // namespace
}  // namespace game::testing
