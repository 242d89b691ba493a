/*
 * Checks the data manager and the authored assets it hands out. The early tests cover the manager
 * itself: one object across calls and a scene load, one load per asset, and null with a logged
 * error when an asset is absent. The middle tests walk the loaded skins, missions and gift lists
 * for rules between entries, such as an id that equals its position. The last hands malformed JSON
 * text straight to the loader. Loaded assets and the resource root are shared between tests, so
 * tests that need a fresh read unload first.
 */
#include "game/data/ResourcesData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "tests/game/data/DataFixture.h"

namespace game {
namespace {

class ResourcesDataTest : public DataFixture {};

TEST_F(ResourcesDataTest, TheManagerIsCreatedOnFirstUseAndSurvivesSceneLoads) {
    world().AddScene("Boot", [](engine::World&) {});
    world().AddScene("GameScene", [](engine::World&) {});
    ResourcesData* data = ResourcesData::Instance();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->gameObject().name(), "ResourcesData");
    EXPECT_EQ(ResourcesData::Instance(), data);
    ASSERT_TRUE(world().LoadSceneNow("GameScene"));
    EXPECT_EQ(ResourcesData::Instance(), data) << "the data manager must survive a scene load";
}

TEST_F(ResourcesDataTest, EachAssetIsLoadedOnceAndThenServedFromTheCache) {
    engine::Resources::UnloadAll();
    ResourcesData* data = ResourcesData::Instance();
    // A baseline keeps earlier loads out of the result. The three first calls add 3 and the three
    // repeated calls below must add 0, so the difference stays 3.
    const int loadsBefore = data->LoadCount();
    SkinHardData* skin = data->Skin();
    MissionData* missions = data->MissionData();
    GiftData* gifts = data->GifData();
    ASSERT_NE(skin, nullptr);
    ASSERT_NE(missions, nullptr);
    ASSERT_NE(gifts, nullptr);
    EXPECT_EQ(data->Skin(), skin);
    EXPECT_EQ(data->MissionData(), missions);
    EXPECT_EQ(data->GifData(), gifts);
    EXPECT_EQ(data->LoadCount() - loadsBefore, 3) << "each asset is read once, then cached";
    EXPECT_EQ(engine::Resources::PathOf(&skin->gameObject()), "Data/SkinData");
    EXPECT_EQ(engine::Resources::PathOf(&missions->gameObject()), "Data/Mission/MissionData");
    EXPECT_EQ(engine::Resources::PathOf(&gifts->gameObject()), "Data/GiftData");
}

TEST_F(ResourcesDataTest, AMissingAssetGivesNullWithAnError) {
    testing_support::ScratchDir empty;
    // The root outlives this test, so its value is copied here and put back at the end. The checks
    // in between use EXPECT, which carries on after a failure, so the restore is still reached.
    const auto previousRoot = engine::Resources::Root();
    // Assets loaded by an earlier test must go before the root moves, or a cached skin could
    // answer instead of the failed lookup.
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(empty.Path());
    engine::LogCapture capture;
    EXPECT_EQ(ResourcesData::Instance()->Skin(), nullptr);
    EXPECT_EQ(ResourcesData::Instance()->GifData(), nullptr);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "Data/SkinData"));
    engine::Resources::SetRoot(previousRoot);
    engine::Resources::UnloadAll();
}

// What the shop, the gift box, the prize box and the saved data rely on in the authored skins.
TEST_F(ResourcesDataTest, TheSkinCatalogueKeepsItsRules) {
    engine::Resources::UnloadAll();
    const SkinHardData* catalogue = ResourcesData::Instance()->Skin();
    ASSERT_NE(catalogue, nullptr);
    const auto& skins = catalogue->SkinDatas();
    // An ASSERT, because skins[0] is read after the loop and needs a non-empty list.
    ASSERT_GE(skins.size(), 15u);
    // Pictures and animations are lists parallel to the skins. Only the lengths are compared here,
    // so an entry added to one list needs a partner in the other two.
    EXPECT_EQ(catalogue->skins.size(), skins.size()) << "a picture for every skin id";
    EXPECT_EQ(catalogue->animators.size(), skins.size()) << "animations for every skin id";
    std::set<SkinType> types;
    for (std::size_t i = 0; i < skins.size(); ++i) {
        const SkinsData& s = skins[i];
        SCOPED_TRACE("skin " + std::to_string(i));
        EXPECT_EQ(s.id, static_cast<int>(i)) << "the entry at position i must have id i";
        EXPECT_FALSE(s.icon.empty());
        EXPECT_GE(s.valueEffect, 0);
        EXPECT_LE(s.valueEffect, 50);
        EXPECT_GT(s.valuePercent, 0) << "a weight of 0 could never be drawn";
        if (s.skinType == SkinType::Premium) {
            EXPECT_GE(s.conditionAds, 1) << "a premium skin needs at least one video";
        }
        if (s.effectType == EffectType::Standard) {
            EXPECT_EQ(s.valueEffect, 0) << "the shop shows no value for a Standard skin";
        }
        // The set keeps one copy of each type, so 15 skins of two types would give size 2 and fail
        // the check after the loop.
        types.insert(s.skinType);
    }
    EXPECT_EQ(types.size(), 3u) << "regular, premium and prize-room skins all exist";
    EXPECT_EQ(skins[0].skinType, SkinType::Regular) << "skin 0 is every new player's skin";
    EXPECT_EQ(skins[0].effectType, EffectType::Standard);
}

