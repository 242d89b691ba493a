// What a launch starts from: the run-only values as the process begins, read before any test
// (or anything else) could change them, and what a reset to a new run gives.
#include <gtest/gtest.h>

#include "game/data/SaveData.h"

namespace game {
namespace {

struct RunValues {
    bool sound;
    bool vibrate;
    int valueEffect;
    EffectType effectType;
    int countUnlockRegular;
    int countGetGemAds;
    int levelBonus;

    static RunValues Now() {
        return {SaveData::Sound(),
                SaveData::Vibrate(),
                SaveData::ValueEffect(),
                SaveData::EffectType(),
                SaveData::CountUnlockRegular(),
                SaveData::CountGetGemAds(),
                SaveData::levelBonus};
    }
    friend bool operator==(const RunValues&, const RunValues&) = default;
};

// Read during static initialisation, before main.
const RunValues kAtLaunch = RunValues::Now();

TEST(SaveDataLaunchTest, ALaunchStartsWithSoundAndHapticsOnAndEveryCounterAtItsStart) {
    EXPECT_TRUE(kAtLaunch.sound);
    EXPECT_TRUE(kAtLaunch.vibrate);
    EXPECT_EQ(kAtLaunch.valueEffect, 0);
    EXPECT_EQ(kAtLaunch.effectType, EffectType::Standard);
    EXPECT_EQ(kAtLaunch.countUnlockRegular, 1) << "the first random unlock costs 5000 gems";
    EXPECT_EQ(kAtLaunch.countGetGemAds, 1) << "the first gem video gives 250 gems";
    EXPECT_EQ(kAtLaunch.levelBonus, 10) << "the bonus cycle starts at map 011";
}

TEST(SaveDataLaunchTest, StartingANewRunGivesBackTheLaunchValues) {
    SaveData::SetSound(false);
    SaveData::SetVibrate(false);
    SaveData::SetValueEffect(30);
    SaveData::SetEffectType(EffectType::Speed);
    SaveData::SetCountUnlockRegular(4);
    SaveData::SetCountGetGemAds(3);
    SaveData::levelBonus = 20;
    SaveData::ResetRunState();
    EXPECT_TRUE(RunValues::Now() == kAtLaunch);
}

}  // namespace
}  // namespace game
