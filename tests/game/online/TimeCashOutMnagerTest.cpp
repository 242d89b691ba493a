/*
 * Checks the lock that a withdrawal puts on its button, and that the server's time, not the
 * device's, lifts it. A claim made with rewardClicked is kept in Prefs; Restart destroys the timer
 * and builds a new one, which has to work out its state from that stored claim. Time comes from
 * the emulator through the TimeManger created in SetUp, so the tests move the emulator's clock and
 * wait for the answer before they read the lock. Either a change of date or the end of the
 * cool-down unlocks.
 */
#include "game/online/TimeCashOutMnager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/prefs/Prefs.h"
#include "engine/time/Time.h"
#include "game/online/PlayfabGameController.h"
#include "game/online/TimeManger.h"
#include "tests/game/online/OnlineFixture.h"

namespace game {
namespace {

class TimeCashOutMnagerTest : public testing::OnlineFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(EmulatorRunning()) << testing::Emulator::Shared().error();
        UseBackend();
        TimeManger::SetDeviceUtcOffset(0);
        world().CreateObject("Time")->AddComponent<TimeManger>();
    }
    void TearDown() override {
        TimeManger::SetDeviceUtcOffset(std::nullopt);
        // These overrides are global, so they are undone here even when a test stops early, for
        // instance while time runs at 40 times its speed.
        PlayfabGameController::SetUnixTimeAtStart(std::nan(""));
        engine::Time::SetTimeScale(1);
    }
    // The withdrawal button with its timer, as the withdrawal panel holds them.
    TimeCashOutMnager& MakeTimer(int hours, int minutes = 0) {
        engine::GameObject* object = world().CreateObject("Timer");
        // The object stays inactive while it is filled in, so that the timer starts with its
        // duration, label and button already set.
        object->SetActive(false);
        auto* t = object->AddComponent<TimeCashOutMnager>();
        t->hours = hours;
        t->minutes = minutes;
        t->timeLabel =
            engine::Ref<engine::Text>(world().CreateObject("Label")->AddComponent<engine::Text>());
        t->timerButton = engine::Ref<engine::Button>(
            world().CreateObject("Button")->AddComponent<engine::Button>());
        object->SetActive(true);
        Step();
        return *t;
    }
    // Until the time check has its answer from the server.
    bool Settled(TimeCashOutMnager& t) {
        // Both conditions are needed: a label that shows a countdown says nothing about a refresh
        // still under way, and that refresh may change the lock.
        return Pump([&] {
            return t.timeLabel->text != TimeCashOutMnager::kChecking &&
                   !TimeManger::sharedInstance()->refreshing();
        });
    }
    // The game closed and started again: a new timer reads the stored claim.
    TimeCashOutMnager& Restart(TimeCashOutMnager& t, int hours, int minutes = 0) {
        engine::Destroy(&t.gameObject());
        // The old timer must be gone before the new one is made; only the stored claim passes
        // between them.
        Step();
        return MakeTimer(hours, minutes);
    }
};

TEST_F(TimeCashOutMnagerTest, NeverClaimedIsUnlocked) {
    auto& t = MakeTimer(24);
    EXPECT_TRUE(t.timerButton->interactable);
    EXPECT_EQ(t.timeLabel->text, "*You can withdraw 200 sats in a day.");
    EXPECT_EQ(TimeCashOutMnager::instance(), &t);
}

