// The prize box: what the chests hold, the openings, the extra keys, leaving, the showing
// counter, a kill right after an opening, and a broken chances file.
#include "game/screens/PrizeBoxPanel.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/core/Resources.h"
#include "engine/prefs/Prefs.h"
#include "engine/time/Time.h"
#include "game/data/ResourcesData.h"
#include "game/data/SaveData.h"
#include "game/data/WeightedPick.h"
#include "game/screens/HomePanel.h"
#include "tests/game/screens/ScreensFixture.h"
#include "tests/support/KilledChild.h"
#include "tests/support/ScratchDir.h"

namespace game::testing {
namespace {

// Each test starts from a built scene with the home screen up. Keys, gems, owned skins and the
// showing counter are read through static stores rather than from the panel, so a test sets them
// up first and reads them back after taps. The usual path is Open, which sets the keys and shows
// the panel over the home screen, then TapClosedChest once per opening, then checks on the panel
// and the saved data.
class PrizeBoxPanelTest : public ScreensFixture {
  protected:
    PrizeBoxPanelTest() {
        BuildScene();
        StepSeconds(0.2);
    }
    // The keys are set before the panel is shown, so the showing begins with that count, and one
    // frame runs before the test goes on. Three is the default because one round of openings
    // spends three keys.
    PrizeBoxPanel& Open(int keys = 3) {
        SaveData::SetKey(keys);
        PrizeBoxPanel* panel =
            manager().Show<PrizeBoxPanel>({}, UIManagerSystem::ShowType::KeepCurrent);
        EXPECT_NE(panel, nullptr);
        Step();
        return *panel;
    }
    // Taps the first chest not opened in this showing.
    bool TapClosedChest(PrizeBoxPanel& panel) {
        // Chests are taken in slot order, so on a fresh showing the n-th call opens the n-th slot.
        // The result is false when the tap fails or no closed chest is left.
        for (const auto& slot : panel.slots) {
            if (!slot->OpenInThisShowing()) {
                return TapOn(slot->btn);
            }
        }
        return false;
    }
    static void OwnEveryPrizeRoomSkin() {
        for (const SkinsData& skin : ResourcesData::Instance()->Skin()->SkinDatas()) {
            if (skin.skinType == SkinType::PrizeRoom) {
                SaveData::BuySkin(skin.id);
            }
        }
    }
};

// Below the number of pairs a showing uses its own index. From there on the expected pair is count
// - 3 + (showing - count) % 3: for showing 100 of 6 pairs, 94 % 3 is 1, which gives pair 4. A
// negative showing counts as the first, and -1 stands for no usable pair, as with no pairs at all
// or showing 4 of only 2.
TEST(PrizeBoxPairTest, ShowingsUseTheirOwnPairThenCycleThroughTheLastThree) {
    struct Case {
        int showing, count, pair;
    };
    for (const Case& c :
         {Case{-1, 6, 0}, Case{0, 6, 0}, Case{5, 6, 5}, Case{6, 6, 3}, Case{7, 6, 4}, Case{8, 6, 5},
          Case{9, 6, 3}, Case{100, 6, 4}, Case{4, 2, -1}, Case{0, 0, -1}}) {
        EXPECT_EQ(PrizeBoxPanel::PairIndex(c.showing, c.count), c.pair)
            << "showing " << c.showing << " of " << c.count << " pairs";
    }
}

TEST_F(PrizeBoxPanelTest, TheFirstShowingEverGivesTheSkinOnTheFirstChest) {
    PrizeBoxPanel& panel = Open();
    EXPECT_EQ(panel.timeOpenPrize, 0);
    // The id is noted before the tap, so the checks below compare the prize with what the panel
    // announced. Winning the skin also makes it the current one.
    const int skin = panel.rewardSkinId;
    EXPECT_EQ(ResourcesData::Instance()->Skin()->At(skin)->skinType, SkinType::PrizeRoom);
    ASSERT_TRUE(TapClosedChest(panel));
    EXPECT_TRUE(SaveData::SkinOwned(skin));
    EXPECT_EQ(SaveData::GetCurrentSkin(), skin);
    EXPECT_EQ(SaveData::Key(), 2);
}

// An opened chest shows what it gave: the skin's icon for the skin chest, the gem count for a gem
// chest, never both; a chest not opened yet shows neither.
TEST_F(PrizeBoxPanelTest, AnOpenedChestShowsEitherTheSkinsIconOrItsGems) {
    PrizeBoxPanel& panel = Open();
    ASSERT_GE(panel.slots.size(), 3u);
    ASSERT_GE(panel.reward.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("opening " + std::to_string(i + 1));
        const auto& slot = panel.slots[i];
        EXPECT_FALSE(Shown(slot->reward));
        ASSERT_TRUE(TapClosedChest(panel));
        ASSERT_TRUE(slot->OpenInThisShowing());
        // The rewards are listed in order of opening, the slots by position. The same index fits
        // both only because TapClosedChest opens the slots from the first one on.
        const bool isGem = panel.reward[i].TypePrize == ClassifyPrizeBox::Gem;
        EXPECT_EQ(isGem, i > 0) << "the first showing ever: the skin first, then gems";
        EXPECT_TRUE(Shown(slot->reward));
        EXPECT_EQ(Shown(slot->gem), isGem);
        EXPECT_EQ(Shown(slot->rewardBox), !isGem);
        EXPECT_FALSE(Shown(slot->boxClose));
    }
}

TEST_F(PrizeBoxPanelTest, WithEveryPrizeRoomSkinOwnedTheChestsHoldGemsUpToTwoHundred) {
    OwnEveryPrizeRoomSkin();
    for (int showing = 0; showing < 8; ++showing) {
        PrizeBoxPanel& panel = Open();
        EXPECT_FALSE(Shown(panel.iconSkin));
        for (const PrizeBoxData& box : panel.reward) {
            EXPECT_EQ(box.TypePrize, ClassifyPrizeBox::Gem);
            EXPECT_GE(box.Value, 25);
            EXPECT_LE(box.Value, 200) << "the 225-gem chest is never given";
            EXPECT_EQ(box.Value % 25, 0);
        }
        // The panel has to be hidden before the next Open for that to count as a new showing, so
        // the eight rounds also move through later chance pairs.
        panel.Hide({});
        Step();
    }
}

TEST_F(PrizeBoxPanelTest, SixOpeningsWithTheExtraKeysThenHome) {
    PrizeBoxPanel& panel = Open();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(TapClosedChest(panel));
    }
    EXPECT_EQ(SaveData::Key(), 0);
    EXPECT_TRUE(Shown(panel.getKey));
    EXPECT_FALSE(Shown(panel.groupKey));
    EXPECT_FALSE(Shown(panel.noThanks)) << "leaving is offered 1.75 s later";
    StepSeconds(1.8);
    EXPECT_TRUE(Shown(panel.noThanks));
    // The extra keys can be taken once the first three are spent. They bring the count from 0 back
    // to 3 and withdraw the offer to leave.
    ASSERT_TRUE(TapOn(panel.getKey));
    EXPECT_EQ(SaveData::Key(), 3);
    EXPECT_TRUE(Shown(panel.groupKey));
    EXPECT_FALSE(Shown(panel.noThanks));
    EXPECT_FALSE(Shown(panel.getKey));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(TapClosedChest(panel));
    }
    int opened = 0;
    for (const auto& slot : panel.slots) {
        opened += slot->OpenInThisShowing() ? 1 : 0;
    }
    EXPECT_EQ(opened, 6);
    // The home delay runs from the sixth opening, so the time is taken before the seventh tap uses
    // up frames. If that tap takes 0.05 s, the wait below is 0.65 s and the panel is checked 0.7 s
    // after the opening, just short of the 0.75 s limit; the further 0.1 s then passes it.
    const double sixth = engine::Time::realtimeSinceStartup();
    const int gems = SaveData::Gem();
    ASSERT_TRUE(TapClosedChest(panel));  // a seventh tap
    EXPECT_EQ(SaveData::Gem(), gems);
    EXPECT_EQ(SaveData::Key(), 0);
    // Home comes 0.75 s after the sixth opening (the seventh tap took a few frames of it).
    StepSeconds(0.7 - (engine::Time::realtimeSinceStartup() - sixth));
    EXPECT_TRUE(Shown(&panel.gameObject()));
    StepSeconds(0.1);
    EXPECT_FALSE(Shown(&panel.gameObject()));
    EXPECT_TRUE(Shown(&manager().GetPanel<HomePanel>()->gameObject()));
}

