#include "engine/prefs/Prefs.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <map>
#include <set>
#include <system_error>
#include <variant>

#include "engine/log/Log.h"

namespace engine {
namespace {

// A writer of another process holds the lock for microseconds; waiting longer than this would
// stall frames for a file that is truly stuck.
constexpr int kBusyTimeoutMs = 20;
// SQLite's own default: a checkpoint once the journal holds this many pages.
constexpr int kAutoCheckpointPages = 1000;

using Value = std::variant<int32_t, float, std::string>;

PrefsKind KindOfValue(const Value& value) {
    switch (value.index()) {
        case 0:
            return PrefsKind::Int;
        case 1:
            return PrefsKind::Float;
        default:
            return PrefsKind::Text;
    }
}

// Failures that will not pass by retrying: the store stops using the file for this run.
bool IsLastingFailure(int code) {
    switch (code & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH:
        case SQLITE_MISUSE:
            return true;
        default:
            return false;
    }
}

// Prepared statement that finalizes itself.
class Statement {
  public:
    Statement() = default;
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int Prepare(sqlite3* db, const char* sql) {
        Finalize();
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    }
    void Finalize() {
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
    sqlite3_stmt* get() const { return stmt; }
    void Reset() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }

  private:
    sqlite3_stmt* stmt = nullptr;
};

}  // namespace

struct PrefsStore::Impl {
    std::string path;
    sqlite3* db = nullptr;
    Statement upsert;
    Statement remove;
    Statement removeAll;
    Statement begin;
    Statement commit;
    Statement rollback;

    // Every value of the store, read at open. Reads come from here, so a store whose file failed
    // keeps answering with what was loaded and set since.
    std::map<std::string, Value, std::less<>> values;
    // Keys whose last write did not reach the file, written again with the next write.
    std::set<std::string, std::less<>> unsaved;
    bool unsavedDeleteAll = false;
    bool failureLogged = false;
    bool autoCheckpoint = true;
    // Where a damaged file found at open was moved; empty when none was.
    std::string damagedMovedTo;
    int batchDepth = 0;                    // open batches; writes wait for the outermost one to end
    std::function<void()> commitObserver;  // told of each transaction that reached the file

    ~Impl() { CloseFile(); }

    void CloseFile() {
        for (Statement* statement : {&upsert, &remove, &removeAll, &begin, &commit, &rollback}) {
            statement->Finalize();
        }
        if (db != nullptr) {
            sqlite3_close(db);
            db = nullptr;
        }
    }

    std::string ErrorText(int code) const {
        const char* text = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
        return std::string(text) + " (code " + std::to_string(code) + ")";
    }

    // Stops using the file for the rest of the run; the values in memory stay.
    void GiveUpFile(const std::string& reason) {
        if (!failureLogged) {
            failureLogged = true;
            log::Error("[Prefs] " + path + ": " + reason +
                       "; preferences are kept in memory for the rest of this run");
        }
        CloseFile();
    }

