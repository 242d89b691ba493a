// The in-level screen: counter, keys, the fog's light-fix, home and the level jump.
#include <gtest/gtest.h>

#include "game/screens/HomePanel.h"
#include "game/screens/IngamePanel.h"
#include "tests/game/screens/ScreensFixture.h"

namespace game::testing {
namespace {

// Follows the in-level screen along simulated time: the enemy counter, the key row, the power cut
// on fog levels, and the ways out of a level. Start() sends the StartNewGame event without
// spawning a level, which is enough for the panel's own behaviour; tests about leaving or changing
// a level spawn a real one. Waits within a test add up, so the moments they check are counted from
// the event that began the sequence.
class IngamePanelTest : public ScreensFixture {
  protected:
    // Sets the level number before the event goes out, so that the panel finds the new number when
    // it reacts. The number counts from 0: Start(0, ...) shows "level 1".
    IngamePanel& Start(int level, int enemies, bool fog) {
        controller().currentLevel = level;
        EventDispatcher::Instance()->Dispatch(EventKey::StartNewGame(enemies, fog));
        Step();
        return *manager().GetPanel<IngamePanel>();
    }
    void SetUp() override {
        BuildScene();
        StepSeconds(0.2);
    }
};

TEST_F(IngamePanelTest, OnLevelOneTheCounterBlinksInOnceAndStays) {
    IngamePanel& ingame = Start(0, 2, false);
    EXPECT_FALSE(Shown(ingame.groupTarget));
    EXPECT_EQ(ingame.levelTxt->text, "level 1");
    EventDispatcher::Instance()->Dispatch(EventKey::OnHitEnemy());
    // One of the two enemies was hit, so one is left.
    EXPECT_EQ(ingame.countEnemy->text, "1");
    struct Sample {
        double at;
        bool shown;
    };
    double now = 0;
    // Times since the hit. The counter is seen hidden three times, at 0.55, 0.85 and 1.15 s, and
    // from 1.3 s on it stays.
    for (const Sample& s :
         {Sample{0.45, true}, Sample{0.55, false}, Sample{0.7, true}, Sample{0.85, false},
          Sample{1.0, true}, Sample{1.15, false}, Sample{1.3, true}, Sample{2.0, true}}) {
        // Steps by the difference to the previous sample, for example 0.55 - 0.45 = 0.1 s, so each
        // time stays measured from the hit.
        StepSeconds(s.at - now);
        now = s.at;
        EXPECT_EQ(Shown(ingame.groupTarget), s.shown) << "at " << s.at << " s";
    }
    Start(0, 2, false);
    EXPECT_FALSE(Shown(ingame.groupTarget)) << "a second visit starts hidden";
    EventDispatcher::Instance()->Dispatch(EventKey::OnHitEnemy());
    StepSeconds(1.5);
    EXPECT_FALSE(Shown(ingame.groupTarget)) << "the blink is shown once per screen";
}

TEST_F(IngamePanelTest, AKeyPickupShowsTheCollectedKeysThenHidesTheRow) {
    IngamePanel& ingame = Start(4, 3, false);
    ASSERT_EQ(ingame.keys.size(), 3u);
    // The event carries the number of keys collected so far and not an index: 2 lights keys[0] and
    // keys[1].
    EventDispatcher::Instance()->Dispatch(EventKey::OnCollectKey(2));
    EXPECT_TRUE(Shown(ingame.groupKey));
    EXPECT_TRUE(Shown(ingame.keys[0]));
    EXPECT_TRUE(Shown(ingame.keys[1]));
    EXPECT_FALSE(Shown(ingame.keys[2]));
    StepSeconds(0.8);
    EXPECT_FALSE(Shown(ingame.groupKey));
}

TEST_F(IngamePanelTest, AFogLevelOffersTheLightFixAfterThePowerCut) {
    IngamePanel& ingame = Start(4, 1, true);
    EXPECT_FALSE(Shown(ingame.fixLightButton));
    StepSeconds(1.0);
    EXPECT_TRUE(Shown(ingame.groupElectric));
    StepSeconds(1.5);  // 2.5 s: the cables are pulled apart
    // Measured from the positions the panel keeps for its cables: blue moves 50 to the left and
    // red 50 to the right.
    EXPECT_NEAR(ingame.ropeBlue->localPosition().x, ingame.posRopeBlue.x - 50, 0.5f);
    EXPECT_NEAR(ingame.ropeRed->localPosition().x, ingame.posRopeRed.x + 50, 0.5f);
    StepSeconds(5.0);  // 7.5 s
    EXPECT_FALSE(Shown(ingame.groupElectric));
    // The button comes a little after the power-cut group has gone, somewhere between 7.5 and 7.9
    // s.
    EXPECT_FALSE(Shown(ingame.fixLightButton));
    StepSeconds(0.4);  // 7.9 s
    ASSERT_TRUE(Shown(ingame.fixLightButton));
    ASSERT_TRUE(TapOn(ingame.fixLightButton));
    EXPECT_EQ(events.deActiveFog, 1);
    EXPECT_FALSE(Shown(ingame.fixLightButton));
}

TEST_F(IngamePanelTest, ANewNonFogLevelStopsWhatTheFogLevelLeft) {
    IngamePanel& ingame = Start(4, 1, true);
    StepSeconds(3.0);
    Start(5, 2, false);
    // Brings the time since the fog level's start to 9 s, past the 7.9 s at which its button would
    // have been on the screen.
    StepSeconds(6.0);
    EXPECT_FALSE(Shown(ingame.fixLightButton));
    EXPECT_FALSE(Shown(ingame.groupElectric));
    // A hidden button alone would not prove it: a delayed tween that still ran could bring the
    // button back later.
    EXPECT_FALSE(ingame.tweenButtonLight.IsActive());
}

TEST_F(IngamePanelTest, HomeLeavesTheLevel) {
    // A real level has to exist here, or the check that it is gone after the tap would prove
    // nothing.
    controller().SpawnLevel(0);
    Step();
    IngamePanel& ingame = *manager().GetPanel<IngamePanel>();
    ASSERT_TRUE(TapOn(ingame.homeButton));
    EXPECT_EQ(controller().Level(), nullptr);
    EXPECT_FALSE(Shown(&ingame.gameObject()));
    EXPECT_TRUE(Shown(&manager().GetPanel<HomePanel>()->gameObject()));
}

TEST_F(IngamePanelTest, TheLevelJumpLoadsTheTypedLevelNumberOnly) {
    controller().SpawnLevel(0);
    Step();
    IngamePanel& ingame = *manager().GetPanel<IngamePanel>();
    struct Case {
        const char* typed;
        int level;
    };
    // The cases run in sequence. "3" loads index 2, the refused texts leave it at 2, and "1" goes
    // to 0. "2x" must be refused as a whole, since reading just its digit would load index 1.
    for (const Case& c : {Case{"3", 2}, Case{"abc", 2}, Case{"2x", 2}, Case{"", 2}, Case{"1", 0}}) {
        ingame.input->SetText(c.typed);
        ingame.LoadHack();
        EXPECT_EQ(controller().CurrentLevel(), c.level) << "typed \"" << c.typed << "\"";
        EXPECT_NE(controller().Level(), nullptr);
    }
}

}  // namespace
}  // namespace game::testing