TEST_F(PrizeBoxPanelTest, AnOpenChestTappedAgainSpendsNoKey) {
    PrizeBoxPanel& panel = Open();
    // The slot is tapped directly, since TapClosedChest would skip it once open. In a first
    // showing the second opening holds gems, so a repeated tap taken for an opening would change
    // both the gems and the keys.
    ASSERT_TRUE(TapOn(panel.slots[4]->btn));
    const int gems = SaveData::Gem();
    ASSERT_TRUE(TapOn(panel.slots[4]->btn));
    EXPECT_EQ(SaveData::Key(), 2);
    EXPECT_EQ(SaveData::Gem(), gems);
}

TEST_F(PrizeBoxPanelTest, LeavingWithoutTheExtraKeysGoesHome) {
    // With a single key the first opening already spends the last one, which starts the 1.75 s
    // wait for the way out.
    PrizeBoxPanel& panel = Open(1);
    EXPECT_FALSE(Shown(panel.noThanks)) << "only with no key left";
    ASSERT_TRUE(TapClosedChest(panel));
    StepSeconds(1.8);
    ASSERT_TRUE(TapOn(panel.noThanks));
    EXPECT_FALSE(Shown(&panel.gameObject()));
    EXPECT_TRUE(Shown(&manager().GetPanel<HomePanel>()->gameObject()));
    EXPECT_EQ(SaveData::Key(), 0);
}

