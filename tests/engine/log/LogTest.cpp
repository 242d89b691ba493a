/*
 * Checks that a LogCapture takes the log lines while it lives and gives them back to the capture
 * before it, and that the minimum level filters lines.
 */
#include "engine/log/Log.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(LogTest, CaptureSeesEveryLevelAndRestoresThePreviousSink) {
    LogCapture outer;
    {
        LogCapture inner;
        log::Info("one");
        log::Warning("two");
        log::Error("three [Menu] missing");
        EXPECT_EQ(inner.Count(LogLevel::Info), 1);
        EXPECT_EQ(inner.Count(LogLevel::Warning), 1);
        EXPECT_TRUE(inner.Contains(LogLevel::Error, "[Menu]"));
        EXPECT_FALSE(inner.Contains(LogLevel::Info, "three"));
    }
    // The inner capture is gone, so this must be the only line the outer one holds.
    log::Info("after");
    ASSERT_EQ(outer.Lines().size(), 1u)
        << "the inner capture must hand lines back to the outer one";
    EXPECT_EQ(outer.Lines()[0].text, "after");
}

TEST(LogTest, MinimumLevelDropsLowerLines) {
    LogCapture capture;
    log::SetMinimumLevel(LogLevel::Warning);
    log::Info("hidden");
    log::Warning("shown");
    // The level is global and would otherwise go on filtering later tests.
    log::SetMinimumLevel(LogLevel::Info);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].level, LogLevel::Warning);
}

}  // namespace
}  // namespace engine