TEST_F(ResourcesDataTest, TheMissionPoolsKeepTheirRules) {
    engine::Resources::UnloadAll();
    const MissionData* pools = ResourcesData::Instance()->MissionData();
    ASSERT_NE(pools, nullptr);
    // An ASSERT inside a lambda returns from the lambda only. A null entry therefore ends the
    // check of that pool, while the test goes on to the next one.
    const auto check = [](const std::vector<engine::Ref<MissionAction>>& pool, const char* name) {
        for (std::size_t i = 0; i < pool.size(); ++i) {
            SCOPED_TRACE(std::string(name) + "[" + std::to_string(i) + "]");
            const MissionAction* m = pool[i].Get();
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->index, static_cast<int>(i)) << "index is the position in its pool";
            EXPECT_GE(m->limitTimeGet, 1);
            // The limit runs from 1 to the number of tiers: with three tiers 1 to 3 pass and 4
            // fails. Together with the line above this also rules out a mission without tiers,
            // since no number is both at least 1 and at most 0.
            EXPECT_LE(m->limitTimeGet, static_cast<int>(m->targetsAndPrizes.size()));
            for (const auto& tier : m->targetsAndPrizes) {
                EXPECT_GE(tier.numberTarget, 1);
                EXPECT_GT(tier.prize, 0);
            }
            // Progress lives in the same object as the authored values, so the asset itself must
            // start at zero and unfinished.
            EXPECT_EQ(m->countProgress, 0);
            EXPECT_FALSE(m->isFinish);
        }
    };
    check(pools->MissionActions(), "missionActions");
    check(pools->MissionType2(), "missionType2");

    std::set<MissionType> kinds;
    for (const auto& m : pools->MissionActions()) {
        ASSERT_TRUE(m);
        kinds.insert(m->missionType);
        EXPECT_NE(m->missionType, MissionType::WatchVideo);
        EXPECT_NE(m->missionType, MissionType::LoginConsecutive);
    }
    EXPECT_GE(kinds.size(), 2u) << "the first and third slots must be able to differ";

    // The second pool is addressed by position: video at 0, login at 1. The exact size is asserted
    // before either index is used.
    ASSERT_EQ(pools->MissionType2().size(), 2u);
    const MissionAction* video = pools->MissionType2()[0].Get();
    const MissionAction* login = pools->MissionType2()[1].Get();
    ASSERT_NE(video, nullptr);
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(video->missionType, MissionType::WatchVideo);
    // The kind is a data field and the class is chosen separately, so both are checked. A
    // dynamic_cast of a pointer gives null when the object is of another class.
    EXPECT_NE(dynamic_cast<const WatchAVideoToFreeGem*>(video), nullptr);
    EXPECT_EQ(login->missionType, MissionType::LoginConsecutive);
    EXPECT_NE(dynamic_cast<const LoginXConsecutiveDays*>(login), nullptr);

    // The kind of each mission object matches its class.
    for (const auto& m : pools->MissionActions()) {
        // Null entries already ended the test in the loop above. A new kind in this pool lands in
        // the default branch and fails until it gets a case of its own.
        switch (m->missionType) {
            case MissionType::EliminateTargets:
                EXPECT_NE(dynamic_cast<const EliminateXTargets*>(m.Get()), nullptr);
                break;
            case MissionType::CollectGems:
                EXPECT_NE(dynamic_cast<const CollectXGems*>(m.Get()), nullptr);
                break;
            case MissionType::CompleteLevels:
                EXPECT_NE(dynamic_cast<const CompleteXLevels*>(m.Get()), nullptr);
                break;
            case MissionType::CompleteALevelNoDamage:
                EXPECT_NE(dynamic_cast<const CompleteLevelNODamage*>(m.Get()), nullptr);
                break;
            default:
                ADD_FAILURE() << "unexpected kind in the general pool";
        }
    }
}

TEST_F(ResourcesDataTest, GiftLevelsAreLevelNumbersOfTheAuthoredRange) {
    engine::Resources::UnloadAll();
    const GiftData* gifts = ResourcesData::Instance()->GifData();
    ASSERT_NE(gifts, nullptr);
    EXPECT_FALSE(gifts->LevelGiftSkin().empty());
    EXPECT_FALSE(gifts->LevelGiftGems().empty());
    // The loop goes over pointers to the two lists, so neither list is copied and both get the
    // same bounds, 1 and 50 included.
    for (const auto* list : {&gifts->LevelGiftSkin(), &gifts->LevelGiftGems()}) {
        for (int level : *list) {
            EXPECT_GE(level, 1) << "level numbers start at 1";
            EXPECT_LE(level, 50) << "gifts belong to the authored levels";
        }
    }
}

TEST_F(ResourcesDataTest, ADataAssetWithAWrongFieldFailsToLoadWithTheFieldNamed) {
    engine::LogCapture capture;
    // The field holds a list of level numbers, but this text gives it the string "5". The loader
    // must refuse the whole object, not convert the value or skip the field.
    const auto* broken = engine::Resources::LoadFromText(
        R"({"name": "GiftData", "components": [{"type": "GiftData", "levelGiftSkin": "5"}]})",
        "Data/GiftData.json");
    EXPECT_EQ(broken, nullptr);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "levelGiftSkin"));

    // An unknown enum name must also fail the load and not fall back to a default type. The same
    // capture serves both halves, as the two field names differ.
    const auto* wrongEnum = engine::Resources::LoadFromText(
        R"({"name": "SkinData", "components": [{"type": "SkinHardData",
            "skinDatas": [{"id": 0, "skinType": "Legendary"}]}]})",
        "Data/SkinData.json");
    EXPECT_EQ(wrongEnum, nullptr);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "skinType"));
}

}  // namespace
}  // namespace game