TEST_F(PrizeBoxPanelTest, TheShowingCounterSurvivesARestart) {
    testing_support::ScratchDir dir;
    const std::string path = dir.File("prefs.sqlite");
    engine::Prefs::Open(path);
    PrizeBoxPanel& panel = Open();
    EXPECT_EQ(panel.timeOpenPrize, 0);
    panel.Hide({});
    // The returned panel is not needed: the manager shows the same instance again, so the
    // reference from the first Open sees the new counter.
    Open();
    EXPECT_EQ(panel.timeOpenPrize, 1);
    engine::Prefs::Close();
    engine::Prefs::Open(path);
    // The default of -1 tells a counter that was never saved from a saved 0. The second showing is
    // still up here, so the value must have been written when it started, not when it was hidden.
    EXPECT_EQ(engine::Prefs::GetInt(PrizeBoxPanel::kShowingKey, -1), 1)
        << "saved as the showing started";
    panel.Hide({});
    Open();
    EXPECT_EQ(panel.timeOpenPrize, 2);
    // Going back to memory keeps later tests off the file in the scratch directory.
    engine::Prefs::OpenInMemory();
}

// Killed right after a chest opens: the next run keeps the key it cost, what it gave, and the
// showing it belonged to.
TEST_F(PrizeBoxPanelTest, AKillRightAfterAnOpeningKeepsTheKeyAndThePrize) {
    testing_support::ScratchDir dir;
    const std::string path = dir.File("prefs.sqlite");
    testing_support::RunInKilledChild([&] {
        // The child opens the database itself and the parent opens it again afterwards, so no
        // SQLite connection is shared between the two processes.
        engine::Prefs::Open(path);
        PrizeBoxPanel& panel = Open();
        TapClosedChest(panel);
        // SIGKILL cannot be caught, so no destructor or exit handler gets to save anything.
        // Whatever the parent finds was written during the tap itself.
        kill(getpid(), SIGKILL);
    });
    ASSERT_FALSE(HasFatalFailure());
    engine::Prefs::Open(path);
    SaveData::ResetRunState();
    EXPECT_EQ(SaveData::Key(), 2);
    int prizeSkins = 0;
    for (const SkinsData& skin : ResourcesData::Instance()->Skin()->SkinDatas()) {
        prizeSkins += skin.skinType == SkinType::PrizeRoom && SaveData::SkinOwned(skin.id);
    }
    EXPECT_TRUE(SaveData::Gem() > 0 || prizeSkins == 1) << "the chest's prize is kept";
    EXPECT_EQ(engine::Prefs::GetInt(PrizeBoxPanel::kShowingKey, -1), 0);
    engine::Prefs::OpenInMemory();
}

