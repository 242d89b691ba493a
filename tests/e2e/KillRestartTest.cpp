// Progress survives a kill at any moment. Each session below is first played to its end in a
// child process that photographs the saved-data file after every commit and at chosen points
// between commits (mid-level, a payout request on its way); then it is played again in children
// killed by SIGKILL right at chosen moments, and after each kill the game starts again on the
// file it left. The file must pass SQLite's integrity check, hold exactly what had been
// committed before the kill (nothing lost, nothing half-written), the restarted game must keep
// every skin owned and pay nothing twice: no balance ends above the most it reaches from that
// moment to the end of the session.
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
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/net/HttpSystem.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "game/data/SaveData.h"
#include "game/data/SkinSoftData.h"
#include "game/level/GameController.h"
#include "game/online/HouseAdNetwork.h"
#include "game/online/PlayfabGameController.h"
#include "game/online/ZBDLoginController.h"
#include "game/screens/GifBoxPanel.h"
#include "game/screens/HomePanel.h"
#include "game/screens/IngamePanel.h"
#include "game/screens/ItemMissionUI.h"
#include "game/screens/PrizeBoxPanel.h"
#include "game/screens/ResultPanel.h"
#include "game/screens/SlotPrizeBox.h"
#include "game/screens/UIManagerSystem.h"
#include "game/shop/ShopPanel.h"
#include "tests/e2e/GameFixture.h"
#include "tests/game/online/Emulator.h"
#include "tests/support/NetworkPump.h"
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

// The skins a photograph's skin record owns.
std::vector<int> OwnedSkins(const Values& values) {
    const auto found = values.find(SaveData::skinRecordKey);
    if (found == values.end()) {
        return {};
    }
    const auto colon = found->second.find(':');
    engine::Result<SkinSoftData> record =
        SkinSoftData::FromJson(std::string_view(found->second).substr(colon + 1));
    return record ? record->listSkins() : std::vector<int>{};
}

bool Owns(const Values& values, int skin) {
    const std::vector<int> owned = OwnedSkins(values);
    return std::find(owned.begin(), owned.end(), skin) != owned.end();
}

// The backend's notice of a withdrawal whose payment it could not confirm yet.
const char* const kStillChecking =
    "Your last withdrawal is still being confirmed by ZEBEDEE. Please try again in a moment.";

// The balances a restart could pay a second time.
const char* const kBalances[] = {"Gem", "Key"};

// A point of a session from which something is the player's whatever happens: once `reached`
// holds for a photograph, or the session has passed the mark `mark`, a restart after a kill at
// that moment or later must satisfy `kept` (given the values after the restart and those the
// whole session ends with); it returns what was lost, or an empty text.
struct Milestone {
    using Kept = std::function<std::string(const Values& after, const Values& final)>;
    Milestone(const char* what, std::function<bool(const Values&)> reached, Kept kept)
        : what(what), reached(std::move(reached)), kept(std::move(kept)) {}
    Milestone(const char* what, const char* mark, Kept kept)
        : what(what), mark(mark), kept(std::move(kept)) {}

    const char* what;
    std::function<bool(const Values&)> reached;
    const char* mark = nullptr;
    Kept kept;
};

// At least `share` of the gems the whole session ends with.
std::function<std::string(const Values&, const Values&)> GemsKept(double share) {
    return [share](const Values& after, const Values& final) {
        const int least = static_cast<int>(share * IntValue(final, SaveData::gem));
        const int gems = IntValue(after, SaveData::gem);
        return gems >= least ? std::string()
                             : std::to_string(gems) + " gems, below " + std::to_string(least);
    };
}

// At least `least` gems.
std::function<std::string(const Values&, const Values&)> GemsAtLeast(int least) {
    return [least](const Values& after, const Values&) {
        const int gems = IntValue(after, SaveData::gem);
        return gems >= least ? std::string()
                             : std::to_string(gems) + " gems, below " + std::to_string(least);
    };
}

class KillRestartTest : public GameFixture {
  protected:
    using Session = std::function<void(KillRestartTest&)>;

    // How a session is played, killed and checked.
    struct Plan {
        Plan(Session played, int kills, std::vector<Milestone> kept)
            : session(std::move(played)), maxKills(kills), milestones(std::move(kept)) {}

