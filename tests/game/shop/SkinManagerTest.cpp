// The older four-skin selector on its own layout: prices in tokens, the free first skin, buying,
// choosing, and the not-enough message.
#include "game/shop/SkinManager.h"

#include <gtest/gtest.h>

#include "engine/core/Resources.h"
#include "engine/prefs/Prefs.h"
#include "game/level/ScoreManager.h"
#include "tests/game/screens/ScreensFixture.h"

namespace game::testing {
namespace {

class SkinManagerTest : public ScreensFixture {
  protected:
    // The tokens are stored before the scene and the selector are built, so both start from that
    // balance. The other panels are hidden to keep them from covering the buttons the tests tap,
    // and the last step gives the new selector its first frame.
    SkinManager& Open(int tokens) {
        engine::Prefs::SetInt(ScoreManager::kTokenKey, tokens);
        BuildScene();
        StepSeconds(0.5);
        manager().HideAll();  // the selector alone on the canvas
        engine::GameObject* layout =
            engine::Resources::Load("Prefabs/UI/SkinSelector/SkinSelector");
        EXPECT_NE(layout, nullptr);
        engine::GameObject* shown = engine::Instantiate(*layout, &manager().transform());
        Step();
        return *shown->GetComponent<SkinManager>();
    }
    // An unlocked skin's portrait is drawn in plain white and a locked one in another colour, so
    // an exact comparison tells them apart.
    static bool White(const engine::Ref<engine::Image>& image) {
        return image->color == engine::Color{1, 1, 1, 1};
    }
    static std::string CharacterSprite(SkinManager& s) {
        return s.character->GetComponent<engine::Image>()->sprite;
    }
};

TEST_F(SkinManagerTest, TheFirstSkinIsFreeAndThePricesComeFromTheTable) {
    SkinManager& s = Open(0);
    EXPECT_EQ(engine::Prefs::GetInt("Skin1Unlocked"), 1);
    ASSERT_EQ(s.requiredTokenTexts.size(), 4u);
    const char* prices[] = {"0", "25", "60", "120"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.requiredTokenTexts[i]->text, prices[i]) << "skin " << i + 1;
        // The free first skin does have the text "0", but the text is hidden because that skin is
        // unlocked from the start.
        EXPECT_EQ(Shown(s.requiredTokenTexts[i]), i > 0) << "only locked skins show a price";
        EXPECT_EQ(White(s.players[i]), i == 0) << "skin " << i + 1;
    }
    EXPECT_EQ(CharacterSprite(s), s.skins[0]);
    EXPECT_EQ(s.gameObject().GetComponentInChildren<ScoreManager>()->tokenText->text, "0");
}

TEST_F(SkinManagerTest, BuyingChoosingAndTooFewTokens) {
    SkinManager& s = Open(70);
    // `skin` counts from 1 like the buttons, while `chosenAfter` counts from 0 as stored under
    // "Skin": buying skin 3 stores 2.
    struct Case {
        int skin;             // 1 to 4
        int tokensAfter;      // in "Token"
        int chosenAfter;      // under "Skin"
        bool notEnoughShown;  // the message
    };
    // The rows build on each other and must keep their order. 70 tokens do not cover 120, 70 - 60
    // leaves 10, and those 10 are too few for 25, so the choice stays at 2. The last row shows
    // that an owned skin is not charged again.
    const Case cases[] = {
        {4, 70, 0, true},   // 120 tokens needed: nothing changes
        {3, 10, 2, false},  // bought for 60
        {2, 10, 2, true},   // 25 needed, 10 left
        {1, 10, 0, false},  // free, already unlocked
        {3, 10, 2, false},  // owned: chosen again without paying
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("skin " + std::to_string(c.skin));
        StepSeconds(SkinManager::kMessageSeconds + 0.1);  // any earlier message is gone
        ASSERT_TRUE(TapOn(s.buttons[c.skin - 1]));
        EXPECT_EQ(ScoreManager::Token(), c.tokensAfter);
        EXPECT_EQ(engine::Prefs::GetInt("Skin"), c.chosenAfter);
        EXPECT_EQ(Shown(s.notEnoughTokensText), c.notEnoughShown);
        EXPECT_EQ(CharacterSprite(s), s.skins[c.chosenAfter]);
    }
    EXPECT_TRUE(SkinManager::IsUnlocked(3));
    EXPECT_FALSE(SkinManager::IsUnlocked(2));
    EXPECT_FALSE(SkinManager::IsUnlocked(4));
    EXPECT_TRUE(White(s.players[2]));
    EXPECT_FALSE(Shown(s.requiredTokenTexts[2]));
    EXPECT_EQ(s.gameObject().GetComponentInChildren<ScoreManager>()->tokenText->text, "10");
    StepSeconds(SkinManager::kMessageSeconds + 0.1);
    EXPECT_FALSE(Shown(s.notEnoughTokensText)) << "the message goes by itself";
}

TEST_F(SkinManagerTest, APremiumSkinIdUnderSkinLeavesTheCharacterAsItIs) {
    SkinManager& s = Open(0);
    // The selector has only indices 0 to 3, so 9 must not be used to look up a sprite. SkinCheck
    // leaves the picture alone and logs a warning.
    engine::Prefs::SetInt("Skin", 9);  // a premium advert's pending skin
    s.SkinCheck();
    EXPECT_EQ(CharacterSprite(s), s.skins[0]);
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning, "none of the selector's skins"));
}

}  // namespace
}  // namespace game::testing
