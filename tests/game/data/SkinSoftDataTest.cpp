/*
 * Checks the skin record without any store: its exact JSON text, its rules for owning and wearing,
 * and a round trip through FromJson.
 */
#include "game/data/SkinSoftData.h"

#include <gtest/gtest.h>

namespace game {
namespace {

TEST(SkinSoftDataTest, TheRecordIsWrittenInTheSavedLayout) {
    SkinSoftData record(0);
    EXPECT_EQ(record.ToJson(), R"({"cs":0,"lss":[0],"listAdsWatch":[]})");
    EXPECT_TRUE(record.BuySkin(4));
    EXPECT_FALSE(record.BuySkin(4)) << "a skin is owned once";
    EXPECT_TRUE(record.SetCurrentSkin(4));
    EXPECT_FALSE(record.SetCurrentSkin(7)) << "only an owned skin can be worn";
    EXPECT_EQ(record.ToJson(), R"({"cs":4,"lss":[0,4],"listAdsWatch":[]})");

    const engine::Result<SkinSoftData> back = SkinSoftData::FromJson(record.ToJson());
    // The result must hold a record before the arrow below may reach into it.
    ASSERT_TRUE(back) << back.Error();
    EXPECT_EQ(back->CS(), 4);
    EXPECT_EQ(back->listSkins(), (std::vector<int>{0, 4}));
}

}  // namespace
}  // namespace game