TEST_F(TimeCashOutMnagerTest, AClaimLocksUntilTheInternetDateChanges) {
    struct Case {
        const char* claimAt;
        const char* checkAt;
        bool unlocked;
    };
    // The date decides, not the hours: in the first case 11 minutes pass but midnight lies
    // between, so it unlocks. In the third, 12 hours on the same date do not suffice, and in the
    // last an earlier date is not taken for a new day.
    const Case cases[] = {
        {"2027-03-01T23:50:00Z", "2027-03-02T00:01:00Z", true},   // after midnight
        {"2027-12-31T12:00:00Z", "2028-01-01T00:00:30Z", true},   // a new year
        {"2027-05-10T08:00:00Z", "2027-05-10T20:00:00Z", false},  // the same day, 12 h left
        {"2027-05-10T08:00:00Z", "2027-05-09T20:00:00Z", false},  // a date before the claim
    };
    for (const Case& c : cases) {
        // Removes the claim of the previous case, which the new timer would otherwise pick up.
        engine::Prefs::DeleteAll();
        ASSERT_TRUE(testing::Emulator::Shared().SetClock(c.claimAt));
        auto& t = MakeTimer(24);
        t.rewardClicked();
        ASSERT_TRUE(Settled(t)) << t.timeLabel->text;
        EXPECT_FALSE(t.timerButton->interactable) << c.claimAt;
        Step();
        EXPECT_EQ(t.timeLabel->text.rfind("Come back in ", 0), 0u) << t.timeLabel->text;
        // The suffix is 19 characters long, so finding it at size - 19 means that the label ends
        // with it.
        EXPECT_EQ(t.timeLabel->text.find(" to more Withdrawal"), t.timeLabel->text.size() - 19);
        ASSERT_TRUE(testing::Emulator::Shared().SetClock(c.checkAt));
        auto& later = Restart(t, 24);
        if (c.unlocked) {
            ASSERT_TRUE(Settled(later));
        } else {
            ASSERT_TRUE(Pump([&] { return !TimeManger::sharedInstance()->refreshing(); }));
            Step(2);
        }
        EXPECT_EQ(later.timerButton->interactable, c.unlocked)
            << c.claimAt << " then " << c.checkAt;
        engine::Destroy(&later.gameObject());
        Step();
    }
}

TEST_F(TimeCashOutMnagerTest, TheDeviceClockUnlocksNothing) {
    ASSERT_TRUE(testing::Emulator::Shared().SetClock("2027-04-02T09:00:00Z"));
    PlayfabGameController::SetUnixTimeAtStart(1806310800);  // the device agrees at first
    auto& t = MakeTimer(24);
    t.rewardClicked();
    ASSERT_TRUE(Settled(t));
    ASSERT_TRUE(t.IsLocked());
    // The player moves the device three days on and starts the game again.
    PlayfabGameController::SetUnixTimeAtStart(1806310800 + 3 * 86400);
    // Only the device's time has moved; the emulator still stands at the time of the claim, so the
    // new timer must stay locked.
    auto& later = Restart(t, 24);
    ASSERT_TRUE(Settled(later));
    EXPECT_TRUE(later.IsLocked()) << "the internet date has not changed";
    // The full cool-down is 86400 seconds. Three days counted on the device would have used it up.
    EXPECT_GT(later._remainingTime, 23 * 3600 - 60) << "the cool-down has hardly begun";
    // The internet day turns.
    ASSERT_TRUE(testing::Emulator::Shared().SetClock("2027-04-03T00:00:10Z"));
    // Ten seconds past midnight is only about 15 hours after the claim, so it is the new date that
    // unlocks and not the 24 hours.
    auto& next = Restart(later, 24);
    ASSERT_TRUE(Settled(next));
    EXPECT_FALSE(next.IsLocked());
    EXPECT_EQ(next.timeLabel->text, TimeCashOutMnager::kUnlocked);
}

TEST_F(TimeCashOutMnagerTest, ASpedUpCountdownIsPutBackByTheServerTime) {
    ASSERT_TRUE(testing::Emulator::Shared().SetClock("2027-08-01T10:00:00Z"));
    auto& t = MakeTimer(0, 2);  // a two-minute cool-down
    t.rewardClicked();
    ASSERT_TRUE(Settled(t));
    ASSERT_TRUE(t.IsLocked());
    EXPECT_NEAR(t._value, 1.0f, 0.02f);
    engine::Time::SetTimeScale(40);
    // At 40 times the speed, the 120 seconds of cool-down take about 3 seconds.
    ASSERT_TRUE(StepUntil([&] { return t._timerComplete; }, 10.0)) << "the fast countdown ends";
    // Normal speed has to be back before the server's answer is awaited, or the corrected
    // countdown would race away again.
    engine::Time::SetTimeScale(1);
    ASSERT_TRUE(Settled(t));
    EXPECT_TRUE(t.IsLocked()) << "the server says the cool-down is not over";
    // The server's clock has hardly moved since the claim, so nearly all of the 120 seconds must
    // be back.
    EXPECT_GT(t._remainingTime, 100) << "the true remaining time";
    EXPECT_TRUE(t._timerIsReady);
    // Once the server's clock has passed the cool-down, the next check unlocks.
    ASSERT_TRUE(testing::Emulator::Shared().SetClock("2027-08-01T10:02:30Z"));
    // The clock now stands 150 seconds after the claim, past the 120 of the cool-down, on the same
    // date.
    auto& later = Restart(t, 0, 2);
    ASSERT_TRUE(Settled(later));
    EXPECT_FALSE(later.IsLocked());
}

