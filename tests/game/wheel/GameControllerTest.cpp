// The fortune wheel: the pieces it builds, the draws, the spin on the physics step, the piece
// paid against the piece under the pointer, the pop-up, and the payment through the backend
// (the emulator, started by the test) by either button.
#include "game/wheel/GameController.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "engine/platform/Reachability.h"
#include "engine/time/Time.h"
#include "game/online/HomeScreen.h"
#include "game/online/PanelSpawner.h"
#include "game/online/RewardLedger.h"
#include "game/wheel/PieceObject.h"
#include "tests/game/online/OnlineFixture.h"
#include "tests/support/ScriptedAdNetwork.h"

namespace game::FortuneWheel {
namespace {

constexpr const char* kPanel = "Prefabs/UI/Panels/WheelPanel/WheelPanel";

// A seed of the shared generator whose first draw from 0 to 99 is `roll`.
std::uint64_t SeedForRoll(int roll) {
    // Tries seeds from 1 upwards until one fits. The loop has no other end, so `roll` must lie
    // between 0 and 99; a roll of 100 would search forever.
    for (std::uint64_t seed = 1;; ++seed) {
        engine::Random probe(seed);
        if (probe.RangeInt(0, 99) == roll) {
            return seed;
        }
    }
}

float Wrap360(float degrees) {
    // std::fmod keeps the sign of its argument: -450 gives -90, which the next line lifts to 270.
    // The result lies from 0 up to, but not including, 360.
    const float r = std::fmod(degrees, 360.0f);
    return r < 0 ? r + 360.0f : r;
}

class WheelTest : public game::testing::OnlineFixture {
  protected:
    WheelTest() {
        // The ledger's receivers are static and outlive a test. Clearing them here and in the
        // destructor keeps a reward from reaching a wheel that belongs to another test.
        RewardLedger::ClearReceivers();
        // A fixed seed makes the draws, and with them the measured win rates, the same in each
        // run.
        engine::Random::Shared().Seed(20261226);
    }
    ~WheelTest() override { RewardLedger::ClearReceivers(); }

