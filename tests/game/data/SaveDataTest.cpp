/*
 * Pins down how player progress is stored, read back and reset. Gems, keys, the unlocked level and
 * similar values each have their own entry in Prefs, the skins share one JSON record under "SD",
 * and sound, vibration, the effect and a few counters last only for the run. Most tests set
 * through SaveData and look in Prefs, or plant raw text in Prefs and call LoadPlayerData. This
 * state is static and shared, so a new launch is acted out with ResetRunState and, after the
 * killed child, by reopening the file and calling LoadAtLaunch.
 */
#include "game/data/SaveData.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/core/EventDispatcher.h"
#include "tests/game/data/DataFixture.h"
#include "tests/support/KilledChild.h"

namespace game {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::Prefs;

class SaveDataTest : public DataFixture {};

TEST_F(SaveDataTest, AFreshInstallStartsFromTheDefaults) {
    struct Case {
        const char* what;
        // Flags and the enum are turned into int by small lambdas, so that one table and one
        // comparison cover getters of different types.
        std::function<int()> read;
        int expected;
    };
    const Case cases[] = {
        {"LevelUnlocked", SaveData::LevelUnlocked, 0},
        {"Gem", SaveData::Gem, 0},
        {"Key", SaveData::Key, 0},
        {"HasRateUs", [] { return SaveData::HasRateUs() ? 1 : 0; }, 0},
        {"CountShowRate", SaveData::CountShowRate, 0},
        {"CountWinRate", SaveData::CountWinRate, 0},
        {"GetPremiumSkinAds(7)", [] { return SaveData::GetPremiumSkinAds(7); }, 0},
        {"GetCurrentSkin", SaveData::GetCurrentSkin, 0},
        {"SkinOwned(0)", [] { return SaveData::SkinOwned(0) ? 1 : 0; }, 1},
        {"SkinOwned(1)", [] { return SaveData::SkinOwned(1) ? 1 : 0; }, 0},
        {"Sound", [] { return SaveData::Sound() ? 1 : 0; }, 1},
        {"Vibrate", [] { return SaveData::Vibrate() ? 1 : 0; }, 1},
        {"ValueEffect", SaveData::ValueEffect, 0},
        {"EffectType", [] { return static_cast<int>(SaveData::EffectType()); }, 0},
        {"CountUnlockRegular", SaveData::CountUnlockRegular, 1},
        {"CountGetGemAds", SaveData::CountGetGemAds, 1},
        {"levelBonus", [] { return SaveData::levelBonus; }, 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.read(), c.expected) << c.what;
    }
    EXPECT_FALSE(Prefs::HasKey("SD")) << "reading the skin record must not write it";
    // These are the stored spellings, "counShowRate" and "counWinRate" included. A value saved
    // under one spelling is not found under another, so changing a key loses what players already
    // have.
    for (const char* key :
         {"levelUnlocked", "Gem", "Key", "HasRate", "counShowRate", "counWinRate", "Premium7"}) {
        EXPECT_FALSE(Prefs::HasKey(key)) << key << " was written by a read";
    }
}

TEST_F(SaveDataTest, StoredPropertiesUseTheirKeys) {
    SaveData::SetLevelUnlocked(4);
    SaveData::SetKey(2);
    SaveData::SetCountShowRate(1);
    SaveData::SetCountWinRate(3);
    // The skin id becomes part of the key: id 9 is stored under "Premium9", so each skin has its
    // own video count.
    SaveData::SetPremiumSkinAds(9, 2);
    EXPECT_EQ(Prefs::GetInt("levelUnlocked"), 4);
    EXPECT_EQ(Prefs::GetInt("Key"), 2);
    EXPECT_EQ(Prefs::GetInt("counShowRate"), 1);
    EXPECT_EQ(Prefs::GetInt("counWinRate"), 3);
    EXPECT_EQ(Prefs::GetInt("Premium9"), 2);
    EXPECT_EQ(SaveData::GetPremiumSkinAds(9), 2);
}

TEST_F(SaveDataTest, HasRateUsStoresOneOrZeroAndReadsAnyPositiveValueAsTrue) {
    SaveData::SetHasRateUs(true);
    EXPECT_EQ(Prefs::GetInt("HasRate"), 1);
    SaveData::SetHasRateUs(false);
    EXPECT_EQ(Prefs::GetInt("HasRate"), 0);
    struct Case {
        int stored;
        bool expected;
    };
    // The negative case tells "greater than zero" from "not zero": a stored -3 must read as false.
    for (const Case& c : {Case{7, true}, Case{1, true}, Case{0, false}, Case{-3, false}}) {
        Prefs::SetInt("HasRate", c.stored);
        EXPECT_EQ(SaveData::HasRateUs(), c.expected) << "stored " << c.stored;
    }
}

// Keeps the published totals in order, so that a test can see repeats as well as the final value.
struct GemListener : EventSubscriber {
    void OnGemChange(const EventKey::GemChange& record) { seen.push_back(record.gem); }
    std::vector<int> seen;
};

TEST_F(SaveDataTest, EverySetOfTheGemTotalIsSavedAndPublished) {
    GemListener listener;
    // The dispatcher is a shared instance and the listener is a local, so the pair added here must
    // be removed before the test returns. The checks in between are EXPECTs, which do not return
    // early.
    EventDispatcher::Instance()->AddListener<EventKey::GemChange>(&listener,
                                                                  &GemListener::OnGemChange);
    SaveData::SetGem(120);
    SaveData::SetGem(120);
    // The read gives 120, so 150 is written and published as the new total, not as the change of
    // 30.
    SaveData::SetGem(SaveData::Gem() + 30);
    EXPECT_EQ(listener.seen, (std::vector<int>{120, 120, 150}))
        << "writing the same value publishes again";
    EXPECT_EQ(Prefs::GetInt("Gem"), 150);
    EventDispatcher::Instance()->RemoveListener<EventKey::GemChange>(&listener,
                                                                     &GemListener::OnGemChange);
}

TEST_F(SaveDataTest, BuyingASkinAppendsItToTheSavedRecordOnce) {
    EXPECT_TRUE(SaveData::BuySkin(5));
    // A purchase is saved at once and leaves "cs", the worn skin, at 0. Ids stay in the order
    // bought, so buying 2 after 5 gives [0,5,2], not a sorted list.
    EXPECT_EQ(Prefs::GetString("SD"), R"({"cs":0,"lss":[0,5],"listAdsWatch":[]})");
    EXPECT_FALSE(SaveData::BuySkin(5));
    EXPECT_TRUE(SaveData::BuySkin(2));
    EXPECT_EQ(Prefs::GetString("SD"), R"({"cs":0,"lss":[0,5,2],"listAdsWatch":[]})");
    EXPECT_FALSE(SaveData::BuySkin(0)) << "every player owns skin 0";
}

TEST_F(SaveDataTest, WearingASkinNeedsItOwnedAndTakesItsEffectFromTheCatalogue) {
    const SkinHardData* catalogue = ResourcesData::Instance()->Skin();
    ASSERT_NE(catalogue, nullptr);
    ASSERT_NE(catalogue->At(5), nullptr);
    const SkinsData& five = *catalogue->At(5);
    // With an effect of 0 the later check could not tell a skin's effect from the starting value.
    ASSERT_NE(five.valueEffect, 0) << "the test needs a skin with an effect";

    // The skin is in the catalogue but not owned, so the refusal can only come from ownership.
    EXPECT_FALSE(SaveData::SetCurrentSkin(5));
    EXPECT_EQ(SaveData::GetCurrentSkin(), 0);
    EXPECT_EQ(SaveData::ValueEffect(), 0);
    EXPECT_FALSE(Prefs::HasKey("SD")) << "a refused change writes nothing";

    ASSERT_TRUE(SaveData::BuySkin(5));
    EXPECT_TRUE(SaveData::SetCurrentSkin(5));
    EXPECT_EQ(SaveData::GetCurrentSkin(), 5);
    EXPECT_EQ(SaveData::ValueEffect(), five.valueEffect);
    EXPECT_EQ(SaveData::EffectType(), five.effectType);
    EXPECT_EQ(Prefs::GetString("SD"), R"({"cs":5,"lss":[0,5],"listAdsWatch":[]})");
}

TEST_F(SaveDataTest, AnOwnedSkinMissingFromTheCatalogueIsWornWithoutEffect) {
    // Values other than the defaults are set first, so that 0 and Standard afterwards show a real
    // reset and not an untouched start.
    SaveData::SetValueEffect(20);
    SaveData::SetEffectType(EffectType::Health);
    ASSERT_TRUE(SaveData::BuySkin(999));
    // Capturing begins after the purchase, so the single warning counted below comes from putting
    // the skin on.
    LogCapture capture;
    EXPECT_TRUE(SaveData::SetCurrentSkin(999));
    EXPECT_EQ(SaveData::ValueEffect(), 0);
    EXPECT_EQ(SaveData::EffectType(), EffectType::Standard);
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
}

TEST_F(SaveDataTest, IconsAreFoundByIdAndAMissingIdHasNone) {
    const SkinHardData* catalogue = ResourcesData::Instance()->Skin();
    ASSERT_NE(catalogue, nullptr);
    const std::string* icon = SaveData::GetIconSinById(3);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(*icon, catalogue->At(3)->icon);
    // Ids below the range and far above it both give a null pointer, so callers must check before
    // reading the icon.
    EXPECT_EQ(SaveData::GetIconSinById(-1), nullptr);
    EXPECT_EQ(SaveData::GetIconSinById(100000), nullptr);
}

// A record the game did not write (a damaged file, an edit by hand) costs only that record.
TEST_F(SaveDataTest, ABrokenSkinRecordFallsBackToTheStartingSkinsAndKeepsEverythingElse) {
    struct Case {
        const char* what;
        const char* text;
    };
    // Most of these texts name skin 4 as worn or owned, so a record that was accepted in part
    // would show up as skin 4 below. The value 4294967296 is 2 to the power 32: cut to 32 bits it
    // would become 0 and pass for a valid skin id.
    const Case broken[] = {
        {"truncated", R"({"cs":4,"lss":[0,)"},
        {"garbage", "\x01\xff not json at all"},
        {"a list, not an object", "[4,[0,4],[]]"},
        {"a bare number", "4"},
        {"cs missing", R"({"lss":[0,4],"listAdsWatch":[]})"},
        {"cs is text", R"({"cs":"4","lss":[0,4],"listAdsWatch":[]})"},
        {"cs is a fraction", R"({"cs":4.5,"lss":[0,4],"listAdsWatch":[]})"},
        {"cs beyond 32 bits", R"({"cs":4294967296,"lss":[0,4],"listAdsWatch":[]})"},
        {"lss missing", R"({"cs":4,"listAdsWatch":[]})"},
        {"lss is an object", R"({"cs":4,"lss":{"0":4},"listAdsWatch":[]})"},
        {"lss holds text", R"({"cs":4,"lss":[0,"4"],"listAdsWatch":[]})"},
        {"lss holds null", R"({"cs":4,"lss":[0,null],"listAdsWatch":[]})"},
    };
    for (const Case& c : broken) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty store and fresh run values, because the purchase at the
        // end of the previous case has left a valid record behind.
        Prefs::DeleteAll();
        SaveData::ResetRunState();
        SaveData::SetGem(700);
        SaveData::SetLevelUnlocked(12);
        SaveData::SetKey(2);
        // Written straight to Prefs, since SaveData itself would only produce a well-formed
        // record.
        Prefs::SetString("SD", c.text);

        LogCapture capture;
        SaveData::LoadPlayerData();
        EXPECT_EQ(SaveData::GetCurrentSkin(), 0);
        EXPECT_TRUE(SaveData::SkinOwned(0));
        EXPECT_FALSE(SaveData::SkinOwned(4));
        EXPECT_EQ(capture.Count(LogLevel::Warning), 1) << "one warning for the bad record";
        EXPECT_TRUE(capture.Contains(LogLevel::Warning, "\"SD\""));
        EXPECT_EQ(Prefs::GetString("SD"), c.text) << "the bad text stays until the game saves";
        EXPECT_EQ(SaveData::Gem(), 700);
        EXPECT_EQ(SaveData::LevelUnlocked(), 12);
        EXPECT_EQ(SaveData::Key(), 2);

        // The next save replaces the bad text with the fallback record plus the new skin: [0]
        // becomes [0,3], and nothing of the old text remains.
        ASSERT_TRUE(SaveData::BuySkin(3));
        EXPECT_EQ(Prefs::GetString("SD"), R"({"cs":0,"lss":[0,3],"listAdsWatch":[]})");
    }
}

