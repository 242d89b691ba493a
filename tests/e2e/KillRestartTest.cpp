// Progress survives a kill at any moment. Each session below is first played to its end in a
// child process that photographs the saved-data file after every commit; then it is played again
// in children killed by SIGKILL right after chosen commits, and after each kill the game starts
// again on the file it left. The file must pass SQLite's integrity check, hold exactly what had
// been committed before the kill (nothing lost, nothing half-written), and the restarted game
// must pay nothing twice: no balance ends above what the whole session earns.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/prefs/Prefs.h"
#include "game/data/SaveData.h"
#include "game/level/GameController.h"
#include "game/online/HouseAdNetwork.h"
#include "game/screens/HomePanel.h"
#include "game/screens/IngamePanel.h"
#include "game/screens/ItemMissionUI.h"
#include "game/screens/ResultPanel.h"
#include "game/screens/UIManagerSystem.h"
#include "tests/e2e/GameFixture.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/TestSettings.h"

namespace game::testing {
namespace {

using Values = std::map<std::string, std::string>;

// What a saved-data file holds, read with SQLite itself as the next start would read it.
struct FileState {
    std::string integrity;
    Values values;
};

FileState ReadSavedFile(const std::filesystem::path& path) {
    FileState state;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        state.integrity = std::string("cannot open: ") + sqlite3_errmsg(db);
        sqlite3_close(db);
        return state;
    }
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        state.integrity += reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
    sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const auto* value = sqlite3_column_text(statement, 2);
        state.values[reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))] =
            std::to_string(sqlite3_column_int(statement, 1)) + ":" +
            (value != nullptr ? reinterpret_cast<const char*>(value) : "");
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return state;
}

void WriteValues(const std::filesystem::path& path, const Values& values) {
    std::ofstream out(path);
    for (const auto& [key, value] : values) {
        out << key << '\n' << value << '\n';
    }
}

Values ReadValues(const std::filesystem::path& path) {
    Values values;
    std::ifstream in(path);
    std::string key;
    std::string value;
    while (std::getline(in, key) && std::getline(in, value)) {
        values[key] = value;
    }
    return values;
}

// The keys whose values differ between two photographs: what one commit wrote.
std::string Changed(const Values& before, const Values& after) {
    std::string out;
    for (const auto& [key, value] : after) {
        const auto found = before.find(key);
        if (found == before.end() || found->second != value) {
            out += (out.empty() ? "" : ", ") + key + "=" + value;
        }
    }
    for (const auto& [key, value] : before) {
        if (after.find(key) == after.end()) {
            out += (out.empty() ? "" : ", ") + key + " removed";
        }
    }
    return out.empty() ? "(nothing changed)" : out;
}

int IntValue(const Values& values, const std::string& key) {
    const auto found = values.find(key);
    if (found == values.end()) {
        return 0;
    }
    const auto colon = found->second.find(':');
    return std::atoi(found->second.c_str() + colon + 1);
}

// The balances a restart could pay a second time.
const char* const kBalances[] = {"Gem", "Key"};

// A point of a session from which some of what it earns is the player's whatever happens: once
// `reached` holds for a commit, a restart after a kill at that commit or later keeps at least
// `share` of the gems the whole session ends with.
struct Milestone {
    const char* what;
    std::function<bool(const Values&)> reached;
    double share;
};

class KillRestartTest : public GameFixture {
  protected:
    using Session = std::function<void(KillRestartTest&)>;