    GameController& Open() {
        engine::GameObject* prefab = engine::Resources::Load(kPanel);
        // The function returns a reference and has nothing to return without the template, so it
        // reports the failure and stops the process instead of going on with a null pointer.
        if (prefab == nullptr) {
            ADD_FAILURE() << "the wheel panel's template does not load";
            std::abort();
        }
        auto* wheel = engine::Instantiate(*prefab)->GetComponent<GameController>();
        Step();
        return *wheel;
    }
    // Every piece the same prize.
    static void AllPieces(GameController& wheel, RewardEnum category, int amount) {
        for (PieceFeatures& piece : wheel.PiecesOfWheel) {
            piece.rewardCategory = category;
            piece.rewardAmount = amount;
        }
    }
    // Draws one spin and stops it at once (for the draw alone).
    static void DrawOnly(GameController& wheel) {
        // TurnWheel picks the final angle before the wheel moves, so the spin can be cut off right
        // after the call. `isStarted` is cleared by hand because a stopped spin never reaches its
        // own end. This makes thousands of draws possible without five seconds of steps for each.
        wheel.TurnWheel();
        wheel.StopAllCoroutines();
        wheel.isStarted = false;
    }
    // Spins and waits for the stop and the pop-up's 0.1 s.
    void SpinToRest(GameController& wheel) {
        wheel.TurnWheel();
        // The limit of 6 s leaves a second beyond the five-second spin. A failed assertion here
        // returns only from this helper, so the tests check the state of the pop-up themselves.
        ASSERT_TRUE(StepUntil([&] { return !wheel.isStarted; }, 6.0));
        StepSeconds(0.15);
    }
    std::vector<PieceObject*> Pieces(GameController& wheel) {
        std::vector<PieceObject*> out;
        // The children of `wheelParent` are in piece order, so position i in the result belongs to
        // PiecesOfWheel[i]. A child without a PieceObject comes back as null.
        for (int i = 0; i < wheel.wheelParent->transform().childCount(); ++i) {
            out.push_back(wheel.wheelParent->transform()
                              .GetChild(i)
                              ->gameObject()
                              .GetComponent<PieceObject>());
        }
        return out;
    }
    static std::string Id(const std::string& name) {
        // The process id keeps test processes that run side by side on one backend from sharing an
        // account and seeing each other's balance.
        return "wheel-" + name + "-" + std::to_string(::getpid());
    }
    engine::LogCapture logs;
};

TEST_F(WheelTest, BuildsEightTurnedPiecesFromTheAuthoredDataAndHidesTheHeader) {
    GameController& wheel = Open();
    EXPECT_EQ(GameController::ins(), &wheel);
    ASSERT_EQ(wheel.PiecesOfWheel.size(), 8U) << "copied from Data/WheelData";
    const std::vector<PieceObject*> pieces = Pieces(wheel);
    ASSERT_EQ(pieces.size(), 8U);
    for (int i = 0; i < 8; ++i) {
        ASSERT_NE(pieces[i], nullptr);
        EXPECT_EQ(pieces[i]->gameObject().name(), "Piece " + std::to_string(i + 1));
        EXPECT_EQ(pieces[i]->index, i);
        // Eight pieces share the circle in steps of 45 degrees, so piece 3 is turned by 135. The
        // angle-to-piece table below is the counterpart of this layout.
        EXPECT_NEAR(pieces[i]->transform().localEulerAngles().z, 45.0f * i, 1e-3f);
        EXPECT_EQ(pieces[i]->rewardAmount->text,
                  std::to_string(wheel.PiecesOfWheel[i].rewardAmount));
        EXPECT_EQ(pieces[i]->rewardCategory, wheel.PiecesOfWheel[i].rewardCategory);
    }
    EXPECT_EQ(wheel.turnCostText->text, std::to_string(wheel.turnCost));
    EXPECT_FALSE(wheel.rewardTextHeader->gameObject().activeSelf());
    EXPECT_FALSE(wheel.IsPopupShown());
    EXPECT_TRUE(wheel.turnButton->interactable);
}

TEST_F(WheelTest, EasesAndTheAngleToPieceTable) {
    struct EaseCase {
        float t;
        int change;
        float e;
    };
    // Ease 0 is 1 - (1 - t)^2, so 0.1 gives 0.19. Ease 2 is 6t^5 - 15t^4 + 10t^3, so 0.2 gives
    // 0.00192 - 0.024 + 0.08 = 0.05792. The last two entries show that t is held between 0 and 1
    // first, so a step past the end of the spin cannot overshoot.
    for (const EaseCase& c :
         {EaseCase{0, 0, 0}, EaseCase{1, 0, 1}, EaseCase{0.5f, 0, 0.75f}, EaseCase{0.1f, 0, 0.19f},
          EaseCase{0, 1, 0}, EaseCase{1, 2, 1}, EaseCase{0.5f, 1, 0.5f},
          EaseCase{0.2f, 2, 0.05792f}, EaseCase{1.5f, 0, 1}, EaseCase{-1, 2, 0}}) {
        EXPECT_NEAR(GameController::Ease(c.t, c.change), c.e, 1e-5f) << c.t << " " << c.change;
    }
    // For whole steps of 45 degrees from 0 down to -360 the piece is (-angle / 45 + 6) mod 8: -135
    // gives (3 + 6) mod 8 = 1, and both 0 and -360 give 6. An angle between two steps or outside
    // the range gives -1.
    const std::map<int, int> table{{0, 6},    {-360, 6}, {-315, 5}, {-270, 4},
                                   {-225, 3}, {-180, 2}, {-135, 1}, {-90, 0},
                                   {-45, 7},  {-30, -1}, {90, -1},  {-361, -1}};
    for (const auto& [angle, piece] : table) {
        EXPECT_EQ(GameController::PieceAtAngle(angle), piece) << angle;
    }
}

TEST_F(WheelTest, WithoutChancesEachPieceWinsAnEighthAndEndsOnItsSectorMinusWholeTurns) {
    GameController& wheel = Open();
    // Turns the authored chances off, which leaves an even draw among the eight sectors.
    wheel.controlResultReward = false;
    constexpr int kSpins = 8000;
    std::array<int, 8> wins{};
    std::set<int> turnsSeen;
    for (int i = 0; i < kSpins; ++i) {
        DrawOnly(wheel);
        // Removing the whole turns leaves the sector: -2250 is -90 after six turns, which is piece
        // 0. The cast to int loses nothing because the sector angles are whole degrees.
        const int piece =
            GameController::PieceAtAngle(static_cast<int>(std::fmod(wheel.finalAngle, 360.0f)));
        ASSERT_GE(piece, 0) << wheel.finalAngle;
        const float turns = (wheel.sectorsAngles[piece] - wheel.finalAngle) / 360.0f;
        // Compared exactly on purpose. The angles are whole numbers small enough for a float to
        // hold without rounding, so a fraction here would mean that the wheel does not end on its
        // sector.
        ASSERT_EQ(turns, std::floor(turns)) << wheel.finalAngle;
        turnsSeen.insert(static_cast<int>(turns));
        ++wins[piece];
    }
    EXPECT_EQ(turnsSeen, (std::set<int>{5, 6, 7}));
    // Within 1.5 points of 12.5 %: about four standard deviations of 8000 spins.
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(wins[i] / static_cast<double>(kSpins), 0.125, 0.015) << "piece " << i;
    }
}

TEST_F(WheelTest, ChancesAreThresholdsAndAFailedDrawRepeatsThePreviousResult) {
    GameController& wheel = Open();
    // Sets the eight chances in piece order, and that order matters: the draw goes to the first
    // piece whose chance is at least the roll.
    auto setChances = [&wheel](std::array<int, 8> chances) {
        for (int i = 0; i < 8; ++i) {
            wheel.PiecesOfWheel[i].rewardChance = chances[i];
        }
    };
    auto drawWith = [&wheel](int roll) {
        // Reseeding fixes the roll as long as GetRewardIndex takes its number from 0 to 99 as its
        // first draw. A draw added in front of it would break these cases.
        engine::Random::Shared().Seed(SeedForRoll(roll));
        return wheel.GetRewardIndex();
    };
    // Every chance below the roll before any success: piece 0.
    setChances({5, 5, 5, 5, 5, 5, 5, 5});
    EXPECT_EQ(drawWith(50), 0);
    setChances({10, 30, 60, 100, 100, 100, 100, 100});
    // With 10, 30, 60, 100 a roll of 35 passes over 10 and 30 and stops at 60, piece 2. Rolls of
    // 10 and 30 show that an equal chance wins, and 99 goes to piece 3, the first of the five with
    // 100.
    const std::map<int, int> rolls{{35, 2}, {10, 0}, {0, 0}, {11, 1}, {30, 1}, {61, 3}, {99, 3}};
    for (const auto& [roll, piece] : rolls) {
        EXPECT_EQ(drawWith(roll), piece) << "roll " << roll;
    }
    // Every chance below the roll after a success: that result again.
    setChances({5, 5, 5, 5, 5, 80, 5, 5});
    EXPECT_EQ(drawWith(70), 5);
    setChances({5, 5, 5, 5, 5, 5, 5, 5});
    // The same kind of chances gave piece 0 at the start of the test. The answer is 5 now because
    // the wheel remembers its last successful draw, so the order of these calls must not change.
    EXPECT_EQ(drawWith(70), 5);

    // The spin uses the draw when the chances rule.
    wheel.controlResultReward = true;
    // Rolls run from 0 to 99, so a chance of -1 can never win and one of 100 always does. Piece 4
    // must come out whatever the generator gives, and no seed is needed.
    setChances({-1, -1, -1, -1, 100, -1, -1, -1});
    for (int i = 0; i < 20; ++i) {
        DrawOnly(wheel);
        EXPECT_EQ(
            GameController::PieceAtAngle(static_cast<int>(std::fmod(wheel.finalAngle, 360.0f))), 4);
    }
}

TEST_F(WheelTest, ASpinStopsOnTheDrawnSectorAndThePiecePaidIsThePieceUnderThePointer) {
    GameController& wheel = Open();
    wheel.controlResultReward = false;
    AllPieces(wheel, RewardEnum::Gold, 0);
    for (int i = 0; i < 8; ++i) {
        wheel.PiecesOfWheel[i].rewardAmount = 10 + i;  // tells the pieces apart
    }
    const std::vector<PieceObject*> pieces = Pieces(wheel);
    // The pieces wrote their texts when they were built. SetValues copies the new amounts into
    // them, so that a pop-up text of 10 to 17 names exactly one piece.
    for (PieceObject* piece : pieces) {
        piece->SetValues(piece->index);
    }
    std::set<int> easesSeen;
    for (int spin = 0; spin < 6; ++spin) {
        const float from = wheel.startAngle;
        wheel.TurnWheel();
        easesSeen.insert(wheel.randomChange);
        // Taken before the first step: the new spin has to go on from the old rest angle,
        // otherwise the wheel would visibly jump when it starts.
        EXPECT_FLOAT_EQ(wheel.WheelAngle(), from) << "each spin starts where the last ended";
        EXPECT_FALSE(wheel.turnButton->interactable);
        const double started = engine::Time::time();
        float last = wheel.WheelAngle();
        // The time limit ends the loop if the wheel never stops; the assertion after it then
        // reports the failure.
        while (wheel.isStarted && engine::Time::time() - started < 6) {
            Step();
            // The angle falls throughout the spin. The small allowance covers float rounding
            // between two steps, not a real turn backwards.
            EXPECT_LE(wheel.WheelAngle(), last + 1e-3f) << "the wheel only turns one way";
            last = wheel.WheelAngle();
        }
        ASSERT_FALSE(wheel.isStarted);
        EXPECT_NEAR(engine::Time::time() - started, 5.0, 0.05) << "five seconds of physics steps";
        EXPECT_FLOAT_EQ(wheel.WheelAngle(), wheel.finalAngle);
        // The whole turns are dropped at rest, so -2250 becomes -90 and the angle does not grow
        // from spin to spin. The next line checks the range PieceAtAngle can work with: 0 down to
        // just above -360.
        EXPECT_EQ(wheel.startAngle, std::fmod(wheel.finalAngle, 360.0f));
        EXPECT_TRUE(wheel.startAngle <= 0 && wheel.startAngle > -360) << wheel.startAngle;
        EXPECT_FALSE(wheel.IsPopupShown()) << "the pop-up waits 0.1 s";
        StepSeconds(0.12);
        ASSERT_TRUE(wheel.IsPopupShown());

        // The piece whose slice now points straight up, at the pointer.
        int under = -1;
        for (int i = 0; i < 8; ++i) {
            const engine::Transform* slice = pieces[i]->transform().GetChild(0);
            // An upright slice may read 359.995 after rounding. Adding 0.01 before the wrap turns
            // that into 0.005, so angles from -0.01 to just under 0.04 count as upright. With 45
            // degrees between slices only one can pass.
            const float z = Wrap360(slice->eulerAngles().z + 0.01f);
            if (z < 0.05f) {
                under = i;
            }
        }
        // Compares the index taken from the table with the slice that is really on top. This
        // catches a table and a layout that are shifted against each other, which the table test
        // alone would not notice.
        EXPECT_EQ(under, wheel.rewardIndex) << "rest angle " << wheel.startAngle;
        EXPECT_EQ(wheel.rewardTextPopup->text, pieces[wheel.rewardIndex]->rewardAmount->text);
        EXPECT_EQ(wheel.rewardImagePopup->sprite,
                  wheel.PiecesOfWheel[wheel.rewardIndex].rewardIcon);
        EXPECT_FALSE(wheel.turnButton->interactable) << "no spin while the pop-up waits";
        wheel.claimButton->onClick.Invoke();
        EXPECT_FALSE(wheel.IsPopupShown());
        EXPECT_TRUE(wheel.turnButton->interactable);
        EXPECT_TRUE(wheel.confetiEffect->isPlaying());
    }
    // Six spins must show at least two eases, so the choice of ease is really drawn and not fixed.
    EXPECT_GE(easesSeen.size(), 2U);
}

TEST_F(WheelTest, TheFirstSpinShowsPieceSixInTheHeaderAndLaterSpinsLeaveIt) {
    GameController& wheel = Open();
    // Changed after the wheel is built and before the first spin, so the 77 also shows that the
    // header is filled by the spin itself. The later change to 5 would appear if a second spin
    // wrote the header again.
    wheel.PiecesOfWheel[6].rewardAmount = 77;
    DrawOnly(wheel);
    EXPECT_TRUE(wheel.rewardTextHeader->gameObject().activeSelf());
    EXPECT_TRUE(wheel.rewardImageHeader->gameObject().activeSelf());
    EXPECT_EQ(wheel.rewardTextHeader->text, "77");
    EXPECT_EQ(wheel.rewardImageHeader->sprite, wheel.PiecesOfWheel[6].rewardIcon);
    EXPECT_FALSE(wheel.firstSpin);
    wheel.PiecesOfWheel[6].rewardAmount = 5;
    DrawOnly(wheel);
    EXPECT_EQ(wheel.rewardTextHeader->text, "77");
}

TEST_F(WheelTest, WhatARestAngleAndAPrizeAmountLeave) {
    struct Case {
        const char* name;
        float sector;  // every sector angle
        int amount;
        bool popup;
        bool interactable;
        bool logged;
    };
    // By the angle table -90 is piece 0, -45 is piece 7 and -30 is no piece. An amount of zero or
    // less opens no pop-up and frees the turn button at once, while an angle of no piece logs a
    // line and leaves the button off.
    for (const Case& c : {Case{"a prize", -90, 5, true, false, false},
                          Case{"nothing to win", -90, 0, false, true, false},
                          Case{"a negative amount", -45, -3, false, true, false},
                          Case{"an angle of no piece", -30, 5, false, false, true}}) {
        SCOPED_TRACE(c.name);
        logs.Clear();
        GameController& wheel = Open();
        // All eight sectors get the same angle, so the wheel rests there whichever sector is
        // drawn.
        wheel.sectorsAngles.fill(c.sector);
        AllPieces(wheel, RewardEnum::Gold, c.amount);
        SpinToRest(wheel);
        EXPECT_EQ(wheel.IsPopupShown(), c.popup);
        EXPECT_EQ(wheel.turnButton->interactable, c.interactable);
        EXPECT_EQ(logs.Contains(engine::LogLevel::Info, GameController::kNoReward), c.logged);
        // The Ref turns false once its object is destroyed, which a plain pointer or reference
        // could not show. The step after the click lets the destruction take place.
        const engine::Ref<GameController> alive(&wheel);
        wheel.closeButton->onClick.Invoke();
        Step();
        EXPECT_FALSE(alive) << "closing destroys the panel";
    }
}

TEST_F(WheelTest, TheLuckyWheelPanelHoldsAFreshWheelEachTimeItOpens) {
    UseBackend("http://127.0.0.1:9");  // nothing listens: the panels work offline
    PlayfabGameController& online = CreateController(Id("panel"), false);
    online.OpenLuckyWheelPanel();
    Step();
    auto* holder = online.LuckyWheelPanel->GetComponent<PanelSpawner>();
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(holder->spawned(), nullptr);
    GameController* first = holder->spawned()->GetComponent<GameController>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->wheelParent->transform().childCount(), 8);
    first->ClosePanel();
    // One frame for the wheel to be destroyed and one for the holder to notice and hide itself.
    Step(2);
    EXPECT_FALSE(online.LuckyWheelPanel->activeSelf()) << "the holder hides with its wheel";
    online.OpenLuckyWheelPanel();
    Step();
    ASSERT_NE(holder->spawned(), nullptr);
    // Eight children and not sixteen: the second opening holds a newly built wheel, not the old
    // one with another set of pieces added.
    EXPECT_EQ(
        holder->spawned()->GetComponent<GameController>()->wheelParent->transform().childCount(),
        8);
}

