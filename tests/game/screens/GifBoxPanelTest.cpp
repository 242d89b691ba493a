// The gift box: what a gift gives and when it is saved, declining, the idle shake, the draw.
#include "game/screens/GifBoxPanel.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/core/Resources.h"
#include "engine/prefs/Prefs.h"

#include "game/data/ResourcesData.h"
#include "game/data/SaveData.h"
#include "game/data/WeightedPick.h"
#include "game/screens/ResultPanel.h"
#include "tests/game/screens/ScreensFixture.h"
#include "tests/support/KilledChild.h"
#include "tests/support/ScratchDir.h"

namespace game::testing {
namespace {

// Drives the gift box through the panel manager and the EndGame event, then compares what the
// panel shows with the gems and skins held in SaveData. The reward is drawn when the box is shown,
// tapping buttonOpen saves it, and simulated time then carries the box through its opening, the
// card and its own closing. The save data is shared static state, so the tests read it before and
// after each action. A second fixture plays the same level win on a resource root with a broken
// gift table, which has to be in place before the scene is built.
class GifBoxPanelTest : public ScreensFixture {
  protected:
    GifBoxPanelTest() {
        BuildScene();
        StepSeconds(0.2);
    }
    // Shows the box directly, without a won level. The draw has happened by the time this returns,
    // so a test can read rewardSkinId and outOfSkin before it taps anything.
    GifBoxPanel& Gift(bool isGiftSkin) {
        manager().ShowGiftPanel(isGiftSkin);
        Step();
        return *manager().GetPanel<GifBoxPanel>();
    }
    static const SkinHardData& Catalogue() { return *ResourcesData::Instance()->Skin(); }
    // Prize-room skins stay unowned on purpose: a gift can't give them, so owning the rest is
    // enough to leave the draw without a candidate.
    static void OwnEveryGiftableSkin() {
        for (const SkinsData& skin : Catalogue().SkinDatas()) {
            if (skin.skinType != SkinType::PrizeRoom) {
                SaveData::BuySkin(skin.id);
            }
        }
    }
};

TEST_F(GifBoxPanelTest, AGiftLevelWinOpensTheBoxAboveTheResult) {
    // currentLevel counts from 0, so 4 stands for the level that players see as 5.
    controller().currentLevel = 4;  // level 5 gives a skin
    controller().SetTempGemInLevel(40);
    EventDispatcher::Instance()->Dispatch(EventKey::EndGame(true, false));
    StepSeconds(0.5);
    GifBoxPanel* gift = manager().GetPanel<GifBoxPanel>();
    ASSERT_NE(gift, nullptr);
    EXPECT_TRUE(Shown(&gift->gameObject()));
    EXPECT_TRUE(gift->isGiftSkin);
    EXPECT_TRUE(Shown(&manager().GetPanel<ResultPanel>()->gameObject()));
}

// The gift belongs to the win and not to the result screen's refresh: after the box has been
// opened and has closed, doubling the gems must not show it again.
TEST_F(GifBoxPanelTest, DoublingTheGemsAfterAnOpenedGiftOffersNoSecondGift) {
    controller().currentLevel = 4;  // level 5 gives a skin
    controller().SetTempGemInLevel(40);
    EventDispatcher::Instance()->Dispatch(EventKey::EndGame(true, false));
    StepSeconds(0.5);
    GifBoxPanel* gift = manager().GetPanel<GifBoxPanel>();
    ASSERT_NE(gift, nullptr);
    ASSERT_TRUE(TapOn(gift->buttonOpen));
    // Kept for the last check, since showing the box again would draw again and could change the
    // id.
    const int won = gift->rewardSkinId;
    // Longer than the whole course of an opened skin gift, which the next test follows for 1.6 +
    // 1.6 + 3.0 = 6.2 s.
    StepSeconds(7.0);
    ASSERT_FALSE(Shown(&gift->gameObject())) << "the box closed itself";
    manager().GetPanel<ResultPanel>()->Reward2x();
    StepSeconds(0.5);
    EXPECT_FALSE(Shown(&gift->gameObject())) << "the doubled result offers the gift again";
    // Reward2x turned the level's 40 gems into 80, so the doubling itself did take place.
    EXPECT_EQ(controller().TempGemInLevel(), 80);
    EXPECT_EQ(gift->rewardSkinId, won);
}

TEST_F(GifBoxPanelTest, OpeningASkinGiftWearsTheSkinAtOnce) {
    GifBoxPanel& gift = Gift(true);
    const int won = gift.rewardSkinId;
    EXPECT_FALSE(SaveData::SkinOwned(won)) << "nothing is given before the box opens";
    ASSERT_TRUE(TapOn(gift.buttonOpen));
    // Checked with no time step after the tap: ownership and the worn skin must not wait for the
    // animation, or leaving the game during it would lose the gift.
    EXPECT_TRUE(SaveData::SkinOwned(won));
    EXPECT_EQ(SaveData::GetCurrentSkin(), won);
    EXPECT_EQ(SaveData::Gem(), 0);
    StepSeconds(1.6);  // the box opens, the card rises
    EXPECT_EQ(gift.objSkin->transform().localScale().x, 1.0f);
    // Skin ids count from 0 while the animator's state names count from 1, so skin 3 plays
    // "Char_UI_Aim 4".
    EXPECT_EQ(gift.anim->currentState(), "Char_UI_Aim " + std::to_string(won + 1));
    // The lock is for show, as the skin is already owned. It is still there 1.6 s after the tap,
    // and gone by 3.2 s, when the card has its equipped background.
    EXPECT_TRUE(Shown(gift.iconLock));
    StepSeconds(1.6);
    EXPECT_FALSE(Shown(gift.iconLock));
    EXPECT_EQ(gift.bgSkin->sprite, gift.spriteEquip);
    StepSeconds(3.0);
    EXPECT_FALSE(Shown(&gift.gameObject())) << "the box closes itself";
}

TEST_F(GifBoxPanelTest, GemGiftsAndSkinGiftsWithNothingLeftPayFiveHundredGems) {
    struct Case {
        const char* name;
        bool isGiftSkin;
        bool ownAll;
    };
    // The order matters: the skins bought for the second case are not taken back, so the gem gift
    // has to run while skins are still left.
    for (const Case& c : {Case{"gem gift", false, false}, Case{"no skin left", true, true}}) {
        SCOPED_TRACE(c.name);
        if (c.ownAll) {
            OwnEveryGiftableSkin();
        }
        // Read anew in each pass and after the purchases, because the first case's 500 gems are
        // still there when the second begins.
        const int gems = SaveData::Gem();
        const int worn = SaveData::GetCurrentSkin();
        GifBoxPanel& gift = Gift(c.isGiftSkin);
        // outOfSkin marks a skin gift that fell back to gems. A plain gem gift pays the same
        // amount but leaves the flag false.
        EXPECT_EQ(gift.outOfSkin, c.ownAll);
        ASSERT_TRUE(TapOn(gift.buttonOpen));
        EXPECT_EQ(SaveData::Gem(), gems + 500) << "saved when the box opens";
        StepSeconds(1.6);
        EXPECT_TRUE(Shown(gift.objGemBonus));
        EXPECT_FLOAT_EQ(gift.objSkin->transform().localScale().x, 0.0f) << "no skin card";
        EXPECT_EQ(SaveData::GetCurrentSkin(), worn);
        StepSeconds(3.0);
        EXPECT_FALSE(Shown(&gift.gameObject()));
        // Read again after the box has closed, so that a second payment at the end of the
        // animation would show up.
        EXPECT_EQ(SaveData::Gem(), gems + 500) << "paid once";
    }
}

TEST_F(GifBoxPanelTest, DecliningGivesNothingAndLeavesTheResult) {
    // The result is shown first and kept, so that there is a screen under the box to come back to
    // when the gift is declined.
    ResultPanel* result = manager().Show<ResultPanel>({}, UIManagerSystem::ShowType::KeepCurrent);
    GifBoxPanel& gift = Gift(true);
    // With the single frame stepped in Gift() this is still just short of 2 s; the next 0.2 s goes
    // past it.
    StepSeconds(1.9);
    EXPECT_FALSE(Shown(gift.buttonNoThank)) << "declining is offered after 2 s";
    StepSeconds(0.2);
    ASSERT_TRUE(TapOn(gift.buttonNoThank));
    EXPECT_FALSE(Shown(&gift.gameObject()));
    EXPECT_TRUE(Shown(&result->gameObject()));
    EXPECT_EQ(SaveData::Gem(), 0);
    // The skin was already drawn when the box was shown, so this asks about the very skin that was
    // turned down.
    EXPECT_FALSE(SaveData::SkinOwned(gift.rewardSkinId));
}

TEST_F(GifBoxPanelTest, TheIdleShakeComesBackAfterItsPause) {
    GifBoxPanel& gift = Gift(true);
    // One shake (0.4 s), a 1.5 s pause, the next shake.
    auto largestTurn = [&](double seconds) {
        // Keeps the largest turn away from upright seen in the span, one frame at a time, because
        // a single sample could fall where the shake passes through zero.
        float largest = 0;
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            Step();
            const float z = gift.Box->localEulerAngles().z;
            // A small turn the other way can read as an angle just under 360. For 355 the two
            // distances are 355 and 5, and the smaller one is the real turn.
            largest = std::max(largest, std::min(std::fabs(z), std::fabs(360 - z)));
        }
        return largest;
    };
    // The three spans run on from each other: 0 to 0.4 s is the first shake, 0.4 to 1.8 s lies
    // inside the pause that ends at about 1.9 s, and 1.8 to 2.4 s takes in the start of the next
    // shake.
    EXPECT_GT(largestTurn(0.4), 1.0f);
    EXPECT_LT(largestTurn(1.4), 0.01f) << "still during the pause";
    EXPECT_GT(largestTurn(0.6), 1.0f) << "shaking again";
    ASSERT_TRUE(TapOn(gift.buttonOpen));
    StepSeconds(6);
    // 2.5 s is longer than one full cycle of 0.4 + 1.5 s, so a shake that was still repeating
    // would fall inside it.
    EXPECT_LT(largestTurn(2.5), 0.01f) << "an opened box shakes no more";
}

// The skin gift's draw over many seeded showings: each candidate wins its share of the draws
// 0 to sum - 1 (the first also every boundary value), within a tolerance.
TEST_F(GifBoxPanelTest, TheSkinDrawFollowsTheWeightsAndNeverGivesAPrizeRoomSkin) {
    std::vector<int> ids;
    std::vector<int> weights;
    int sum = 0;
    for (const SkinsData& skin : Catalogue().SkinDatas()) {
        // The same candidates as the draw on a save with no skins bought. Skin 0 is left out too;
        // it is the one worn on a fresh save.
        if (skin.skinType != SkinType::PrizeRoom && skin.id != 0) {
            ids.push_back(skin.id);
            weights.push_back(skin.valuePercent);
            sum += skin.valuePercent;
        }
    }
    std::map<int, double> expected;
    // Passes each possible draw once through the real WeightedPick, so its handling of the
    // boundaries is part of the expectation. If 12 of 60 values pick a skin, its share is 12/60 =
    // 0.2.
    for (int r = 0; r < sum; ++r) {
        expected[ids[WeightedPick(weights, r)]] += 1.0 / sum;
    }
    GifBoxPanel& gift = Gift(true);
    // Seeded after Gift() has made its own draw, so the counted draws are the same in each run.
    engine::Random::Shared().Seed(2026);
    constexpr int kDraws = 6000;
    std::map<int, int> wins;
    for (int i = 0; i < kDraws; ++i) {
        // Draws again without opening the box. Nothing becomes owned, so the set of candidates
        // stays the same through the whole loop.
        gift.InitGift(true);
        ++wins[gift.rewardSkinId];
    }
    for (const auto& [id, count] : wins) {
        const SkinsData& skin = *Catalogue().At(id);
        EXPECT_NE(skin.skinType, SkinType::PrizeRoom) << "skin " << id;
        // The standard deviation of a share over 6000 draws is at most sqrt(0.25 / 6000), about
        // 0.0065, so 0.02 leaves about three of them.
        EXPECT_NEAR(static_cast<double>(count) / kDraws, expected[id], 0.02) << "skin " << id;
    }
    // The loop above visits the skins that were won; comparing the sizes catches a candidate that
    // never came up.
    EXPECT_EQ(wins.size(), expected.size()) << "every candidate can be won";
}

// Killed right after the box opens: the next run has the gift, worn (a skin) or added (gems).
TEST_F(GifBoxPanelTest, AKillRightAfterOpeningKeepsTheGift) {
    for (bool isGiftSkin : {true, false}) {
        SCOPED_TRACE(isGiftSkin ? "skin gift" : "gem gift");
        testing_support::ScratchDir dir;
        const std::string path = dir.File("prefs.sqlite");
        testing_support::RunInKilledChild([&] {
            // The child opens the file and clears the run state itself, so its writes go to the
            // scratch file and not to the store the fixture was using.
            engine::Prefs::Open(path);
            SaveData::ResetRunState();
            SaveData::SetGem(40);
            GifBoxPanel& gift = Gift(isGiftSkin);
            // The draw happens in the child, so the drawn id has to reach the parent through the
            // same file.
            engine::Prefs::SetInt("wonSkin", gift.rewardSkinId);
            TapOn(gift.buttonOpen);
            // SIGKILL can't be caught: no destructor, pause or quit handler runs, and what
            // survives is what the tap itself has saved.
            kill(getpid(), SIGKILL);
        });
        // A fatal failure inside the helper returns from the helper alone, so the test has to stop
        // here by itself.
        ASSERT_FALSE(HasFatalFailure());
        engine::Prefs::Open(path);
        // The parent's memory knows nothing of the child's gift. Clearing it and loading again
        // does what a new launch does.
        SaveData::ResetRunState();
        SaveData::LoadPlayerData();
        const int won = engine::Prefs::GetInt("wonSkin");
        // A skin gift leaves the 40 gems as they were; a gem gift makes them 40 + 500 = 540.
        EXPECT_EQ(SaveData::Gem(), isGiftSkin ? 40 : 540);
        if (isGiftSkin) {
            EXPECT_TRUE(SaveData::SkinOwned(won));
        }
        EXPECT_EQ(SaveData::GetCurrentSkin(), isGiftSkin ? won : 0);
        // Lets go of the file before the scratch folder is removed at the end of this pass.
        engine::Prefs::OpenInMemory();
    }
}

// A gift table that cannot be read: one error naming the file, no gift box, and the level's
// gems are still paid.
class GiftTableTest : public ScreensFixture, public ::testing::WithParamInterface<const char*> {
  protected:
    // Builds a copy of the shipped resources out of symbolic links, with one real file, the gift
    // table given by the test parameter. Data has to be a real folder with its entries linked one
    // by one: if the folder itself were a link, writing GiftData.json would overwrite the shipped
    // table.
    GiftTableTest() {
        const std::filesystem::path shipped = engine::Resources::Root();
        root = dir.Path() / "Resources";
        std::filesystem::create_directories(root / "Data");
        for (const auto& entry : std::filesystem::directory_iterator(shipped)) {
            if (entry.path().filename() != "Data") {
                std::filesystem::create_directory_symlink(entry.path(),
                                                          root / entry.path().filename());
            }
        }
        for (const auto& entry : std::filesystem::directory_iterator(shipped / "Data")) {
            if (entry.path().filename() != "GiftData.json") {
                std::filesystem::create_symlink(entry.path(),
                                                root / "Data" / entry.path().filename());
            }
        }
        // The temporary stream is closed at the end of this statement, so the text is in the file
        // before the root is switched.
        std::ofstream(root / "Data" / "GiftData.json") << GetParam();
        // Drops what was loaded from the shipped root; a gift table still held in memory would
        // hide the broken one.
        engine::Resources::UnloadAll();
        engine::Resources::SetRoot(root);
    }
    // The resource root outlives the test, so it is put back for the tests that follow. This body
    // runs before the members are destroyed, hence before the scratch folder disappears.
    ~GiftTableTest() override {
        engine::Resources::UnloadAll();
        engine::Resources::SetRoot(std::filesystem::path(VANTREL_SOURCE_DIR) / "assets" /
                                   "Resources");
    }
    testing_support::ScratchDir dir;
    std::filesystem::path root;
};

TEST_P(GiftTableTest, ABrokenGiftTableGivesOneErrorAndNoGift) {
    BuildScene();
    StepSeconds(0.2);
    // Two wins, because the broken table must neither block a later level nor be reported a second
    // time.
    for (int win = 0; win < 2; ++win) {
        controller().currentLevel = 4;  // level 5: a skin gift when the table reads
        controller().SetTempGemInLevel(40);
        EventDispatcher::Instance()->Dispatch(EventKey::EndGame(true, false));
        StepSeconds(2.2);
        // (GetPanel would load the screen; only look for one.)
        GifBoxPanel* gift = world().FindObjectOfType<GifBoxPanel>(true);
        // Both outcomes are accepted: the panel was never created, or it exists but is hidden.
        EXPECT_TRUE(gift == nullptr || !Shown(&gift->gameObject())) << "no gift box";
        ResultPanel* result = manager().GetPanel<ResultPanel>();
        ASSERT_NE(result, nullptr);
        ASSERT_TRUE(TapOn(result->buttonCollect));
        StepSeconds(1.2);
    }
    EXPECT_EQ(SaveData::Gem(), 80) << "the level's gems, each win";
    int errors = 0;
    for (const engine::LogLine& line : logs.Lines()) {
        // The whole condition is a bool, so each matching line adds 1 and each other line adds 0.
        errors += line.level == engine::LogLevel::Error &&
                  line.text.find("Data/GiftData") != std::string::npos;
    }
    EXPECT_EQ(errors, 1) << "one error naming the file";
}

// The first text breaks off in the middle and is not JSON at all. The second parses, but holds
// levelGiftSkin as a string.
INSTANTIATE_TEST_SUITE_P(
    Broken, GiftTableTest,
    ::testing::Values("{ \"name\": \"GiftData\", ",
                      "{\"name\": \"GiftData\", \"components\": [{\"type\": \"GiftData\", "
                      "\"levelGiftSkin\": \"5\"}]}"),
    [](const auto& info) {
        // Named by index, since the parameters hold quotes and braces, which GoogleTest does not
        // accept in a test name.
        return info.index == 0 ? std::string("NotJson") : std::string("WrongShape");
    });

}  // namespace
}  // namespace game::testing
