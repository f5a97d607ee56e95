// A child process playing with saves is killed with SIGKILL at random moments and right after saves.
// After every kill the store passes SQLite's integrity check, the next start opens it as it is, and
// the saved level is never below the last one the child was told was saved. SC_DURABILITY_KILLS sets
// the number of kills (scripts/durability N).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "app/save_controller.h"
#include "platform/storage/settings_store.h"
#include "support/test_world.h"

namespace fs = std::filesystem;

namespace {
// The child: one run of the game's save path, from start-up on. It wins level after level (and flips
// a switch and a counter of the other game between wins); each save it makes, once Save has returned,
// is acknowledged on fd as the level saved.
[[noreturn]] void PlayWithSaves(const std::string& dir, int fd) {
    TestWorld world;
    Log::SetConsoleEnabled(false);
    Prefs::Open(dir);
    SaveController::firstSkinName = [] { return std::string("classic"); };
    auto& save = world.Spawn<SaveController>("save");
    for (int i = 0;; ++i) {
        SaveData& d = save.GetSaveData();
        d.level += 1;
        d.completeTutorial = true;
        d.GetSettingData().isSfxOn = (i % 2) == 0;
        save.Save();
        const int32_t acked = d.level;
        if (write(fd, &acked, sizeof acked) != sizeof acked) _exit(3);
        Prefs::SetInt("coin", i);
    }
}

int StoredLevel(const fs::path& dir) {
    auto store = SettingsStore::ReadCopy((dir / SettingsStore::kFileName).string());
    if (!store || !store->HasKey("save")) return 0;
    auto d = SaveData::FromJson(store->GetString("save"));
    return d ? d->level : -1;
}

std::string IntegrityCheck(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return result;
}
}  // namespace

TEST(Durability, KilledAtRandomMomentsAndRightAfterSavesLosesNoAcknowledgedSave) {
    const char* env = std::getenv("SC_DURABILITY_KILLS");
    const int kills = env && std::atoi(env) > 0 ? std::atoi(env) : 200;
    const fs::path dir = fs::temp_directory_path() / ("sc-durability-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::mt19937 rng(static_cast<unsigned>(std::random_device{}()));
    int acknowledged = 0, afterSave = 0, atRandom = 0;
    for (int k = 0; k < kills; ++k) {
        SCOPED_TRACE("kill " + std::to_string(k + 1));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            PlayWithSaves(dir.string(), fds[1]);
        }
        close(fds[1]);
        // Half the kills land right after a save returned (the n-th one), half at a random moment.
        const bool rightAfterSave = rng() % 2 == 0;
        const int saves = 1 + static_cast<int>(rng() % 20);
        const auto randomDelay = std::chrono::microseconds(rng() % 30000);
        const auto start = std::chrono::steady_clock::now();
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        int seen = 0;
        for (;;) {
            int32_t level = 0;
            ssize_t n = read(fds[0], &level, sizeof level);
            if (n == sizeof level) {
                acknowledged = std::max(acknowledged, static_cast<int>(level));
                if (rightAfterSave && ++seen >= saves) break;
                continue;
            }
            if (n == 0) break;  // the child ended on its own: a failure below
            if (!rightAfterSave && std::chrono::steady_clock::now() - start >= randomDelay) break;
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20)) break;
            usleep(50);
        }
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // Acknowledgements written just before the kill still count.
        for (int32_t level = 0; read(fds[0], &level, sizeof level) == sizeof level;)
            acknowledged = std::max(acknowledged, static_cast<int>(level));
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended by itself";
        (rightAfterSave ? afterSave : atRandom)++;

        ASSERT_EQ(IntegrityCheck(dir / SettingsStore::kFileName), "ok");
        const int stored = StoredLevel(dir);
        ASSERT_GE(stored, acknowledged) << "a save that was acknowledged is gone";
        {
            auto store = SettingsStore::OpenFile((dir / SettingsStore::kFileName).string());
            ASSERT_TRUE(store->setAsidePath().empty()) << "the next start found the store unusable";
            ASSERT_TRUE(store->canSave()) << store->saveProblem();
        }
        for (const auto& e : fs::directory_iterator(dir))
            ASSERT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
    }
    EXPECT_GT(acknowledged, 0);
    std::printf("%d kills (%d right after a save, %d at random moments); level %d acknowledged, %d stored\n", kills,
                afterSave, atRandom, acknowledged, StoredLevel(dir));
    fs::remove_all(dir);
}