// Over many seeded showings: the skin chest lands among the first three openings with the
// pair's first chance and first with the product of both; each gem chest of 25 to 200 comes
// with one eighth of the chance; the won skin follows the prize-room weights.
TEST_F(PrizeBoxPanelTest, TheOpeningsFollowTheChancePairAndTheWeights) {
    PrizeBoxPanel& panel = Open();
    panel.Hide({});
    Step();
    // A single pair makes the expected shares simple: the skin is placed in 60% of the showings,
    // and it comes first in 60% of 40%, which is 24%. Resetting the counter in each round keeps
    // every showing on this pair.
    panel.times = {TimeOpenPrizeBox{60, 40}};
    // The fixed seed makes the draws repeatable, so the tolerances below cannot fail now and then
    // by chance.
    engine::Random::Shared().Seed(77);
    constexpr int kShowings = 8000;
    int placed = 0;
    int first = 0;
    std::map<int, int> gems;
    std::map<int, int> skins;
    int gemEntries = 0;
    for (int i = 0; i < kShowings; ++i) {
        panel.timeOpenPrize = 0;
        panel.InitPrizeBox();
        panel.InitPrize();
        // The chosen skin is counted in every showing, even when no chest holds it, so the counts
        // add up to kShowings.
        ++skins[panel.rewardSkinId];
        for (int n = 0; n < PrizeBoxPanel::kOpenings; ++n) {
            const PrizeBoxData& box = panel.reward[n];
            if (box.TypePrize == ClassifyPrizeBox::Box) {
                EXPECT_LT(n, 3) << "the skin chest is among the first three openings";
                ++placed;
                first += n == 0 ? 1 : 0;
            } else {
                ++gems[box.Value];
                ++gemEntries;
            }
        }
    }
    EXPECT_NEAR(placed / double(kShowings), 0.60, 0.02);
    EXPECT_NEAR(first / double(kShowings), 0.24, 0.02);
    EXPECT_EQ(gems.size(), 8u) << "25 to 200";
    for (const auto& [value, count] : gems) {
        EXPECT_GE(value, 25);
        EXPECT_LE(value, 200);
        // The share is taken over the gem chests only, not over all openings, so the eight values
        // should each come near 1/8 however often the skin was placed.
        EXPECT_NEAR(count / double(gemEntries), 0.125, 0.01) << value << " gems";
    }
    std::vector<int> ids;
    std::vector<int> weights;
    int sum = 0;
    for (const SkinsData& skin : ResourcesData::Instance()->Skin()->SkinDatas()) {
        if (skin.skinType == SkinType::PrizeRoom) {
            ids.push_back(skin.id);
            weights.push_back(skin.valuePercent);
            sum += skin.valuePercent;
        }
    }
    // Every possible roll is walked once, so a skin loses its weight times kShowings / sum. With
    // weights adding up to 100, a skin of weight 25 would lose 25 times 80, or 2000. What stays in
    // the map is the deviation from the expected count, and a skin that was never drawn shows up
    // as a negative entry.
    for (int r = 0; r < sum; ++r) {
        skins[ids[WeightedPick(weights, r)]] -= kShowings / sum;  // the expected count
    }
    for (const auto& [id, off] : skins) {
        EXPECT_EQ(ResourcesData::Instance()->Skin()->At(id)->skinType, SkinType::PrizeRoom);
        // The limit is 160 draws, 2% of the showings, to either side.
        EXPECT_LT(std::abs(off), kShowings / 50) << "skin " << id;
    }
}

TEST_F(PrizeBoxPanelTest, EachShowingWritesItsDiagnosticLine) {
    logs.Clear();
    PrizeBoxPanel& panel = Open();
    std::string line;
    for (const engine::LogLine& l : logs.Lines()) {
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test. The last matching line wins.
        if (l.text.rfind("Prize box Time: ", 0) == 0) {
            line = l.text;
        }
    }
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.rfind("Prize box Time: 0\nPercent last chest: ", 0), 0u) << line;
    EXPECT_NE(line.find(", percent needed 100.\nGet last chest on first: "), std::string::npos);
    int boxes = 0;
    for (size_t at = line.find("\nBox: "); at != std::string::npos;
         at = line.find("\nBox: ", at + 1)) {
        ++boxes;
    }
    EXPECT_EQ(boxes, 5) << "one per gem opening: the first holds the skin";
    EXPECT_NE(line.find("\nBox: 1:Random percent: "), std::string::npos) << line;
    EXPECT_NE(line.find("%. => Chest "), std::string::npos) << line;
    (void)panel;
}

TEST_F(PrizeBoxPanelTest, AMissingOrBrokenChancesFileGivesOneErrorAndGemsOnly) {
    testing_support::ScratchDir dir;
    const std::filesystem::path root = dir.File("Resources");
    std::filesystem::create_directories(root / "Data");
    const std::filesystem::path shipped = engine::Resources::Root();
    for (const char* contents : {"", "{ not json"}) {
        SCOPED_TRACE(*contents ? "broken file" : "missing file");
        if (*contents) {
            std::ofstream(root / "Data" / "PrizeBoxTimes.json") << contents;
        }
        // Dropping the loaded resources makes the panel look for the chances file again under the
        // new root. The first pass leaves the folder empty, and the second writes the broken file
        // into it.
        engine::Resources::UnloadAll();
        engine::Resources::SetRoot(root);
        logs.Clear();
        engine::GameObject* object = world().CreateObject("PrizeBox");
        // The chances are read as the component is added, so the log is cleared just before and
        // counted straight after. The panel is built by hand here, without the manager.
        PrizeBoxPanel* panel = object->AddComponent<PrizeBoxPanel>();
        int errors = 0;
        for (const engine::LogLine& line : logs.Lines()) {
            errors += line.level == engine::LogLevel::Error &&
                      line.text.find("PrizeBoxTimes") != std::string::npos;
        }
        EXPECT_EQ(errors, 1);
        EXPECT_TRUE(panel->times.empty());
        panel->timeOpenPrize = 0;
        panel->InitPrize();
        for (const PrizeBoxData& box : panel->reward) {
            EXPECT_EQ(box.TypePrize, ClassifyPrizeBox::Gem);
        }
        // The shipped root is restored after each pass, so the other tests find their resources
        // again.
        engine::Resources::SetRoot(shipped);
    }
}

}  // namespace
}  // namespace game::testing
