/*
 * Runs a DayChecker against the emulator backend while the device clock and the server clock
 * disagree by two days. The server time is set through the emulator and the device time through
 * PlayfabGameController. The test then follows one countdown from synchronizing, through a restart
 * from the stored prefs, to its end.
 */
#include "game/online/DayChecker.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/prefs/Prefs.h"
#include "game/online/PlayfabGameController.h"
#include "tests/game/online/OnlineFixture.h"

namespace game {
namespace {

class DayCheckerTest : public testing::OnlineFixture {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a missing emulator is
        // reported once with its reason.
        ASSERT_TRUE(EmulatorRunning()) << testing::Emulator::Shared().error();
        UseBackend();
    }
    // The start time is static and outlives the test, so the fixed value must not stay for the
    // next one.
    void TearDown() override { PlayfabGameController::SetUnixTimeAtStart(std::nan("")); }
    DayChecker& MakeChecker() {
        engine::GameObject* object = world().CreateObject("DayChecker");
        auto* d = object->AddComponent<DayChecker>();
        d->remainingTimeText =
            engine::Ref<engine::Text>(world().CreateObject("Text")->AddComponent<engine::Text>());
        Step();
        return *d;
    }
};

TEST_F(DayCheckerTest, TheCountdownRunsOnTheServersClockWhateverTheDeviceSays) {
    ASSERT_TRUE(testing::Emulator::Shared().SetClock("2027-03-01T10:00:00Z"));
    // The device is two days behind.
    PlayfabGameController::SetUnixTimeAtStart(1803895200 - 2 * 86400);
    auto& d = MakeChecker();
    EXPECT_EQ(d.remainingTimeText->text, DayChecker::kIdle);
    ASSERT_TRUE(Pump([&] { return d.synchronized; }));
    // The server is 2 * 86400 = 172800 s ahead; the 120 s of tolerance covers time passing during
    // the exchange.
    EXPECT_NEAR(d.timeOffset, 2 * 86400, 120);
    d.SetTime();
    EXPECT_EQ(engine::Prefs::GetInt(DayChecker::kRunningKey, 0), 1);
    EXPECT_NEAR(d.targetDate, 1803895200 + 86400, 120) << "one day of server time ahead";
    StepSeconds(1.0);
    // rfind from position 0 tests for a prefix. The seconds are left out because they depend on
    // how long the steps took.
    EXPECT_EQ(d.remainingTimeText->text.rfind("Next day in: 23:59:", 0), 0u)
        << d.remainingTimeText->text;

    // A second start carries on from the stored target.
    engine::Destroy(&d.gameObject());
    Step();
    auto& again = MakeChecker();
    // Prefs were not cleared in between, so the new checker finds the running flag and starts
    // without SetTime.
    EXPECT_TRUE(again.StartNow);
    ASSERT_TRUE(Pump([&] { return again.synchronized; }));
    StepSeconds(1.0);
    EXPECT_EQ(again.remainingTimeText->text.rfind("Next day in: 23:59:", 0), 0u)
        << again.remainingTimeText->text;
    // A day later on the device clock (and so on the server's).
    StepSeconds(1.0);
    // One day and 60 s after the first device time, which puts the server's clock past the target.
    PlayfabGameController::SetUnixTimeAtStart(1803895200 - 2 * 86400 + 86400 + 60);
    Step();
    EXPECT_EQ(engine::Prefs::GetInt(DayChecker::kRunningKey, 1), 0);
    EXPECT_FALSE(again.StartNow);
    EXPECT_EQ(again.remainingTimeText->text, DayChecker::kIdle);
}

}  // namespace
}  // namespace game
