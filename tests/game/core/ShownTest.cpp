#include "game/core/Shown.h"

#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "tests/support/WorldFixture.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Ref;

// Any part a screen holds by component: its object is what shows.
class Part : public engine::Component {};

class ShownTest : public engine::testing::WorldFixture {};

// Each form of reference, shown then hidden then shown again: the object's own active flag
// follows, and only that object's.
TEST_F(ShownTest, ASetReferenceShowsAndHidesItsObject) {
    GameObject* panel = world().CreateObject("Panel");
    GameObject* byObject = world().CreateObject("ByObject", &panel->transform());
    GameObject* byPart = world().CreateObject("ByPart", &panel->transform());
    const Ref<GameObject> object(byObject);
    const Ref<Part> part(byPart->AddComponent<Part>());
    for (const bool shown : {false, true, false, true}) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        SetShown(object, shown);
        EXPECT_EQ(byObject->activeSelf(), shown);
        SetShown(part, !shown);
        EXPECT_EQ(byPart->activeSelf(), !shown);
        EXPECT_TRUE(panel->activeSelf()) << "the parent is never touched";
    }
}

// A part missing from the template, or gone before a delayed step runs, is left alone.
TEST_F(ShownTest, AReferenceNotSetOrWhoseObjectIsGoneIsLeftAlone) {
    SetShown(Ref<GameObject>(), true);
    SetShown(Ref<Part>(), false);

    GameObject* gone = world().CreateObject("Gone");
    const Ref<GameObject> object(gone);
    const Ref<Part> part(world().CreateObject("GonePart")->AddComponent<Part>());
    engine::DestroyImmediate(gone);
    engine::DestroyImmediate(&part->gameObject());
    ASSERT_FALSE(object);
    ASSERT_FALSE(part);
    SetShown(object, false);
    SetShown(part, true);
}

}  // namespace
}  // namespace game