TEST_F(SaveDataTest, ARecordWithHarmlessOddsAndEndsIsKept) {
    struct Case {
        const char* what;
        const char* text;
        std::vector<int> owned;
    };
    // Only "cs" and "lss" decide whether a record is accepted. Repeats collapse to the first
    // occurrence, so [0,4,4,0] loads as [0,4], and a missing or wrong "listAdsWatch" does not even
    // cause a warning.
    const Case cases[] = {
        {"written by the game", R"({"cs":4,"lss":[0,4],"listAdsWatch":[]})", {0, 4}},
        {"repeated ids", R"({"cs":4,"lss":[0,4,4,0],"listAdsWatch":[]})", {0, 4}},
        {"extra members", R"({"cs":4,"lss":[0,4],"listAdsWatch":[],"v":2})", {0, 4}},
        {"no listAdsWatch", R"({"cs":4,"lss":[0,4]})", {0, 4}},
        {"a bad listAdsWatch", R"({"cs":4,"lss":[0,4],"listAdsWatch":"x"})", {0, 4}},
        {"white space", " { \"cs\" : 4 , \"lss\" : [ 0 , 4 ] } ", {0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs::SetString("SD", c.text);
        LogCapture capture;
        SaveData::LoadPlayerData();
        EXPECT_EQ(SaveData::GetCurrentSkin(), 4);
        EXPECT_EQ(SaveData::Skins().listSkins(), c.owned);
        EXPECT_EQ(capture.Count(LogLevel::Warning), 0);
    }
}

TEST_F(SaveDataTest, RunOnlyValuesStartOverAtEveryLaunch) {
    SaveData::SetSound(false);
    SaveData::SetVibrate(false);
    SaveData::SetCountUnlockRegular(3);
    SaveData::SetCountGetGemAds(4);
    SaveData::levelBonus = 30;
    // A stored value is set alongside the run-only ones to show that the reset leaves it alone.
    SaveData::SetGem(10);
    SaveData::ResetRunState();  // what a new launch starts from
    EXPECT_TRUE(SaveData::Sound());
    EXPECT_TRUE(SaveData::Vibrate());
    EXPECT_EQ(SaveData::CountUnlockRegular(), 1);
    EXPECT_EQ(SaveData::CountGetGemAds(), 1);
    EXPECT_EQ(SaveData::levelBonus, 10);
    EXPECT_EQ(SaveData::Gem(), 10) << "stored values are not run-only";
}

// The process ends without any shutdown step right after the last write; the next launch
// finds everything that was set.
TEST_F(SaveDataTest, ProgressSurvivesTheProcessBeingKilled) {
    // The writes happen in another process, so this one can learn of them only through the file.
    // SIGKILL cannot be caught, which means no exit handler or destructor gets a chance to write
    // late.
    testing_support::RunInKilledChild([] {
        SaveData::SetLevelUnlocked(7);
        SaveData::SetGem(5400);
        SaveData::SetKey(2);
        SaveData::SetHasRateUs(true);
        SaveData::SetPremiumSkinAds(8, 2);
        const bool bought = SaveData::BuySkin(4);
        const bool worn = SaveData::SetCurrentSkin(4);
        if (!bought || !worn) {
            _exit(2);  // an exit instead of the kill fails the test
        }
        kill(getpid(), SIGKILL);
    });
    // A fatal failure inside the helper returns from the helper only. This check stops the test
    // before it reads a file the child may not have finished.
    ASSERT_FALSE(HasFatalFailure());

    // A new launch: fresh run-only state, the file opened again.
    Prefs::Close();
    // The order matters: clear the run values, open the store, then load from it.
    SaveData::ResetRunState();
    ASSERT_TRUE(Prefs::Open(PrefsPath()));
    SaveData::LoadAtLaunch();
    EXPECT_EQ(SaveData::LevelUnlocked(), 7);
    EXPECT_EQ(SaveData::Gem(), 5400);
    EXPECT_EQ(SaveData::Key(), 2);
    EXPECT_TRUE(SaveData::HasRateUs());
    EXPECT_EQ(SaveData::GetPremiumSkinAds(8), 2);
    EXPECT_TRUE(SaveData::SkinOwned(4));
    EXPECT_EQ(SaveData::GetCurrentSkin(), 4) << "the last write before the kill was lost";
    const SkinsData* four = ResourcesData::Instance()->Skin()->At(4);
    ASSERT_NE(four, nullptr);
    ASSERT_NE(four->valueEffect, 0) << "the test needs a skin with an effect";
    // The saved record holds only the worn id, and the reset cleared the effect, so this value
    // must have been looked up in the catalogue again during the load.
    EXPECT_EQ(SaveData::ValueEffect(), four->valueEffect) << "the worn skin's bonus is back";
    EXPECT_EQ(SaveData::EffectType(), four->effectType);
}

}  // namespace
}  // namespace game
