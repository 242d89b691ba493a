// The regular and prize-room rows: states from the saved record, equip on tap, effect texts.
#include <gtest/gtest.h>

#include "game/shop/ItemCommon.h"
#include "tests/game/shop/ShopFixture.h"

namespace game::testing {
namespace {

using ItemRowsTest = ShopFixture;

// A Standard effect gives an empty text even when its value is 12, so the type decides before the
// number is looked at. The function needs no scene, hence the plain TEST.
TEST(ItemEffectTextTest, StandardShowsNoValue) {
    struct Case {
        EffectType type;
        int value;
        const char* text;
    };
    for (const Case& c :
         {Case{EffectType::Standard, 0, ""}, Case{EffectType::Standard, 12, ""},
          Case{EffectType::Speed, 5, "+5%"}, Case{EffectType::Health, 40, "+40%"}}) {
        EXPECT_EQ(shop_rows::EffectValueText(c.type, c.value), c.text);
    }
}

// The record is written before the shop opens, so the rows have to read it while they are being
// filled. The first regular skin is never bought here and still shows as owned, while the third
// has nothing recorded and shows the lock.
TEST_F(ItemRowsTest, RowsShowLockedOwnedAndWornFromTheSavedRecord) {
    const std::vector<int> regular = IdsOf(SkinType::Regular);
    const std::vector<int> prize = IdsOf(SkinType::PrizeRoom);
    SaveData::BuySkin(regular[1]);
    SaveData::SetCurrentSkin(regular[1]);
    SaveData::BuySkin(prize[0]);
    OpenShop();
    struct Case {
        const char* name;
        ItemRegular* row;
        bool lock, marker;
        const char* background;
    };
    // Lock and marker are checked apart from the background, because a row sets them separately:
    // the worn row has no lock, shows the marker and uses its own card picture.
    const Case cases[] = {
        {"owned", RegularRow(regular[0]), false, false, "Sprites/UI/card_unlocked"},
        {"worn", RegularRow(regular[1]), false, true, "Sprites/UI/card_current"},
        {"locked", RegularRow(regular[2]), true, false, "Sprites/UI/card_locked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.row, nullptr);
        EXPECT_EQ(c.row->iconLock->activeSelf(), c.lock);
        EXPECT_EQ(c.row->current->activeSelf(), c.marker);
        EXPECT_EQ(c.row->BG->sprite, c.background);
    }
    // Of the two prize-room rows only the first was bought, so any difference between them comes
    // from the saved record.
    ItemPrizeRoom* owned = PrizeRow(prize[0]);
    ItemPrizeRoom* locked = PrizeRow(prize[1]);
    ASSERT_TRUE(owned != nullptr && locked != nullptr);
    EXPECT_FALSE(owned->iconLock->activeSelf());
    EXPECT_EQ(owned->BG->sprite, "Sprites/UI/card_unlocked");
    EXPECT_TRUE(locked->iconLock->activeSelf());
    EXPECT_EQ(locked->BG->sprite, "Sprites/UI/card_locked");
}

TEST_F(ItemRowsTest, EveryRowShowsItsSkinsIconPreviewAndEffect) {
    OpenShop();
    const SkinHardData& catalogue = *container().skinData;
    for (ItemRegular* row : RegularRows()) {
        // A row's id is both its key in the catalogue and its index into the container's
        // animators, so the two lists must stay in the same order.
        const SkinsData& skin = *catalogue.At(row->id);
        EXPECT_EQ(row->icon->sprite, skin.icon);
        EXPECT_EQ(row->des->text, EffectTypeName(skin.effectType));
        EXPECT_EQ(row->value->text, shop_rows::EffectValueText(skin.effectType, skin.valueEffect));
        ASSERT_TRUE(row->anim && row->anim->controller) << "skin " << row->id;
        // Compares addresses, not contents: the row must use the very controller the container
        // holds for that skin.
        EXPECT_EQ(row->anim->controller.Get(), container().animators[row->id].Get());
    }
    // The previews of two different skins play different pictures.
    StepSeconds(0.3);
    // The wait lets both previews play before their frames are compared; with the same animation
    // set on both rows the frames would match.
    EXPECT_NE(RegularRows()[0]->anim->currentFrame(), RegularRows()[1]->anim->currentFrame());
    for (ItemPrizeRoom* row : PrizeRows()) {
        EXPECT_EQ(row->value->text, shop_rows::EffectValueText(catalogue.At(row->id)->effectType,
                                                               catalogue.At(row->id)->valueEffect));
    }
}

// Each step wears a skin from another tab and then looks at the row worn before it, which is on a
// tab no longer shown. Its card must fall back from card_current to card_unlocked, so an equip has
// to refresh all three lists and not just the visible one.
TEST_F(ItemRowsTest, TappingAnOwnedRowWearsItAndRefreshesEveryTab) {
    const std::vector<int> regular = IdsOf(SkinType::Regular);
    const int premium = IdsOf(SkinType::Premium)[0];
    const int prize = IdsOf(SkinType::PrizeRoom)[0];
    // All three are bought before the shop opens, so each tap below meets an owned row and equips
    // it.
    for (int id : {regular[2], premium, prize}) {
        SaveData::BuySkin(id);
    }
    ShopPanel& s = OpenShop();

    ASSERT_TRUE(TapOn(s.tabPrizeRoom));
    ASSERT_TRUE(TapOn(&PrizeRow(prize)->gameObject()));
    EXPECT_EQ(SaveData::GetCurrentSkin(), prize);
    EXPECT_EQ(PrizeRow(prize)->BG->sprite, "Sprites/UI/card_current");
    // The first regular row is an owned one, so after the prize-room skin is put on it must show
    // the unlocked card and no marker.
    EXPECT_EQ(RegularRow(regular[0])->BG->sprite, "Sprites/UI/card_unlocked");
    EXPECT_FALSE(RegularRow(regular[0])->current->activeSelf());

    ASSERT_TRUE(TapOn(s.tabPremium));
    ASSERT_TRUE(TapOn(&PremiumRow(premium)->gameObject()));
    EXPECT_EQ(SaveData::GetCurrentSkin(), premium);
    EXPECT_EQ(PremiumRow(premium)->bgMain->sprite, "Sprites/UI/card_current");
    EXPECT_EQ(PrizeRow(prize)->BG->sprite, "Sprites/UI/card_unlocked");

    ASSERT_TRUE(TapOn(s.tabRegular));
    ASSERT_TRUE(TapOn(&RegularRow(regular[2])->gameObject()));
    EXPECT_EQ(SaveData::GetCurrentSkin(), regular[2]);
    EXPECT_TRUE(RegularRow(regular[2])->current->activeSelf());
    EXPECT_EQ(PremiumRow(premium)->bgMain->sprite, "Sprites/UI/card_unlocked");
    // The effect has to follow the worn skin; it is compared with the catalogue's entry rather
    // than a fixed value, so it holds when the catalogue is edited.
    EXPECT_EQ(SaveData::EffectType(), container().skinData->At(regular[2])->effectType);
}

// TapOn succeeds on a locked row, so the refusal is the row's own answer and not a tap that failed
// to land. Afterwards the worn skin, the ownership and the lock must be as they were.
TEST_F(ItemRowsTest, TappingALockedRowDoesNothing) {
    const std::vector<int> regular = IdsOf(SkinType::Regular);
    const int prize = IdsOf(SkinType::PrizeRoom)[0];
    ShopPanel& s = OpenShop();
    ASSERT_TRUE(TapOn(&RegularRow(regular[3])->gameObject()));
    ASSERT_TRUE(TapOn(s.tabPrizeRoom));
    ASSERT_TRUE(TapOn(&PrizeRow(prize)->gameObject()));
    EXPECT_EQ(SaveData::GetCurrentSkin(), 0);
    EXPECT_FALSE(SaveData::SkinOwned(regular[3]));
    EXPECT_TRUE(RegularRow(regular[3])->iconLock->activeSelf());
    // A direct equip of a skin not owned is refused too.
    RegularRow(regular[3])->EquipSkin(regular[3]);
    EXPECT_EQ(SaveData::GetCurrentSkin(), 0);
}

}  // namespace
}  // namespace game::testing
