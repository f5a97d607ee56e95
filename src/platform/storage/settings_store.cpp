/*
 * Keeps integer and string settings in one SQLite table and goes on working from memory when the
 * file cannot be written. OpenFile tries the file, moves it aside if it is broken, and otherwise
 * fills an in-memory store that is marked as detached. Getters and setters run prepared statements
 * under one mutex, and each change ends in Written, which turns the SQLite result into the
 * caller's answer. For a detached store, Written also notes the changed key and lets RetryFile
 * merge this run's changes into the file when a retry is due. Prefs wraps one process-wide store
 * and falls back to an in-memory one until a folder is opened.
 */
#include "platform/storage/settings_store.h"

#include <sqlite3.h>

#include <climits>
#include <ctime>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "platform/core/log.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kKindInt = "int";
constexpr const char* kKindString = "string";
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings("
    "key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, ivalue INTEGER, tvalue TEXT)";

// Resets a prepared statement when the call that used it returns, whatever the path.
struct StmtUse {
    sqlite3_stmt* s;
    explicit StmtUse(sqlite3_stmt* st) : s(st) {}
    ~StmtUse() {
        // Reset leaves bound values in place, so they are cleared separately. A SELECT that is
        // stepped but not reset would also keep its read transaction open.
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};

// SQLITE_TRANSIENT makes SQLite take its own copy, so v may be a temporary, as when SetInt passes
// kKindInt and a std::string is built just for the call. The length is passed explicitly, so bytes
// after an embedded NUL are bound too.
bool BindText(sqlite3_stmt* s, int i, const std::string& v) {
    return sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

std::string TimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Moves the store file and its WAL companions aside; returns the new path of the main file.
std::string MoveAside(const std::string& path) {
    std::string base = path + ".corrupt-" + TimeStamp();
    std::string target = base;
    std::error_code ec;
    // Two moves within one second would share a time stamp, so a taken name gets "-2", then "-3"
    // and so on. The "-wal" name is checked as well because the journal moves along under the same
    // base name.
    for (int n = 2; fs::exists(target, ec) || fs::exists(target + "-wal", ec); ++n) target = base + "-" + std::to_string(n);
    fs::rename(path, target, ec);
    if (ec) {
        Log::Error("[SettingsStore] cannot move {} aside: {}", path, ec.message());
        return {};
    }
    // A stale journal would otherwise be replayed into the fresh store.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ec2;
        if (fs::exists(path + suffix, ec2)) fs::rename(path + suffix, target + suffix, ec2);
        // A journal that cannot be renamed is deleted, since leaving it beside the path would tie
        // it to the new database created there.
        if (ec2) fs::remove(path + suffix, ec2);
    }
    return target;
}

// Opens path and checks it is a usable store; fills err on failure.
sqlite3* OpenChecked(const std::string& path, bool wal, int& rc, std::string& err, int busyMs = 2000) {
    sqlite3* db = nullptr;
    // NOMUTEX turns off SQLite's own locking of the connection, so a connection must not be used
    // by two threads at once. The store's mutex_ provides that for its public methods.
    rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    auto fail = [&](const char* what) -> sqlite3* {
        // The message belongs to the connection, so it is copied out before the connection is
        // closed.
        err = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        if (db) sqlite3_close_v2(db);
        return nullptr;
    };
    if (rc != SQLITE_OK) return fail("open");
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, busyMs);
    // SQLite quietly opens a file it may not write read-only; every later write would fail.
    if (sqlite3_db_readonly(db, "main") == 1) {
        rc = SQLITE_READONLY;
        err = "open: the file can only be read";
        sqlite3_close_v2(db);
        return nullptr;
    }

    // An in-memory database cannot use WAL, which is why InMemory passes false here.
    if (wal) {
        sqlite3_stmt* s = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &s, nullptr);
        bool walOn = false;
        if (rc == SQLITE_OK && (rc = sqlite3_step(s)) == SQLITE_ROW) {
            auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            walOn = mode && std::string(mode) == "wal";
            rc = SQLITE_OK;
        }
        sqlite3_finalize(s);
        if (rc != SQLITE_OK) return fail("journal mode");
        if (!walOn) {
            rc = SQLITE_ERROR;
            return fail("journal mode");
        }
    }
    // In WAL mode, FULL syncs the journal at each commit. With a lower level a power cut could
    // undo a change whose setter had already returned true.
    rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail("synchronous");

    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    bool ok = false;
    if (rc == SQLITE_OK && (rc = sqlite3_step(check)) == SQLITE_ROW) {
        auto* res = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        // A sound database gives the single row "ok", and a damaged one gives problem descriptions
        // instead, so the first row is enough to decide.
        ok = res && std::string(res) == "ok";
        rc = SQLITE_OK;
    }
    sqlite3_finalize(check);
    if (rc != SQLITE_OK) return fail("integrity check");
    if (!ok) {
        rc = SQLITE_CORRUPT;
        return fail("integrity check");
    }

    rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail("schema");
    return db;
}


