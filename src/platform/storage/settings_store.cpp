#include "platform/storage/settings_store.h"

#include <sqlite3.h>

#include <climits>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/core/log.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kKindInt = "int";
constexpr const char* kKindString = "string";

// Resets a prepared statement when the call that used it returns, whatever the path.
struct StmtUse {
    sqlite3_stmt* s;
    explicit StmtUse(sqlite3_stmt* st) : s(st) {}
    ~StmtUse() {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};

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
        if (ec2) fs::remove(path + suffix, ec2);
    }
    return target;
}

// Opens path and checks it is a usable store; fills err on failure.
sqlite3* OpenChecked(const std::string& path, bool wal, int& rc, std::string& err) {
    sqlite3* db = nullptr;
    rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    auto fail = [&](const char* what) -> sqlite3* {
        err = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        if (db) sqlite3_close_v2(db);
        return nullptr;
    };
    if (rc != SQLITE_OK) return fail("open");
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);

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
    rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail("synchronous");

    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    bool ok = false;
    if (rc == SQLITE_OK && (rc = sqlite3_step(check)) == SQLITE_ROW) {
        auto* res = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        ok = res && std::string(res) == "ok";
        rc = SQLITE_OK;
    }
    sqlite3_finalize(check);
    if (rc != SQLITE_OK) return fail("integrity check");
    if (!ok) {
        rc = SQLITE_CORRUPT;
        return fail("integrity check");
    }

    rc = sqlite3_exec(db,
                      "CREATE TABLE IF NOT EXISTS settings("
                      "key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, ivalue INTEGER, tvalue TEXT)",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail("schema");
    return db;
}
}  // namespace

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

std::unique_ptr<SettingsStore> SettingsStore::OpenFile(const std::string& path) {
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);

    std::unique_ptr<SettingsStore> store(new SettingsStore());
    store->path_ = path;
    for (int attempt = 0; attempt < 2; ++attempt) {
        int rc = 0;
        std::string err;
        store->db_ = OpenChecked(path, true, rc, err);
        if (store->db_ && store->Prepare()) return store;
        if (store->db_) {
            err = std::string("prepare: ") + sqlite3_errmsg(store->db_);
            store->Finalize();
        }
        int primary = rc & 0xff;
        bool exists = fs::exists(path, ec) || fs::is_symlink(path, ec);
        // A locked store belongs to another live process: leave it be.
        if (attempt == 0 && exists && primary != SQLITE_BUSY && primary != SQLITE_LOCKED) {
            std::string aside = MoveAside(path);
            if (!aside.empty()) {
                Log::Error("[SettingsStore] {} is unusable ({}); kept aside as {} and replaced by an empty store",
                           path, err, aside);
                store->setAsidePath_ = aside;
                continue;
            }
        }
        Log::Error("[SettingsStore] cannot open {} ({}); settings of this run are kept in memory only", path, err);
        break;
    }
    auto mem = InMemory();
    mem->setAsidePath_ = store->setAsidePath_;
    return mem;
}

SettingsStore::~SettingsStore() { Finalize(); }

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
    if (!kind || std::string(kind) != kKindInt || sqlite3_column_type(get_, 1) != SQLITE_INTEGER) return defaultValue;
    sqlite3_int64 v = sqlite3_column_int64(get_, 1);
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
    auto* text = reinterpret_cast<const char*>(sqlite3_column_blob(get_, 2));
    int n = sqlite3_column_bytes(get_, 2);
    return text ? std::string(text, static_cast<size_t>(n)) : std::string();
}

bool SettingsStore::SetInt(const std::string& key, int value) {
    std::lock_guard lock(mutex_);
    if (!set_) return false;
    StmtUse use(set_);
    bool ok = BindText(set_, 1, key) && BindText(set_, 2, kKindInt) &&
              sqlite3_bind_int64(set_, 3, value) == SQLITE_OK && sqlite3_bind_null(set_, 4) == SQLITE_OK &&
              sqlite3_step(set_) == SQLITE_DONE;
    if (!ok) Log::Error("[SettingsStore] cannot write \"{}\": {}", key, sqlite3_errmsg(db_));
    return ok;
}

bool SettingsStore::SetString(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    if (!set_) return false;
    StmtUse use(set_);
    bool ok = BindText(set_, 1, key) && BindText(set_, 2, kKindString) && sqlite3_bind_null(set_, 3) == SQLITE_OK &&
              BindText(set_, 4, value) && sqlite3_step(set_) == SQLITE_DONE;
    if (!ok) Log::Error("[SettingsStore] cannot write \"{}\": {}", key, sqlite3_errmsg(db_));
    return ok;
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
    if (!ok) Log::Error("[SettingsStore] cannot delete \"{}\": {}", key, sqlite3_errmsg(db_));
    return ok;
}

bool SettingsStore::DeleteAll() {
    std::lock_guard lock(mutex_);
    if (!delAll_) return false;
    StmtUse use(delAll_);
    bool ok = sqlite3_step(delAll_) == SQLITE_DONE;
    if (!ok) Log::Error("[SettingsStore] cannot delete the stored settings: {}", sqlite3_errmsg(db_));
    return ok;
}

namespace {
std::unique_ptr<SettingsStore>& Current() {
    static std::unique_ptr<SettingsStore> store;
    return store;
}
}  // namespace

SettingsStore& Prefs::Open(const std::string& dir) {
    Current().reset();
    Current() = SettingsStore::OpenFile((fs::path(dir) / SettingsStore::kFileName).string());
    return *Current();
}

void Prefs::Close() { Current() = SettingsStore::InMemory(); }

SettingsStore& Prefs::Store() {
    if (!Current()) Current() = SettingsStore::InMemory();
    return *Current();
}
