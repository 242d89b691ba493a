#pragma once
// The persistent key-value store: one row per key in a SQLite file, each value an int, a float or
// a text, and the kind kept with the key. Every set is committed before it returns, so a process
// killed right after a write keeps it.
//
// Game code uses the static `Prefs` front, which forwards to the process-wide store opened at
// start-up (`Prefs::Open`). Tests open a `PrefsStore` on a temporary file, or open the
// process-wide one there.
//
// Failures never stop the game. A file that is there but damaged (not a database, or not one of
// this store) is moved aside under a new name beside it and kept, and a fresh store is started
// at the path, with one error in the log naming both files. A file that cannot be opened or
// written is logged once and the store keeps working in memory for the rest of the run. A write
// that failed for a passing reason (the file is busy, the disk is full) is kept and written
// again with the next write or checkpoint.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class PrefsKind { Int = 1, Float = 2, Text = 3 };

// One stored value with its key and kind; `number` holds an int or a float, `text` a text.
struct PrefsEntry {
    std::string key;
    PrefsKind kind = PrefsKind::Int;
    double number = 0;
    std::string text;

    bool operator==(const PrefsEntry&) const = default;
};

class PrefsStore {
  public:
    // Opens (and creates) the SQLite file at `path`, creating missing parent folders. An empty
    // path opens a store that lives in memory only.
    explicit PrefsStore(const std::string& path);
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // A read returns the stored value when the key exists with that kind, otherwise the default:
    // a key written by SetInt reads as the default through GetFloat.
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    // Each set overwrites the key, its kind included, and is committed before it returns.
    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    // Kind of the stored value; empty when the key is absent.
    std::optional<PrefsKind> KindOf(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // Every stored value, ordered by key.
    std::vector<PrefsEntry> Entries() const;
    // Writes `entry` (its kind decides which set it is).
    void Set(const PrefsEntry& entry);

    // Every write is already committed; kept so that callers can say where they would save.
    void Save() {}

    // Between BeginBatch and the matching EndBatch the sets change the values at once (reads see
    // them) but reach the file together, in one transaction, when the outermost batch ends: a
    // process killed inside a batch keeps none of its writes, one killed after EndBatch keeps all.
    // Batches nest; use PrefsBatch to pair the calls.
    void BeginBatch();
    void EndBatch();
    bool InBatch() const;

    // Automatic checkpoints copy the journal into the database file during a write, which costs
    // a frame; turn them off while a level runs and call Checkpoint() at quiet moments (level
    // end, pause, quit). On by default.
    void SetAutoCheckpoint(bool enabled);
    // Copies the journal into the database file now and retries writes that failed before.
    void Checkpoint();

    // Called each time a transaction has reached the file (a single set, or a batch's writes
    // together). Tests use it to stop the process at an exact moment of a saved session; an
    // empty function removes it.
    void SetCommitObserver(std::function<void()> observer);

    // False when the store keeps its values in memory only (no path, or the file failed).
    bool IsPersistent() const;
    // Where the damaged file found at open was moved ("<path>.damaged", "<path>.damaged-2",
    // ...); empty when the file was sound. The game tells the player once.
    const std::string& DamagedFileMovedTo() const;
    const std::string& Path() const { return path; }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
    std::string path;
};

// The process-wide store that game code reads and writes. Until Open is called it is a store in
// memory (with one warning on first use), so nothing is lost silently: open it at start-up.
class Prefs {
  public:
    // Replaces the process-wide store by the file at `path`; returns false when that file could
    // not be used and the store fell back to memory.
    static bool Open(const std::string& path);
    // Replaces the process-wide store by an empty one in memory (tests of code that only needs a
    // fresh store).
    static void OpenInMemory();
    // Closes the process-wide store; the next use opens one in memory.
    static void Close();
    static PrefsStore& Store();

    static int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static void SetInt(std::string_view key, int32_t value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static std::vector<PrefsEntry> Entries();
    static void Save() {}
    static void SetAutoCheckpoint(bool enabled);
    static void Checkpoint();
};

// Groups the writes to the process-wide store made during its lifetime into one commit:
//
//     {
//         PrefsBatch batch;
//         Prefs::SetInt("Gem", gems + 50);
//         Prefs::SetInt("RewardedCallBack", 0);
//     }   // both reach the file here, or neither does
class PrefsBatch {
  public:
    PrefsBatch();
    ~PrefsBatch();
    PrefsBatch(const PrefsBatch&) = delete;
    PrefsBatch& operator=(const PrefsBatch&) = delete;

  private:
    PrefsStore* store;
};

// Where the store lives: `configuredPath` when it is not empty, otherwise
// `$XDG_DATA_HOME/<dataFolderName>/prefs.sqlite`, with `~/.local/share` when XDG_DATA_HOME is
// unset or not absolute. Empty when no folder can be found (no HOME): the caller then stays in
// memory.
std::string ResolvePrefsPath(std::string_view configuredPath, std::string_view dataFolderName);

}  // namespace engine