        Session session;
        // At most this many commits are moments to kill at (spread evenly, the first and the
        // last always among them); every point the session marks is one as well.
        int maxKills = 12;
        std::vector<Milestone> milestones;
        // The next start after a kill.
        Session restart = &KillRestartTest::StartAgain;
        // More checks after a restart, given what was committed at the kill and what the
        // restart left.
        std::function<void(const Values& committed, const Values& after)> afterRestart;
        // Keys whose values differ from one play to the next (a random sign-in secret, a time of
        // day told by a server): the file after a kill holds them where the photograph does,
        // with whatever value.
        std::set<std::string> unsteady;
        // A rule every commit of the session keeps, given the photographs before and after it:
        // what was wrong, or an empty text.
        std::function<std::string(const Values& before, const Values& after)> eachCommit;
    };

    // The harness's observer of a child's moments (commits and marks).
    std::function<void(const std::string&)> moment;
    // A folder of its own for each play of a session and the restart after it (the same for
    // both), for what a session keeps outside the saved data.
    std::filesystem::path runDir;
    // The test's own process, whose children play the sessions.
    const pid_t harness = ::getpid();

    // A moment of the session between commits that the harness may kill at: the test's
    // observer photographs the file and may kill the game here as after a commit.
    void Mark(const std::string& what) {
        if (moment) {
            moment(what);
        }
    }