TEST_F(WheelTest, TheAuthoredMoneyPrizesAreTheOnesTheServerPays) {
    // The settings file the emulator's title uses is read straight from the source tree, so a
    // prize changed on one side only fails here instead of being refused when a player claims it.
    const std::filesystem::path file =
        std::filesystem::path(VANTREL_SOURCE_DIR) / "backend" / "emulator" / "title-settings.json";
    const nlohmann::json title = nlohmann::json::parse(std::ifstream(file));
    const auto& data = title.at("internalData");
    const std::vector<int> prizes = data.at("wheelPrizes").get<std::vector<int>>();
    GameController& wheel = Open();
    int money = 0;
    for (const PieceFeatures& piece : wheel.PiecesOfWheel) {
        if (piece.rewardCategory != RewardEnum::Money) {
            continue;
        }
        ++money;
        EXPECT_NE(std::find(prizes.begin(), prizes.end(), piece.rewardAmount), prizes.end())
            << piece.rewardAmount << " sats is not in the server's prize table";
        // A prize can be in the table and still be above the most that one call may add, so the
        // limit is checked separately.
        EXPECT_LE(piece.rewardAmount, data.at("maxPointsPerCall").get<int>());
    }
    // Without a money piece the loop would check nothing and the test would pass for no reason.
    EXPECT_GT(money, 0);
}

