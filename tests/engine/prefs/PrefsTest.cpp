/*
 * Tests the key-value store kept in an SQLite file: kinds of values, batches, checkpoints, and
 * what is left after a reopen, a kill, a busy file or a damaged one. Many tests write through one
 * PrefsStore and then read through a second one on the same path, so they see the file and not the
 * first store's memory. Tests about sudden death do their writing in a child process that kills
 * itself. Prefs wraps a single process-wide store, so the tests that open it also close it.
 */
#include "engine/prefs/Prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "tests/support/KilledChild.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScratchDir.h"

namespace engine {
namespace {

using testing_support::RunInKilledChild;
using testing_support::ScopedEnv;
using testing_support::ScratchDir;

TEST(PrefsTest, AbsentKeysReadAsTheCallersDefault) {
    ScratchDir dir;
    PrefsStore store(dir.File("prefs.sqlite"));
    ASSERT_TRUE(store.IsPersistent());
    EXPECT_EQ(store.GetInt("levelUnlocked"), 0);
    EXPECT_EQ(store.GetInt("timeOpenPrize", -1), -1);
    EXPECT_EQ(store.GetFloat("kovra"), 0.0f);
    EXPECT_EQ(store.GetFloat("kovra", 2.5f), 2.5f);
    EXPECT_EQ(store.GetString("CM"), "");
    EXPECT_EQ(store.GetString("CM", "none"), "none");
    // Checked after the reads above: reading with a default must not store that default.
    EXPECT_FALSE(store.HasKey("levelUnlocked"));
    EXPECT_FALSE(store.KindOf("levelUnlocked").has_value());
}

TEST(PrefsTest, ReadingAKeyAsAnotherKindReturnsTheDefault) {
    ScratchDir dir;
    PrefsStore store(dir.File("prefs.sqlite"));
    store.SetInt("int", 7);
    store.SetFloat("float", 1.5f);
    store.SetString("text", "12");

    struct Case {
        const char* key;
        int32_t asInt;
        float asFloat;
        std::string asText;
    };
    // Kinds are never converted on reading: the int 7 read as a float gives the default -1.0, not
    // 7.0, and the text "12" read as an int gives -1, not 12.
    const Case cases[] = {
        {"int", 7, -1.0f, "default"},
        {"float", -1, 1.5f, "default"},
        {"text", -1, -1.0f, "12"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(store.GetInt(c.key, -1), c.asInt) << c.key << " read as int";
        EXPECT_EQ(store.GetFloat(c.key, -1.0f), c.asFloat) << c.key << " read as float";
        EXPECT_EQ(store.GetString(c.key, "default"), c.asText) << c.key << " read as text";
        EXPECT_TRUE(store.HasKey(c.key)) << c.key << " exists whatever kind it is read as";
    }

    // A set of another kind replaces the kind too.
    store.SetString("int", "now text");
    EXPECT_EQ(store.GetInt("int", -1), -1);
    EXPECT_EQ(store.GetString("int"), "now text");
    EXPECT_EQ(store.KindOf("int"), PrefsKind::Text);
}

TEST(PrefsTest, ValuesAndKindsSurviveReopening) {
    ScratchDir dir;
    const std::string path = dir.File("prefs.sqlite");
    // The explicit length keeps the zero byte and the "b". Built from the literal alone, the
    // string would end after "a".
    const std::string withNul("a\0b", 3);
    {
        // The block closes this store before the second one opens, so all values below come from
        // the file.
        PrefsStore store(path);
        store.SetInt("max", std::numeric_limits<int32_t>::max());
        store.SetInt("min", std::numeric_limits<int32_t>::min());
        store.SetFloat("tenth", 0.1f);
        store.SetFloat("tiny", std::numeric_limits<float>::denorm_min());
        store.SetFloat("infinite", -std::numeric_limits<float>::infinity());
        // SQLite turns a NaN bound as a REAL into NULL, so this value comes back only if the store
        // avoids that path.
        store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        store.SetString("json", R"({"cs":4,"lss":[0,4],"listAdsWatch":[]})");
        store.SetString("unicode", "gem \xF0\x9F\x92\x8E");
        store.SetString("empty", "");
        store.SetString("nul", withNul);
        // The key contains a quote and SQL text. It works as a plain name only if keys are never
        // pasted into a statement unescaped.
        store.SetInt("it's'); DROP TABLE prefs; --", 3);
        store.SetInt("changes kind", 1);
        // The second set must replace value and kind together; a leftover of the int would show up
        // after reopening.
        store.SetFloat("changes kind", 2.0f);
        store.SetInt("deleted", 5);
        store.DeleteKey("deleted");
    }
    PrefsStore store(path);
    ASSERT_TRUE(store.IsPersistent());
    EXPECT_EQ(store.GetInt("max"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(store.GetInt("min"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(store.GetFloat("tenth"), 0.1f) << "a float must come back bit for bit";
    EXPECT_EQ(store.GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(store.GetFloat("infinite"), -std::numeric_limits<float>::infinity());
    // NaN is not equal even to itself, so isnan is the only useful check. The default of 1.0 makes
    // a lost value visible.
    EXPECT_TRUE(std::isnan(store.GetFloat("nan", 1.0f)));
    EXPECT_EQ(store.GetString("json"), R"({"cs":4,"lss":[0,4],"listAdsWatch":[]})");
    EXPECT_EQ(store.GetString("unicode"), "gem \xF0\x9F\x92\x8E");
    EXPECT_TRUE(store.HasKey("empty"));
    EXPECT_EQ(store.GetString("empty", "default"), "");
    EXPECT_EQ(store.GetString("nul"), withNul);
    EXPECT_EQ(store.GetInt("it's'); DROP TABLE prefs; --"), 3);
    EXPECT_EQ(store.KindOf("changes kind"), PrefsKind::Float);
    EXPECT_EQ(store.GetFloat("changes kind"), 2.0f);
    EXPECT_FALSE(store.HasKey("deleted"));
}

TEST(PrefsTest, DeleteAllEmptiesTheFileAndLaterSetsStay) {
    ScratchDir dir;
    const std::string path = dir.File("prefs.sqlite");
    {
        PrefsStore store(path);
        store.SetInt("Gem", 10);
        store.SetString("SD", "{}");
        store.DeleteAll();
        EXPECT_FALSE(store.HasKey("Gem"));
        // Set after DeleteAll in the same session. Reopening then shows both that the clearing
        // reached the file and that it did not take later writes with it.
        store.SetInt("Key", 2);
    }
    PrefsStore store(path);
    EXPECT_FALSE(store.HasKey("Gem"));
    EXPECT_FALSE(store.HasKey("SD"));
    EXPECT_EQ(store.GetInt("Key"), 2);
}

// The child writes and is killed at once, with no chance to close the file or run any shutdown.
TEST(PrefsTest, WritesSurviveSigkillRightAfterTheSetReturns) {
    // With checkpoints off, the values may be only in the journal when the process dies, so
    // reopening has to recover them from there.
    for (const bool autoCheckpoint : {true, false}) {
        SCOPED_TRACE(autoCheckpoint ? "automatic checkpoints on" : "automatic checkpoints off");
        ScratchDir dir;
        // The "data" folder does not exist yet, so the store has to create it.
        const std::string path = dir.File("data/prefs.sqlite");
        RunInKilledChild([&] {
            PrefsStore store(path);
            store.SetAutoCheckpoint(autoCheckpoint);
            for (int i = 0; i < 20; ++i) {
                // Each round overwrites the same key, so the file must end up with the last value,
                // 19, and not one of the earlier ones.
                store.SetInt("count", i);
            }
            store.SetFloat("kovra", 12.25f);
            store.SetString("SD", R"({"cs":4,"lss":[0,4],"listAdsWatch":[]})");
            kill(getpid(), SIGKILL);
        });
        // A fatal failure inside a helper function leaves only that helper, so the test has to
        // check for it and stop here itself.
        ASSERT_FALSE(HasFatalFailure()) << "the writer must die by SIGKILL";

        PrefsStore store(path);
        ASSERT_TRUE(store.IsPersistent());
        EXPECT_EQ(store.GetInt("count", -1), 19);
        EXPECT_EQ(store.GetFloat("kovra"), 12.25f);
        EXPECT_EQ(store.GetString("SD"), R"({"cs":4,"lss":[0,4],"listAdsWatch":[]})")
            << "the last write before the kill must be kept";
    }
}

// A batch reaches the file whole or not at all: killed inside it, none of its writes is kept
// (the value before the batch stays); killed right after it ends, all of them are.
TEST(PrefsTest, ABatchIsKeptWholeOrNotAtAllWhenTheProcessIsKilled) {
    for (const bool killInside : {true, false}) {
        SCOPED_TRACE(killInside ? "killed inside the batch" : "killed after the batch");
        ScratchDir dir;
        const std::string path = dir.File("prefs.sqlite");
        RunInKilledChild([&] {
            PrefsStore store(path);
            // These two sets are complete before the batch begins. They are what a kill inside the
            // batch must leave: 100 and 3, against 200 and 0 once the batch has ended.
            store.SetInt("Gem", 100);
            store.SetInt("RewardedCallBack", 3);
            store.BeginBatch();
            store.SetInt("Gem", 200);
            store.BeginBatch();  // nested: only the outermost end writes
            store.SetInt("RewardedCallBack", 0);
            // Closes only the inner batch. If this wrote anything, the run killed inside would
            // find the new values in the file.
            store.EndBatch();
            store.Checkpoint();  // a quiet moment inside the batch writes nothing of it
            // The child cannot report a failed check to the parent's test, so it leaves with a
            // code instead. That is not a death by SIGKILL, and the parent's check then fails.
            if (store.GetInt("Gem") != 200 || !store.InBatch()) {
                _exit(4);  // reads inside the batch see its values
            }
            if (!killInside) {
                store.EndBatch();
            }
            kill(getpid(), SIGKILL);
        });
        ASSERT_FALSE(HasFatalFailure()) << "the writer must die by SIGKILL";
        PrefsStore store(path);
        EXPECT_EQ(store.GetInt("Gem"), killInside ? 100 : 200);
        EXPECT_EQ(store.GetInt("RewardedCallBack"), killInside ? 3 : 0);
    }
}

TEST(PrefsTest, TheProcessWideBatchWritesWhenItGoes) {
    ScratchDir dir;
    const std::string path = dir.File("prefs.sqlite");
    ASSERT_TRUE(Prefs::Open(path));
    {
        // The batch has no explicit end: leaving this block destroys it, and that is what writes
        // the two values.
        PrefsBatch batch;
        Prefs::SetInt("Gem", 7);
        Prefs::SetString("SD", "{}");
        // A separate store on the same path sees only what is committed, while Prefs itself would
        // answer with the waiting values.
        PrefsStore reader(path);
        EXPECT_FALSE(reader.HasKey("Gem")) << "nothing reaches the file before the batch ends";
    }
    PrefsStore reader(path);
    EXPECT_EQ(reader.GetInt("Gem"), 7);
    EXPECT_EQ(reader.GetString("SD"), "{}");
    // Releases the file before the scratch folder goes and leaves no open store behind for later
    // tests.
    Prefs::Close();
}

// The observer hears of each transaction once it is in the file: a single set, a whole batch
// (not its sets one by one), a delete; and never of a write that waits for its batch.
TEST(PrefsTest, TheCommitObserverHearsOfEachTransactionInTheFile) {
    ScratchDir dir;
    const std::string path = dir.File("prefs.sqlite");
    PrefsStore store(path);
    std::vector<int> gemsInFile;
    // The observer opens a store of its own and records what the file holds at that moment, with
    // -1 for an absent key. A call made before the commit would record the old value.
    store.SetCommitObserver([&] { gemsInFile.push_back(PrefsStore(path).GetInt("Gem", -1)); });
    store.SetInt("Gem", 1);
    store.BeginBatch();
    store.SetInt("Gem", 2);
    store.SetInt("Key", 1);
    EXPECT_EQ(gemsInFile.size(), 1u) << "a write inside a batch waits for it";
    store.EndBatch();
    store.DeleteKey("Gem");
    // 1 comes from the single set, 2 from the batch, whose two sets cause one call, and -1 from
    // the delete.
    EXPECT_EQ(gemsInFile, (std::vector<int>{1, 2, -1}));
    // An empty function removes the observer, so the set that follows must leave the list at three
    // entries.
    store.SetCommitObserver({});
    store.SetInt("Gem", 3);
    EXPECT_EQ(gemsInFile.size(), 3u);
}

// With automatic checkpoints off, writes during a level go to the journal only and the database
// file itself is left alone until the quiet moment.
TEST(PrefsTest, WithoutAutomaticCheckpointsTheDatabaseFileWaitsForCheckpoint) {
    ScratchDir dir;
    const std::string path = dir.File("prefs.sqlite");
    PrefsStore store(path);
    store.SetAutoCheckpoint(false);
    // Measured once the store is open, so creating the store is not counted as growth.
    const auto sizeBefore = std::filesystem::file_size(path);
    // More commits than the automatic threshold of 1000 journal pages.
    for (int i = 0; i < 1100; ++i) {
        // Each set is a commit of its own and adds at least one page to the journal, so 1100 of
        // them pass the threshold. The keys differ so that the data grows; rewriting a single key
        // could leave the file size unchanged even after a checkpoint.
        store.SetInt("k" + std::to_string(i), i);
    }
    EXPECT_EQ(std::filesystem::file_size(path), sizeBefore)
        << "an automatic checkpoint copied the journal into the database file mid-level";
    store.Checkpoint();
    EXPECT_GT(std::filesystem::file_size(path), sizeBefore)
        << "Checkpoint must copy the journal into the database file";
    // Opened while the first store is still in use, to show that the last key can be read through
    // another connection.
    PrefsStore reopened(path);
    EXPECT_EQ(reopened.GetInt("k1099"), 1099);
}

// A file that holds no store this game can read is moved aside, kept byte for byte, and a fresh
// store takes its place at the path; the next damaged file gets a name of its own.
TEST(PrefsTest, ADamagedFileIsKeptAsideAndAFreshStoreSavesAtItsPath) {
    struct Case {
        const char* what;
        std::function<void(const ScratchDir& dir)> make;
    };
    const Case cases[] = {
        {"not a database",
         [](const ScratchDir& dir) {
             dir.Write("prefs.sqlite", "this is not a database, but somebody's progress was");
         }},
        {"a database of another shape",
         [](const ScratchDir& dir) {
             const std::string path = dir.File("prefs.sqlite");
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
             // This is a valid SQLite file with a table called prefs but with other columns, so
             // opening it succeeds and only a look at the table's shape can tell that it is
             // unusable.
             ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE prefs(name TEXT, amount INTEGER)", nullptr,
                                    nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(db);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const std::string path = dir.File("prefs.sqlite");
        c.make(dir);
        // Read before any store touches the file, as the reference for the byte for byte
        // comparisons.
        const std::string damaged = ScratchDir::Read(path);
        {
            LogCapture capture;
            PrefsStore store(path);
            EXPECT_TRUE(store.IsPersistent()) << "the fresh store saves";
            EXPECT_EQ(store.DamagedFileMovedTo(), path + ".damaged");
            EXPECT_EQ(capture.Count(LogLevel::Error), 1) << "one error";
            EXPECT_TRUE(capture.Contains(LogLevel::Error, path + " was damaged"));
            EXPECT_TRUE(capture.Contains(LogLevel::Error, "kept as " + path + ".damaged"));
            EXPECT_EQ(ScratchDir::Read(path + ".damaged"), damaged) << "kept byte for byte";
            // Written to the fresh store so that the next block can show it really saves at the
            // original path.
            store.SetInt("Gem", 5);
        }
        {
            LogCapture capture;
            PrefsStore again(path);
            EXPECT_EQ(again.GetInt("Gem"), 5) << "what was set after the repair was saved";
            // The second open finds a sound file, so nothing is moved and no error is logged.
            EXPECT_TRUE(again.DamagedFileMovedTo().empty());
            EXPECT_EQ(capture.Count(LogLevel::Error), 0);
        }
        // Damaged once more: the first copy stays, the second gets the next name.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            // The journal and shared memory files belong to the fresh store and must go too, or
            // SQLite could meet them beside the new damaged file. Removing a file that is not
            // there is no error.
            std::filesystem::remove(path + suffix);
        }
        dir.Write("prefs.sqlite", "damaged again");
        PrefsStore third(path);
        // The name ending in ".damaged" is already taken, so the number 2 is added and the first
        // copy is not overwritten.
        EXPECT_EQ(third.DamagedFileMovedTo(), path + ".damaged-2");
        EXPECT_EQ(ScratchDir::Read(path + ".damaged"), damaged);
        EXPECT_EQ(ScratchDir::Read(path + ".damaged-2"), "damaged again");
        EXPECT_TRUE(third.IsPersistent());
    }
}

TEST(PrefsTest, AFolderThatCannotBeCreatedFallsBackToMemory) {
    ScratchDir dir;
    // A plain file stands where a folder is needed, so creating the path fails whatever
    // permissions the test runs with.
    dir.Write("blocker", "a file where the folder should be");
    LogCapture capture;
    PrefsStore store(dir.File("blocker/vantrel/prefs.sqlite"));
    EXPECT_FALSE(store.IsPersistent());
    // The store stays usable without a file. The one error below is for the failed opening; this
    // set adds none.
    store.SetInt("Key", 3);
    EXPECT_EQ(store.GetInt("Key"), 3);
    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
}

// Another connection holds the write lock: the write is kept and written once the lock is gone.
TEST(PrefsTest, AWriteThatFindsTheFileBusyIsWrittenWithTheNextOne) {
    ScratchDir dir;
    const std::string path = dir.File("prefs.sqlite");
    LogCapture capture;
    {
        PrefsStore store(path);
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
        // BEGIN IMMEDIATE takes the write lock at once without changing anything, so the store can
        // still read but each of its writes finds the file busy.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        // These three changes wait together and cause a single warning. Their order matters: Key
        // is set and then deleted, so it must be absent once they are written.
        store.SetInt("Gem", 100);
        store.SetInt("Key", 2);
        store.DeleteKey("Key");
        EXPECT_EQ(store.GetInt("Gem"), 100);
        EXPECT_TRUE(store.IsPersistent()) << "a busy file is a passing failure";
        EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
        ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        // The first write after the lock is gone has to carry the waiting ones with it. The
        // reopened file then holds Gem 100 and levelUnlocked 4, and no Key.
        store.SetInt("levelUnlocked", 4);
    }
    PrefsStore store(path);
    EXPECT_EQ(store.GetInt("Gem"), 100) << "the write that found the file busy was lost";
    EXPECT_FALSE(store.HasKey("Key"));
    EXPECT_EQ(store.GetInt("levelUnlocked"), 4);
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
    EXPECT_EQ(capture.Count(LogLevel::Error), 0);
}

TEST(PrefsTest, CheckpointWritesWhatFoundTheFileBusy) {
    ScratchDir dir;
    const std::string path = dir.File("prefs.sqlite");
    LogCapture capture;
    {
        PrefsStore store(path);
        // Reaches the file before the lock is taken, so only a DeleteAll that is really written
        // later can remove it.
        store.SetInt("Gem", 1);
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        // The clearing and the set after it both wait. Written in the wrong order, DeleteAll would
        // remove Key as well.
        store.DeleteAll();
        store.SetInt("Key", 3);
        ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        // No further set follows, so Checkpoint itself is the call that has to write what is
        // waiting.
        store.Checkpoint();
    }
    PrefsStore store(path);
    EXPECT_FALSE(store.HasKey("Gem")) << "the DeleteAll that found the file busy was lost";
    EXPECT_EQ(store.GetInt("Key"), 3);
}

TEST(PrefsTest, TheProcessWideStoreIsInMemoryUntilOpenedAndSaysSoOnce) {
    // An earlier test may have left the process-wide store open. Closing it first makes sure this
    // one starts in memory.
    Prefs::Close();
    {
        LogCapture capture;
        Prefs::SetInt("Gem", 4);
        EXPECT_EQ(Prefs::GetInt("Gem"), 4);
        EXPECT_FALSE(Prefs::Store().IsPersistent());
        // The block uses the store three times, but the warning that nothing is being saved comes
        // once.
        EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
    }
    ScratchDir dir;
    const std::string path = dir.File("prefs.sqlite");
    ASSERT_TRUE(Prefs::Open(path));
    EXPECT_FALSE(Prefs::HasKey("Gem")) << "opening a file replaces the store in memory";
    Prefs::SetString("SD", "{}");
    // Closing and opening again makes the next read come from the file.
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(path));
    EXPECT_EQ(Prefs::GetString("SD"), "{}");
    Prefs::Close();
}

TEST(PrefsTest, ThePathComesFromTheSettingOrTheUsersDataFolder) {
    // A null `xdg` or `home` means that the variable is unset for that case, which differs from
    // being set to a relative path.
    struct Case {
        const char* configured;
        const char* folder;
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // A configured path wins outright. Otherwise the base is an absolute XDG_DATA_HOME, then
    // .local/share under HOME, and with neither the result is an empty path. A folder name that is
    // empty or contains a slash is refused, also with an empty path, so the file cannot land
    // outside the base folder.
    const Case cases[] = {
        {"/srv/prefs.sqlite", "vantrel", "/data", "/home/p", "/srv/prefs.sqlite"},
        {"", "vantrel", "/data", "/home/p", "/data/vantrel/prefs.sqlite"},
        {"", "vantrel", nullptr, "/home/p", "/home/p/.local/share/vantrel/prefs.sqlite"},
        {"", "vantrel", "relative/ignored", "/home/p", "/home/p/.local/share/vantrel/prefs.sqlite"},
        {"", "vantrel", nullptr, nullptr, ""},
        {"", "../escape", "/data", "/home/p", ""},
        {"", "a/b", "/data", "/home/p", ""},
        {"", "", "/data", "/home/p", ""},
    };
    LogCapture capture;
    for (const Case& c : cases) {
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(ResolvePrefsPath(c.configured, c.folder), c.expected)
            << "configured '" << c.configured << "', folder '" << c.folder << "', XDG_DATA_HOME "
            << (c.xdg ? c.xdg : "unset") << ", HOME " << (c.home ? c.home : "unset");
    }
    // The three are "../escape", "a/b" and the empty name. The case with both variables unset also
    // gives an empty path, but logs no error here.
    EXPECT_EQ(capture.Count(LogLevel::Error), 3) << "each bad folder name is reported";
}

}  // namespace
}  // namespace engine