    // Plays `session` in a child process. With `photos` set, the child photographs the file
    // into that folder as the session opens it (0) and at each moment (1, 2, ...; N.what says
    // what the moment was) and writes the count into "count"; with `killAt` above 0 it kills itself
    // by SIGKILL right at that moment. Returns the wait status.
    int PlayInChild(const Session& session, const std::filesystem::path& photos, int killAt) {
        // A child inherits the failures recorded so far; only its own count.
        const auto failures = [] {
            return ::testing::UnitTest::GetInstance()
                ->current_test_info()
                ->result()
                ->total_part_count();
        };
        const int failuresBefore = failures();
        std::fflush(stdout);
        const pid_t child = ::fork();
        if (child == 0) {
            int moments = 0;
            moment = [&](const std::string& what) {
                ++moments;
                if (!photos.empty()) {
                    WriteValues(photos / std::to_string(moments), ReadSavedFile(prefsFile).values);
                    std::ofstream(photos / (std::to_string(moments) + ".what")) << what;
                }
                if (moments == killAt) {
                    ::raise(SIGKILL);
                }
            };
            afterPrefsOpen = [this, &photos, &moments] {
                if (!photos.empty() && moments == 0) {
                    WriteValues(photos / "0", ReadSavedFile(prefsFile).values);
                }
                engine::Prefs::Store().SetCommitObserver([this] { moment("commit"); });
            };
            session(*this);
            if (!photos.empty()) {
                std::ofstream(photos / "count") << moments;
            }
            std::fflush(stdout);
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

    static std::string ReadText(const std::filesystem::path& path) {
        std::ifstream in(path);
        std::string text;
        std::getline(in, text);
        return text;
    }

    // Plays the plan's session once to photograph its moments, then kills it at each chosen
    // moment and starts the game again on what the kill left.
    void KillAtEveryMoment(const Plan& plan) {
        testing_support::ScratchDir dir;
        const std::filesystem::path photos = dir.File("photos");
        std::filesystem::create_directories(photos);
        RemoveSavedFile();
        runDir = dir.File("played");
        std::filesystem::create_directories(runDir);
        const int played = PlayInChild(plan.session, photos, 0);
        ASSERT_TRUE(WIFEXITED(played) && WEXITSTATUS(played) == 0)
            << "the session did not play to its end (status " << played << ")";
        int count = 0;
        std::ifstream(photos / "count") >> count;
        ASSERT_GT(count, 0);
        std::vector<Values> photo(count + 1);
        std::vector<std::string> what(count + 1);
        std::vector<int> commits;
        std::vector<int> moments;
        photo[0] = ReadValues(photos / "0");  // the file as the session found it
        for (int m = 1; m <= count; ++m) {
            photo[m] = ReadValues(photos / std::to_string(m));
            what[m] = ReadText(photos / (std::to_string(m) + ".what"));
            (what[m] == "commit" ? commits : moments).push_back(m);
        }
        const Values& finalValues = photo[count];
        if (plan.eachCommit) {
            for (const int c : commits) {
                EXPECT_EQ(plan.eachCommit(photo[c - 1], photo[c]), "")
                    << "commit " << c << ": " << Changed(photo[c - 1], photo[c]);
            }
        }
        const int kills = std::min(static_cast<int>(commits.size()), plan.maxKills);
        for (int i = 0; i < kills; ++i) {
            const int last = static_cast<int>(commits.size()) - 1;
            moments.push_back(commits[kills == 1 ? last : i * last / (kills - 1)]);
        }
        std::sort(moments.begin(), moments.end());
        moments.erase(std::unique(moments.begin(), moments.end()), moments.end());
        std::printf("%zu commits; killing at %zu moments\n", commits.size(), moments.size());
        for (const int m : moments) {
            const Values& committed = photo[m];
            const std::string label = what[m] == "commit"
                                          ? "after commit " + std::to_string(m) + " of " +
                                                std::to_string(count) + ": " +
                                                Changed(photo[m - 1], committed)
                                          : "at moment " + std::to_string(m) + " of " +
                                                std::to_string(count) + ", " + what[m];
            std::printf("  killed %s\n", label.c_str());
            SCOPED_TRACE("killed " + label);
            RemoveSavedFile();
            runDir = dir.File("killed-" + std::to_string(m));
            std::filesystem::create_directories(runDir);
            const int status = PlayInChild(plan.session, {}, m);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
                << "the replay did not reach that moment (status " << status << ")";

            const FileState killed = ReadSavedFile(prefsFile);
            EXPECT_EQ(killed.integrity, "ok");
            Values steadyKilled = killed.values;
            Values steadyCommitted = committed;
            for (const std::string& key : plan.unsteady) {
                for (Values* values : {&steadyKilled, &steadyCommitted}) {
                    if (values->count(key) != 0) {
                        (*values)[key] = "(any)";
                    }
                }
            }
            EXPECT_EQ(steadyKilled, steadyCommitted) << "the file differs from what was committed";

            const int restarted = PlayInChild(plan.restart, {}, 0);
            ASSERT_TRUE(WIFEXITED(restarted) && WEXITSTATUS(restarted) == 0)
                << "the game did not start again (status " << restarted << ")";
            const FileState after = ReadSavedFile(prefsFile);
            EXPECT_EQ(after.integrity, "ok");
            for (const char* balance : kBalances) {
                int most = 0;
                for (int later = m; later <= count; ++later) {
                    most = std::max(most, IntValue(photo[later], balance));
                }
                EXPECT_GE(IntValue(after.values, balance), IntValue(committed, balance))
                    << balance << " lost at the restart";
                EXPECT_LE(IntValue(after.values, balance), most)
                    << balance << " above the most the session reaches from here: paid twice";
            }
            for (const int skin : OwnedSkins(committed)) {
                EXPECT_TRUE(Owns(after.values, skin)) << "skin " << skin << " lost at the restart";
            }
            for (const Milestone& milestone : plan.milestones) {
                bool reached = false;
                for (int c = 1; c <= m && !reached; ++c) {
                    reached =
                        milestone.reached ? milestone.reached(photo[c]) : what[c] == milestone.mark;
                }
                if (reached) {
                    EXPECT_EQ(milestone.kept(after.values, finalValues), "")
                        << "lost although " << milestone.what;
                }
            }
            EXPECT_GE(IntValue(after.values, SaveData::levelUnlocked),
                      IntValue(committed, SaveData::levelUnlocked));
            if (plan.afterRestart) {
                plan.afterRestart(committed, after.values);
            }
        }
    }

    // The moments in the middle of a level are moments to kill at.
    static void MarkMidLevel(KillRestartTest& test) {
        test.midLevel = [&test] { test.Mark("mid-level"); };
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

    // The next start after a kill, by a player who claims what the home screen's missions
    // offer: a claim paid before the kill must not be offered again.
    static void StartAgainAndClaim(KillRestartTest& test) {
        HomePanel& home = test.BootToHome();
        test.StepSeconds(1);
        TapTheMissionRows(test, home);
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
        MarkMidLevel(test);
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

    // Writes `preset` into the fresh saved data before the session's first moment.
    static void Preset(KillRestartTest& test, std::function<void()> preset) {
        test.afterPrefsOpen = [observe = test.afterPrefsOpen, preset = std::move(preset)] {
            preset();
            observe();
        };
    }

    // With 15000 gems, two random unlocks in the shop (5000 gems, then 10000), each killed
    // during its highlight run as well, then back home.
    static void UnlockTwoSkinsInTheShop(KillRestartTest& test) {
        Preset(test, [] { SaveData::SetGem(15000); });
        HomePanel& home = test.BootToHome();
        ASSERT_TRUE(test.TapOn(home.buttonShop->gameObject()));
        test.Step();
        auto* shop = test.world().FindObjectOfType<ShopPanel>();
        ASSERT_NE(shop, nullptr);
        ASSERT_TRUE(shop->gameObject().activeInHierarchy()) << "the shop opens";
        for (int unlock = 0; unlock < 2; ++unlock) {
            ASSERT_TRUE(test.TapOn(shop->btnUnlockRandom->gameObject()));
            test.StepSeconds(0.5);
            test.Mark("during the random unlock's highlight run");
            test.StepSeconds(1.5);
        }
        ASSERT_TRUE(test.TapOn(shop->closeButton->gameObject()));
        test.StepSeconds(0.5);
    }

    // Opens the gift box shown above the result, marks its animation, and waits until it goes.
    static void OpenTheGiftBox(KillRestartTest& test) {
        auto* gift = test.world().FindObjectOfType<GifBoxPanel>();
        ASSERT_NE(gift, nullptr);
        ASSERT_TRUE(test.TapOn(gift->buttonOpen->gameObject())) << "the gift box is offered";
        test.StepSeconds(0.5);
        test.Mark("during the gift box's opening");
        test.StepSeconds(5);
        EXPECT_FALSE(gift->gameObject().activeInHierarchy()) << "the gift box goes";
    }

    // The third level, a gem gift, won with three keys: the gift box opened, the level's gems
    // collected, and in the prize box that follows three chests, the three extra keys and three
    // chests more.
    static void OpenAGemGiftAndThePrizeBox(KillRestartTest& test) {
        Preset(test, [] {
            SaveData::SetLevelUnlocked(2);
            SaveData::SetKey(3);
        });
        MarkMidLevel(test);
        HomePanel& home = test.BootToHome();
        ResultPanel* result = test.PlayAndWin(home);
        ASSERT_NE(result, nullptr);
        OpenTheGiftBox(test);
        ASSERT_TRUE(test.TapOn(result->buttonCollect->gameObject()));
        test.StepSeconds(1.2);
        auto* prize = test.world().FindObjectOfType<PrizeBoxPanel>();
        ASSERT_TRUE(prize != nullptr && prize->gameObject().activeInHierarchy())
            << "three keys open the prize box";
        test.Mark("the prize box just opened");
        for (int chest = 0; chest < PrizeBoxPanel::kOpenings; ++chest) {
            if (chest == PrizeBoxPanel::kKeys) {
                ASSERT_TRUE(test.TapOn(prize->getKey->gameObject())) << "three keys more";
                test.StepSeconds(0.3);
            }
            ASSERT_TRUE(test.TapOn(prize->slots[chest]->btn->gameObject()));
            test.StepSeconds(0.3);
        }
        test.StepSeconds(1);
        EXPECT_FALSE(prize->gameObject().activeInHierarchy()) << "home after the last key";
    }

    // Frames, waiting for network activity between them, until `done` holds.
    template <class F>
    bool Pump(F&& done, int maxFrames = 1200) {
        return testing_support::PumpUntil([this] { Step(); }, done, maxFrames);
    }

    bool Settled() {
        auto* client = engine::Http::Client();
        return client == nullptr || client->PendingCount() == 0;
    }

    // The ZEBEDEE account of this play: one per play, since each has its daily limit.
    std::string Gamertag() const {
        std::string play = runDir.filename().string();
        std::replace(play.begin(), play.end(), '-', '_');
        return "kill_" + std::to_string(harness) + "_" + play;
    }

    // The game online at the emulator, its device identifier kept in this play's folder.
    static void GoOnline(KillRestartTest& test) {
        ::setenv("XDG_DATA_HOME", test.runDir.c_str(), 1);
        const std::string url = Emulator::Shared().url();
        const std::string overrides = test.runDir.string() + "/settings.json";
        // Every outside service at the emulator's stand-ins; no adverts covering the screens.
        std::ofstream(overrides) << R"({"ads": {"appOpenUnitId": "", "interstitialUnitId": ""}, )"
                                 << R"("playfab": {"titleId": "V4N7R", "baseUrl": ")" << url
                                 << R"("}, "worldTime": {"baseUrl": ")" << url
                                 << R"(/time"}, "connectivity": {"probeUrl": ")" << url
                                 << R"(/probe"}, "database": {"root": ")" << url
                                 << R"(/rtdb/"}, "zebedee": {"baseUrl": ")" << url
                                 << R"(/zbd/", "clientId": "vantrel-local-client", )"
                                 << R"("redirectUri": "http://127.0.0.1:47801/zbd/callback"}})";
        ASSERT_TRUE(
            testing_support::UseSettings(testing_support::ShippedSettingsFile(), overrides));
        engine::Platform::SetUrlOpener({"true"});
        test.online = true;
    }

    // Signs in to the backend, waits for the home screen's requests, and returns the online
    // panels' controller (null, with a failure, when that goes wrong).
    PlayfabGameController* SignIn() {
        PlayfabGameController* online = nullptr;
        EXPECT_TRUE(Pump([&] {
            online = PlayfabGameController::Instance();
            return online != nullptr && online->IsSignedIn();
        })) << "signed in to the emulator";
        EXPECT_TRUE(Pump([&] { return Settled(); }));
        return online != nullptr && online->IsSignedIn() ? online : nullptr;
    }

    // Signs in to ZEBEDEE through the emulator's page as this play's account.
    bool LinkZebedee() {
        ZBDLoginController* zbd = ZBDLoginController::instance();
        if (zbd == nullptr) {
            ADD_FAILURE() << "no ZEBEDEE sign-in";
            return false;
        }
        zbd->LoginViaBrowser();
        const std::string back =
            Emulator::Shared().ApproveZebedee(zbd->lastAuthorizeUrl(), Gamertag());
        EXPECT_FALSE(back.empty()) << "the emulator's ZEBEDEE page approves";
        zbd->onDeepLinkActivated(back);
        EXPECT_TRUE(Pump([&] { return zbd->LoggedIn && Settled(); }));
        return zbd->LoggedIn;
    }

    // Asks for the day's withdrawal and waits for the reply: its notice.
    std::string WithdrawAndWait(PlayfabGameController& online) {
        online.WithdrawAll();
        Step();
        Mark("a withdrawal's request on its way");
        EXPECT_TRUE(Pump([&] { return Settled(); }));
        Step();
        return online.NoticeMsg && online.NoticeMsg->activeSelf() ? online.ErrorMsg->text : "";
    }

    // Signed in to the backend and to ZEBEDEE, with 300 points from the fortune wheel's prizes:
    // the day's 200 sats asked for while ZEBEDEE's answer to the payment gets lost, so that the
    // backend cannot tell whether it was made; a minute later asked again, which finds the
    // payment made and says so.
    static void WithdrawOnline(KillRestartTest& test) {
        GoOnline(test);
        test.BootToHome();
        PlayfabGameController* online = test.SignIn();
        ASSERT_NE(online, nullptr);
        ASSERT_TRUE(test.LinkZebedee());
        std::ofstream(test.runDir / "linked") << test.Gamertag();
        for (int points = 0; points < 3; ++points) {
            online->AddPoint(100);
            ASSERT_TRUE(test.Pump([&] { return test.Settled(); }));
        }
        ASSERT_TRUE(test.Pump([&] { return online->Totalsats == 300; })) << online->Totalsats;
        std::ofstream(test.runDir / "funded") << online->Totalsats;
        online->OpenWithdrawPanel();
        ASSERT_TRUE(Emulator::Shared().Hook("/faults", R"({"losePaymentReplies": 1})"));
        test.Mark("before the withdrawal");
        EXPECT_EQ(test.WithdrawAndWait(*online), kStillChecking);
        test.Mark("the payment's outcome unknown");
        ASSERT_TRUE(Emulator::Shared().Hook("/clock", R"({"advanceSeconds": 61})"));
        EXPECT_EQ(test.WithdrawAndWait(*online),
                  "WITHDRAW SUCCESSFUL! 200 sats sent to " + test.Gamertag());
        ASSERT_TRUE(test.Pump([&] { return online->Totalsats == 100; })) << online->Totalsats;
        test.Mark("the withdrawal's success read");
        test.StepSeconds(1);
    }

    // The next start online: signs in again as the same player and, when the play had signed
    // in to ZEBEDEE and been given its points, signs in to ZEBEDEE again and asks for the
    // day's withdrawal once more a minute later, as a player whose game was killed would; then
    // writes the points the backend holds into the play's folder.
    static void StartAgainOnline(KillRestartTest& test) {
        GoOnline(test);
        test.Boot();
        PlayfabGameController* online = test.SignIn();
        ASSERT_NE(online, nullptr);
        test.StepSeconds(3);
        if (std::filesystem::exists(test.runDir / "funded")) {
            ASSERT_TRUE(test.LinkZebedee());
            ASSERT_TRUE(Emulator::Shared().Hook("/clock", R"({"advanceSeconds": 61})"));
            ASSERT_TRUE(test.Pump([&] { return test.Settled(); }));
            online->OpenWithdrawPanel();
            const std::string notice = test.WithdrawAndWait(*online);
            std::ofstream(test.runDir / "retried") << notice;
        }
        online->GetPoint();
        ASSERT_TRUE(test.Pump([&] { return test.Settled(); }));
        test.Step();
        std::ofstream(test.runDir / "points") << online->Totalsats;
    }

    // The fifth level, a skin gift: the gift box opened and the level's gems collected.
    static void OpenASkinGift(KillRestartTest& test) {
        Preset(test, [] { SaveData::SetLevelUnlocked(4); });
        HomePanel& home = test.BootToHome();
        ResultPanel* result = test.PlayAndWin(home);
        ASSERT_NE(result, nullptr);
        OpenTheGiftBox(test);
        ASSERT_TRUE(test.TapOn(result->buttonCollect->gameObject()));
        test.StepSeconds(1.2);
    }
};

// What a photograph holds once something is the player's.
bool Reached(const Values& v, const std::string& key, int least) {
    return IntValue(v, key) >= least;
}

// The skin the session ends having won last, still owned.
std::string NewestSkinKept(const Values& after, const Values& final) {
    const std::vector<int> owned = OwnedSkins(final);
    if (owned.empty() || Owns(after, owned.back())) {
        return {};
    }
    return "skin " + std::to_string(owned.back()) + " not owned";
}

TEST_F(KillRestartTest, AWonLevelCollectedAndLeftKeepsEveryCommittedStep) {
    KillAtEveryMoment({&KillRestartTest::WinCollectAndGoHome,
                       12,
                       {{"the level was won",
                         [](const Values& v) { return Reached(v, SaveData::levelUnlocked, 1); },
                         GemsKept(1.0)}}});
}

TEST_F(KillRestartTest, DoubledGemsArePaidOnceWhereverTheGameIsKilled) {
    KillAtEveryMoment(
        {&KillRestartTest::WinDoubleAndCollect,
         12,
         {{"the level was won",
           [](const Values& v) { return Reached(v, SaveData::levelUnlocked, 2); }, GemsKept(0.5)},
          {"the advert's reward was earned",
           [](const Values& v) { return IntValue(v, "RewardEarned") == 3; }, GemsKept(1.0)}}});
}

TEST_F(KillRestartTest, MissionClaimsAndTheWatchVideoRewardArePaidOnce) {
    const Milestone claimed{"a mission was claimed",
                            [](const Values& v) { return Reached(v, SaveData::gem, 200); },
                            GemsAtLeast(200)};
    for (const Session& session : {Session(&KillRestartTest::ClaimTheMissions),
                                   Session(&KillRestartTest::WinAndClaimTheMission)}) {
        Plan plan(session, 20, {claimed});
        plan.restart = &KillRestartTest::StartAgainAndClaim;
        KillAtEveryMoment(plan);
    }
}

// Whether a commit changed `key`, and how.
int Delta(const Values& before, const Values& after, const std::string& key) {
    return IntValue(after, key) - IntValue(before, key);
}

std::size_t SkinsAdded(const Values& before, const Values& after) {
    const std::size_t had = OwnedSkins(before).size();
    const std::size_t has = OwnedSkins(after).size();
    return has > had ? has - had : 0;
}

TEST_F(KillRestartTest, ARandomUnlockKeepsTheSkinWithItsPriceAndRefundsNothing) {
    Plan plan(&KillRestartTest::UnlockTwoSkinsInTheShop, 12,
              {{"the highlight run of an unlock was showing",
                "during the random unlock's highlight run", [](const Values& after, const Values&) {
                    return OwnedSkins(after).size() >= 2 ? std::string() : "the won skin";
                }}});
    // 15000 gems and the first skin, then 10000 and a skin more, then none and a third: a
    // price never paid without its skin, a skin never won without its price.
    plan.afterRestart = [](const Values&, const Values& after) {
        const int gems = IntValue(after, SaveData::gem);
        const std::size_t skins = OwnedSkins(after).size();
        const std::size_t expected = gems == 15000 ? 1 : gems == 10000 ? 2 : gems == 0 ? 3 : 0;
        EXPECT_EQ(skins, expected) << gems << " gems";
    };
    plan.eachCommit = [](const Values& before, const Values& after) {
        const bool paid = Delta(before, after, SaveData::gem) < 0;
        const bool won = SkinsAdded(before, after) > 0;
        return paid == won ? std::string() : std::string("a price and its skin apart");
    };
    KillAtEveryMoment(plan);
}

TEST_F(KillRestartTest, GiftBoxesAndPrizeChestsPayOnceWhereverTheGameIsKilled) {
    Plan prize(&KillRestartTest::OpenAGemGiftAndThePrizeBox, 16,
               {{"the gem gift was opening", "during the gift box's opening",
                 GemsAtLeast(GifBoxPanel::kGiftGems)},
                {"the first chest (the prize-room skin) was opened with a key",
                 [](const Values& v) {
                     return v.count(PrizeBoxPanel::kShowingKey) != 0 &&
                            IntValue(v, SaveData::key) < PrizeBoxPanel::kKeys;
                 },
                 NewestSkinKept}});
    // A key is spent in the same commit as its chest pays; the gift's gems come in one.
    prize.eachCommit = [](const Values& before, const Values& after) {
        const int keys = Delta(before, after, SaveData::key);
        const int gems = Delta(before, after, SaveData::gem);
        const bool paid = gems > 0 || SkinsAdded(before, after) > 0;
        if (keys < 0 && (keys != -1 || !paid)) {
            return std::string("a key spent without its chest");
        }
        if (keys > 0 && (keys != PrizeBoxPanel::kKeys || paid)) {
            return std::string("keys given with something else");
        }
        return std::string();
    };
    KillAtEveryMoment(prize);

    Plan gift(&KillRestartTest::OpenASkinGift, 8,
              {{"the skin gift was opening", "during the gift box's opening", NewestSkinKept}});
    KillAtEveryMoment(gift);
}

TEST_F(KillRestartTest, AWithdrawalKilledOnItsWayIsPaidOnceAndLosesNoPoints) {
    Emulator& emulator = Emulator::Shared();
    ASSERT_FALSE(emulator.url().empty()) << emulator.error();
    ASSERT_TRUE(emulator.SetClock("2027-05-05T09:00:00Z"));
    Plan plan(&KillRestartTest::WithdrawOnline, 6, {});
    plan.restart = &KillRestartTest::StartAgainOnline;
    plan.unsteady = {ZBDLoginController::kVerifierKey, ZBDLoginController::kStateKey,
                     "CashOutClaimTime"};
    // Once the play had its 300 points, what ZEBEDEE paid its account and what the backend
    // still holds make 300 after the restart's own request: the day's 200 sats paid exactly
    // once, whether the kill came before, during or after the payment.
    plan.afterRestart = [this, &emulator](const Values&, const Values&) {
        std::string reply;
        ASSERT_TRUE(emulator.Hook("/zbd/paid?gamertag=" + Gamertag(), "", &reply));
        const int paid = nlohmann::json::parse(reply).value("sats", 0);
        int points = -1;
        std::ifstream(runDir / "points") >> points;
        std::printf("    after the restart: %d sats paid, %d points left%s\n", paid, points,
                    std::filesystem::exists(runDir / "funded") ? "" : " (never funded)");
        if (std::filesystem::exists(runDir / "funded")) {
            EXPECT_EQ(paid, 200) << ReadText(runDir / "retried");
            EXPECT_EQ(points, 100);
        } else {
            EXPECT_EQ(paid, 0) << "paid before the points were given";
            EXPECT_LE(points, 300);
        }
    };
    KillAtEveryMoment(plan);
    EXPECT_TRUE(emulator.Hook("/faults", R"({"losePaymentReplies": 0})"));
}

}  // namespace
}  // namespace game::testing
