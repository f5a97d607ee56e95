#pragma once
// The device's stored settings: integer and string keys in one SQLite file, durable on return.
#include <memory>
#include <mutex>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

class SettingsStore {
public:
    static constexpr const char* kFileName = "settings.db";

    // Opens (or creates) the store file at path. A file that cannot be opened or is not a
    // database is renamed to "<path>.corrupt-YYYYMMDD-HHMMSS", logged, and replaced by an empty
    // store. Falls back to an in-memory store only when no file can be created at all.
    static std::unique_ptr<SettingsStore> OpenFile(const std::string& path);
    // A store that lives only as long as this object (tests, and before the data folder is known).
    static std::unique_ptr<SettingsStore> InMemory();

    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // A key stored with the other kind reads as missing and returns the default.
    int GetInt(const std::string& key, int defaultValue = 0);
    std::string GetString(const std::string& key, const std::string& defaultValue = "");
    // False (and logged) when the change could not be written.
    bool SetInt(const std::string& key, int value);
    bool SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key);
    bool DeleteKey(const std::string& key);
    bool DeleteAll();

    // The file behind the store, empty for an in-memory one.
    const std::string& path() const { return path_; }
    bool inMemory() const { return path_.empty(); }
    // Where a broken file was moved on open, empty if none was.
    const std::string& setAsidePath() const { return setAsidePath_; }

private:
    SettingsStore() = default;
    bool Prepare();
    void Finalize();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* set_ = nullptr;
    sqlite3_stmt* has_ = nullptr;
    sqlite3_stmt* del_ = nullptr;
    sqlite3_stmt* delAll_ = nullptr;
    std::string path_;
    std::string setAsidePath_;
    std::mutex mutex_;
};

// The process-wide store, in the engine's usual shape. Until Open, an in-memory store serves.
class Prefs {
public:
    // Opens dir/settings.db (closing any earlier store); returns the open store.
    static SettingsStore& Open(const std::string& dir);
    // Back to a fresh in-memory store.
    static void Close();
    static SettingsStore& Store();

    static int GetInt(const std::string& key, int defaultValue = 0) { return Store().GetInt(key, defaultValue); }
    static std::string GetString(const std::string& key, const std::string& defaultValue = "") {
        return Store().GetString(key, defaultValue);
    }
    static bool SetInt(const std::string& key, int value) { return Store().SetInt(key, value); }
    static bool SetString(const std::string& key, const std::string& value) { return Store().SetString(key, value); }
    static bool HasKey(const std::string& key) { return Store().HasKey(key); }
    static bool DeleteKey(const std::string& key) { return Store().DeleteKey(key); }
    static bool DeleteAll() { return Store().DeleteAll(); }
    // Every change is already on disk when its call returns; kept for callers that ask.
    static void Save() {}
};
