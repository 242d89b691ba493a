/*
 * Runs the sound manager prefab in silent mode and checks which of its sources play, with the
 * saved sound setting on and off. A table pairs each play call with the source it should start, so
 * the same checks run over all of them, and the count of playing sources under the manager reveals
 * stray or overlapping sounds. The setting and the audio mode are shared beyond a single test, so
 * the fixture sets both before the prefab is made and puts them back at the end.
 */
#include "game/level/AudioManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/core/Resources.h"
#include "game/data/SaveData.h"
#include "tests/support/WorldFixture.h"

namespace game {
namespace {

using engine::AudioSource;
using engine::Ref;

// The authored sound manager, as the game scene places it, on the silent audio backend (which
// keeps each sound's length on the virtual clock).
class AudioManagerTest : public engine::testing::WorldFixture {
  protected:
    // Mode and setting are in place before the prefab is instantiated, so nothing in its start-up
    // runs under the old ones. If the prefab does not load, manager stays null, and the tests
    // assert on it before they use it.
    AudioManagerTest() {
        engine::AudioSystem::SetDefaultMode(engine::AudioMode::Silent);
        SaveData::SetSound(true);
        engine::GameObject* prefab = engine::Resources::Load("Prefabs/AudioManager");
        if (prefab != nullptr) {
            manager = engine::Instantiate(*prefab)->GetComponent<AudioManager>();
        }
    }
    // Both settings are reached through static calls, so a test that ends with sound off could
    // otherwise hand that on to the next one.
    ~AudioManagerTest() override {
        SaveData::SetSound(true);
        engine::AudioSystem::SetDefaultMode(engine::AudioMode::Auto);
    }

    // Needs a non-null manager. A field with no source assigned comes back as a null entry, which
    // the caller has to check.
    std::vector<AudioSource*> Sources() const {
        return {manager->backgroundMusic.Get(),     manager->tokenSound.Get(),
                manager->scoreSound.Get(),          manager->deathSound.Get(),
                manager->buttonClickSound.Get(),    manager->skinSwitchSound.Get(),
                manager->notEnoughTokenSound.Get(), manager->clearedSound.Get(),
                manager->shootSound.Get()};
    }
    // Sources playing under the manager, copies included.
    int Playing() const {
        // Only the manager's own hierarchy is searched, which is enough for shots because their
        // copies become children of the manager.
        int count = 0;
        for (AudioSource* s : manager->gameObject().GetComponentsInChildren<AudioSource>()) {
            count += s->isPlaying() ? 1 : 0;
        }
        return count;
    }

