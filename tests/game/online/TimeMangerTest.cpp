/*
 * Checks that server times are parsed to Unix seconds, shown in the device's time zone and kept
 * when the time service cannot be reached. Parsing is tested on its own; the other tests add the
 * component to a world and read its text fields. One of them hands it times through SetServerTime,
 * the other lets it ask the emulator's clock and pumps frames until refreshing() ends. The device
 * offset set for that last test is static and outlives the world, so the fixture clears it.
 */
#include "game/online/TimeManger.h"

#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "tests/game/online/OnlineFixture.h"

namespace game {
namespace {

class TimeMangerTest : public testing::OnlineFixture {
  protected:
    void TearDown() override { TimeManger::SetDeviceUtcOffset(std::nullopt); }
};

TEST(TimeMangerParse, WorldTimesAreReadWithTheirOffset) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> unix;
    };
    // The first four rows are one instant written four ways: 23:30 at +02:00 and 16:30 at -05:00
    // are both 21:30 UTC. Fractions of a second are dropped, but a point with no digits after it
    // makes the text invalid.
    const Case cases[] = {
        {"2027-03-01T23:30:00.123456+02:00", 1803936600},
        {"2027-03-01T21:30:00Z", 1803936600},
        {"2027-03-01T16:30:00-05:00", 1803936600},
        {"2027-03-01T21:30:00.5+00:00", 1803936600},
        {"0001-01-01T00:00:00Z", TimeManger::kEarliest},
        {"2027-03-01T21:30:00", {}},  // no offset: cannot be placed
        {"2027-03-01T21:30:00+02", {}},
        {"2027-03-01T21:30:00.+02:00", {}},
        {"2027-03-01T21:30:00Zjunk", {}},
        {"yesterday", {}},
        {"2027-13-01T21:30:00Z", {}},
        {"2027-03-01T24:00:00Z", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimeManger::ParseDateTime(c.text), c.unix) << c.text;
    }
}

TEST_F(TimeMangerTest, TextsAreInTheDevicesZoneAndStartAtTheEarliestTime) {
    auto* time = world().CreateObject("Time")->AddComponent<TimeManger>();
    EXPECT_EQ(TimeManger::sharedInstance(), time);
    EXPECT_EQ(time->_timeData, "01/01/0001 00:00:00");
    EXPECT_FALSE(time->hasServerTime());
    struct Case {
        const char* datetime;
        int deviceOffset;  // [s] east of UTC
        const char* date;
        const char* clock;
        // The date's digits read as one number, month first, so a leading zero is lost: 03/01/2027
        // gives 3012027.
        int dateNumber;
    };
    // One hour of offset can move the date across a year's end: 23:30 UTC on 12/31/2027 plus 3600
    // s is 00:30 on 01/01/2028.
    const Case cases[] = {
        // 23:30 at UTC+02:00 on a device set to UTC.
        {"2027-03-01T23:30:00.5+02:00", 0, "03/01/2027", "21:30:00", 3012027},
        {"2027-12-31T23:30:00Z", 3600, "01/01/2028", "00:30:00", 1012028},
        {"2028-01-01T00:10:00Z", -3600, "12/31/2027", "23:10:00", 12312027},
        {"2028-02-29T12:00:00Z", 0, "02/29/2028", "12:00:00", 2292028},
    };
    for (const Case& c : cases) {
        time->SetServerTime(*TimeManger::ParseDateTime(c.datetime), c.deviceOffset);
        EXPECT_EQ(time->_currentDate, c.date) << c.datetime;
        EXPECT_EQ(time->_currentTime, c.clock) << c.datetime;
        EXPECT_EQ(time->_timeData, std::string(c.date) + " " + c.clock);
        EXPECT_EQ(time->getCurrentDateNow(), c.dateNumber);
    }
    world().CreateObject("Time2")->AddComponent<TimeManger>();
    EXPECT_EQ(TimeManger::sharedInstance(), time) << "the first one stays the shared one";
}

TEST_F(TimeMangerTest, TheServiceSetsTheTimeAndAFailureKeepsTheLastOne) {
    ASSERT_TRUE(EmulatorRunning()) << testing::Emulator::Shared().error();
    ASSERT_TRUE(testing::Emulator::Shared().SetClock("2027-06-15T08:45:10Z"));
    UseBackend();
    TimeManger::SetDeviceUtcOffset(2 * 3600);
    auto* time = world().CreateObject("Time")->AddComponent<TimeManger>();
    Step();  // the first frame asks the service
    ASSERT_TRUE(time->refreshing());
    ASSERT_TRUE(Pump([&] { return !time->refreshing(); }));
    EXPECT_EQ(time->_currentDate, "06/15/2027");
    // 08:45:10 UTC plus the 2-hour offset is 10:45. Seconds are left out of the comparison.
    EXPECT_EQ(time->_currentTime.substr(0, 5), "10:45") << "in the device's zone";

    engine::LogCapture logs;
    UseBackend("http://127.0.0.1:9");  // nothing listens there
    EXPECT_EQ(time->getCurrentTimeNow().substr(0, 5), "10:45") << "the time known now";
    ASSERT_TRUE(Pump([&] { return !time->refreshing(); }));
    EXPECT_EQ(time->_currentDate, "06/15/2027") << "the last known time stays";
    EXPECT_TRUE(
        logs.Contains(engine::LogLevel::Warning, "Failed to synchronize time with the server"));
}

}  // namespace
}  // namespace game
