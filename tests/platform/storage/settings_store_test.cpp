/*
 * Runs the settings store and its static front end against real files in throwaway folders,
 * checking what survives a reopen, a killed writer, a broken file, missing permissions, a foreign
 * lock and a lack of descriptors. Most file tests write through one store inside a block, so that
 * it is closed before the file is reopened, damaged or compared. Where another process is needed
 * the test forks; the outcome comes back through the file itself or as text over a pipe. Stores
 * that were moved out of the way are found by listing the folder for their name prefix.
 */
#include "platform/storage/settings_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/core/log.h"

namespace fs = std::filesystem;

namespace {
// Declared before the stores in each test, so it is destroyed after them: a store closes its file
// before the folder goes. mkdtemp writes the final name over the X's, which is why it gets a
// mutable string.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "sc-store-XXXXXX").string();
        path = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        // The error_code overload keeps remove_all from throwing; an exception leaving a
        // destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string db() const { return (path / SettingsStore::kFileName).string(); }
};

// Lists the stores moved aside in dir. The journal companions are left out so that one moved store
// counts once: "settings.db.corrupt-S" together with "settings.db.corrupt-S-wal" gives one entry.
// The order is whatever the directory yields, so callers index the result only after checking that
// it holds exactly one.
std::vector<fs::path> SetAside(const fs::path& dir) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("settings.db.corrupt-", 0) == 0 &&
            e.path().filename().string().find("-wal") == std::string::npos &&
            e.path().filename().string().find("-shm") == std::string::npos)
            out.push_back(e.path());
    return out;
}
}  // namespace

TEST(SettingsStore, IntAndStringRoundTripsSurviveReopen) {
    TempDir dir;
    // The zero byte is added as a char because inside the literal it would end the conversion to
    // std::string. A store that measured the value with strlen would lose "tail"; one that pasted
    // it into SQL would trip over the quotes.
    const std::string awkward = std::string("quote ' \" ; DROP TABLE settings; --\n\xe2\x9c\x93") + '\0' + "tail";
    {
        auto store = SettingsStore::OpenFile(dir.db());
        ASSERT_FALSE(store->inMemory());
        EXPECT_TRUE(store->SetInt("level", 7));
        EXPECT_TRUE(store->SetInt("neg", INT_MIN));
        EXPECT_TRUE(store->SetString("save", "{\"level\":3}"));
        // The key is hostile too: were it run as SQL, the rows written above would be gone at the
        // reopen.
        EXPECT_TRUE(store->SetString("key'); DELETE FROM settings; --", awkward));
        EXPECT_TRUE(store->SetString("empty", ""));
    }
    auto store = SettingsStore::OpenFile(dir.db());
    EXPECT_EQ(store->GetInt("level", -1), 7);
    EXPECT_EQ(store->GetInt("neg", 0), INT_MIN);
    EXPECT_EQ(store->GetString("save"), "{\"level\":3}");
    EXPECT_EQ(store->GetString("key'); DELETE FROM settings; --"), awkward);
    // An empty value is still a value: the key exists, and the caller's default must not replace
    // it.
    EXPECT_TRUE(store->HasKey("empty"));
    EXPECT_EQ(store->GetString("empty", "dflt"), "");
}

TEST(SettingsStore, MissingKeysAndOtherKindReadAsDefault) {
    auto store = SettingsStore::InMemory();
    EXPECT_FALSE(store->HasKey("coin"));
    EXPECT_EQ(store->GetInt("coin"), 0);
    EXPECT_EQ(store->GetInt("coin", 5), 5);
    EXPECT_EQ(store->GetString("coin", "x"), "x");
    // "12" would convert to a number, so getting 5 back shows that a read of the other kind yields
    // the default and never a conversion.
    store->SetString("coin", "12");
    EXPECT_EQ(store->GetInt("coin", 5), 5);
    store->SetInt("coin", 12);  // overwrites the kind as well as the value
    EXPECT_EQ(store->GetInt("coin", 5), 12);
    EXPECT_EQ(store->GetString("coin", "x"), "x");
}

