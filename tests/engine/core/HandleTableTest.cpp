/*
 * Checks how a handle table hands out, recycles and retires slots, with strings as entries and a
 * two-number handle. Tests allocate through the fixture, free some handles and look them up again,
 * so a stale handle must be told from a live one in the same slot. The last test is built only
 * with asserts enabled and expects misuse to stop the process.
 */
#include "engine/core/HandleTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

struct Id {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
};

using Table = HandleTable<std::string, Id>;

class HandleTableTest : public ::testing::Test {
  protected:
    // The threadsafe style runs the test binary afresh for the dying child instead of going on
    // from a plain fork.
    HandleTableTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    Id Add(const std::string& value) {
        const Id id = table.Allocate();
        // The subscript takes a slot, which is one less than the handle's index: index 1 writes
        // slot 0.
        table[id.index - 1] = value;
        return id;
    }
    Table table;
};

TEST_F(HandleTableTest, AFreedHandleGoesStaleAndItsSlotComesBackUnderANewGeneration) {
    EXPECT_EQ(table.Find(Id{}), nullptr) << "the zero handle is none";
    const Id a = Add("a");
    const Id b = Add("b");
    EXPECT_EQ(a.index, 1u) << "the index is the slot + 1";
    EXPECT_EQ(b.index, 2u);
    ASSERT_NE(table.Find(a), nullptr);
    EXPECT_EQ(*table.Find(a), "a");
    EXPECT_EQ(table.Get(b), "b");
    EXPECT_EQ(table.LiveCount(), 2);

    table.Free(a);
    EXPECT_EQ(table.Find(a), nullptr) << "stale";
    EXPECT_FALSE(table.IsLive(a));
    EXPECT_FALSE(table.IsLiveSlot(0));
    EXPECT_EQ(table.LiveCount(), 1);

    const Id again = Add("again");
    EXPECT_EQ(again.index, a.index) << "the freed slot is reused";
    EXPECT_NE(again.generation, a.generation);
    EXPECT_EQ(table.Find(a), nullptr) << "the old handle does not reach the new entry";
    EXPECT_EQ(table.Get(again), "again");
    EXPECT_EQ(table.HandleOf(0).generation, again.generation);
}

TEST_F(HandleTableTest, FreedSlotsAreReusedLastFreedFirst) {
    std::vector<Id> ids;
    for (int i = 0; i < 4; ++i) {
        ids.push_back(Add(std::to_string(i)));
    }
    // This frees indices 2 and 4 in that order, so reuse gives 4, then 2, and the next entry needs
    // a fifth slot.
    table.Free(ids[1]);
    table.Free(ids[3]);
    EXPECT_EQ(Add("x").index, ids[3].index);
    EXPECT_EQ(Add("y").index, ids[1].index);
    EXPECT_EQ(Add("z").index, 5u) << "then the table grows";
    EXPECT_EQ(table.SlotCount(), 5u);
}

TEST_F(HandleTableTest, ASlotWhoseGenerationsAreUsedUpIsRetired) {
    Id id = Add("first");
    const Id first = id;
    // Every generation the slot can count, then once more.
    for (std::uint32_t life = 1; life < (1u << 24) - 1; ++life) {
        // The loop runs 16777214 times; with the first Add the slot has then been given out
        // 16777215 times, and the free after the loop must retire it.
        table.Free(id);
        id = table.Allocate();
        ASSERT_EQ(id.index, 1u);
    }
    table.Free(id);
    const Id next = Add("next");
    EXPECT_EQ(next.index, 2u) << "the worn-out slot is not given out again";
    EXPECT_EQ(table.Find(first), nullptr);
    EXPECT_EQ(table.Find(id), nullptr);
}

#if VANTREL_ASSERTS_ENABLED
TEST_F(HandleTableTest, AHandleTheTableNeverGaveOutOrAStaleOneWhereALiveOneIsNeededStops) {
    const Id live = Add("live");
    Table other;
    // An Id carries only index and generation, so with equal indices the generation has to tell
    // the tables apart.
    const Id foreign = other.Allocate();
    ASSERT_EQ(foreign.index, live.index) << "the same slot in both tables";
    EXPECT_DEATH((void)table.Find(foreign), "a handle of another table");
    EXPECT_DEATH((void)table.Find(Id{live.index + 1, live.generation}),
                 "a handle past the end of its table");
    EXPECT_DEATH((void)table.Find(Id{live.index, live.generation + 1}),
                 "a generation its table has not given out");
    table.Free(live);
    EXPECT_EQ(table.Find(live), nullptr) << "stale is no error for Find";
    EXPECT_DEATH((void)table.Get(live), "a stale handle used where a live one is required");
    EXPECT_DEATH(table.Free(live), "freeing a handle that is not live");
}
#endif

}  // namespace
}  // namespace engine