// Copies every row of from's settings into to's (both open); false if any step fails.
bool CopyRows(sqlite3* from, sqlite3* to) {
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* write = nullptr;
    bool ok = sqlite3_prepare_v2(from, "SELECT key, kind, ivalue, tvalue FROM settings", -1, &read, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(to, "INSERT OR REPLACE INTO settings(key, kind, ivalue, tvalue) VALUES(?1, ?2, ?3, ?4)",
                                 -1, &write, nullptr) == SQLITE_OK;
    int rc = SQLITE_ROW;
    while (ok && (rc = sqlite3_step(read)) == SQLITE_ROW) {
        // Binding the column value itself keeps its storage type, so integers, text and NULL
        // arrive unchanged.
        for (int i = 0; i < 4; ++i) sqlite3_bind_value(write, i + 1, sqlite3_column_value(read, i));
        ok = sqlite3_step(write) == SQLITE_DONE;
        sqlite3_reset(write);
    }
    // The loop also ends when a read fails. Only SQLITE_DONE shows that the last row was reached.
    ok = ok && rc == SQLITE_DONE;
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    return ok;
}

// "file:" URI of path, opened read-only (a read needs no lock file and no write to the folder).
std::string ReadOnlyUri(const std::string& path) {
    std::string uri = "file:";
    for (char c : path) {
        // These three characters have a meaning of their own in a URI. A path "a#b" becomes
        // "file:a%23b?mode=ro"; unescaped, the part from '#' on would be cut off as a fragment.
        if (c == '%' || c == '?' || c == '#') uri += fmt::format("%{:02X}", static_cast<unsigned char>(c));
        else uri += c;
    }
    return uri + "?mode=ro";
}

// Reads what a file the store cannot open for writing holds into the open store `into`. A copy of
// the file and its journal in a private folder is read first (it needs nothing of the data folder
// but read access, and no lock another program holds); the file itself, read-only, second.
bool ReadWhatCanBeRead(const std::string& path, sqlite3* into, std::string& err) {
    std::error_code ec;
    std::string tmpl = (fs::temp_directory_path(ec) / "sc-store-read-XXXXXX").string();
    // mkdtemp replaces the X characters in tmpl with a unique name and creates the folder for this
    // user only, so tmpl names the real folder from here on.
    if (!ec && mkdtemp(tmpl.data())) {
        fs::path dir = tmpl;
        fs::path copy = dir / "copy.db";
        bool copied = fs::copy_file(path, copy, ec);
        // Committed rows may still be only in the journal, so the main file alone could give old
        // values. The "-shm" file is not needed, as SQLite rebuilds it from the journal.
        if (copied && fs::exists(path + "-wal")) copied = fs::copy_file(path + "-wal", copy.string() + "-wal", ec);
        // The copies keep the original's mode, which may be read-only; they are ours to write.
        for (const std::string& f : {copy.string(), copy.string() + "-wal"})
            if (copied && fs::exists(f, ec)) fs::permissions(f, fs::perms::owner_read | fs::perms::owner_write, ec);
        bool ok = false;
        if (copied) {
            int rc = 0;
            if (sqlite3* db = OpenChecked(copy.string(), true, rc, err, 0)) {
                ok = CopyRows(db, into);
                sqlite3_close_v2(db);
            }
        }
        fs::remove_all(dir, ec);
        if (ok) return true;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(ReadOnlyUri(path).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    bool ok = rc == SQLITE_OK;
    if (ok) {
        sqlite3_busy_timeout(db, 200);
        ok = CopyRows(db, into);
    }
    if (!ok) err = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // Closing a null handle does nothing, so this also covers an open that produced no connection.
    sqlite3_close_v2(db);
    return ok;
}

// Why a store that exists cannot be written, as the player reads it.
std::string Reason(int primary, const std::string& path) {
    std::error_code ec;
    fs::path dir = fs::path(path).parent_path();
    if (dir.empty()) dir = ".";
    switch (primary) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return "the settings file is locked by another program";
        case SQLITE_FULL: return "the disk is full";
        case SQLITE_READONLY:
        case SQLITE_PERM: return "the data folder or the settings file is read-only";
        default: break;
    }
    if (access(dir.c_str(), W_OK) != 0) return "the data folder is read-only";
    if (fs::exists(path, ec) && access(path.c_str(), W_OK) != 0) return "the settings file is read-only";
    return "the settings file cannot be opened";
}
}  // namespace

// The result is never null, but its db_ or statements may be. The other methods test for that and
// return defaults or false. path_ stays empty, which is what inMemory() reports.
std::unique_ptr<SettingsStore> SettingsStore::InMemory() {
    std::unique_ptr<SettingsStore> store(new SettingsStore());
    int rc = 0;
    std::string err;
    store->db_ = OpenChecked(":memory:", false, rc, err);
    if (!store->db_ || !store->Prepare()) {
        // Only an out-of-memory condition gets here; the store then refuses every change.
        Log::Error("[SettingsStore] cannot create an in-memory store: {}", err);
    }
    return store;
}

// The result has no path and is not detached, so its setters succeed in memory and never start a
// retry against the file.
std::unique_ptr<SettingsStore> SettingsStore::ReadCopy(const std::string& path, std::string* error) {
    auto mem = InMemory();
    std::error_code ec;
    if (!fs::exists(path, ec)) return mem;
    std::string err;
    if (!mem->db_ || !ReadWhatCanBeRead(path, mem->db_, err)) {
        if (error) *error = err.empty() ? "cannot read the file" : err;
        return nullptr;
    }
    return mem;
}

std::unique_ptr<SettingsStore> SettingsStore::OpenFile(const std::string& path) {
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);

    std::unique_ptr<SettingsStore> store(new SettingsStore());
    store->path_ = path;
    int primary = SQLITE_OK;
    std::string err;
    // The second attempt is reached only after a broken file was moved aside, and it then creates
    // a new file. If that fails too, nothing more is moved and the in-memory path below takes
    // over.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int rc = 0;
        err.clear();
        store->db_ = OpenChecked(path, true, rc, err);
        if (store->db_ && store->Prepare()) return store;
        // The store opened but its statements could not be prepared. Message and code are read
        // before Finalize, which closes the connection they come from.
        if (store->db_) {
            err = std::string("prepare: ") + sqlite3_errmsg(store->db_);
            rc = sqlite3_errcode(store->db_);
            store->Finalize();
        }
        // The low byte of an extended code is its primary code. For example, 1544
        // (SQLITE_READONLY_DIRECTORY) gives 8, which is SQLITE_READONLY.
        primary = rc & 0xff;
        // Only what SQLite says is no database, or a folder in the file's place, is moved aside; every
        // other failure may pass (a lock, a full disk, no descriptors left) and must not cost the file.
        bool broken = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || fs::is_directory(path, ec);
        if (attempt == 0 && broken) {
            std::string aside = MoveAside(path);
            if (!aside.empty()) {
                Log::Error("[SettingsStore] {} is unusable ({}); kept aside as {} and replaced by an empty store",
                           path, err, aside);
                store->setAsidePath_ = aside;
                continue;
            }
        }
        break;
    }

    // The file is kept as it is; this run works on a copy in memory.
    auto mem = InMemory();
    mem->path_ = path;
    mem->setAsidePath_ = store->setAsidePath_;
    mem->detached_ = true;
    // exists() follows links, so a link whose target is gone would look like no file at all.
    // Counting the link as existing makes the store try to read it, and when that fails nothing is
    // written back through it.
    bool exists = fs::exists(path, ec) || fs::is_symlink(path, ec);
    std::string readErr;
    if (!exists) {
        mem->mayWriteBack_ = true;
    } else if (mem->db_ && ReadWhatCanBeRead(path, mem->db_, readErr)) {
        mem->mayWriteBack_ = true;
    } else {
        // Starting over from nothing and writing that back later would overwrite the player's progress.
        Log::Error("[SettingsStore] cannot read {} either ({}); it is kept as it is and this run starts from "
                   "empty settings that are not saved",
                   path, readErr);
        // A copy that failed midway may have left some rows here. They are removed so that the run
        // does not mix part of the stored settings with defaults.
        if (mem->db_) {
            sqlite3_exec(mem->db_, "DELETE FROM settings", nullptr, nullptr, nullptr);
        }
    }
    Log::Error("[SettingsStore] cannot open {} for writing ({}); {}", path, err,
               mem->mayWriteBack_ ? "playing on from what it holds, it is tried again at the next save"
                                  : "it is left untouched");
    mem->nextRetry_ = std::chrono::steady_clock::now() +
                      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(retrySeconds));
    mem->SetProblem(Reason(primary, path));
    return mem;
}

