// The premium rows: adverts counted per skin, across runs, unlocking at each skin's own count.
#include <gtest/gtest.h>

#include "engine/prefs/Prefs.h"
#include "game/data/ResourcesData.h"
#include "game/online/HomeScreen.h"
#include "game/online/RewardLedger.h"
#include "tests/game/shop/ShopFixture.h"
#include "tests/support/ScratchDir.h"

namespace game::testing {
namespace {

using ItemPremiumTest = ShopFixture;

// The premium skins of the catalogue with the adverts each needs.
std::vector<std::pair<int, int>> PremiumSkins() {
    // Pairs of skin id and advert count, in catalogue order. Other tests take element 0 as their
    // sample skin, so the catalogue needs at least one premium skin.
    std::vector<std::pair<int, int>> skins;
    for (const SkinsData& skin : ResourcesData::Instance()->Skin()->SkinDatas()) {
        if (skin.skinType == SkinType::Premium) {
            skins.emplace_back(skin.id, skin.conditionAds);
        }
    }
    return skins;
}

TEST_F(ItemPremiumTest, EachPaidAdvertCountsAndTheLastOneUnlocksAndWears) {
    ShopPanel& s = OpenShop();
    ASSERT_TRUE(TapOn(s.tabPremium));
    for (const auto& [id, needed] : PremiumSkins()) {
        SCOPED_TRACE("skin " + std::to_string(id));
        // With a count of 1 the first advert would already unlock the skin, and the loop would
        // never see a paid advert that leaves it locked.
        ASSERT_GE(needed, 2);
        ItemPremium* row = PremiumRow(id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->conditionWatch->text, "0/" + std::to_string(needed));
        // For a skin needing 3 adverts the label goes from "0/3" through "1/3" and "2/3" to "3/3",
        // and ownership turns true only on the last. Each round is a tap, which stores the skin
        // and the reward code, followed by a payment, which counts the advert and sets the code
        // back to 0.
        for (int watched = 1; watched <= needed; ++watched) {
            ASSERT_TRUE(TapOn(row->buttonWatch));
            EXPECT_EQ(engine::Prefs::GetInt("Skin"), id);
            EXPECT_EQ(engine::Prefs::GetInt("RewardedCallBack"), ItemPremium::kRewardCode);
            EXPECT_EQ(SaveData::SkinOwned(id), false) << "tapping watch alone counts nothing";
            AdvertPays();
            EXPECT_EQ(engine::Prefs::GetInt("RewardedCallBack"), 0) << "paid once";
            EXPECT_EQ(SaveData::GetPremiumSkinAds(id), watched);
            EXPECT_EQ(row->conditionWatch->text,
                      std::to_string(watched) + "/" + std::to_string(needed));
            EXPECT_EQ(SaveData::SkinOwned(id), watched == needed) << "after " << watched;
        }
        EXPECT_EQ(SaveData::GetCurrentSkin(), id);
        EXPECT_FALSE(row->objLock->activeSelf());
        EXPECT_TRUE(row->objUnlock->activeSelf());
        EXPECT_EQ(row->bgMain->sprite, "Sprites/UI/card_current");
        EXPECT_FALSE(Shown(row->buttonWatch)) << "an owned skin offers no advert";
    }
    // The last payment left no reward code pending, so one more paid advert has no row to go to
    // and the count must stay where it was.
    const int counted = SaveData::GetPremiumSkinAds(PremiumSkins()[0].first);
    AdvertPays();  // an advert nobody asked a row for
    EXPECT_EQ(SaveData::GetPremiumSkinAds(PremiumSkins()[0].first), counted);
}

TEST_F(ItemPremiumTest, WithoutAnAdvertManagerWatchingCountsNothing) {
    ShopPanel& s = OpenShop();
    ASSERT_TRUE(TapOn(s.tabPremium));
    // Removed only after the shop is open, since opening goes through the home screen's button.
    // The tap still lands on the watch button, but it must leave no pending code that a later
    // advert could pay out.
    world().DestroyImmediate(&HomeScreen::instance()->gameObject());
    const int id = PremiumSkins()[0].first;
    ASSERT_TRUE(TapOn(PremiumRow(id)->buttonWatch));
    EXPECT_EQ(RewardLedger::PendingCode(), 0);
    EXPECT_EQ(rewardedAds(), 0);
    EXPECT_EQ(SaveData::GetPremiumSkinAds(id), 0);
}

// A premium advert pays and the game is killed inside the payment or right after it; the next
// start has counted that advert exactly once, toward the skin it was watched for.
struct PremiumKill {
    const char* name;
    // Part of a log line; the run dies as soon as a line containing it is written, which fixes the
    // point inside the payment.
    const char* killAtLog;
    int countAtRestart;  // what the killed run left in the file
};

// GoogleTest finds this overload by argument lookup and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const PremiumKill& c, std::ostream* os) {
    *os << c.name;
}

class ItemPremiumKillTest : public ShopFixture,
                            public ::testing::WithParamInterface<PremiumKill> {};

// The child process plays up to the kill, then this process opens the same file and looks at it
// twice. Killed inside the payment, the file holds 0 and the restart brings it to 1; killed after
// it, the file already holds 1 and the restart must not make it 2.
TEST_P(ItemPremiumKillTest, AKilledAdvertCountsOnceTowardItsSkin) {
    const PremiumKill& c = GetParam();
    const auto [id, needed] = PremiumSkins()[0];
    ASSERT_GE(needed, 2);
    testing_support::ScratchDir dir;
    const std::string path = dir.File("prefs.sqlite");
    RunUntilKilled(path, [&] {
        ShopPanel& s = OpenShop();
        ASSERT_TRUE(TapOn(s.tabPremium));
        ASSERT_TRUE(TapOn(PremiumRow(id)->buttonWatch));
        // Armed only after the tap, so a matching line logged while the shop opens or the advert
        // is requested cannot end the run early.
        KillOnLog(c.killAtLog);
        AdvertPays();
    });
    engine::Prefs::Open(path);
    EXPECT_EQ(SaveData::GetPremiumSkinAds(id), c.countAtRestart);
    // Changes the stored choice before the restart, so a recovery that read the skin from this key
    // would credit skin 0; the checks below expect the advert on the original skin and none on
    // skin 0.
    engine::Prefs::SetInt("Skin", 0);  // the older selector wrote its choice meanwhile
    StartAgain(path);
    EXPECT_EQ(SaveData::GetPremiumSkinAds(id), 1) << "the advert, once";
    EXPECT_EQ(SaveData::GetPremiumSkinAds(0), 0);
    EXPECT_EQ(RewardLedger::PendingCode(), 0);
    // Registering is the step that could pay a reward left pending. The code is already 0, so
    // repeating it must add nothing.
    ItemPremium::RegisterRewardReceiver();  // as a third start would
    EXPECT_EQ(SaveData::GetPremiumSkinAds(id), 1);
    // Moves the preferences off the scratch file before the folder object goes out of scope.
    engine::Prefs::OpenInMemory();
}

// The last argument turns each case's name into the test's suffix, so the names may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Kills, ItemPremiumKillTest,
    ::testing::Values(PremiumKill{"InsideThePayment", "counted toward skin", 0},
                      PremiumKill{"AfterThePayment", "Rewarded ad received reward", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ItemPremiumTest, ARewardNamingAnotherKindOfSkinCountsNothing) {
    OpenShop();
    // The second regular skin is used because the first counts as owned from the start, which
    // would break the ownership check. The ids 99 and -1 stand for values outside the catalogue on
    // either side.
    for (int id : {IdsOf(SkinType::Regular)[1], IdsOf(SkinType::PrizeRoom)[0], 99, -1}) {
        engine::Prefs::SetInt("Skin", id);
        ItemPremium::instance->ItemPremiumGET();
        EXPECT_FALSE(SaveData::SkinOwned(id)) << "skin " << id;
        EXPECT_EQ(SaveData::GetPremiumSkinAds(id), 0) << "skin " << id;
    }
    EXPECT_EQ(SaveData::GetCurrentSkin(), 0);
}

TEST_F(ItemPremiumTest, TheCountSurvivesARestart) {
    testing_support::ScratchDir dir;
    const std::string path = dir.File("prefs.sqlite");
    const int id = PremiumSkins()[0].first;
    const int needed = PremiumSkins()[0].second;
    engine::Prefs::Open(path);
    // Stores the skin as a tap on its watch button would, because ItemPremiumGET is called
    // directly below and no tap happens.
    engine::Prefs::SetInt("Skin", id);
    {
        OpenShop();
        ItemPremium::instance->ItemPremiumGET();
        ItemPremium::instance->ItemPremiumGET();
    }
    engine::Prefs::Close();
    engine::Prefs::Open(path);
    // Drops what the run holds in memory, so the 2 expected next has to come from the reopened
    // file.
    SaveData::ResetRunState();
    EXPECT_EQ(SaveData::GetPremiumSkinAds(id), 2);
    ShopContainer& lists = *ShopPanel::instance->container;
    // The shop screen is still the one opened before the file was closed; filling its lists again
    // makes the row show the count just read back.
    lists.InitShop();
    EXPECT_EQ(PremiumRow(id)->conditionWatch->text, "2/" + std::to_string(needed));
    engine::Prefs::OpenInMemory();
}

}  // namespace
}  // namespace game::testing
