#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "app/fb_utils.h"
#include "app/save_controller.h"
#include "platform/storage/settings_store.h"
#include "support/test_world.h"

namespace fs = std::filesystem;

namespace {
struct SaveTest : ::testing::Test {
    TestWorld world;
    SaveController* save = nullptr;
    SaveTest() {
        Prefs::Close();  // in-memory store
        Prefs::DeleteAll();
        SaveController::firstSkinName = [] { return std::string("Classic"); };
    }
    ~SaveTest() override {
        Prefs::DeleteAll();
        FBUtils::clockOverride = nullptr;
    }
    SaveController& Controller() {
        save = &world.Spawn<SaveController>("save");
        return *save;
    }
};

TEST_F(SaveTest, FreshRecordHasItsDefaultsAndFirstSkinAndIsNotWrittenAtOnce) {
    SaveData& d = Controller().GetSaveData();
    EXPECT_EQ(d.day0, -1);
    EXPECT_EQ(d.level, 1);
    ASSERT_TRUE(d.unlockedSkins);
    EXPECT_EQ(*d.unlockedSkins, std::vector<std::string>{"Classic"});
    EXPECT_EQ(d.usingSkin, "Classic");
    EXPECT_FALSE(d.unlockedHats);
    EXPECT_FALSE(d.usingHat);
    EXPECT_FALSE(d.completeTutorial);
    EXPECT_FALSE(d.settingData);
    EXPECT_FALSE(Prefs::HasKey("save"));
    // The first save writes the switches as null and the property as fresh switches.
    save->Save();
    EXPECT_EQ(Prefs::GetString("save"),
              R"({"day0":-1,"level":1,"unlockedSkins":["Classic"],"unlockedHats":null,"usingSkin":"Classic",)"
              R"("usingHat":null,"completeTutorial":false,"askedRating":false,"settingData":null,)"
              R"("GetSettingData":{"isBgmOn":true,"isSfxOn":true,"isVibrateOn":true}})");
    save->Save();
    EXPECT_NE(Prefs::GetString("save").find(R"("settingData":{"isBgmOn":true)"), std::string::npos);
}

TEST_F(SaveTest, StoredRecordsLoadWithoutRepair) {
    struct Case {
        const char* text;
        int level;
        int64_t day0;
        bool skinsEmpty;
        bool bgm;
    } cases[] = {
        {R"({"day0":5})", 1, 5, false, true},
        {R"({"level":7,"unlockedSkins":[]})", 7, -1, true, true},
        {R"({"settingData":{"isBgmOn":true},"GetSettingData":{"isBgmOn":false},"extra":1})", 1, -1, false, false},
        {R"({"settingData":null,"GetSettingData":{"isBgmOn":false}})", 1, -1, false, false},
    };
    for (const auto& c : cases) {
        auto d = SaveData::FromJson(c.text);
        ASSERT_TRUE(d) << c.text;
        EXPECT_EQ(d->level, c.level) << c.text;
        EXPECT_EQ(d->day0, c.day0) << c.text;
        EXPECT_EQ(d->unlockedSkins.has_value() && d->unlockedSkins->empty(), c.skinsEmpty) << c.text;
        EXPECT_EQ(d->GetSettingData().isBgmOn, c.bgm) << c.text;
    }
}

TEST_F(SaveTest, UnreadableRecordIsKeptAsideAndAFreshOneStarts) {
    for (const char* bad : {"not json at all", "null", R"({"level":"three"})", "[1,2]"}) {
        Prefs::DeleteAll();
        Prefs::SetString("save", bad);
        Engine::Reset();
        SaveData& d = Controller().GetSaveData();
        EXPECT_EQ(d.level, 1) << bad;
        EXPECT_EQ(Prefs::GetString("save.corrupt"), bad);
        EXPECT_EQ(Prefs::GetString("save"), bad);  // replaced only at the next save
    }
    EXPECT_GE(world.log.Count("kept under \"save.corrupt\""), 4);
}

TEST_F(SaveTest, PauseResumeAndQuitEachWriteTheRecord) {
    Controller().GetSaveData().GetSettingData().isSfxOn = false;
    Engine::Get().Frame(1.0 / 60);
    Engine::Get().SendApplicationPause(true);
    EXPECT_NE(Prefs::GetString("save").find(R"("isSfxOn":false)"), std::string::npos);
    save->GetSaveData().level = 4;
    Engine::Get().SendApplicationPause(false);
    EXPECT_NE(Prefs::GetString("save").find(R"("level":4)"), std::string::npos);
    save->GetSaveData().level = 5;
    Engine::Get().SendApplicationQuit();
    EXPECT_NE(Prefs::GetString("save").find(R"("level":5)"), std::string::npos);
}

TEST_F(SaveTest, Day0HoldsOnTheLaunchDayOnly) {
    int64_t now = 1800000000;  // a fixed instant
    FBUtils::clockOverride = [&] { return now; };
    SaveData& d = Controller().GetSaveData();
    EXPECT_TRUE(FBUtils::IsDay0());
    d.day0 = now;
    now += 60;
    EXPECT_TRUE(FBUtils::IsDay0());
    now += 2 * 86400;
    EXPECT_FALSE(FBUtils::IsDay0());
}

TEST(SaveDurability, AKilledProcessLosesNothingOfItsLastSave) {
    fs::path dir = fs::temp_directory_path() / ("sc-save-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        Prefs::Open(dir.string());
        Prefs::SetString("save", R"({"level":9})");
        raise(SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    Prefs::Open(dir.string());
    EXPECT_EQ(Prefs::GetString("save"), R"({"level":9})");
    Prefs::Close();
    fs::remove_all(dir);
}
}  // namespace
