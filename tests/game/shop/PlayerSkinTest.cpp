// The worn skin on the character in a level: its picture, its animation set and its effect.
#include "game/shop/PlayerSkin.h"

#include <gtest/gtest.h>

#include "engine/nav/Nav.h"
#include "game/data/ResourcesData.h"
#include "game/level/Player.h"
#include "tests/game/shop/ShopFixture.h"

namespace game::testing {
namespace {

class PlayerSkinTest : public ShopFixture {
  protected:
    // Starts level 1 and returns its character before its first frame.
    Player& SpawnCharacter() {
        // The index counts from zero. No frame is stepped here, so a test can still change the
        // character before its start-up code applies the skin.
        controller().SpawnLevel(0);
        engine::GameObject* object = world().FindWithTag("Player");
        EXPECT_NE(object, nullptr);
        return *object->GetComponent<Player>();
    }
    static PlayerSkin& SkinOf(Player& player) {
        return *player.gameObject().GetComponentInChildren<PlayerSkin>();
    }
    const SkinHardData& catalogue() { return *ResourcesData::Instance()->Skin(); }
};

TEST_F(PlayerSkinTest, TheWornSkinDressesTheCharacterOfTheNextLevel) {
    BuildScene();
    // Each skin is bought before it is put on, and that call is asserted, so a refused equip
    // cannot pass for a skin that failed to show.
    for (int id : {3, 10, 14}) {
        SCOPED_TRACE("skin " + std::to_string(id));
        SaveData::BuySkin(id);
        ASSERT_TRUE(SaveData::SetCurrentSkin(id));
        Player& player = SpawnCharacter();
        Step();
        PlayerSkin& skin = SkinOf(player);
        EXPECT_EQ(skin.spriteRenderer->sprite, catalogue().skins[id]);
        EXPECT_EQ(skin.animator->controller.Get(), PlayerSkin::AnimationSet(catalogue(), id));
        EXPECT_NE(skin.animator->controller.Get(), nullptr);
        EXPECT_EQ(player.spriteDead, PlayerSkin::DeadSprite(catalogue(), id));
        // The level is cleared and a frame run before the next one starts, so that the search by
        // tag finds the new character and not the old one.
        controller().Clear();
        Step();
    }
}

// The skin is read when the character starts. After the change from 3 to 5 the running character
// must still show 3 a fifth of a second later, and only the next level's character shows 5.
TEST_F(PlayerSkinTest, EquippingDuringALevelWaitsForTheNextOne) {
    BuildScene();
    SaveData::BuySkin(3);
    SaveData::BuySkin(5);
    SaveData::SetCurrentSkin(3);
    Player& player = SpawnCharacter();
    Step();
    SaveData::SetCurrentSkin(5);
    StepSeconds(0.2);
    EXPECT_EQ(SkinOf(player).spriteRenderer->sprite, catalogue().skins[3]);
    controller().Clear();
    Step();
    Player& next = SpawnCharacter();
    Step();
    EXPECT_EQ(SkinOf(next).spriteRenderer->sprite, catalogue().skins[5]);
}

TEST_F(PlayerSkinTest, TheWornSkinsEffectReachesTheCharacter) {
    BuildScene();
    struct Case {
        int skin;
        float baseSpeed;
        float speed;
        int health;
    };
    // Skin 13: speed 20 %, 3.5 + ceil(0.7); skin 12: health 35 %, 5 + ceil(1.75); skin 0: none.
    const Case cases[] = {{13, 3.5f, 4.5f, 5}, {12, 3.5f, 3.5f, 7}, {0, 5.0f, 5.0f, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE("skin " + std::to_string(c.skin));
        SaveData::BuySkin(c.skin);
        ASSERT_TRUE(SaveData::SetCurrentSkin(c.skin));
        Player& player = SpawnCharacter();
        // Set between the spawn and the first frame, because the effect is added to whatever speed
        // the agent has in that frame. Set after the step, it would overwrite the bonus.
        player.agent->speed = c.baseSpeed;
        Step();
        EXPECT_FLOAT_EQ(player.agent->speed, c.speed);
        EXPECT_EQ(player.Health(), c.health);
        controller().Clear();
        Step();
    }
}

TEST_F(PlayerSkinTest, ASkinTheCatalogueDoesNotHaveLeavesTheCharacterAsItIs) {
    BuildScene();
    // Written straight into the saved record, without going through SetCurrentSkin, to get an id
    // that no catalogue entry answers to. The character must then keep the picture it was created
    // with.
    SaveData::Skins().SetCS(99);
    Player& player = SpawnCharacter();
    Step();
    EXPECT_EQ(SkinOf(player).spriteRenderer->sprite, "Sprites/Character/skin_00/idle_0");
}

}  // namespace
}  // namespace game::testing
