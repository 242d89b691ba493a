/*
 * Checks that a log line is written only when its own flag or the global LogEnable switch is on,
 * for plain and error lines alike.
 */
#include "game/core/Logs.h"

#include <gtest/gtest.h>

#include "engine/log/Log.h"

namespace game {
namespace {

TEST(LogsTest, AFlaggedLineWritesWhenItsFlagOrLogEnableIsOn) {
    engine::LogCapture capture;
    Logs::Log("plain");
    Logs::Log("flag off", false, Logs::Color::Red);
    Logs::LogError("plain error");
    Logs::LogError("error flag off", false);
    EXPECT_TRUE(capture.Lines().empty()) << "everything is off by default";

    Logs::Log("flag on", true, Logs::Color::Red);
    Logs::LogError("error flag on", true);
    ASSERT_EQ(capture.Lines().size(), 2u);
    EXPECT_EQ(capture.Lines()[0].text, "flag on") << "the device log gets no colour tags";
    EXPECT_EQ(capture.Lines()[1].level, engine::LogLevel::Error);

    Logs::Settings::LogEnable = true;
    // Drops the two flagged lines so that the counts below cover only this part.
    capture.Clear();
    Logs::Log("plain");
    Logs::Log("flag off", false, Logs::Color::Magenta);
    Logs::LogError("plain error");
    // The switch is global to the process, so it is turned off again before later tests run.
    Logs::Settings::LogEnable = false;
    EXPECT_EQ(capture.Count(engine::LogLevel::Info), 2);
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 1);
}

}  // namespace
}  // namespace game