// An empty reason means that saving works again. Callers hold mutex_, except OpenFile, whose store
// nobody else can reach yet.
void SettingsStore::SetProblem(const std::string& why) {
    std::string problem = why.empty() ? std::string() : "Progress cannot be saved: " + why + ".";
    // A repeated failure with the same reason stops here, so the log gets one line per change of
    // state and not one per write.
    if (problem == problem_) return;
    problem_ = problem;
    if (!problem_.empty()) Log::Error("[SettingsStore] {}", problem_);
    else Log::Warning("[SettingsStore] {} can be written again; progress is saved", path_);
}

bool SettingsStore::canSave() {
    std::lock_guard lock(mutex_);
    return problem_.empty();
}

std::string SettingsStore::saveProblem() {
    std::lock_guard lock(mutex_);
    return problem_;
}

// Runs with mutex_ already held, as do ChangedAll and RetryFile. The mutex is not recursive, so
// none of them may lock it or call a public method that does. Only the key is noted; RetryFile
// looks up later whether it now has a value or was deleted.
void SettingsStore::Changed(const std::string& key) {
    if (!detached_) return;
    changed_.insert(key);
    RetryFile();
}

void SettingsStore::ChangedAll() {
    if (!detached_) return;
    // The file will be emptied and refilled from memory as a whole, so single keys noted earlier
    // no longer matter.
    changed_.clear();
    changedAll_ = true;
    RetryFile();
}