    int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    void Open() {
        std::error_code error;
        const std::filesystem::path file(path);
        if (file.has_parent_path()) {
            std::filesystem::create_directories(file.parent_path(), error);
            if (error) {
                GiveUpFile("cannot create the folder " + file.parent_path().string() + ": " +
                           error.message());
                return;
            }
        }
        int code = sqlite3_open_v2(path.c_str(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
        if (code != SQLITE_OK) {
            GiveUpFile("cannot open: " + ErrorText(code));
            return;
        }
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // The values are read before the journal mode is set: a file that turns out damaged is
        // then left exactly as it was found.
        code = Exec(
            "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, "
            "kind INTEGER NOT NULL, value) WITHOUT ROWID");
        if (code == SQLITE_OK) {
            code = LoadValues();
        }
        // NORMAL syncs the journal only at checkpoints: a commit is in the operating system's
        // hands when it returns, which survives the process being killed (not a power cut).
        if (code == SQLITE_OK) {
            code = Exec("PRAGMA journal_mode=WAL");
        }
        if (code == SQLITE_OK) {
            code = Exec("PRAGMA synchronous=NORMAL");
        }
        if (code != SQLITE_OK) {
            const std::string reason = "not a usable preferences database: " + ErrorText(code);
            if (IsDamage(code) && damagedMovedTo.empty()) {
                CloseFile();
                MoveDamagedAsideAndStartAfresh(reason);
                return;
            }
            GiveUpFile(reason);
            return;
        }
        if (sqlite3_db_readonly(db, "main") == 1) {
            GiveUpFile("the file is read-only");
            return;
        }
        code = PrepareStatements();
        if (code != SQLITE_OK) {
            GiveUpFile("cannot prepare its statements: " + ErrorText(code));
            return;
        }
        sqlite3_wal_autocheckpoint(db, autoCheckpoint ? kAutoCheckpointPages : 0);
    }

    // A file that is there but holds no store this game can read: not a database, a damaged one
    // or a table of another shape. A file that is busy, locked or unreadable for a passing
    // reason is not damage and is left where it is.
    static bool IsDamage(int code) {
        const int primary = code & 0xff;
        return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR;
    }

    // Keeps the damaged file (and its journal) under a new name beside it, never over another
    // file, and opens a fresh store at the path, so that progress from now on is saved again.
    void MoveDamagedAsideAndStartAfresh(const std::string& reason) {
        std::string aside;
        for (int n = 1;; ++n) {
            aside = path + ".damaged" + (n == 1 ? "" : "-" + std::to_string(n));
            std::error_code taken;
            if (!std::filesystem::exists(aside, taken) && !taken &&
                !std::filesystem::exists(aside + "-wal", taken) && !taken) {
                break;
            }
            if (n > 1000) {
                GiveUpFile(reason + "; no free name to keep it under");
                return;
            }
        }
        std::error_code error;
        std::filesystem::rename(path, aside, error);
        if (error) {
            GiveUpFile(reason + "; it cannot be moved aside: " + error.message());
            return;
        }
        for (const char* suffix : {"-wal", "-shm"}) {
            std::error_code ignored;
            if (std::filesystem::exists(path + suffix, ignored)) {
                std::filesystem::rename(path + suffix, aside + suffix, ignored);
            }
        }
        damagedMovedTo = aside;
        values.clear();
        log::Error("[Prefs] " + path + " was damaged (" + reason + "); it is kept as " + aside +
                   " and a fresh store was started in " + path);
        Open();
    }

    int LoadValues() {
        Statement select;
        int code = select.Prepare(db, "SELECT key, kind, value FROM prefs");
        if (code != SQLITE_OK) {
            return code;
        }
        while ((code = sqlite3_step(select.get())) == SQLITE_ROW) {
            sqlite3_stmt* row = select.get();
            const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
            std::string key(keyText != nullptr ? keyText : "",
                            static_cast<size_t>(sqlite3_column_bytes(row, 0)));
            const int kind = sqlite3_column_int(row, 1);
            if (kind == static_cast<int>(PrefsKind::Int)) {
                values[key] = static_cast<int32_t>(sqlite3_column_int64(row, 2));
            } else if (kind == static_cast<int>(PrefsKind::Float)) {
                // SQLite stores a NaN as NULL.
                values[key] = sqlite3_column_type(row, 2) == SQLITE_NULL
                                  ? std::numeric_limits<float>::quiet_NaN()
                                  : static_cast<float>(sqlite3_column_double(row, 2));
            } else if (kind == static_cast<int>(PrefsKind::Text)) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
                values[key] = std::string(text != nullptr ? text : "",
                                          static_cast<size_t>(sqlite3_column_bytes(row, 2)));
            }
            // Rows of an unknown kind were not written by this store; they are left alone.
        }
        return code == SQLITE_DONE ? SQLITE_OK : code;
    }

    int PrepareStatements() {
        int code = upsert.Prepare(db,
                                  "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                                  "ON CONFLICT(key) DO UPDATE SET kind = ?2, value = ?3");
        if (code == SQLITE_OK) {
            code = remove.Prepare(db, "DELETE FROM prefs WHERE key = ?1");
        }
        if (code == SQLITE_OK) {
            code = removeAll.Prepare(db, "DELETE FROM prefs");
        }
        if (code == SQLITE_OK) {
            code = begin.Prepare(db, "BEGIN IMMEDIATE");
        }
        if (code == SQLITE_OK) {
            code = commit.Prepare(db, "COMMIT");
        }
        if (code == SQLITE_OK) {
            code = rollback.Prepare(db, "ROLLBACK");
        }
        return code;
    }

    static int Step(Statement& statement) {
        const int code = sqlite3_step(statement.get());
        statement.Reset();
        return code == SQLITE_DONE || code == SQLITE_ROW ? SQLITE_OK : code;
    }

    // Writes the current state of one key (its value, or its absence) to the file.
    int WriteKey(std::string_view key) {
        const auto found = values.find(key);
        if (found == values.end()) {
            sqlite3_bind_text(remove.get(), 1, key.data(), static_cast<int>(key.size()),
                              SQLITE_STATIC);
            return Step(remove);
        }
        sqlite3_stmt* stmt = upsert.get();
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(stmt, 2, static_cast<int>(KindOfValue(found->second)));
        if (const auto* i = std::get_if<int32_t>(&found->second)) {
            sqlite3_bind_int(stmt, 3, *i);
        } else if (const auto* f = std::get_if<float>(&found->second)) {
            sqlite3_bind_double(stmt, 3, static_cast<double>(*f));
        } else {
            const auto& s = std::get<std::string>(found->second);
            sqlite3_bind_text(stmt, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
        }
        return Step(upsert);
    }

    // Writes everything that failed before, in one transaction.
    int WriteUnsaved() {
        int code = Step(begin);
        if (code != SQLITE_OK) {
            return code;
        }
        if (unsavedDeleteAll) {
            code = Step(removeAll);
            for (auto it = values.begin(); code == SQLITE_OK && it != values.end(); ++it) {
                code = WriteKey(it->first);
            }
        }
        for (auto it = unsaved.begin(); code == SQLITE_OK && it != unsaved.end(); ++it) {
            code = WriteKey(*it);
        }
        if (code == SQLITE_OK) {
            code = Step(commit);
        }
        if (code != SQLITE_OK) {
            Step(rollback);
            return code;
        }
        unsaved.clear();
        unsavedDeleteAll = false;
        Committed();
        return SQLITE_OK;
    }

    void Committed() const {
        if (commitObserver) {
            commitObserver();
        }
    }

    void OnWriteFailure(int code) {
        if (IsLastingFailure(code)) {
            GiveUpFile("cannot write: " + ErrorText(code));
            return;
        }
        if (!failureLogged) {
            failureLogged = true;
            log::Warning("[Prefs] " + path + ": a write failed (" + ErrorText(code) +
                         "); it is kept in memory and written again with the next write");
        }
    }

    bool HasUnsaved() const { return unsavedDeleteAll || !unsaved.empty(); }

    // Persists the change of one key (empty key: the whole store was cleared).
    void Persist(std::string_view key, bool everything) {
        if (db == nullptr) {
            return;
        }
        if (everything) {
            unsaved.clear();
            unsavedDeleteAll = true;
        } else {
            unsaved.emplace(key);
        }
        if (batchDepth > 0) {
            return;
        }
        int code = SQLITE_OK;
        if (unsavedDeleteAll || unsaved.size() > 1) {
            code = WriteUnsaved();
        } else {
            // The common case, one key and nothing pending: a single statement is its own
            // committed transaction.
            code = WriteKey(key);
            if (code == SQLITE_OK) {
                unsaved.clear();
                Committed();
            }
        }
        if (code != SQLITE_OK) {
            OnWriteFailure(code);
        }
    }

    template <typename T>
    const T* Find(std::string_view key) const {
        const auto found = values.find(key);
        return found == values.end() ? nullptr : std::get_if<T>(&found->second);
    }

    void Set(std::string_view key, Value value) {
        const auto found = values.find(key);
        if (found == values.end()) {
            values.emplace(std::string(key), std::move(value));
        } else {
            found->second = std::move(value);
        }
        Persist(key, false);
    }
};

PrefsStore::PrefsStore(const std::string& path) : impl(std::make_unique<Impl>()), path(path) {
    impl->path = path;
    if (!path.empty()) {
        impl->Open();
    }
}

PrefsStore::~PrefsStore() = default;

int32_t PrefsStore::GetInt(std::string_view key, int32_t defaultValue) const {
    const auto* value = impl->Find<int32_t>(key);
    return value != nullptr ? *value : defaultValue;
}

float PrefsStore::GetFloat(std::string_view key, float defaultValue) const {
    const auto* value = impl->Find<float>(key);
    return value != nullptr ? *value : defaultValue;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto* value = impl->Find<std::string>(key);
    return value != nullptr ? *value : std::string(defaultValue);
}

void PrefsStore::SetInt(std::string_view key, int32_t value) {
    impl->Set(key, value);
}

void PrefsStore::SetFloat(std::string_view key, float value) {
    impl->Set(key, value);
}

void PrefsStore::SetString(std::string_view key, std::string_view value) {
    impl->Set(key, std::string(value));
}

bool PrefsStore::HasKey(std::string_view key) const {
    return impl->values.find(key) != impl->values.end();
}

std::optional<PrefsKind> PrefsStore::KindOf(std::string_view key) const {
    const auto found = impl->values.find(key);
    if (found == impl->values.end()) {
        return std::nullopt;
    }
    return KindOfValue(found->second);
}

std::vector<PrefsEntry> PrefsStore::Entries() const {
    std::vector<PrefsEntry> entries;
    entries.reserve(impl->values.size());
    for (const auto& [key, value] : impl->values) {
        PrefsEntry e;
        e.key = key;
        e.kind = KindOfValue(value);
        if (const auto* i = std::get_if<int32_t>(&value)) {
            e.number = *i;
        } else if (const auto* f = std::get_if<float>(&value)) {
            e.number = *f;
        } else {
            e.text = std::get<std::string>(value);
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

void PrefsStore::Set(const PrefsEntry& entry) {
    switch (entry.kind) {
        case PrefsKind::Int:
            SetInt(entry.key, static_cast<int32_t>(entry.number));
            break;
        case PrefsKind::Float:
            SetFloat(entry.key, static_cast<float>(entry.number));
            break;
        case PrefsKind::Text:
            SetString(entry.key, entry.text);
            break;
    }
}

void PrefsStore::DeleteKey(std::string_view key) {
    const auto found = impl->values.find(key);
    if (found == impl->values.end()) {
        return;
    }
    impl->values.erase(found);
    impl->Persist(key, false);
}

void PrefsStore::DeleteAll() {
    impl->values.clear();
    impl->Persist({}, true);
}

void PrefsStore::BeginBatch() {
    ++impl->batchDepth;
}

void PrefsStore::EndBatch() {
    if (impl->batchDepth == 0) {
        log::Warning("[Prefs] EndBatch without a batch");
        return;
    }
    if (--impl->batchDepth > 0 || impl->db == nullptr || !impl->HasUnsaved()) {
        return;
    }
    const int code = impl->WriteUnsaved();
    if (code != SQLITE_OK) {
        impl->OnWriteFailure(code);
    }
}

void PrefsStore::SetCommitObserver(std::function<void()> observer) {
    impl->commitObserver = std::move(observer);
}

bool PrefsStore::InBatch() const {
    return impl->batchDepth > 0;
}

void PrefsStore::SetAutoCheckpoint(bool enabled) {
    impl->autoCheckpoint = enabled;
    if (impl->db != nullptr) {
        sqlite3_wal_autocheckpoint(impl->db, enabled ? kAutoCheckpointPages : 0);
    }
}

void PrefsStore::Checkpoint() {
    if (impl->db == nullptr) {
        return;
    }
    if (impl->batchDepth > 0) {
        return;  // the batch's writes go together when it ends
    }
    if (impl->HasUnsaved()) {
        const int code = impl->WriteUnsaved();
        if (code != SQLITE_OK) {
            impl->OnWriteFailure(code);
            return;
        }
    }
    // Passive: copies what it can without waiting on anybody; the rest goes at the next one.
    sqlite3_wal_checkpoint_v2(impl->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

const std::string& PrefsStore::DamagedFileMovedTo() const {
    return impl->damagedMovedTo;
}

bool PrefsStore::IsPersistent() const {
    return impl->db != nullptr;
}

namespace {

std::unique_ptr<PrefsStore>& CurrentStore() {
    static std::unique_ptr<PrefsStore> store;
    return store;
}

}  // namespace

bool Prefs::Open(const std::string& path) {
    CurrentStore().reset();
    CurrentStore() = std::make_unique<PrefsStore>(path);
    return CurrentStore()->IsPersistent();
}

void Prefs::OpenInMemory() {
    CurrentStore().reset();
    CurrentStore() = std::make_unique<PrefsStore>(std::string());
}

void Prefs::Close() {
    CurrentStore().reset();
}

PrefsStore& Prefs::Store() {
    auto& store = CurrentStore();
    if (!store) {
        log::Warning("[Prefs] no preferences file was opened; preferences live in memory only");
        store = std::make_unique<PrefsStore>(std::string());
    }
    return *store;
}

int32_t Prefs::GetInt(std::string_view key, int32_t defaultValue) {
    return Store().GetInt(key, defaultValue);
}
float Prefs::GetFloat(std::string_view key, float defaultValue) {
    return Store().GetFloat(key, defaultValue);
}
std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
    return Store().GetString(key, defaultValue);
}
void Prefs::SetInt(std::string_view key, int32_t value) {
    Store().SetInt(key, value);
}
void Prefs::SetFloat(std::string_view key, float value) {
    Store().SetFloat(key, value);
}
void Prefs::SetString(std::string_view key, std::string_view value) {
    Store().SetString(key, value);
}
bool Prefs::HasKey(std::string_view key) {
    return Store().HasKey(key);
}
void Prefs::DeleteKey(std::string_view key) {
    Store().DeleteKey(key);
}
void Prefs::DeleteAll() {
    Store().DeleteAll();
}
std::vector<PrefsEntry> Prefs::Entries() {
    return Store().Entries();
}
void Prefs::SetAutoCheckpoint(bool enabled) {
    Store().SetAutoCheckpoint(enabled);
}
void Prefs::Checkpoint() {
    Store().Checkpoint();
}

PrefsBatch::PrefsBatch() : store(&Prefs::Store()) {
    store->BeginBatch();
}

PrefsBatch::~PrefsBatch() {
    store->EndBatch();
}

std::string ResolvePrefsPath(std::string_view configuredPath, std::string_view dataFolderName) {
    if (!configuredPath.empty()) {
        return std::string(configuredPath);
    }
    // The folder name comes from the settings; it must stay one folder inside the data folder.
    if (dataFolderName.empty() || dataFolderName == "." || dataFolderName == ".." ||
        dataFolderName.find('/') != std::string_view::npos) {
        log::Error("[Prefs] the data folder name \"" + std::string(dataFolderName) +
                   "\" is not a plain folder name; preferences live in memory only");
        return {};
    }
    std::filesystem::path base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        return {};
    }
    return (base / std::string(dataFolderName) / "prefs.sqlite").string();
}

}  // namespace engine
