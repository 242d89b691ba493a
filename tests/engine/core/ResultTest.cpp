/*
 * Checks a result type that holds either a value or the text of a failure. Two small helpers
 * produce both outcomes, one with a value and one without, and the tests read them through the
 * bool conversion, the error text and dereferencing. With asserts enabled, reading the value of a
 * failure must stop the process.
 */
#include "engine/core/Result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace engine {
namespace {

Result<int> Parse(const std::string& text) {
    // The empty text needs its own check, because a search for a non-digit finds nothing in it. A
    // sign is refused too, so "-1" fails.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        return Failure{"\"" + text + "\" is not a whole number"};
    }
    return std::stoi(text);
}

Result<void> Check(bool fine) {
    if (!fine) {
        return Failure{"not fine"};
    }
    return {};
}

TEST(ResultTest, HoldsTheValueOrTheFailureThatKeptItFromBeingMade) {
    struct Case {
        const char* text;
        bool ok;
        int value;
        const char* error;
    };
    for (const Case& c :
         {Case{"42", true, 42, ""}, Case{"", false, 0, "\"\" is not a whole number"},
          Case{"4x", false, 0, "\"4x\" is not a whole number"}}) {
        const Result<int> r = Parse(c.text);
        EXPECT_EQ(r.Ok(), c.ok) << c.text;
        EXPECT_EQ(static_cast<bool>(r), c.ok) << c.text;
        EXPECT_EQ(r.Error(), c.error) << c.text;
        // The value is read only on success, since dereferencing a failure stops.
        if (c.ok) {
            EXPECT_EQ(*r, c.value);
        }
    }
    EXPECT_TRUE(Check(true));
    EXPECT_EQ(Check(true).Error(), "");
    EXPECT_FALSE(Check(false));
    EXPECT_EQ(Check(false).Error(), "not fine");
}

TEST(ResultTest, AMoveOnlyValueMovesOut) {
    Result<std::unique_ptr<int>> r = std::make_unique<int>(7);
    ASSERT_TRUE(r);
    EXPECT_EQ(**r, 7);
    // Moving r first makes the dereference yield a movable value; a unique_ptr cannot be copied
    // out.
    std::unique_ptr<int> taken = *std::move(r);
    EXPECT_EQ(*taken, 7);
}

#if VANTREL_ASSERTS_ENABLED
TEST(ResultTest, ReadingTheValueOfAFailedResultStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Result<int> r = Parse("x");
    EXPECT_DEATH((void)*r, "read the value of a failed result: \"x\" is not a whole number");
    Result<std::string> s = Failure{"gone"};
    EXPECT_DEATH((void)s->size(), "read the value of a failed result: gone");
}
#endif

}  // namespace
}  // namespace engine