TEST_F(TimeCashOutMnagerTest, ASecondClaimOnTheSameDayRestartsTheFullCoolDown) {
    ASSERT_TRUE(testing::Emulator::Shared().SetClock("2027-09-09T09:00:00Z"));
    // With a cool-down of one hour, the check two hours later unlocks by elapsed time although the
    // date is the same.
    auto& t = MakeTimer(1);
    t.rewardClicked();
    ASSERT_TRUE(Settled(t));
    ASSERT_TRUE(testing::Emulator::Shared().SetClock("2027-09-09T11:00:00Z"));
    auto& later = Restart(t, 1);
    ASSERT_TRUE(Settled(later));
    ASSERT_FALSE(later.IsLocked()) << "the hour is over";
    later.rewardClicked();
    ASSERT_TRUE(Settled(later));
    EXPECT_TRUE(later.IsLocked());
    EXPECT_EQ(engine::Prefs::GetString(later.DataName, "").substr(0, 5), "11:00");
    // The date is stored as one number with its digits run together, so 9 September 2027 becomes
    // 9092027; a leading zero is lost.
    EXPECT_EQ(engine::Prefs::GetInt(later.DataName_2, 0), 9092027);
    // Close to the full 3600 seconds, so the count runs from the second claim and not from the
    // first.
    EXPECT_GT(later._remainingTime, 3500);
}

TEST_F(TimeCashOutMnagerTest, AClaimWithoutAnyInternetTimeWaitsForOne) {
    UseBackend("http://127.0.0.1:9");
    auto& t = MakeTimer(24);
    t.rewardClicked();
    // Settled would not do here: without an answer the label stays at kChecking, so only the end
    // of the refresh is awaited.
    ASSERT_TRUE(Pump([&] { return !TimeManger::sharedInstance()->refreshing(); }));
    Step(2);
    EXPECT_TRUE(t.IsLocked());
    EXPECT_EQ(t.timeLabel->text, TimeCashOutMnager::kChecking);
    EXPECT_EQ(engine::Prefs::GetString(t.DataName, ""), TimeCashOutMnager::kStandby)
        << "no claim at the earliest date, which would unlock at once";
    ASSERT_TRUE(testing::Emulator::Shared().SetClock("2027-10-10T10:10:10Z"));
    UseBackend();
    // The same timer asks again by itself after this delay. The waiting claim is then dated by the
    // server's time, with no second click.
    StepSeconds(TimeCashOutMnager::kRetrySeconds);
    ASSERT_TRUE(Settled(t));
    EXPECT_TRUE(t.IsLocked());
    EXPECT_EQ(engine::Prefs::GetInt(t.DataName_2, 0), 10102027);
}

TEST_F(TimeCashOutMnagerTest, RemainingTimesShowDaysOnlyWithADayLeft) {
    auto& t = MakeTimer(24);
    struct Case {
        double ms;
        const char* text;
    };
    // Below a day the fields are hours, minutes and seconds; from 86'400'000 ms on they are days,
    // hours and minutes. So 3'723'000 ms (1 h 2 min 3 s) and 93'784'000 ms (1 day 2 h 3 min 4 s)
    // give the same text, the latter without its seconds. Negative times read as zero.
    const Case cases[] = {{0, "00:00:00"},          {-5000, "00:00:00"},
                          {59'000, "00:00:59"},     {3'723'000, "01:02:03"},
                          {86'399'000, "23:59:59"}, {86'400'000, "01:00:00"},
                          {93'784'000, "01:02:03"}, {10 * 86'400'000.0, "10:00:00"}};
    for (const Case& c : cases) {
        EXPECT_EQ(t.GetRemainingTime(c.ms), c.text) << c.ms;
        // The text is also kept in Timeformat, which must match what was returned.
        EXPECT_EQ(t.Timeformat, c.text);
    }
}

}  // namespace
}  // namespace game