// Runs only as part of a change; no timer calls it, so a store that is not written to stays
// detached. Any failure before the commit leaves the memory copy and the noted keys as they were,
// for the next attempt.
void SettingsStore::RetryFile() {
    if (!mayWriteBack_ || std::chrono::steady_clock::now() < nextRetry_) return;
    // The next time is set before the attempt, so a file that stays out of reach costs one attempt
    // per interval however many writes come in.
    nextRetry_ = std::chrono::steady_clock::now() +
                 std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(retrySeconds));
    int rc = 0;
    std::string err;
    // A busy timeout of 0 makes a locked file fail at once, since the caller's setter is waiting
    // and holds mutex_.
    sqlite3* file = OpenChecked(path_, true, rc, err, 0);
    if (!file) return;
    // This run's changes go to the file in one transaction; keys this run did not touch stay as they are.
    bool ok = sqlite3_exec(file, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (ok && changedAll_) ok = sqlite3_exec(file, "DELETE FROM settings", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* write = nullptr;
    sqlite3_stmt* drop = nullptr;
    ok = ok &&
         sqlite3_prepare_v2(db_, "SELECT kind, ivalue, tvalue FROM settings WHERE key = ?1", -1, &read, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(file, "INSERT OR REPLACE INTO settings(key, kind, ivalue, tvalue) VALUES(?1, ?2, ?3, ?4)", -1,
                            &write, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(file, "DELETE FROM settings WHERE key = ?1", -1, &drop, nullptr) == SQLITE_OK;
    std::vector<std::string> keys(changed_.begin(), changed_.end());
    // After DeleteAll followed by setting "x", memory holds only "x", and so does the file once
    // its rows are deleted and this list is written.
    if (changedAll_) {
        keys.clear();
        sqlite3_stmt* all = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT key FROM settings", -1, &all, nullptr) == SQLITE_OK)
            while (sqlite3_step(all) == SQLITE_ROW)
                keys.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(all, 0)));
        sqlite3_finalize(all);
    }
    for (size_t i = 0; ok && i < keys.size(); ++i) {
        BindText(read, 1, keys[i]);
        // A noted key missing from memory was deleted during this run. If the file holds a, b and
        // c, and the run set a and deleted b, then a is replaced, b is dropped and c stays.
        if (sqlite3_step(read) == SQLITE_ROW) {
            BindText(write, 1, keys[i]);
            for (int c = 0; c < 3; ++c) sqlite3_bind_value(write, c + 2, sqlite3_column_value(read, c));
            ok = sqlite3_step(write) == SQLITE_DONE;
            sqlite3_reset(write);
        } else {
            BindText(drop, 1, keys[i]);
            ok = sqlite3_step(drop) == SQLITE_DONE;
            sqlite3_reset(drop);
        }
        // The row's values are bound to the write statement before this reset, which ends their
        // validity. The statement also has to be reset before the next key can be bound.
        sqlite3_reset(read);
    }
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    sqlite3_finalize(drop);
    ok = ok && sqlite3_exec(file, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) {
        sqlite3_exec(file, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(file);
        return;
    }
    // The memory database is given up only now that the commit has succeeded. Until then it is the
    // one place that holds this run's changes.
    Finalize();
    db_ = file;
    if (!Prepare()) {
        Log::Error("[SettingsStore] cannot use {} after reopening it: {}", path_, sqlite3_errmsg(db_));
        return;
    }
    // Written looks at this flag again after the retry, so the change that triggered it is
    // reported as saved.
    detached_ = false;
    changed_.clear();
    changedAll_ = false;
    SetProblem({});
}

SettingsStore::~SettingsStore() { Finalize(); }

// Needs an open db_ and empty statement slots. On failure the statements prepared so far stay in
// their slots until Finalize releases them.
bool SettingsStore::Prepare() {
    struct {
        sqlite3_stmt** slot;
        const char* sql;
    } stmts[] = {
        {&get_, "SELECT kind, ivalue, tvalue FROM settings WHERE key = ?1"},
        {&set_, "INSERT INTO settings(key, kind, ivalue, tvalue) VALUES(?1, ?2, ?3, ?4) "
                "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, ivalue = excluded.ivalue, tvalue = excluded.tvalue"},
        {&has_, "SELECT 1 FROM settings WHERE key = ?1"},
        {&del_, "DELETE FROM settings WHERE key = ?1"},
        {&delAll_, "DELETE FROM settings"},
    };
    for (auto& s : stmts)
        if (sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.slot, nullptr) != SQLITE_OK) return false;
    return true;
}

// Works on a partly prepared store and may run twice, since finalizing a null statement does
// nothing and the pointers are cleared. Statements go first because sqlite3_close_v2 keeps a
// connection alive while any of its statements remain.
void SettingsStore::Finalize() {
    for (auto** s : {&get_, &set_, &has_, &del_, &delAll_}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

int SettingsStore::GetInt(const std::string& key, int defaultValue) {
    std::lock_guard lock(mutex_);
    if (!get_) return defaultValue;
    StmtUse use(get_);
    if (!BindText(get_, 1, key) || sqlite3_step(get_) != SQLITE_ROW) return defaultValue;
    auto* kind = reinterpret_cast<const char*>(sqlite3_column_text(get_, 0));
    // Both the kind label and the column's storage type must fit, so a row marked "int" whose
    // value is NULL or text gives the default.
    if (!kind || std::string(kind) != kKindInt || sqlite3_column_type(get_, 1) != SQLITE_INTEGER) return defaultValue;
    sqlite3_int64 v = sqlite3_column_int64(get_, 1);
    // SQLite stores 64-bit integers. A stored 3000000000 is above INT_MAX (2147483647) and gives
    // the default; a plain cast would typically turn it into -1294967296.
    if (v < INT_MIN || v > INT_MAX) {
        Log::Warning("[SettingsStore] stored value of \"{}\" is out of range; using the default", key);
        return defaultValue;
    }
    return static_cast<int>(v);
}

std::string SettingsStore::GetString(const std::string& key, const std::string& defaultValue) {
    std::lock_guard lock(mutex_);
    if (!get_) return defaultValue;
    StmtUse use(get_);
    if (!BindText(get_, 1, key) || sqlite3_step(get_) != SQLITE_ROW) return defaultValue;
    auto* kind = reinterpret_cast<const char*>(sqlite3_column_text(get_, 0));
    if (!kind || std::string(kind) != kKindString || sqlite3_column_type(get_, 2) == SQLITE_NULL) return defaultValue;
    // The byte count is read after the pointer and used as the length, so embedded NUL bytes
    // survive. A null pointer here means a value of zero length, because SQL NULL was already
    // turned into the default above.
    auto* text = reinterpret_cast<const char*>(sqlite3_column_blob(get_, 2));
    int n = sqlite3_column_bytes(get_, 2);
    return text ? std::string(text, static_cast<size_t>(n)) : std::string();
}

bool SettingsStore::SetInt(const std::string& key, int value) {
    std::lock_guard lock(mutex_);
    if (!set_) return false;
    StmtUse use(set_);
    // All four columns are bound, with NULL for the text, so a key that held a string before
    // changes its kind and keeps no old text.
    bool ok = BindText(set_, 1, key) && BindText(set_, 2, kKindInt) &&
              sqlite3_bind_int64(set_, 3, value) == SQLITE_OK && sqlite3_bind_null(set_, 4) == SQLITE_OK &&
              sqlite3_step(set_) == SQLITE_DONE;
    return Written(ok, key);
}

bool SettingsStore::SetString(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    if (!set_) return false;
    StmtUse use(set_);
    bool ok = BindText(set_, 1, key) && BindText(set_, 2, kKindString) && sqlite3_bind_null(set_, 3) == SQLITE_OK &&
              BindText(set_, 4, value) && sqlite3_step(set_) == SQLITE_DONE;
    return Written(ok, key);
}

bool SettingsStore::HasKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    if (!has_) return false;
    StmtUse use(has_);
    return BindText(has_, 1, key) && sqlite3_step(has_) == SQLITE_ROW;
}

bool SettingsStore::DeleteKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    if (!del_) return false;
    StmtUse use(del_);
    bool ok = BindText(del_, 1, key) && sqlite3_step(del_) == SQLITE_DONE;
    return Written(ok, key);
}

bool SettingsStore::DeleteAll() {
    std::lock_guard lock(mutex_);
    if (!delAll_) return false;
    StmtUse use(delAll_);
    bool ok = sqlite3_step(delAll_) == SQLITE_DONE;
    return Written(ok, {}, true);
}

// The caller holds mutex_ and calls this right after its statement, because the error code and
// message describe the connection's latest call.
bool SettingsStore::Written(bool ok, const std::string& key, bool all) {
    if (!ok) {
        int primary = sqlite3_errcode(db_) & 0xff;
        Log::Error("[SettingsStore] cannot write \"{}\": {}", all ? std::string("every key") : key, sqlite3_errmsg(db_));
        // While detached, the problem text already says why the file is out of reach. An error of
        // the memory database says nothing about that file, so it does not replace the text.
        if (!detached_) SetProblem(Reason(primary, path_));
        return false;
    }
    if (detached_) {
        if (all) ChangedAll();
        else Changed(key);
        // Kept for this run only, unless the file took it just now.
        return !detached_;
    }
    // A write that reaches the store after an earlier failure, such as a full disk, ends the
    // reported problem.
    if (!problem_.empty()) SetProblem({});
    return true;
}

bool SettingsStore::CopyKey(const std::string& from, const std::string& to) {
    std::lock_guard lock(mutex_);
    if (!db_) return false;
    sqlite3_stmt* s = nullptr;
    bool ok = sqlite3_prepare_v2(db_,
                                 "INSERT OR REPLACE INTO settings(key, kind, ivalue, tvalue) "
                                 "SELECT ?2, kind, ivalue, tvalue FROM settings WHERE key = ?1",
                                 -1, &s, nullptr) == SQLITE_OK &&
              BindText(s, 1, from) && BindText(s, 2, to) && sqlite3_step(s) == SQLITE_DONE;
    // The INSERT succeeds even when the source key does not exist, but then changes no row. The
    // count separates that case, which returns false without logging an error or noting a key.
    bool copied = ok && sqlite3_changes(db_) > 0;
    sqlite3_finalize(s);
    if (!ok) return Written(false, to);
    return copied && Written(true, to);
}

std::vector<std::string> SettingsStore::KeysWithPrefix(const std::string& prefix) {
    std::lock_guard lock(mutex_);
    std::vector<std::string> keys;
    if (!db_) return keys;
    sqlite3_stmt* s = nullptr;
    // Comparing with substr takes the prefix literally and by case, where LIKE would treat '_' and
    // '%' as wildcards: "a_" finds "a_1" but not "ab1". An empty prefix matches every key.
    if (sqlite3_prepare_v2(db_, "SELECT key FROM settings WHERE substr(key, 1, length(?1)) = ?1 ORDER BY key", -1, &s,
                           nullptr) == SQLITE_OK &&
        BindText(s, 1, prefix))
        while (sqlite3_step(s) == SQLITE_ROW)
            keys.emplace_back(reinterpret_cast<const char*>(sqlite3_column_blob(s, 0)),
                              static_cast<size_t>(sqlite3_column_bytes(s, 0)));
    sqlite3_finalize(s);
    return keys;
}

namespace {
// The static is created on first use, so code that runs during start-up can reach it whatever the
// order of initialization. The pointer is null until Open, Close or Store fills it.
std::unique_ptr<SettingsStore>& Current() {
    static std::unique_ptr<SettingsStore> store;
    return store;
}
}  // namespace

SettingsStore& Prefs::Open(const std::string& dir) {
    // The old store is closed before the new one opens, so two connections do not meet on the same
    // file when the folder is the same. References returned earlier by Open or Store are invalid
    // from here on.
    Current().reset();
    Current() = SettingsStore::OpenFile((fs::path(dir) / SettingsStore::kFileName).string());
    return *Current();
}

// The old store is destroyed, and its file closed, when the new one is assigned. Settings read
// afterwards give defaults until Open is called again.
void Prefs::Close() { Current() = SettingsStore::InMemory(); }

SettingsStore& Prefs::Store() {
    if (!Current()) Current() = SettingsStore::InMemory();
    return *Current();
}