class WheelPaymentTest : public WheelTest {
  protected:
    void SetUp() override {
        if (!EmulatorRunning()) {
            // A fatal failure in SetUp makes GoogleTest skip the test body, so a backend that did
            // not start is reported once with its own error instead of as a series of timeouts.
            GTEST_FAIL() << testing::Emulator::Shared().error();
        }
        UseBackend();
    }
    HomeScreen& StartAdverts() {
        // Reachability and both ids are set before the step that gives HomeScreen its first frame,
        // so the adverts start up with them in place.
        engine::ReachabilityProbe::SetCurrent(
            engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        auto* ads = world().CreateObject("HomeScreen")->AddComponent<HomeScreen>();
        ads->sdkKey = "key";
        ads->RewardedAdUnitId = "rewarded";
        Step();
        return *ads;
    }
    void Rewarded() {
        // Plays the part of the advert network reporting a finished rewarded advert. It can be
        // called without an advert on screen, which the payment test uses for a double report.
        network.Fire().rewardReceived({"Reward", 1}, testing_support::ScriptedAdNetwork::Info(
                                                         engine::AdFormat::Rewarded, "rewarded"));
    }
    // `ready` decides per format whether an advert can be shown, and `shows` counts the ones that
    // were.
    testing_support::ScriptedAdNetwork network;
};

TEST_F(WheelPaymentTest, AMoneyPieceOfFiftyPaysFiftyOnceByEitherButton) {
    StartAdverts();
    PlayfabGameController& online = CreateController(Id("fifty"));
    GameController& wheel = Open();
    AllPieces(wheel, RewardEnum::Money, 50);

    // The claim button.
    SpinToRest(wheel);
    ASSERT_TRUE(wheel.IsPopupShown());
    wheel.claimButton->onClick.Invoke();
    // The balance changes when the backend answers, so the test pumps until it does. The Settle
    // calls further down do the opposite job and give an unwanted second payment time to arrive.
    ASSERT_TRUE(Pump([&] { return online.Totalsats == 50; })) << online.Totalsats;
    wheel.ClaimReward();  // the pop-up is gone: nothing more to pay
    Settle();
    EXPECT_EQ(online.Totalsats, 50);
    EXPECT_EQ(wheel.messageText->text, "+50 sats");

    // The advert button: paid when the advert's reward arrives, once.
    SpinToRest(wheel);
    ASSERT_TRUE(wheel.IsPopupShown());
    // Without a ready advert the pop-up has to stay open, or the player would lose the prize
    // without having been paid by either button.
    network.ready[engine::AdFormat::Rewarded] = false;
    wheel.adButton->onClick.Invoke();
    EXPECT_EQ(network.shows[engine::AdFormat::Rewarded], 0) << "no advert ready: nothing happens";
    EXPECT_TRUE(wheel.IsPopupShown());
    network.ready[engine::AdFormat::Rewarded] = true;
    wheel.adButton->onClick.Invoke();
    EXPECT_EQ(network.shows[engine::AdFormat::Rewarded], 1);
    EXPECT_EQ(RewardLedger::PendingCode(), GameController::kRewardCode);
    Settle();
    EXPECT_EQ(online.Totalsats, 50) << "nothing is paid before the advert pays";
    Rewarded();
    EXPECT_FALSE(wheel.IsPopupShown());
    ASSERT_TRUE(Pump([&] { return online.Totalsats == 100; })) << online.Totalsats;
    // The first report closed the pop-up and settled the prize. Neither a repeated report nor a
    // late press of the claim button may add to the 50 + 50 already paid.
    Rewarded();  // a second report of the same advert
    wheel.claimButton->onClick.Invoke();
    Settle();
    EXPECT_EQ(online.Totalsats, 100);
}

TEST_F(WheelPaymentTest, TheServersRefusalIsShownOnTheWheel) {
    PlayfabGameController& online = CreateController(Id("refused"));
    GameController& wheel = Open();
    // The client does not check the amount itself: 7 is sent, and the text shown on the wheel is
    // the server's answer.
    AllPieces(wheel, RewardEnum::Money, 7);  // not a prize of the server's table
    SpinToRest(wheel);
    wheel.ClaimReward();
    ASSERT_TRUE(Pump([&] { return !wheel.messageText->text.empty(); }));
    EXPECT_EQ(wheel.messageText->text, "7 sats is not a prize of the wheel.");
    Settle();
    EXPECT_EQ(online.Totalsats, 0);
    EXPECT_TRUE(wheel.turnButton->interactable);

    // Signed out (no controller): said at once, nothing sent.
    engine::Destroy(&online.gameObject());
    Step();
    SpinToRest(wheel);
    wheel.ClaimReward();
    // Read straight after the call, without pumping, because no answer is awaited when there is no
    // controller. The step after Destroy is needed so that the controller is really gone by then.
    EXPECT_EQ(wheel.messageText->text,
              "Not connected: the sats could not be added. Try again online.");
}

}  // namespace
}  // namespace game::FortuneWheel