TEST(SettingsStore, DeleteKeyAndDeleteAll) {
    TempDir dir;
    {
        auto store = SettingsStore::OpenFile(dir.db());
        store->SetInt("a", 1);
        store->SetInt("b", 2);
        store->SetString("save", "{}");
        EXPECT_TRUE(store->DeleteKey("a"));
        // Deleting an absent key succeeds: the result tells whether the delete went through, not
        // whether there was something to delete.
        EXPECT_TRUE(store->DeleteKey("never-there"));
        EXPECT_FALSE(store->HasKey("a"));
        EXPECT_TRUE(store->HasKey("b"));
        EXPECT_TRUE(store->DeleteAll());
        EXPECT_FALSE(store->HasKey("b"));
        EXPECT_FALSE(store->HasKey("save"));
        // Written after the wipe, so the reopen shows both that the deletion reached the file and
        // that the store stayed usable after it.
        store->SetInt("after", 3);
    }
    auto store = SettingsStore::OpenFile(dir.db());
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_EQ(store->GetInt("after"), 3);
}

// The child writes and is killed at once, without any chance to close or flush.
TEST(SettingsStore, ChangeIsDurableWhenTheWriterIsKilledRightAfterwards) {
    TempDir dir;
    {
        // Closed before the first fork, as the parent's store in each round is closed before the
        // next one: an open SQLite connection must not be carried across fork.
        auto store = SettingsStore::OpenFile(dir.db());
        store->SetInt("before", 1);
    }
    // Several rounds, so that later children also open and write a file whose last writer but one
    // was killed.
    for (int round = 0; round < 3; ++round) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            auto store = SettingsStore::OpenFile(dir.db());
            store->SetString("save", "round " + std::to_string(round));
            store->SetInt("round", round);
            // SIGKILL cannot be caught, so neither destructors nor exit handlers run. This covers
            // the death of the process, not of the machine: what was already handed to the kernel
            // outlives it. Were the signal to fail, _exit(3) would make WIFSIGNALED false and stop
            // the test.
            kill(getpid(), SIGKILL);
            _exit(3);  // not reached
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGKILL);

        auto store = SettingsStore::OpenFile(dir.db());
        EXPECT_EQ(store->GetString("save"), "round " + std::to_string(round));
        EXPECT_EQ(store->GetInt("round", -1), round);
        EXPECT_EQ(store->GetInt("before"), 1);
        // Whatever a killed writer leaves behind must be recovered from, not mistaken for a broken
        // file.
        EXPECT_TRUE(store->setAsidePath().empty());
    }
}