    // Plays `session` in a child process. With `photos` set, the child photographs the file
    // into that folder after each commit (1, 2, ...) and writes the count into "count"; with
    // `killAt` above 0 it kills itself by SIGKILL right after that commit. Returns the wait
    // status.
    int PlayInChild(const Session& session, const std::filesystem::path& photos, int killAt) {
        // A child inherits the failures recorded so far; only its own count.
        const auto failures = [] {
            return ::testing::UnitTest::GetInstance()
                ->current_test_info()
                ->result()
                ->total_part_count();
        };
        const int failuresBefore = failures();
        const pid_t child = ::fork();
        if (child == 0) {
            int commits = 0;
            afterPrefsOpen = [&] {
                engine::Prefs::Store().SetCommitObserver([&] {
                    ++commits;
                    if (!photos.empty()) {
                        WriteValues(photos / std::to_string(commits),
                                    ReadSavedFile(prefsFile).values);
                    }
                    if (commits == killAt) {
                        ::raise(SIGKILL);
                    }
                });
            };
            session(*this);
            if (!photos.empty()) {
                std::ofstream(photos / "count") << commits;
            }
            ::_exit(failures() > failuresBefore ? 4 : 0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return status;
    }

    void RemoveSavedFile() {
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::filesystem::remove(prefsFile.string() + suffix);
        }
    }

    // The next start after a kill: the game boots on the file, stays on its first screen for two
    // seconds (rewards owed are paid then) and is closed.
    static void StartAgain(KillRestartTest& test) {
        test.Boot();
        test.StepSeconds(3);
    }

    // Every commit of `session` up to `maxKills` of them (spread evenly, the first and the last
    // always among them) is a moment to kill the game at.
    void KillAtEveryMoment(const Session& session, int maxKills,
                           const std::vector<Milestone>& milestones) {
        testing_support::ScratchDir dir;
        const std::filesystem::path photos = dir.File("photos");
        std::filesystem::create_directories(photos);
        RemoveSavedFile();
        const int played = PlayInChild(session, photos, 0);
        ASSERT_TRUE(WIFEXITED(played) && WEXITSTATUS(played) == 0)
            << "the session did not play to its end (status " << played << ")";
        int commits = 0;
        std::ifstream(photos / "count") >> commits;
        ASSERT_GT(commits, 0);
        const Values finalValues = ReadValues(photos / std::to_string(commits));

        std::vector<int> moments;
        const int kills = std::min(commits, maxKills);
        for (int i = 0; i < kills; ++i) {
            const int moment = kills == 1 ? commits : 1 + i * (commits - 1) / (kills - 1);
            if (moments.empty() || moments.back() != moment) {
                moments.push_back(moment);
            }
        }
        std::printf("%d commits; killing after each of %zu of them\n", commits, moments.size());
        for (const int moment : moments) {
            const Values before =
                moment > 1 ? ReadValues(photos / std::to_string(moment - 1)) : Values{};
            const Values committed = ReadValues(photos / std::to_string(moment));
            const Milestone* passed = nullptr;
            for (int c = 1; c <= moment; ++c) {
                const Values photo = ReadValues(photos / std::to_string(c));
                for (const Milestone& m : milestones) {
                    if ((passed == nullptr || m.share > passed->share) && m.reached(photo)) {
                        passed = &m;
                    }
                }
            }
            const std::string what = "killed after commit " + std::to_string(moment) + " of " +
                                     std::to_string(commits) + ": " + Changed(before, committed);
            std::printf("  %s\n", what.c_str());
            SCOPED_TRACE(what);
            RemoveSavedFile();
            const int status = PlayInChild(session, {}, moment);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
                << "the replay did not reach that commit (status " << status << ")";

            const FileState killed = ReadSavedFile(prefsFile);
            EXPECT_EQ(killed.integrity, "ok");
            EXPECT_EQ(killed.values, committed) << "the file differs from what was committed";

            const int restarted = PlayInChild(&KillRestartTest::StartAgain, {}, 0);
            ASSERT_TRUE(WIFEXITED(restarted) && WEXITSTATUS(restarted) == 0)
                << "the game did not start again (status " << restarted << ")";
            const FileState after = ReadSavedFile(prefsFile);
            EXPECT_EQ(after.integrity, "ok");
            for (const char* balance : kBalances) {
                EXPECT_GE(IntValue(after.values, balance), IntValue(committed, balance))
                    << balance << " lost at the restart";
                EXPECT_LE(IntValue(after.values, balance), IntValue(finalValues, balance))
                    << balance << " above what the whole session earns: paid twice";
            }
            if (passed != nullptr) {
                EXPECT_GE(IntValue(after.values, SaveData::gem),
                          static_cast<int>(passed->share * IntValue(finalValues, SaveData::gem)))
                    << "gems lost although " << passed->what;
            }
            EXPECT_GE(IntValue(after.values, SaveData::levelUnlocked),
                      IntValue(committed, SaveData::levelUnlocked));
        }
    }

    // Wins level 1 and collects, plays into level 2 and goes home.
    static void WinCollectAndGoHome(KillRestartTest& test) {
        HomePanel& home = test.BootToHome();
        ResultPanel* result = test.PlayAndWinLevelOne(home);
        ASSERT_NE(result, nullptr);
        ASSERT_TRUE(test.TapOn(result->buttonCollect->gameObject()));
        test.StepSeconds(1.6);  // the first level leads straight into the second
        auto* ingame = UIManagerSystem::Instance()->GetPanel<IngamePanel>();
        ASSERT_TRUE(test.TapOn(ingame->homeButton->gameObject()));
        test.StepSeconds(1);
    }

    // The shipped advert units, but for the app-open and interstitial adverts, which would cover
    // the screens a session taps.
    static void UseShippedRewardedAdverts(KillRestartTest& test) {
        const std::string overrides = test.prefsFile.string() + ".settings.json";
        std::ofstream(overrides) << R"({"ads": {"appOpenUnitId": "", "interstitialUnitId": ""}})";
        ASSERT_TRUE(
            testing_support::UseSettings(testing_support::ShippedSettingsFile(), overrides));
    }

    // Sits out a rewarded house advert when one covers the game, and closes it.
    static void WatchTheAdvertIfShown(KillRestartTest& test) {
        auto* house = test.world().FindObjectOfType<HouseAdNetwork>();
        if (house == nullptr || !house->fullscreen || !house->fullscreen->activeInHierarchy()) {
            return;
        }
        test.StepSeconds(15.2);
        EXPECT_TRUE(test.TapOn(*house->closeButton));
        test.Step();
    }

    // On the home screen, taps each mission row's button in turn, three rounds: claims what is
    // finished and watches the advert of a watch-a-video mission.
    static void ClaimTheMissions(KillRestartTest& test) {
        UseShippedRewardedAdverts(test);
        HomePanel& home = test.BootToHome();
        test.StepSeconds(1.5);  // the rewarded advert is loaded
        TapTheMissionRows(test, home);
    }

    // Wins level 1 without a hit, which finishes a mission, collects and claims it at home.
    static void WinAndClaimTheMission(KillRestartTest& test) {
        WinCollectAndGoHome(test);
        HomePanel* home = UIManagerSystem::Instance()->GetPanel<HomePanel>();
        ASSERT_NE(home, nullptr);
        TapTheMissionRows(test, *home);
    }

    static void TapTheMissionRows(KillRestartTest& test, HomePanel& home) {
        for (int round = 0; round < 3; ++round) {
            for (const engine::Ref<ItemMissionUI>& row : home.itemMissionUIs) {
                if (row && row->buttonClaim && test.TapOn(row->buttonClaim->gameObject())) {
                    test.StepSeconds(0.2);
                    WatchTheAdvertIfShown(test);
                    test.StepSeconds(1.5);  // the coins fly
                }
            }
        }
    }

    // Wins level 2, doubles its gems with the rewarded house advert, and collects.
    static void WinDoubleAndCollect(KillRestartTest& test) {
        test.afterPrefsOpen = [&test, observe = test.afterPrefsOpen] {
            observe();
            if (!engine::Prefs::HasKey(SaveData::levelUnlocked)) {
                SaveData::SetLevelUnlocked(1);  // the doubling is offered from the second level
            }
        };
        UseShippedRewardedAdverts(test);
        HomePanel& home = test.BootToHome();
        test.StepSeconds(1.5);  // the rewarded advert is loaded
        ResultPanel* result = test.PlayAndWin(home);
        ASSERT_NE(result, nullptr);
        ASSERT_TRUE(test.TapOn(result->buttonCollectX2->gameObject())) << "x2 is not offered";
        test.Step();
        WatchTheAdvertIfShown(test);
        ASSERT_TRUE(test.TapOn(result->buttonCollect->gameObject()));
        test.StepSeconds(1.6);
    }
};

TEST_F(KillRestartTest, AWonLevelCollectedAndLeftKeepsEveryCommittedStep) {
    KillAtEveryMoment(
        &KillRestartTest::WinCollectAndGoHome, 12,
        {{"the level was won",
          [](const Values& v) { return IntValue(v, SaveData::levelUnlocked) >= 1; }, 1.0}});
}

TEST_F(KillRestartTest, DoubledGemsArePaidOnceWhereverTheGameIsKilled) {
    KillAtEveryMoment(
        &KillRestartTest::WinDoubleAndCollect, 12,
        {{"the level was won",
          [](const Values& v) { return IntValue(v, SaveData::levelUnlocked) >= 2; }, 0.5},
         {"the advert's reward was earned",
          [](const Values& v) { return IntValue(v, "RewardEarned") == 3; }, 1.0}});
}

TEST_F(KillRestartTest, MissionClaimsAndTheWatchVideoRewardArePaidOnce) {
    KillAtEveryMoment(&KillRestartTest::ClaimTheMissions, 12, {});
    KillAtEveryMoment(&KillRestartTest::WinAndClaimTheMission, 12, {});
}

}  // namespace
}  // namespace game::testing