    AudioManager* manager = nullptr;
};

// The lambdas capture nothing, so they convert to plain function pointers. The source is looked up
// from the manager on each call because every test has a manager of its own.
struct Operation {
    const char* name;
    void (*play)(AudioManager&);
    AudioSource* (*source)(AudioManager&);
};
const Operation kPlays[] = {
    {"PlayBackgroundMusic", [](AudioManager& m) { m.PlayBackgroundMusic(); },
     [](AudioManager& m) { return m.backgroundMusic.Get(); }},
    {"TokenSound", [](AudioManager& m) { m.TokenSound(); },
     [](AudioManager& m) { return m.tokenSound.Get(); }},
    {"ScoreSound", [](AudioManager& m) { m.ScoreSound(); },
     [](AudioManager& m) { return m.scoreSound.Get(); }},
    {"DeathSound", [](AudioManager& m) { m.DeathSound(); },
     [](AudioManager& m) { return m.deathSound.Get(); }},
    {"ButtonClickSound", [](AudioManager& m) { m.ButtonClickSound(); },
     [](AudioManager& m) { return m.buttonClickSound.Get(); }},
    {"SkinSwitchSound", [](AudioManager& m) { m.SkinSwitchSound(); },
     [](AudioManager& m) { return m.skinSwitchSound.Get(); }},
    {"NotEnoughTokenSound", [](AudioManager& m) { m.NotEnoughTokenSound(); },
     [](AudioManager& m) { return m.notEnoughTokenSound.Get(); }},
    {"ClearedSound", [](AudioManager& m) { m.ClearedSound(); },
     [](AudioManager& m) { return m.clearedSound.Get(); }},
    {"ShootSound", [](AudioManager& m) { m.ShootSound(); },
     [](AudioManager& m) { return m.shootSound.Get(); }},
};

TEST_F(AudioManagerTest, TheAuthoredManagerHasEverySourceWithAClipThatLoads) {
    ASSERT_NE(manager, nullptr) << "Prefabs/AudioManager loads";
    for (AudioSource* source : Sources()) {
        ASSERT_NE(source, nullptr);
        EXPECT_NE(source->clip(), nullptr) << source->gameObject().name();
    }
    EXPECT_TRUE(manager->backgroundMusic->loop) << "the music loops";
    ASSERT_FALSE(manager->audioKills.empty());
    for (const std::string& kill : manager->audioKills) {
        // The death source holds one clip at a time, so the variants are set on it in turn; a path
        // that does not load shows as a null clip.
        AudioSource* death = manager->deathSound.Get();
        death->SetClip(kill);
        EXPECT_NE(death->clip(), nullptr) << kill;
    }
}

TEST_F(AudioManagerTest, EveryOperationPlaysItsOwnSourceWithSoundOn) {
    ASSERT_NE(manager, nullptr);
    for (const Operation& op : kPlays) {
        op.play(*manager);
        EXPECT_TRUE(op.source(*manager)->isPlaying()) << op.name;
        EXPECT_EQ(Playing(), 1) << op.name << " plays its source and nothing else";
        // Without this stop the source could still be playing in the next round, and the count
        // there would be 2 instead of 1.
        op.source(*manager)->Stop();
    }
}

TEST_F(AudioManagerTest, WithSoundOffNoOperationMakesASound) {
    ASSERT_NE(manager, nullptr);
    SaveData::SetSound(false);
    // Objects are counted in the whole world, so even a silent copy made outside the manager would
    // be noticed.
    const int objectsBefore = static_cast<int>(world().objects().size());
    for (const Operation& op : kPlays) {
        op.play(*manager);
        op.play(*manager);  // a second shot would otherwise make a copy
        EXPECT_EQ(Playing(), 0) << op.name;
    }
    EXPECT_EQ(static_cast<int>(world().objects().size()), objectsBefore) << "no shot copies";
}

TEST_F(AudioManagerTest, TogglingSoundStartsAndStopsTheMusic) {
    ASSERT_NE(manager, nullptr);
    manager->PlayBackgroundMusic();
    StepSeconds(40);  // longer than the loop: it keeps playing
    EXPECT_TRUE(manager->backgroundMusic->isPlaying());
    // The setting alone is not expected to act on the music here: each change is followed by the
    // call that stops or starts it.
    SaveData::SetSound(false);
    manager->StopBackgroundMusic();
    EXPECT_FALSE(manager->backgroundMusic->isPlaying()) << "stopping works with sound off";
    manager->PlayBackgroundMusic();
    EXPECT_FALSE(manager->backgroundMusic->isPlaying());
    SaveData::SetSound(true);
    manager->PlayBackgroundMusic();
    EXPECT_TRUE(manager->backgroundMusic->isPlaying());
}

TEST_F(AudioManagerTest, RapidShotsOverlapOnCopiesThatLiveOneSecond) {
    ASSERT_NE(manager, nullptr);
    // Taken before the first shot, so that later counts show only copies: shot one plays on the
    // source itself, shots two and three add one child each.
    const std::size_t children = manager->transform().children().size();
    manager->ShootSound();
    Step(3);
    manager->ShootSound();  // the first one still sounds
    Step(3);
    manager->ShootSound();
    EXPECT_EQ(Playing(), 3) << "all three shots are heard at once";
    EXPECT_EQ(manager->transform().children().size(), children + 2) << "two copies";
    // Half a second outlasts the shot's clip but not the 1 s life of a copy, so the sounds are
    // over while both copy objects still exist.
    StepSeconds(0.5);
    EXPECT_EQ(Playing(), 0) << "each shot plays its own length";
    manager->ShootSound();
    EXPECT_EQ(manager->transform().children().size(), children + 2)
        << "a shot after the last one ended plays on the source itself";
    // The later copy was made just before the 0.5 s wait, so its age is now about 0.5 + 0.6 = 1.1
    // s and both copies are due to be gone.
    StepSeconds(0.6);
    EXPECT_EQ(manager->transform().children().size(), children) << "copies go after 1 s";
}

TEST_F(AudioManagerTest, EachDeathSoundDrawsAClipAfreshAndCutsThePreviousOne) {
    ASSERT_NE(manager, nullptr);
    std::set<std::string> drawn;
    // Thirty draws give the variants ample chance to show up, while asking for only four different
    // ones leaves room for repeats.
    for (int i = 0; i < 30; ++i) {
        manager->DeathSound();
        drawn.insert(manager->deathSound->clipPath);
        EXPECT_EQ(Playing(), 1) << "one death sound at a time";
        Step();
    }
    EXPECT_GE(drawn.size(), 4u) << "the variants are drawn, not one fixed clip";
    for (const std::string& clip : drawn) {
        EXPECT_NE(std::find(manager->audioKills.begin(), manager->audioKills.end(), clip),
                  manager->audioKills.end());
    }
}

// Makes its own world instead of using the fixture, so no prefab is loaded and Instance has to
// supply a manager whose source fields are empty. The play calls and the stop must all cope with
// that.
TEST(AudioManagerBareTest, AManagerMadeByInstanceWithoutSourcesStaysQuiet) {
    engine::World world(std::make_unique<engine::VirtualClock>());
    // Sound is on, so the silence comes from the missing sources and not from the setting.
    SaveData::SetSound(true);
    AudioManager* bare = AudioManager::Instance();  // no manager in the scene
    ASSERT_NE(bare, nullptr);
    for (const Operation& op : kPlays) {
        op.play(*bare);
    }
    bare->StopBackgroundMusic();
    EXPECT_TRUE(bare->gameObject().GetComponentsInChildren<AudioSource>().empty());
}

}  // namespace
}  // namespace game
