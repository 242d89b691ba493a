// Leaving a level with the in-level home button at every frame around the moments that schedule
// something (a death, a win, the fog coming and closing): afterwards exactly the home screen is
// shown, nothing the level scheduled arrives, the game is not paused, what the level earned is
// saved, and the next level plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/nav/Nav.h"
#include "engine/render/Render.h"
#include "game/data/SaveData.h"
#include "game/level/GameController.h"
#include "game/level/Player.h"
#include "game/screens/GifBoxPanel.h"
#include "game/screens/IngamePanel.h"
#include "game/screens/ResultPanel.h"
#include "game/screens/UIManagerSystem.h"
#include "tests/e2e/GameFixture.h"

namespace game::testing {
namespace {

// Level indexes of the test maps (map number - 1).
constexpr int kOpenRoom = 0;
constexpr int kFogRoom = 2;      // one guard, one key, fog
constexpr int kLaterLevel = 3;   // the first level whose loss offers a continue
constexpr int kGuardGems = 15;   // a regular guard releases 15 gems
constexpr int kLossFrames = 90;  // the loss is announced 1.5 s after the death
constexpr int kWinFrames = 60;   // the win 1 s after the last elimination

class LeaveLevelTest : public GameFixture {
  protected:
    void SetUp() override { home = &BootToHome(); }

    UIManagerSystem& manager() { return *UIManagerSystem::Instance(); }
    GameController& controller() { return *GameController::Instance(); }
    IngamePanel& ingame() { return *manager().GetPanel<IngamePanel>(); }
    ResultPanel& result() { return *manager().GetPanel<ResultPanel>(); }
    Player* player() { return world().FindObjectOfType<Player>(); }

    std::string ShownScreens() {
        std::string names;
        for (const auto& panel : manager().panels()) {
            if (panel && panel->gameObject().activeInHierarchy()) {
                names += (names.empty() ? "" : ", ") + panel->gameObject().name();
            }
        }
        return names.empty() ? "none" : names;
    }
    int ShownCount() {
        return static_cast<int>(std::count_if(
            manager().panels().begin(), manager().panels().end(),
            [](const auto& panel) { return panel && panel->gameObject().activeInHierarchy(); }));
    }

    // Taps play on the home screen with `level` as the level reached.
    bool Play(int level) {
        SaveData::SetLevelUnlocked(level);
        return TapOn(home->buttonPlay->gameObject()) && controller().Level() != nullptr;
    }
    bool TapHome() { return TapOn(ingame().homeButton->gameObject()); }

    void HoldPointerOn(engine::Vec3 at) {
        const engine::Vec2 screen =
            world().FindObjectOfType<engine::Camera>()->WorldToScreenPoint(at);
        held ? PointerMove(screen) : PointerDown(screen);
        held = true;
    }
    void ReleasePointer() {
        if (held) {
            PointerUp({270, 900});
            held = false;
        }
    }
    void Kill() {
        Player* character = player();
        ASSERT_NE(character, nullptr)
            << "no character in level " << controller().CurrentLevel() + 1;
        while (character->Health() > 0) {  // the character's object goes off at the last hit
            character->DamagePlayer();
        }
    }

    void ExpectHomeAlone(const std::string& label) {
        EXPECT_TRUE(home->gameObject().activeInHierarchy()) << label;
        EXPECT_EQ(ShownCount(), 1) << label << ": shown " << ShownScreens();
        EXPECT_FALSE(controller().IsPause) << label << ": the game was left paused";
        EXPECT_EQ(controller().Level(), nullptr) << label << ": a level is loaded";
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1) << label;
    }

    // Plays the open room from home: the character walks where the pointer is held; then home.
    void ExpectNextLevelPlays(const std::string& label) {
        ASSERT_TRUE(Play(kOpenRoom)) << label << ": play starts no level";
        EXPECT_TRUE(ingame().gameObject().activeInHierarchy()) << label;
        EXPECT_EQ(ShownCount(), 1) << label << ": shown " << ShownScreens();
        Step();
        ASSERT_NE(player(), nullptr) << label;
        const engine::Vec3 from = player()->transform().position();
        for (int i = 0; i < 30; ++i) {
            HoldPointerOn(from + engine::Vec3(3, 0, 0));
            Step();
        }
        ReleasePointer();
        EXPECT_GT(engine::math::Distance(player()->transform().position(), from), 0.5f)
            << label << ": the next level does not play";
        ASSERT_TRUE(TapHome()) << label;
        ExpectHomeAlone(label + ", after the next level");
    }

