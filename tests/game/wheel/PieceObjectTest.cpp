// A piece dressed from the wheel's data: background, amount, and the category's icon.
#include "game/wheel/PieceObject.h"

#include <gtest/gtest.h>

#include "game/wheel/GameController.h"
#include "tests/support/WorldFixture.h"

namespace game::FortuneWheel {
namespace {

// Both records share one background and differ in category, icon and amount: index 0 is Gold with
// 250, index 1 is Money with 25. The raw pointers refer to components that live on objects of the
// fixture's world.
class PieceObjectTest : public engine::testing::WorldFixture {
  protected:
    PieceObjectTest() {
        wheel = world().CreateObject("Wheel")->AddComponent<GameController>();
        PieceFeatures gold;
        gold.rewardCategory = RewardEnum::Gold;
        gold.backgroundColor = engine::Color(0.2f, 0.4f, 0.6f, 1);
        gold.backgroundSprite = "Sprites/UI/wheel_slice";
        gold.rewardIcon = "Sprites/Items/coin";
        gold.rewardAmount = 250;
        PieceFeatures money = gold;
        money.rewardCategory = RewardEnum::Money;
        money.rewardIcon = "Sprites/Icons/star";
        money.rewardAmount = 25;
        wheel->PiecesOfWheel = {gold, money};
        // Money is listed twice and Gold not at all, so the tests can tell the last match from the
        // first, and see what happens without a match.
        wheel->categoryIcons = {{RewardEnum::Money, "Sprites/Icons/gem"},
                                {RewardEnum::Life, "Sprites/Icons/heart"},
                                {RewardEnum::Money, "Sprites/Icons/sats"}};
        // Backgrounds go by piece index: piece 1 is expected to show the second entry, and only
        // once useCustomBackgrounds is set.
        wheel->CustomBackgrounds = {"Sprites/UI/panel", "Sprites/UI/panel_blue"};
        engine::GameObject* go = world().CreateObject("Piece");
        piece = go->AddComponent<PieceObject>();
        piece->backgroundImage = engine::Ref<engine::Image>(go->AddComponent<engine::Image>());
        engine::GameObject* icon = world().CreateObject("Icon");
        piece->rewardIcon = engine::Ref<engine::Image>(icon->AddComponent<engine::Image>());
        engine::GameObject* amount = world().CreateObject("Amount");
        piece->rewardAmount = engine::Ref<engine::Text>(amount->AddComponent<engine::Text>());
        // One frame passes before a test body makes its first SetValues call.
        Step();
    }
    GameController* wheel = nullptr;
    PieceObject* piece = nullptr;
};

TEST_F(PieceObjectTest, TakesItsColourAmountAndTheLastIconOfItsCategory) {
    piece->SetValues(1);
    EXPECT_EQ(piece->index, 1);
    EXPECT_EQ(piece->rewardCategory, RewardEnum::Money);
    EXPECT_EQ(piece->rewardAmount->text, "25");
    EXPECT_EQ(piece->backgroundImage->color, engine::Color(0.2f, 0.4f, 0.6f, 1));
    EXPECT_EQ(piece->backgroundImage->sprite, "Sprites/UI/wheel_slice");
    EXPECT_EQ(piece->rewardIcon->sprite, "Sprites/Icons/sats") << "the last matching entry wins";
    // SetValues also writes to the wheel's own record: this icon began as "Sprites/Icons/star" and
    // is replaced by the category's icon.
    EXPECT_EQ(wheel->PiecesOfWheel[1].rewardIcon, "Sprites/Icons/sats")
        << "the record shows the same icon in the pop-up";

    // A category without an icon of its own keeps the piece's icon.
    piece->SetValues(0);
    EXPECT_EQ(wheel->PiecesOfWheel[0].rewardIcon, "Sprites/Items/coin");
    EXPECT_EQ(piece->rewardAmount->text, "250");
}

TEST_F(PieceObjectTest, CustomBackgroundsAreShownUntinted) {
    wheel->useCustomBackgrounds = true;
    piece->SetValues(1);
    // White replaces the record's colour of 0.2, 0.4, 0.6, so the custom sprite keeps its own
    // colours.
    EXPECT_EQ(piece->backgroundImage->color, engine::Color(1, 1, 1, 1));
    EXPECT_EQ(piece->backgroundImage->sprite, "Sprites/UI/panel_blue");
}

TEST_F(PieceObjectTest, APieceNumberOutsideTheDataChangesNothing) {
    // A valid call first gives the piece known values, so a bad number that cleared or changed
    // them would show.
    piece->SetValues(1);
    // Two records make 0 and 1 the valid numbers: -1 lies just below, 2 just past the end and 8
    // well beyond.
    for (int bad : {-1, 2, 8}) {
        piece->SetValues(bad);
        EXPECT_EQ(piece->index, 1) << bad;
        EXPECT_EQ(piece->rewardAmount->text, "25") << bad;
    }
}

}  // namespace
}  // namespace game::FortuneWheel
