// The result screen: collecting, doubling, the first levels leading straight on, the continue.
#include <gtest/gtest.h>

#include "engine/prefs/Prefs.h"
#include "engine/time/Time.h"
#include "game/data/SaveData.h"
#include "game/online/HomeScreen.h"
#include "game/online/HouseAdNetwork.h"
#include "game/screens/HomePanel.h"
#include "game/screens/IngamePanel.h"
#include "game/screens/RateUsPopup.h"
#include "game/screens/ResultPanel.h"
#include "tests/game/screens/ScreensFixture.h"

namespace game::testing {
namespace {

using Strings = std::vector<std::string>;

class ResultPanelTest : public ScreensFixture {
  protected:
    ResultPanelTest() {
        BuildScene();
        StepSeconds(0.2);  // home is up
    }
    // Ends zero-based level `level` with `gems` earned in it.
    ResultPanel& End(int level, bool isWin, int gems = 30) {
        // The level and its gems are put in place before the event goes out, because the result
        // screen shows both once the level has ended. The single frame stepped afterwards lets the
        // screen open before the panel is handed back.
        controller().currentLevel = level;
        controller().SetTempGemInLevel(gems);
        EventDispatcher::Instance()->Dispatch(EventKey::EndGame(isWin, false));
        Step();
        return *manager().GetPanel<ResultPanel>();
    }
};

TEST_F(ResultPanelTest, CollectAddsTheGemsOnceAndGoesHomeAfterOneSecond) {
    SaveData::SetGem(100);
    // Level index 4 is shown to the player as "Level 5", since the label counts from one.
    ResultPanel& result = End(4, true, 30);
    EXPECT_FALSE(Shown(result.buttonCollect)) << "collect appears only after 2 s";
    EXPECT_TRUE(Shown(result.buttonCollectX2));
    StepSeconds(0.6);
    EXPECT_EQ(result.gemTxt->text, "30") << "the counter reached the level's gems";
    EXPECT_EQ(result.levelTxt->text, "Level 5");
    StepSeconds(1.5);
    ASSERT_TRUE(Shown(result.buttonCollect));
    ASSERT_TRUE(TapOn(result.buttonCollect));
    // Called directly, without hit testing, so the handler itself has to refuse the repeat: 100 +
    // 30 stays 130 and does not become 160.
    result.OnCollect();  // a second quick tap
    EXPECT_EQ(SaveData::Gem(), 130) << "added once, at the tap";
    // The screen is still up 0.9 s after the tap and gone at 1.1 s, which brackets the one-second
    // wait.
    StepSeconds(0.9);
    EXPECT_TRUE(Shown(&result.gameObject()));
    StepSeconds(0.2);
    EXPECT_FALSE(Shown(&result.gameObject()));
    EXPECT_TRUE(Shown(&manager().GetPanel<HomePanel>()->gameObject()));
    EXPECT_EQ(manager().GetPanel<HomePanel>()->valueSlider->text, "130/5000");
    EXPECT_EQ(SaveData::Gem(), 130);
}

TEST_F(ResultPanelTest, TheFirstTwoLevelsLeadStraightIntoTheNextLevel) {
    for (int level : {0, 1}) {
        SCOPED_TRACE("level index " + std::to_string(level));
        // The next level is read from the stored unlock, which no played level has set here, so
        // the test writes it: index 0 stores 1, index 1 stores 2.
        SaveData::SetLevelUnlocked(level + 1);
        // Both passes share one save, so gems are compared with the total at the start of the
        // pass: 0 to 15, then 15 to 30.
        const int gemsBefore = SaveData::Gem();
        ResultPanel& result = End(level, true, 15);
        EXPECT_EQ(Shown(result.buttonCollectX2), level > 0) << "no doubling on the first level";
        StepSeconds(2.1);
        ASSERT_TRUE(TapOn(result.buttonCollect));
        EXPECT_EQ(SaveData::Gem(), gemsBefore + 15);
        StepSeconds(1.6);
        EXPECT_FALSE(Shown(&result.gameObject()));
        EXPECT_EQ(controller().CurrentLevel(), level + 1) << "the level stored as unlocked";
        EXPECT_NE(controller().Level(), nullptr);
        EXPECT_FALSE(Shown(&manager().GetPanel<HomePanel>()->gameObject()))
            << "no stop at the home screen";
        EXPECT_TRUE(Shown(&manager().GetPanel<IngamePanel>()->gameObject()));
        // The loop reuses one scene, so the controller is cleared before the next pass ends
        // another level in it.
        controller().Clear();
    }
}

TEST_F(ResultPanelTest, ALossOnTheFirstThreeLevelsRestartsAtOnce) {
    // No time is stepped after End, so the restart has to happen within the one frame that End
    // runs.
    ResultPanel& result = End(0, false);
    EXPECT_FALSE(Shown(&result.gameObject()));
    ASSERT_NE(controller().Level(), nullptr) << "the same level was spawned again";
    EXPECT_EQ(controller().CurrentLevel(), 0);
}

TEST_F(ResultPanelTest, TheContinueCountdownRunningOutSendsThePlayerHome) {
    SaveData::SetGem(50);
    ResultPanel& result = End(5, false, 40);
    // The checks below need the give-up button, due at 2 s, to appear before the countdown ends.
    // This also keeps the time stepped at the end above zero.
    ASSERT_GT(result.timeRemainContinue, 2.0f);
    EXPECT_FALSE(Shown(result.buttonNoThank));
    EXPECT_TRUE(Shown(result.buttonRetry));
    StepSeconds(2.05);
    EXPECT_TRUE(Shown(result.buttonNoThank)) << "the give-up button shows after 2 s";
    EXPECT_LT(result.slider->value, 1.0f);
    EXPECT_EQ(events.outTime, 0);
    // With a countdown of T seconds this brings the total to 2.05 + (T - 1.9) = T + 0.15 s, just
    // past its end.
    StepSeconds(result.timeRemainContinue - 2.0f + 0.1f);
    EXPECT_EQ(events.outTime, 1);
    EXPECT_FALSE(Shown(&result.gameObject()));
    EXPECT_TRUE(Shown(&manager().GetPanel<HomePanel>()->gameObject()));
    EXPECT_EQ(SaveData::Gem(), 50) << "the lost run's gems are not added";
    // A further second shows that the time-out event is sent once and not again on later frames.
    StepSeconds(1);
    EXPECT_EQ(events.outTime, 1);
}

TEST_F(ResultPanelTest, ContinueHidesTheScreenAndResumesTheRun) {
    ResultPanel& result = End(5, false);
    StepSeconds(0.1);
    ASSERT_TRUE(TapOn(result.buttonRetry));
    // A tap on continue is reported as a retry, and the long wait below must not add a time-out to
    // it.
    EXPECT_EQ(events.retry, 1);
    EXPECT_FALSE(Shown(&result.gameObject()));
    StepSeconds(6);
    EXPECT_EQ(events.outTime, 0) << "the countdown stopped with the screen";
}

TEST_F(ResultPanelTest, ThreeKeysCapTheKeyCountAndSkipTheRateCheck) {
    // Four is above the cap, so collecting has to bring it down to 3. Level index 9 with no
    // earlier showing would otherwise make the rate pop-up due, so a showing count of 0 proves
    // that the keys are looked at first.
    SaveData::SetKey(4);
    ResultPanel& result = End(9, true);
    StepSeconds(2.1);
    ASSERT_TRUE(TapOn(result.buttonCollect));
    StepSeconds(1.1);
    EXPECT_EQ(SaveData::Key(), 3);
    EXPECT_EQ(SaveData::CountShowRate(), 0) << "no rate-us on the way to the prize";
}

TEST_F(ResultPanelTest, RateUsOpensAfterLevelTenThenHomeComesBackWhenClosed) {
    // Index 9 is the tenth level. With fewer than three keys and no earlier showing, collecting
    // leads to the rate pop-up before home.
    ResultPanel& result = End(9, true);
    StepSeconds(2.1);
    ASSERT_TRUE(TapOn(result.buttonCollect));
    StepSeconds(1.1);
    EXPECT_EQ(StackNames(), Strings{"RateUsPopup"}) << "every other screen was hidden first";
    EXPECT_EQ(SaveData::CountShowRate(), 1);
    auto* rate = manager().GetPanel<RateUsPopup>();
    ASSERT_TRUE(TapOn(rate->closeButton));
    EXPECT_FALSE(Shown(&rate->gameObject()));
    EXPECT_TRUE(Shown(&manager().GetPanel<HomePanel>()->gameObject()));
}

TEST_F(ResultPanelTest, RateUsIsDueOnLevelTenOnceAndThenAfterTwentyCountedWins) {
    struct Case {
        int level, shown, wins;
        bool due;
    };
    // Level index 9 is due only while nothing has been shown. Before the first showing, wins do
    // not count: index 8 with 50 wins is not due. After it, the level no longer matters and the
    // limit lies between 19 and 20 wins. The last case shows that passing the limit, with 25 wins,
    // is enough and that a second showing does not end the series.
    for (const Case& c : {Case{9, 0, 0, true}, Case{9, 1, 0, false}, Case{8, 0, 50, false},
                          Case{3, 1, 19, false}, Case{3, 1, 20, true}, Case{30, 2, 25, true}}) {
        EXPECT_EQ(ResultPanel::RateDue(c.level, c.shown, c.wins), c.due)
            << "level " << c.level << ", shown " << c.shown << ", wins " << c.wins;
    }
}

TEST_F(ResultPanelTest, DoublingThenCollectingSavesTwiceTheGems) {
    ResultPanel& result = End(5, true, 25);
    ASSERT_TRUE(TapOn(result.buttonCollectX2));
    EXPECT_EQ(rewardedAds(), 1);
    EXPECT_EQ(engine::Prefs::GetInt("RewardedCallBack"), ResultPanel::kRewardCode);
    EXPECT_EQ(SaveData::Gem(), 0) << "nothing is saved before the collect";
    // Called by hand in place of the advert's reward: the level's 25 gems become 50, which reach
    // the save only with the collect below.
    result.Reward2x();
    EXPECT_FALSE(Shown(result.buttonCollectX2));
    // The button is hidden by now and TapOn would refuse it, so the handler is called directly to
    // show that it asks for no second advert.
    result.OnCollectX2();
    EXPECT_EQ(rewardedAds(), 1) << "the doubling is granted once per screen";
    StepSeconds(2.1);
    ASSERT_TRUE(TapOn(result.buttonCollect));
    EXPECT_EQ(SaveData::Gem(), 50);
    // The next win offers the doubling again.
    StepSeconds(1.1);
    ResultPanel& next = End(6, true, 10);
    EXPECT_TRUE(Shown(next.buttonCollectX2));
}

// The whole doubling on the player's taps, through the game's own house advert.
class DoubleGemsAdvertTest : public ScreensFixture {
  protected:
    DoubleGemsAdvertTest() {
        // The base fixture is already constructed at this point, so its scripted network has to be
        // replaced before HomeScreen is created and starts the adverts.
        engine::AdNetwork::Install(nullptr);  // the house adverts, not the scripted network
        ads = world().CreateObject("HomeScreen")->AddComponent<HomeScreen>();
        // Set before BuildScene, which runs the world's first frame, so that the unit id is there
        // when the component starts.
        ads->RewardedAdUnitId = "rewarded";
        BuildScene();
    }
    // Hides the base fixture's member of the same name. rewardedAds() and interstitials() still
    // read the base one, so they say nothing about the house adverts in this class.
    HomeScreen* ads = nullptr;
};

TEST_F(DoubleGemsAdvertTest, TheRewardedAdvertDoublesTheLevelsGemsOnceAndCollectSavesThem) {
    StepSeconds(1.2);  // the SDK started and the rewarded advert loaded
    auto* house = world().FindObjectOfType<HouseAdNetwork>();
    ASSERT_NE(house, nullptr);
    ASSERT_TRUE(house->IsReady(engine::AdFormat::Rewarded, "rewarded"));
    controller().currentLevel = 5;
    controller().SetTempGemInLevel(25);
    EventDispatcher::Instance()->Dispatch(EventKey::EndGame(true, false));
    Step();
    ResultPanel& result = *manager().GetPanel<ResultPanel>();

    ASSERT_TRUE(TapOn(result.buttonCollectX2));
    // The request leaves its code in the prefs until the reward is paid, when it goes back to 0.
    // The tap alone does not change the gems.
    EXPECT_EQ(engine::Prefs::GetInt("RewardedCallBack"), 3);
    Step();
    EXPECT_TRUE(Shown(house->fullscreen)) << "the advert covers the game";
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_EQ(house->countdownText->text, "15");
    // Positions are laid out again first, so that the hit test below uses the button's current
    // centre.
    ui().Layout();
    const engine::Vec2 x2 =
        result.buttonCollectX2->GetComponent<engine::RectTransform>()->ScreenCentre();
    EXPECT_NE(ui().HitTest(x2), &result.buttonCollectX2->gameObject())
        << "nothing under the advert takes a tap";
    // The countdown starts at 15, so 14.9 s and 15.1 s bracket its end. It runs although the time
    // scale is 0, so it does not depend on scaled game time.
    StepSeconds(14.9);
    EXPECT_EQ(controller().TempGemInLevel(), 25) << "not before the countdown ends";
    StepSeconds(0.2);
    EXPECT_EQ(controller().TempGemInLevel(), 50);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_EQ(engine::Prefs::GetInt("RewardedCallBack"), 0) << "the code is used up";
    ASSERT_TRUE(TapOn(house->closeButton));
    Step();
    EXPECT_FALSE(Shown(house->fullscreen));
    EXPECT_FALSE(Shown(result.buttonCollectX2)) << "doubled once per result";

    ASSERT_TRUE(TapOn(result.buttonCollect));
    EXPECT_EQ(SaveData::Gem(), 50);
    EXPECT_EQ(engine::Prefs::GetInt("Gem"), 50) << "saved";
    // Longer than a whole 15 s countdown, so a reward paid twice would have shown up in the total
    // by now.
    StepSeconds(16);  // a fresh advert loads; no reward without a new request
    EXPECT_EQ(SaveData::Gem(), 50);
}

}  // namespace
}  // namespace game::testing