TEST(SettingsStore, BrokenFileIsKeptAsideAndAFreshStoreServes) {
    struct Case {
        const char* name;
        std::string content;
    };
    // The last case has the right 16-byte signature, its closing zero included thanks to the
    // explicit length, and then 200 bytes that form no valid header. Checking the signature alone
    // would therefore let it pass.
    const Case cases[] = {
        {"garbage", std::string(5000, '\x5a')},
        {"text", "this is not a database\n"},
        {"truncated header", std::string("SQLite format 3\0", 16) + std::string(200, '\x01')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        {
            // The unnamed stream is flushed and closed at the end of this statement, before the
            // store opens the file.
            std::ofstream(dir.db(), std::ios::binary) << c.content;
        }
        // Must exist before OpenFile, since the message counted below is logged while opening.
        LogCapture log;
        auto store = SettingsStore::OpenFile(dir.db());
        ASSERT_FALSE(store->inMemory());
        EXPECT_FALSE(store->HasKey("save"));
        EXPECT_TRUE(store->SetInt("level", 2));
        EXPECT_EQ(store->GetInt("level"), 2);

        auto aside = SetAside(dir.path);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(aside[0].string(), store->setAsidePath());
        std::ifstream in(aside[0], std::ios::binary);
        std::string kept((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(kept, c.content) << "the broken file must be kept byte for byte";
        EXPECT_EQ(log.Count("kept aside"), 1);
        // The name carries a YYYYMMDD-HHMMSS stamp.
        std::string stamp = aside[0].filename().string().substr(std::string("settings.db.corrupt-").size());
        // Eight digits, a dash and six digits make 15 characters, with the dash at index 8. A
        // longer name is accepted, so something may follow the stamp.
        ASSERT_GE(stamp.size(), 15u);
        EXPECT_EQ(stamp[8], '-');
        for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14}) EXPECT_TRUE(isdigit(stamp[i])) << stamp;

        // Closes the fresh store first. The second open must then accept the replacement as sound:
        // level is still 2 and no second file has been set aside.
        store.reset();
        auto again = SettingsStore::OpenFile(dir.db());
        EXPECT_EQ(again->GetInt("level"), 2);
        EXPECT_EQ(SetAside(dir.path).size(), 1u);
    }
}

// A file with a sound header but a damaged inner page is as unusable as garbage.
TEST(SettingsStore, DamagedPageInsideAValidFileIsCaughtOnOpen) {
    TempDir dir;
    {
        auto store = SettingsStore::OpenFile(dir.db());
        // 400 values of 200 bytes are 80,000 bytes, enough to spread the table over many pages and
        // leave one to damage beyond the first.
        for (int i = 0; i < 400; ++i) store->SetString("key" + std::to_string(i), std::string(200, 'v'));
    }
    // Fold the journal into the file so the damage is not repaired from it.
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dir.db().c_str(), &db), SQLITE_OK);
        // The checkpoint copies the journal's pages into the main file and empties it; leaving WAL
        // mode then removes it. The mode can change only while no other connection is open, hence
        // the closed store above.
        sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // Makes sure that the junk overwrites existing pages instead of extending the file: it covers
    // bytes 4112 to 6111.
    ASSERT_GT(fs::file_size(dir.db()), 8192u);
    {
        // Opening for both in and out keeps the existing content; out alone would truncate the
        // file to nothing.
        std::fstream f(dir.db(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(4096 + 16);
        std::string junk(2000, '\xA5');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    LogCapture log;
    auto store = SettingsStore::OpenFile(dir.db());
    EXPECT_FALSE(store->inMemory());
    EXPECT_FALSE(store->setAsidePath().empty());
    EXPECT_EQ(log.Count("kept aside"), 1);
    // The replacement starts empty: no rows are salvaged from the damaged file.
    EXPECT_FALSE(store->HasKey("key1"));
    EXPECT_TRUE(store->SetInt("fresh", 1));
}

TEST(SettingsStore, DirectoryInThePlaceOfTheFileIsMovedAside) {
    TempDir dir;
    // The inner folder makes the directory non-empty, so it cannot simply be removed like an empty
    // one; finding it again below shows that the whole tree was moved intact.
    fs::create_directories(dir.path / SettingsStore::kFileName / "inner");
    auto store = SettingsStore::OpenFile(dir.db());
    EXPECT_FALSE(store->inMemory());
    EXPECT_TRUE(store->SetInt("x", 1));
    ASSERT_EQ(SetAside(dir.path).size(), 1u);
    EXPECT_TRUE(fs::is_directory(SetAside(dir.path)[0] / "inner"));
}

TEST(Prefs, ServesInMemoryUntilOpenedThenTheFile) {
    TempDir dir;
    // Prefs is static and shared by the whole test program, so the test starts from the closed
    // state and returns to it at the end.
    Prefs::Close();
    Prefs::SetInt("mem", 1);
    EXPECT_EQ(Prefs::GetInt("mem"), 1);
    EXPECT_TRUE(Prefs::Store().inMemory());

    auto& store = Prefs::Open(dir.path.string());
    EXPECT_EQ(store.path(), dir.db());
    // What was set before opening stays in the memory store and is not merged into the file.
    EXPECT_FALSE(Prefs::HasKey("mem"));
    Prefs::SetString("save", "{}");
    Prefs::Close();
    // After Close the front end serves from memory again, where the file's keys are not visible;
    // the next Open brings them back.
    EXPECT_FALSE(Prefs::HasKey("save"));
    Prefs::Open(dir.path.string());
    EXPECT_EQ(Prefs::GetString("save"), "{}");
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("save"));
    Prefs::Close();
}

namespace {
// Runs fn in a child process and hands back what it returned. As root (where permissions do not
// bind) the child gives up root for "nobody" first, so a folder or file it may not write is read-only to it.
std::string InChild(const std::function<std::string()>& fn, bool asOtherUser) {
    // The child has its own copy of memory, so anything fn changes there is lost to the parent.
    // Only the returned text crosses over, through this pipe.
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string out;
        // The group has to go first: once the user id is dropped, the process no longer has the
        // right to change its group.
        if (asOtherUser && getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) out = "cannot drop root";
        else out = fn();
        ssize_t ignored = write(fds[1], out.data(), out.size());
        (void)ignored;
        // _exit skips destructors, so the child's copy of the test's TempDir does not delete the
        // folder that the parent still uses.
        _exit(0);
    }
    // While the parent holds a write end itself, read never reports the end of the data and the
    // loop below would hang.
    close(fds[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return out;
}

// A missing or unreadable file gives an empty string, just as an empty file does.
std::string FileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// What a store opened on dir's file shows: the save it read, whether it can save, and what a save did.
std::string Probe(const std::string& db) {
    // The order matters: the reads and the save state are taken before the write, and the final
    // read shows what the write did in memory even when the file refused it.
    auto store = SettingsStore::OpenFile(db);
    std::string out = "save=" + store->GetString("save", "<none>") + " coin=" + std::to_string(store->GetInt("coin"));
    out += store->canSave() ? " saves" : " cannot-save";
    out += store->saveProblem().find("Progress cannot be saved") == 0 ? " told" : " silent";
    out += store->SetString("save", "new") ? " write-ok" : " write-refused";
    out += " now=" + store->GetString("save");
    out += store->setAsidePath().empty() ? "" : " moved-aside";
    return out;
}
}  // namespace

// Only a file that is not a database is set aside; a store that merely cannot be written now is read,
// played on from, reported, and left as it was.
TEST(SettingsStore, AStoreThatCannotBeWrittenIsReadKeptAndReported) {
    struct Case {
        const char* name;
        void (*prepare)(const fs::path& dir);
        bool asOtherUser;
    };
    const Case cases[] = {
        {"read-only folder",
         [](const fs::path& dir) {
             // mkdtemp makes the folder accessible to its owner only. Read and search rights for
             // the others let the child's user reach the file, while nobody without root can
             // create files beside it.
             fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
             fs::permissions(dir / SettingsStore::kFileName, fs::perms::owner_read | fs::perms::group_read |
                                                                 fs::perms::others_read);
         },
         true},
        {"read-only file in a writable folder",
         [](const fs::path& dir) {
             // Here the child's user may create files next to the store, so the file's own mode is
             // the only obstacle.
             fs::permissions(dir, fs::perms::all);
             fs::permissions(dir / SettingsStore::kFileName, fs::perms::owner_read | fs::perms::group_read |
                                                                 fs::perms::others_read);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        {
            auto store = SettingsStore::OpenFile(dir.db());
            store->SetString("save", "level 7");
            store->SetInt("coin", 40);
        }
        const std::string before = FileBytes(dir.db());
        c.prepare(dir.path);
        // Skips where an ordinary user can still write despite the mode. Root always passes
        // access(), so it is exempt here and gives up its rights in the child instead.
        if (getuid() != 0 && access(dir.db().c_str(), W_OK) == 0) GTEST_SKIP() << "permissions do not bind here";
        std::string seen = InChild([&] { return Probe(dir.db()); }, c.asOtherUser);
        // Rights are given back before the checks, so that the folder can be removed afterwards
        // whatever their outcome.
        fs::permissions(dir.path, fs::perms::all);
        fs::permissions(dir.db(), fs::perms::owner_read | fs::perms::owner_write);
        // The write is refused, yet the store then reads "new": the change lives in memory while
        // the file keeps "level 7".
        EXPECT_EQ(seen, "save=level 7 coin=40 cannot-save told write-refused now=new");
        EXPECT_EQ(FileBytes(dir.db()), before) << "the store file is left as it was";
        EXPECT_TRUE(SetAside(dir.path).empty());
    }
}

// A lock another program holds: read through it, play on, and save again once it is gone.
TEST(SettingsStore, ALockedStoreIsReadAndWrittenOnceTheLockGoes) {
    TempDir dir;
    {
        auto store = SettingsStore::OpenFile(dir.db());
        store->SetString("save", "level 7");
        store->SetInt("coin", 40);
    }
    // The holder sends one byte once its statements have run, and the parent blocks on it, so the
    // store is not opened before the lock is taken.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    if (holder == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(dir.db().c_str(), &db);
        // In WAL mode BEGIN EXCLUSIVE alone still lets others read, so the locking mode is set
        // first. WHERE 0 matches no row: the data stays as it was.
        sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE settings SET tvalue='x' WHERE 0;",
                     nullptr, nullptr, nullptr);
        ssize_t ignored = write(ready[1], "r", 1);
        (void)ignored;
        pause();
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    const double retry = SettingsStore::retrySeconds;
    // With no wait between attempts, the save made right after the lock goes can reach the file at
    // once. The value is static and is put back below; only EXPECT checks stand in between, as a
    // failing ASSERT would return before that.
    SettingsStore::retrySeconds = 0;
    LogCapture log;
    auto store = SettingsStore::OpenFile(dir.db());
    EXPECT_EQ(store->GetString("save"), "level 7");
    EXPECT_EQ(store->GetInt("coin"), 40);
    EXPECT_FALSE(store->canSave());
    EXPECT_NE(store->saveProblem().find("locked"), std::string::npos) << store->saveProblem();
    EXPECT_TRUE(store->setAsidePath().empty());
    EXPECT_FALSE(store->SetString("save", "level 8")) << "held for this run only while the lock lasts";
    EXPECT_EQ(store->GetString("save"), "level 8");

    // The kernel drops a dead process's locks; waiting for the holder makes sure they are gone
    // before the next save.
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    // Only coin is set here, but the refused "level 8" has to travel with it, as the reopen below
    // checks.
    EXPECT_TRUE(store->SetInt("coin", 41)) << "the next save reaches the file";
    EXPECT_TRUE(store->canSave());
    EXPECT_EQ(store->saveProblem(), "");
    store.reset();
    SettingsStore::retrySeconds = retry;
    auto again = SettingsStore::OpenFile(dir.db());
    EXPECT_EQ(again->GetString("save"), "level 8") << "changes made while locked reach the file too";
    EXPECT_EQ(again->GetInt("coin"), 41);
    EXPECT_TRUE(SetAside(dir.path).empty());
    close(ready[0]);
    close(ready[1]);
}

// With no file descriptors left nothing can be read; the file must survive untouched, not be replaced.
TEST(SettingsStore, NoFileDescriptorsLeftKeepsTheFileAndWritesNothingToIt) {
#if defined(__SANITIZE_ADDRESS__)
    // UBSan's type checks open a pipe to probe memory; with every descriptor taken they report
    // false faults. The plain pass runs this case.
    GTEST_SKIP() << "the sanitizers' runtime needs file descriptors of its own";
#endif
    TempDir dir;
    {
        auto store = SettingsStore::OpenFile(dir.db());
        store->SetString("save", "level 7");
    }
    std::string seen = InChild(
        [&] {
            // A low limit keeps the filling loop short, and setting it in the child leaves the
            // test program's own limit alone. The result pipe is already open, so the answer still
            // gets out.
            rlimit lim{64, 64};
            setrlimit(RLIMIT_NOFILE, &lim);
            std::vector<int> fillers;
            for (int fd; (fd = open("/dev/null", O_RDONLY)) >= 0;) fillers.push_back(fd);
            auto store = SettingsStore::OpenFile(dir.db());
            // Descriptors are available again from here on, yet the save must still be refused:
            // the store never read the file, and "fresh level 1" would overwrite the real "level
            // 7".
            for (int fd : fillers) close(fd);
            std::string out = store->GetString("save", "<none>");
            out += store->canSave() ? " saves" : " cannot-save";
            out += store->SetString("save", "fresh level 1") ? " write-ok" : " write-refused";
            return out;
        },
        false);
    EXPECT_EQ(seen, "<none> cannot-save write-refused");
    EXPECT_TRUE(SetAside(dir.path).empty()) << "an intact store is never moved aside for a passing error";
    auto store = SettingsStore::OpenFile(dir.db());
    EXPECT_EQ(store->GetString("save"), "level 7");
}

TEST(SettingsStore, CopyKeyKeepsTheKindAndKeysAreListedByPrefix) {
    auto store = SettingsStore::InMemory();
    store->SetInt("save", 5);
    EXPECT_TRUE(store->CopyKey("save", "save.corrupt"));
    // Had the copy been stored as text, this read would give the default of -1.
    EXPECT_EQ(store->GetInt("save.corrupt", -1), 5);
    // Copying from a missing key fails and must not create the target.
    EXPECT_FALSE(store->CopyKey("missing", "x"));
    EXPECT_FALSE(store->HasKey("x"));
    store->SetString("save.corrupt.b", "2");
    store->SetString("save.corrupt.a", "1");
    store->SetString("save.corruptx", "no");
    // The dot belongs to the prefix, so "save.corrupt" and "save.corruptx" are both left out. The
    // keys were written b first and come back sorted.
    EXPECT_EQ(store->KeysWithPrefix("save.corrupt."), (std::vector<std::string>{"save.corrupt.a", "save.corrupt.b"}));
}
