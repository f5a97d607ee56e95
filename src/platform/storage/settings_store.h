#pragma once
// The device's stored settings: integer and string keys in one SQLite file, durable on return.
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class SettingsStore {
public:
    static constexpr const char* kFileName = "settings.db";

    // Opens (or creates) the store file at path. Only a file SQLite finds is not a database or is
    // corrupt (or a folder in its place) is renamed to "<path>.corrupt-YYYYMMDD-HHMMSS", logged, and
    // replaced by an empty store. Any other failure (read-only folder or file, a lock another program
    // holds, no file descriptors, a full disk) keeps the file as it is: the store serves a copy in
    // memory of what could be read, reports that progress cannot be saved, and tries the file again
    // at later writes. Where nothing could be read, the run stays in memory and never writes the file.
    static std::unique_ptr<SettingsStore> OpenFile(const std::string& path);
    // What the file at path holds, read without writing anything beside it (no lock file, no journal,
    // nothing moved aside): an in-memory copy whose changes go nowhere. Empty when there is no file;
    // nullptr (with the reason in error) when the file cannot be read.
    static std::unique_ptr<SettingsStore> ReadCopy(const std::string& path, std::string* error = nullptr);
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
    // Copies a key's value with its kind, whatever it is, to another key; false if there is none.
    bool CopyKey(const std::string& from, const std::string& to);
    // The stored keys that start with prefix, in name order.
    std::vector<std::string> KeysWithPrefix(const std::string& prefix);

    // Whether changes reach the file. When they do not, saveProblem() says why in words the game
    // shows the player ("Progress cannot be saved: ..."); it is empty while changes are saved.
    bool canSave();
    std::string saveProblem();
    // Seconds between two attempts to reach the file again while changes cannot be saved.
    static inline double retrySeconds = 1.0;

    // The file behind the store, empty for an in-memory one.
    const std::string& path() const { return path_; }
    bool inMemory() const { return path_.empty(); }
    // Where a broken file was moved on open, empty if none was.
    const std::string& setAsidePath() const { return setAsidePath_; }

private:
    SettingsStore() = default;
    bool Prepare();
    void Finalize();
    void SetProblem(const std::string& why);
    // After a change while the file is out of reach: note the key, and try the file again when due.
    void Changed(const std::string& key);
    void ChangedAll();
    void RetryFile();
    // The result of a write as callers see it: false when it failed or is not durable.
    bool Written(bool ok, const std::string& key, bool all = false);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* set_ = nullptr;
    sqlite3_stmt* has_ = nullptr;
    sqlite3_stmt* del_ = nullptr;
    sqlite3_stmt* delAll_ = nullptr;
    std::string path_;
    std::string setAsidePath_;
    std::string problem_;
    // The file is out of reach and this run's settings live in memory.
    bool detached_ = false;
    // What is in memory started from the file's contents (or there was no file), so this run's
    // changes may be written back once the file can be reached.
    bool mayWriteBack_ = false;
    std::set<std::string> changed_;
    bool changedAll_ = false;
    std::chrono::steady_clock::time_point nextRetry_{};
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
    // Empty while changes are saved; otherwise the message the game shows the player.
    static std::string SaveProblem() { return Store().saveProblem(); }
    // Every change is already on disk when its call returns; kept for callers that ask.
    static void Save() {}
};