    HomePanel* home = nullptr;
    bool held = false;
};

TEST_F(LeaveLevelTest, LeavingAtAnyFrameAfterADeathGoesHomeAndNothingFollows) {
    // A lost early level restarts at once; a later one offers a continue.
    for (const int level : {kOpenRoom, kLaterLevel}) {
        int announcedAt = -1;
        for (int frame = 0; frame <= kLossFrames + 5 && announcedAt < 0; ++frame) {
            const std::string label = "level " + std::to_string(level + 1) + ", home tapped " +
                                      std::to_string(frame) + " frames after the death";
            SaveData::SetKey(0);
            ASSERT_TRUE(Play(level)) << label;
            StepSeconds(0.2);
            Kill();
            Step(frame);
            // Once the loss is announced the level restarts or the result screen covers it.
            // A press just before it ends on the screen that came, which takes no click.
            if (!controller().IsFinish() || !TapHome() || controller().Level() != nullptr) {
                announcedAt = frame;
                break;
            }
            StepSeconds(std::max(0.1, 1.8 - frame / 60.0));
            ExpectHomeAlone(label);
            ExpectNextLevelPlays(label);
            if (HasFatalFailure()) {
                return;
            }
        }
        // The window reached the announcement: from then on the level's own screens take over.
        EXPECT_GE(announcedAt, kLossFrames - 2) << "the in-level screen went early";
        EXPECT_EQ(ShownCount(), 1) << "shown " << ShownScreens();
        if (level == kOpenRoom) {
            EXPECT_TRUE(ingame().gameObject().activeInHierarchy()) << "the level restarts";
            ASSERT_TRUE(TapHome());
        } else {
            ASSERT_TRUE(result().loseContent->activeInHierarchy());
            StepSeconds(2.1);
            ASSERT_TRUE(TapOn(result().buttonNoThank->gameObject()));
        }
        Step();
        ExpectHomeAlone("level " + std::to_string(level + 1) + " after the announced loss");
    }
}

TEST_F(LeaveLevelTest, LeavingAtAnyFrameAfterTheWinningEliminationKeepsTheKeysAndGems) {
    int announcedAt = -1;
    for (int frame = 0; frame <= kWinFrames + 5 && announcedAt < 0; ++frame) {
        const std::string label =
            "home tapped " + std::to_string(frame) + " frames after the winning elimination";
        SaveData::SetKey(0);
        const int gemsBefore = SaveData::Gem();
        ASSERT_TRUE(Play(kFogRoom)) << label;
        StepSeconds(3.5);  // the fog closes and play goes on
        ASSERT_FALSE(controller().IsPause) << label;
        engine::GameObject* key = world().FindWithTag("Key");
        ASSERT_NE(key, nullptr);
        player()->agent->Warp(key->transform().position());
        StepSeconds(0.1);
        ASSERT_EQ(controller().TempKeyInLevel(), 1) << label << ": the key is picked up";
        // Onto the guard: the touch eliminates it.
        engine::GameObject* guard = &controller().Level()->transform().Find("Guard")->gameObject();
        player()->agent->Warp(guard->transform().position());
        ASSERT_TRUE(StepUntil([&] { return controller().IsFinish(); }, 2))
            << label << ": the character reaches the guard";
        ASSERT_EQ(controller().EnemyCount(), 1) << label << ": the level was lost";
        Step(frame);
        // Once the win is announced the result screen covers the level; a press just before
        // ends on the result screen, which takes no click.
        if (!TapHome() || controller().Level() != nullptr) {
            announcedAt = frame;
            break;
        }
        StepSeconds(std::max(0.1, 1.3 - frame / 60.0));
        ExpectHomeAlone(label);
        EXPECT_EQ(SaveData::Key(), 1) << label << ": the level's key";
        EXPECT_EQ(SaveData::Gem(), gemsBefore + kGuardGems) << label << ": the level's gems";
        EXPECT_EQ(SaveData::LevelUnlocked(), kFogRoom + 1) << label;
        ExpectNextLevelPlays(label);
        if (HasFatalFailure()) {
            return;
        }
    }
    EXPECT_GE(announcedAt, kWinFrames - 2) << "the in-level screen went early";
    // The fog room is a gem-gift level: the gift box comes above the result screen, and
    // declined it leaves the result screen alone, whose collect banks the gems once.
    EXPECT_EQ(ShownCount(), 2) << "shown " << ShownScreens();
    ASSERT_TRUE(result().winContent->activeInHierarchy());
    const int gemsBefore = SaveData::Gem();
    StepSeconds(2.1);
    GifBoxPanel* gift = manager().GetPanel<GifBoxPanel>();
    ASSERT_TRUE(gift != nullptr && TapOn(gift->buttonNoThank->gameObject()));
    EXPECT_EQ(ShownCount(), 1) << "shown " << ShownScreens();
    EXPECT_EQ(SaveData::Gem(), gemsBefore) << "declining the gift gives nothing";
    ASSERT_TRUE(TapOn(result().buttonCollect->gameObject()));
    StepSeconds(1.1);
    ExpectHomeAlone("after the announced win");
    EXPECT_EQ(SaveData::Gem(), gemsBefore + kGuardGems);
    EXPECT_EQ(SaveData::Key(), 1);
}

TEST_F(LeaveLevelTest, LeavingAtAnyFrameWhileTheFogComesOrClosesNeverLeavesThePause) {
    struct Window {
        const char* name;
        int from, to;  // frames after play
    };
    // The fog comes 0.15 s into the level and closes from about 3.15 s to 3.4 s.
    for (const Window w : {Window{"fog coming", 0, 12}, Window{"fog closing", 186, 208}}) {
        for (int frame = w.from; frame <= w.to; ++frame) {
            const std::string label =
                std::string(w.name) + ", home tapped " + std::to_string(frame) + " frames in";
            ASSERT_TRUE(Play(kFogRoom)) << label;
            Step(frame);
            ASSERT_TRUE(TapHome()) << label;
            StepSeconds(std::max(0.1, 3.6 - frame / 60.0));
            ExpectHomeAlone(label);
            ExpectNextLevelPlays(label);
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

}  // namespace
}  // namespace game::testing
