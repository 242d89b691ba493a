/*
 * Checks that the menu character plays the animation of the worn skin each time its object is
 * activated. The skin is read from the saved data and turned into a state name, which the animator
 * must then be playing.
 */
#include "game/level/UICharAnim.h"

#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/core/Resources.h"
#include "game/data/SaveData.h"
#include "tests/support/WorldFixture.h"

namespace game {
namespace {

class UICharAnimTest : public engine::testing::WorldFixture {
  protected:
    // The controller built from text is kept by Resources, so it is unloaded before the next test.
    ~UICharAnimTest() override { engine::Resources::UnloadAll(); }
};

TEST_F(UICharAnimTest, PlaysTheStateOfTheWornSkinCountedFromOne) {
    EXPECT_EQ(UICharAnim::StateName(0), "Char_UI_Aim 1");
    EXPECT_EQ(UICharAnim::StateName(11), "Char_UI_Aim 12");

    // The default state is that of skin 0, so seeing the third state below proves that the worn
    // skin chose it.
    engine::GameObject* controller = engine::Resources::LoadFromText(R"({
        "name": "MenuCharacter",
        "components": [ { "type": "AnimatorController", "defaultState": "Char_UI_Aim 1",
            "states": [ { "name": "Char_UI_Aim 1", "frames": ["Sprites/a"] },
                        { "name": "Char_UI_Aim 3", "frames": ["Sprites/c"] } ] } ] })",
                                                                     "MenuCharacter");
    ASSERT_NE(controller, nullptr);
    SaveData::SetSkins(SkinSoftData(2));
    auto* character = world().CreateObject("Character");
    // Kept inactive while it is put together, so that the first activation already finds the
    // animator and its controller.
    character->SetActive(false);
    auto* animator = character->AddComponent<engine::Animator>();
    animator->controller = controller->GetComponent<engine::AnimatorController>();
    character->AddComponent<UICharAnim>()->anim = animator;
    character->SetActive(true);
    EXPECT_EQ(animator->currentState(), "Char_UI_Aim 3");

    character->SetActive(false);
    SaveData::SetSkins(SkinSoftData(0));
    character->SetActive(true);
    EXPECT_EQ(animator->currentState(), "Char_UI_Aim 1") << "each activation plays the worn skin";
    Step();
    EXPECT_EQ(animator->currentState(), "Char_UI_Aim 1");
}

}  // namespace
}  // namespace game
