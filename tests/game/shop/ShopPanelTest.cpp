// The shop screen: tabs, the random unlock and its highlights, gems for adverts, and a random
// unlock that survives a kill at any moment.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "engine/prefs/Prefs.h"
#include "game/data/WeightedPick.h"
#include "game/online/HomeScreen.h"
#include "game/online/RewardLedger.h"
#include "game/screens/HomePanel.h"
#include "tests/game/shop/ShopFixture.h"
#include "tests/support/ScratchDir.h"

namespace game::testing {
namespace {

using ShopPanelTest = ShopFixture;

// Counts the ids that the save data marks as owned. A new save already owns one regular skin, so
// the tests below expect 1 before a purchase and 2 after the first one.
int Owned(const std::vector<int>& ids) {
    return static_cast<int>(
        std::count_if(ids.begin(), ids.end(), [](int id) { return SaveData::SkinOwned(id); }));
}

TEST_F(ShopPanelTest, OpensFromHomeWithEveryTabFilledAndClosesBackHome) {
    SaveData::SetGem(1850);
    ShopPanel& s = OpenShop();
    HomePanel* home = manager().GetPanel<HomePanel>();
    EXPECT_TRUE(Shown(&s.gameObject()));
    EXPECT_FALSE(Shown(&home->gameObject()));
    EXPECT_EQ(RegularRows().size(), IdsOf(SkinType::Regular).size());
    EXPECT_EQ(PremiumRows().size(), IdsOf(SkinType::Premium).size());
    EXPECT_EQ(PrizeRows().size(), IdsOf(SkinType::PrizeRoom).size());
    // The gem text counts up to the balance instead of jumping, so its final value can only be
    // read once the count has had time to finish.
    StepSeconds(0.6);
    EXPECT_EQ(s.textGemUnlockRandom->text, "1850/5000");
    EXPECT_EQ(s.prizeAds->text, "+250");
    ASSERT_TRUE(TapOn(s.closeButton));
    EXPECT_FALSE(Shown(&s.gameObject()));
    EXPECT_TRUE(Shown(&home->gameObject()));
}

TEST_F(ShopPanelTest, EachTabShowsItsPageAndBottomBarAndTintsTheHeaders) {
    ShopPanel& s = OpenShop();
    // `tab` is a pointer to a ShopPanel member, so one entry both picks the button to tap and
    // tells the header loop which header must be lit. The premium tab has neither bottom bar,
    // hence two false values.
    struct Case {
        engine::Ref<RippleButton> ShopPanel::*tab;
        bool regular, premium, prize, botRegular, botPrize;
    };
    // The regular tab comes last so that it is reached by a tap from another page; checked first,
    // it could pass just because the shop had opened on it.
    const Case cases[] = {
        {&ShopPanel::tabPremium, false, true, false, false, false},
        {&ShopPanel::tabPrizeRoom, false, false, true, false, true},
        {&ShopPanel::tabRegular, true, false, false, true, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(TapOn(s.*c.tab));
        EXPECT_EQ(Shown(s.objRegular), c.regular);
        EXPECT_EQ(Shown(s.objPremium), c.premium);
        EXPECT_EQ(Shown(s.objPrizeRoom), c.prize);
        EXPECT_EQ(Shown(s.botRegular), c.botRegular);
        EXPECT_EQ(Shown(s.botPrizeRoom), c.botPrize);
        for (auto tab :
             {&ShopPanel::tabRegular, &ShopPanel::tabPremium, &ShopPanel::tabPrizeRoom}) {
            // The red channel stands for the whole tint: 1 on the chosen header, 0.5 on the other
            // two. Checking all three after each tap also catches a header that stays lit when its
            // tab is left.
            const float r = (s.*tab)->gameObject().GetComponent<engine::Image>()->color.r;
            EXPECT_FLOAT_EQ(r, tab == c.tab ? 1.0f : 0.5f);
        }
    }
}

TEST_F(ShopPanelTest, TheGemCounterCountsUpFromTheLastShownNumber) {
    SaveData::SetGem(1000);
    ShopPanel& s = OpenShop();
    Step(14);  // about a quarter of a second into the count from 0
    // std::stoi stops at the slash, so a text such as "230/5000" gives 230. The value must lie
    // strictly between 0 and 1000, which fails both for a text that has not moved and for one that
    // jumped straight to the end.
    const int shown = std::stoi(s.textGemUnlockRandom->text);
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 1000);
    StepSeconds(0.5);
    EXPECT_EQ(s.textGemUnlockRandom->text, "1000/5000");
    EXPECT_EQ(s.CurrentValue, 1000);
}

TEST_F(ShopPanelTest, FiveThousandGemsBuyOneSkinAndDoubleTheNextPrice) {
    SaveData::SetGem(5000);
    ShopPanel& s = OpenShop();
    const std::vector<int> regular = IdsOf(SkinType::Regular);
    ASSERT_TRUE(TapOn(s.btnUnlockRandom));
    // Read before a single frame is stepped: charge and grant both happen inside the tap, and only
    // wearing the skin waits for the highlights. The kill tests at the end of the file depend on
    // this.
    EXPECT_EQ(SaveData::Gem(), 0) << "the price is taken at once";
    EXPECT_EQ(Owned(regular), 2) << "and the won skin granted with it";
    StepSeconds(2.0);
    EXPECT_NE(SaveData::GetCurrentSkin(), 0) << "the won skin is worn when the run ends";
    EXPECT_EQ(SaveData::CountUnlockRegular(), 2);
    EXPECT_EQ(s.textGemUnlockRandom->text, "0/10000");
    EXPECT_TRUE(s.isRandomDone);
    ItemRegular* worn = RegularRow(SaveData::GetCurrentSkin());
    ASSERT_NE(worn, nullptr);
    EXPECT_TRUE(worn->current->activeSelf());

    // One gem short of the doubled price. The count of 2 from the first unlock has to set the
    // price here; at the old 5000 this tap would buy a third skin.
    SaveData::SetGem(9999);
    ASSERT_TRUE(TapOn(s.btnUnlockRandom));
    StepSeconds(2.0);
    EXPECT_EQ(SaveData::Gem(), 9999) << "the second unlock costs 10000";
    EXPECT_EQ(Owned(regular), 2);
}

TEST_F(ShopPanelTest, TooFewGemsOrNothingLeftToWinChargesNothing) {
    SaveData::SetGem(4999);
    ShopPanel& s = OpenShop();
    // The second pass is prepared at the bottom of the first, which buys all regular skins and
    // sets 20000 gems. From then on the lack of a locked skin, not the price, must stop the
    // unlock.
    for (const char* step : {"4999 gems", "every regular skin owned"}) {
        SCOPED_TRACE(step);
        // Both values are taken anew in each pass because the end of the previous pass changed
        // them. Comparing the whole "SD" string also catches a change to a part of that record
        // which has no check of its own here.
        const int gems = SaveData::Gem();
        const std::string record = engine::Prefs::GetString("SD");
        ASSERT_TRUE(TapOn(s.btnUnlockRandom));
        StepSeconds(2.0);
        EXPECT_EQ(SaveData::Gem(), gems);
        EXPECT_EQ(engine::Prefs::GetString("SD"), record);
        // Still 1 in the second pass, although all regular skins are owned by then: BuySkin grants
        // a skin without raising this count, which only goes up with a random unlock.
        EXPECT_EQ(SaveData::CountUnlockRegular(), 1);
        EXPECT_TRUE(s.isRandomDone);
        for (int id : IdsOf(SkinType::Regular)) {
            SaveData::BuySkin(id);
        }
        SaveData::SetGem(20000);
    }
}

class ShopHighlightTest : public ShopFixture,
                          public ::testing::WithParamInterface<std::uint64_t> {};

TEST_P(ShopHighlightTest, HighlightsNeverRepeatARowAndTheWeightedResultIsWorn) {
    const std::uint64_t seed = GetParam();
    // Three locked skins: the last three of the regular list.
    const std::vector<int> regular = IdsOf(SkinType::Regular);
    ASSERT_GE(regular.size(), 4u);
    // Index of the first locked row. With 10 regular skins it is 7, leaving rows 7, 8 and 9 to be
    // won. The assertion above keeps the subtraction from wrapping and leaves at least one owned
    // row in front.
    const size_t firstLocked = regular.size() - 3;
    for (size_t i = 0; i < firstLocked; ++i) {
        SaveData::BuySkin(regular[i]);
    }
    SaveData::SetGem(5000);
    ShopPanel& s = OpenShop();
    StepSeconds(0.6);
    // The draw that decides the result comes first; replay it to know the answer.
    std::vector<int> weights;
    int sum = 0;
    // Only the locked skins' weights enter the draw. Weights of 20, 30 and 50 would give a sum of
    // 100 and a draw from 0 to 99, both ends included. This relies on ListSkinRegular and IdsOf
    // listing the regular skins in the same order.
    for (size_t i = firstLocked; i < regular.size(); ++i) {
        weights.push_back(container().ListSkinRegular()[i].valuePercent);
        sum += weights.back();
    }
    engine::Random replay(seed);
    // WeightedPick answers with an index into `weights`, which starts at the first locked skin.
    // Adding `firstLocked` turns it into a list index: with 7 owned skins, a pick of 1 is
    // regular[8].
    const int expected = regular[firstLocked + WeightedPick(weights, replay.RangeInt(0, sum - 1))];
    // Seeded directly before the unlock. A draw from the shared generator between these two lines,
    // for instance during the frames that open the shop, would shift the sequence and make
    // `expected` wrong.
    engine::Random::Shared().Seed(seed);
    s.UnlockRandomSkin();
    const std::vector<int> lit = WatchHighlights(s, 1.6);
    ASSERT_EQ(lit.size(), 5u) << "five highlight steps";
    for (size_t i = 0; i < lit.size(); ++i) {
        // `lit` holds row positions, not skin ids, so it is compared with the index of the first
        // locked row.
        EXPECT_GE(lit[i], static_cast<int>(firstLocked)) << "only locked rows light up";
        // Only neighbouring steps must differ. Five steps over three locked rows have to come back
        // to some row, so 7, 9, 7, 8, 9 is a valid run while 7, 7, 8, 9, 8 is not.
        if (i > 0) {
            EXPECT_NE(lit[i], lit[i - 1]) << "step " << i << " repeats its row";
        }
    }
    EXPECT_EQ(SaveData::GetCurrentSkin(), expected);
    EXPECT_EQ(Owned(regular), static_cast<int>(firstLocked) + 1);
    EXPECT_TRUE(RegularRow(expected)->current->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Seeds, ShopHighlightTest,
                         ::testing::Values(1u, 7u, 42u, 1234u, 99999u, 314159u));

TEST_F(ShopPanelTest, TheHighlightsRunOnRealTime) {
    const std::vector<int> regular = IdsOf(SkinType::Regular);
    SaveData::SetGem(5000);
    ShopPanel& s = OpenShop();
    StepSeconds(0.6);
    // With the scale at 0, scaled time stands still while the frames go on. A run that waited on
    // scaled time would never reach its end, and the new skin would not be worn. The scale is
    // static state, so it is put back to 1 before the checks.
    engine::Time::SetTimeScale(0.0f);
    s.UnlockRandomSkin();
    StepSeconds(1.6);
    engine::Time::SetTimeScale(1.0f);
    EXPECT_NE(SaveData::GetCurrentSkin(), 0) << "a paused game does not hold the run";
    EXPECT_EQ(s.PendingSkin(), -1);
}

TEST_F(ShopPanelTest, AllZeroWeightsGiveTheFirstLockedSkin) {
    ShopPanel& s = OpenShop();
    // The loop takes references, so it edits the container's own list and the next unlock sees the
    // zeros. It must follow OpenShop, which creates the container.
    for (SkinsData& skin : container().ListSkinRegular()) {
        skin.valuePercent = 0;
    }
    // Entry 0 is the skin a new save already owns, so entry 1 is the first locked one. With a
    // weight sum of 0 there is nothing to draw from, and the unlock must still grant a skin for
    // its price.
    const int firstLocked = container().ListSkinRegular()[1].id;
    SaveData::SetGem(5000);
    s.UnlockRandomSkin();
    EXPECT_EQ(s.maxRandom, 0);
    EXPECT_TRUE(SaveData::SkinOwned(firstLocked));
    StepSeconds(2.0);
    EXPECT_EQ(SaveData::GetCurrentSkin(), firstLocked);
}

TEST_F(ShopPanelTest, OnlyOneLockedSkinIsWonAfterItsOwnPulse) {
    const std::vector<int> regular = IdsOf(SkinType::Regular);
    // Buys all but the last skin. Writing the bound as i + 1 < size avoids size() - 1, which would
    // wrap to a huge number on an empty list.
    for (size_t i = 0; i + 1 < regular.size(); ++i) {
        SaveData::BuySkin(regular[i]);
    }
    SaveData::SetGem(5000);
    ShopPanel& s = OpenShop();
    StepSeconds(0.6);
    s.UnlockRandomSkin();
    StepSeconds(0.1);
    // Caught in mid-pulse: 0.1 s after the unlock the only locked row is already scaled above 1.
    // By 0.7 s in total the skin is worn, so this case does not wait for five highlight steps.
    EXPECT_GT(s.contentRegular->GetChild(static_cast<int>(regular.size()) - 1)->localScale().x,
              1.0f);
    StepSeconds(0.6);
    EXPECT_EQ(SaveData::GetCurrentSkin(), regular.back());
}

TEST_F(ShopPanelTest, EveryUnlockWinsARegularSkinNeverAPrizeRoomOne) {
    ShopPanel& s = OpenShop();
    const std::vector<int> regular = IdsOf(SkinType::Regular);
    std::set<int> won;
    // Starts at 1 because one skin is owned from the beginning, so size - 1 unlocks empty the
    // list. The price is read again in each pass since it rises with the unlocks, and the balance
    // is set to exactly that amount.
    for (size_t n = 1; n < regular.size(); ++n) {
        SaveData::SetGem(ShopPanel::UnlockPrice());
        StepSeconds(0.1);
        s.UnlockRandomSkin();
        // The won skin is worn only when the highlights end. Reading the current skin earlier
        // would record the previous win again, and the set would come out too small.
        StepSeconds(1.6);
        won.insert(SaveData::GetCurrentSkin());
    }
    EXPECT_EQ(won.size(), regular.size() - 1) << "each unlock wins a new regular skin";
    for (int id : IdsOf(SkinType::PrizeRoom)) {
        EXPECT_FALSE(SaveData::SkinOwned(id)) << "prize-room skin " << id;
    }
    for (int id : IdsOf(SkinType::Premium)) {
        EXPECT_FALSE(SaveData::SkinOwned(id)) << "premium skin " << id;
    }
    // The balance covers the price exactly, so only the lack of a locked skin can stop this
    // unlock.
    SaveData::SetGem(ShopPanel::UnlockPrice());
    s.UnlockRandomSkin();
    EXPECT_EQ(SaveData::Gem(), ShopPanel::UnlockPrice()) << "nothing left to win";
}

TEST_F(ShopPanelTest, ClosingDuringTheRunStillWearsTheWonSkin) {
    SaveData::SetGem(5000);
    ShopPanel& s = OpenShop();
    StepSeconds(0.6);
    s.UnlockRandomSkin();
    // PendingSkin names the won skin while the highlights run and is -1 when no run is open. It is
    // read before the close, which ends the run.
    const int won = s.PendingSkin();
    ASSERT_GE(won, 0);
    StepSeconds(0.3);
    ASSERT_TRUE(TapOn(s.closeButton));
    EXPECT_EQ(SaveData::GetCurrentSkin(), won);
    EXPECT_EQ(SaveData::CountUnlockRegular(), 2);
    // The close lands in the middle of a highlight, so a row may be enlarged at that moment. All
    // rows must be back at scale 1, or the shop would open next time with a row still blown up.
    for (int i = 0; i < s.contentRegular->childCount(); ++i) {
        EXPECT_FLOAT_EQ(s.contentRegular->GetChild(i)->localScale().x, 1.0f);
    }
    // Gives a run that was not stopped by the close time to reach its end, where it could charge
    // or grant a second time.
    StepSeconds(2.0);
    EXPECT_EQ(SaveData::Gem(), 0);
}

TEST_F(ShopPanelTest, EachPaidAdvertGivesTwoHundredFiftyMoreGemsThanTheLast) {
    ShopPanel& s = OpenShop();
    // The balance goes 0, 250, 750, 1500, while the label moves on to the next prize only after a
    // payment. The pending code is what ties an advert to this button: set by the tap, cleared by
    // the payment.
    for (int prize : {250, 500, 750}) {
        SCOPED_TRACE(prize);
        EXPECT_EQ(s.prizeAds->text, "+" + std::to_string(prize));
        const int before = SaveData::Gem();
        const int shown = rewardedAds();
        ASSERT_TRUE(TapOn(s.btnGetGemByAds));
        EXPECT_EQ(rewardedAds(), shown + 1) << "the button asks for a rewarded advert";
        EXPECT_EQ(RewardLedger::PendingCode(), kRewardShopGems);
        EXPECT_EQ(SaveData::Gem(), before) << "nothing before the advert pays";
        AdvertPays();
        EXPECT_EQ(SaveData::Gem(), before + prize);
        EXPECT_EQ(engine::Prefs::GetInt("Gem"), before + prize) << "saved";
        EXPECT_EQ(RewardLedger::PendingCode(), 0) << "paid once";
    }
    EXPECT_EQ(s.prizeAds->text, "+1000");
    StepSeconds(0.6);
    EXPECT_EQ(s.textGemUnlockRandom->text, "1500/5000");
    AdvertPays();  // an advert nobody asked the shop for (the fortune wheel's)
    EXPECT_EQ(SaveData::Gem(), 1500);
}

TEST_F(ShopPanelTest, WithoutAnAdvertManagerTheAdvertButtonDoesNothing) {
    ShopPanel& s = OpenShop();
    // Destroyed at once, not at the end of a frame, because the tap follows without a step in
    // between. No code may stay pending here, or the next advert watched for something else would
    // pay the shop.
    world().DestroyImmediate(&HomeScreen::instance()->gameObject());
    ASSERT_EQ(HomeScreen::instance(), nullptr);
    ASSERT_TRUE(TapOn(s.btnGetGemByAds));
    EXPECT_EQ(RewardLedger::PendingCode(), 0);
    EXPECT_EQ(rewardedAds(), 0);
    EXPECT_EQ(SaveData::Gem(), 0);
}

TEST_F(ShopPanelTest, ARewardForAShopThatIsGoneWaitsWithItsCode) {
    ShopPanel& s = OpenShop();
    ASSERT_TRUE(TapOn(s.btnGetGemByAds));
    // The shop disappears between the request and the payment, so nothing is there to take the
    // gems. The pending code must outlive it, while the key for earned but unpaid rewards stays 0.
    world().DestroyImmediate(&s.gameObject());
    AdvertPays();
    EXPECT_EQ(SaveData::Gem(), 0);
    EXPECT_EQ(RewardLedger::PendingCode(), kRewardShopGems) << "the code stays";
    EXPECT_EQ(engine::Prefs::GetInt(RewardLedger::kEarnedKey), 0) << "nothing owed to a later run";
}

// The gems advert pays and the game is killed inside the payment or right after it; the next
// start holds the prize exactly once.
struct AdvertKill {
    // Also becomes the suffix of the test name through the generator at INSTANTIATE_TEST_SUITE_P,
    // so it has to be unique and made of letters and digits only.
    const char* name;
    bool insidePayment;
    // 100 when the kill strikes before the new balance is stored, 350 (100 + 250) when it strikes
    // afterwards. StartAgain must reach 350 from both.
    int gemsAtRestart;  // what the killed run left in the file
};

// GoogleTest finds this overload through the namespace of AdvertKill, so it must stay beside the
// struct. Without it a failure would print the parameter as raw bytes.
void PrintTo(const AdvertKill& c, std::ostream* os) {
    *os << c.name;
}

class ShopAdvertKillTest : public ShopFixture, public ::testing::WithParamInterface<AdvertKill> {};

TEST_P(ShopAdvertKillTest, AKilledGemsAdvertIsPaidOnceByTheNextStart) {
    struct Killer : EventSubscriber {
        // SIGKILL cannot be caught, so no destructor or exit handler runs and the file keeps only
        // what had been written by then.
        void OnGem(EventKey::GemChange) { kill(getpid(), SIGKILL); }
    };
    const AdvertKill& c = GetParam();
    testing_support::ScratchDir dir;
    const std::string path = dir.File("prefs.sqlite");
    RunUntilKilled(path, [&] {
        SaveData::SetGem(100);
        ShopPanel& s = OpenShop();
        ASSERT_TRUE(TapOn(s.btnGetGemByAds));
        // The killer starts listening only now. Registered before SetGem(100), it would end the
        // child on that first change of the gems, long before the advert.
        Killer killer;
        if (c.insidePayment) {
            EventDispatcher::Instance()->AddListener<EventKey::GemChange>(&killer, &Killer::OnGem);
        } else {
            KillOnLog("Rewarded ad received reward");
        }
        AdvertPays();
    });
    // Looks at the raw file first. StartAgain builds the scene and pays what is owed, after which
    // the two kill moments could no longer be told apart.
    engine::Prefs::Open(path);
    EXPECT_EQ(engine::Prefs::GetInt("Gem"), c.gemsAtRestart);
    StartAgain(path);
    EXPECT_EQ(SaveData::Gem(), 350) << "the 250 gems, once";
    EXPECT_EQ(RewardLedger::PendingCode(), 0);
    EXPECT_EQ(RewardLedger::RecoverEarned(), 0) << "nothing owed any more";
    ShopPanel::RegisterRewardReceiver();  // as a third start would
    EXPECT_EQ(SaveData::Gem(), 350);
    // Takes the process-wide store off the file before `dir` goes out of scope, and leaves later
    // tests with an empty store in memory.
    engine::Prefs::OpenInMemory();
}

INSTANTIATE_TEST_SUITE_P(Kills, ShopAdvertKillTest,
                         ::testing::Values(AdvertKill{"InsideThePayment", true, 100},
                                           AdvertKill{"AfterThePayment", false, 350}),
                         [](const auto& info) { return std::string(info.param.name); });

// The game is killed at some moment of a random unlock; the saved state read afterwards holds
// either the old gems and no new skin, or the new skin and the lower gems.
class ShopKillTest : public ShopFixture {
  protected:
    struct Killer : EventSubscriber {
        void OnGem(EventKey::GemChange) { kill(getpid(), SIGKILL); }
    };

    // Runs the unlock in a child process killed `frames` frames after the tap (-1: at the
    // moment the gems are charged); returns the saved state the next run would see.
    void RunAndKill(int frames, int& gems, int& ownedRegular) {
        const std::string path = dir.File("prefs.sqlite");
        RunUntilKilled(path, [&] {
            SaveData::SetGem(5000);
            ShopPanel& s = OpenShop();
            StepSeconds(0.6);
            Killer killer;
            if (frames < 0) {
                EventDispatcher::Instance()->AddListener<EventKey::GemChange>(&killer,
                                                                              &Killer::OnGem);
            }
            // With `frames` at -1 the child dies inside this call, when the charge raises
            // GemChange, and the lines below are not reached. With 0 it returns and the kill at
            // the end follows without a frame between them.
            s.UnlockRandomSkin();
            if (frames > 0) {
                Step(frames);
            }
            kill(getpid(), SIGKILL);
        });
        // A fatal assertion inside RunUntilKilled leaves only that helper, so it is checked here.
        // Returning early keeps the caller's -1 values, which match neither accepted state.
        if (HasFatalFailure()) {
            return;
        }
        engine::Prefs::Open(path);
        // This process still holds the statics of an earlier round. They are dropped before
        // loading, so that the numbers come from the file the child left behind.
        SaveData::ResetRunState();
        SaveData::LoadPlayerData();
        gems = SaveData::Gem();
        ownedRegular = Owned(IdsOf(SkinType::Regular));
        engine::Prefs::OpenInMemory();
    }

    testing_support::ScratchDir dir;
};

TEST_F(ShopKillTest, AKillAtAnyMomentNeverKeepsTheGemsWithoutTheSkin) {
    // -1: inside the charge; 0: right after the tap; then through the highlights, the reveal
    // (about 1 s) and the refresh.
    for (int frames : {-1, 0, 1, 12, 30, 55, 60, 65, 80, 120}) {
        SCOPED_TRACE("killed " + std::to_string(frames) + " frames after the tap");
        int gems = -1;
        int owned = -1;
        RunAndKill(frames, gems, owned);
        // A new save owns one regular skin, hence 1 before and 2 after. A mixed state, such as 0
        // gems with 1 skin or 5000 gems with 2, matches neither line and fails.
        const bool before = gems == 5000 && owned == 1;
        const bool after = gems == 0 && owned == 2;
        EXPECT_TRUE(before || after) << "gems " << gems << ", regular skins owned " << owned;
        // Inside the charge both outcomes are accepted, since the save may or may not have been
        // written. From frame 0 on the purchase must be in the file, however far the highlights
        // have come.
        if (frames >= 0) {
            EXPECT_TRUE(after) << "the purchase is saved once the tap returns";
        }
    }
}

}  // namespace
}  // namespace game::testing
