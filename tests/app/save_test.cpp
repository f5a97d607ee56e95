/*
 * Follows the player's record from the settings store into SaveData and back. SaveController loads
 * the JSON text under "save", sets aside what it cannot use or has to repair, and writes the
 * record on Save, pause, resume and quit. Tests imitate a new start by placing a text in Prefs,
 * calling Engine::Reset and spawning another controller, in that order. Prefs, the engine and the
 * clock are global, so the fixture resets the store and the clock around each test. The last two
 * tests use a real file, to cover a locked store and a killed process.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "app/fb_utils.h"
#include "app/save_controller.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/ui_system.h"
#include <sqlite3.h>
#include "support/test_world.h"

namespace fs = std::filesystem;

namespace {
struct SaveTest : ::testing::Test {
    TestWorld world;
    // Null until Controller is called, so a test calls that before using save.
    SaveController* save = nullptr;
    SaveTest() {
        // Close comes before DeleteAll, so that the deletion empties the in-memory store and not a
        // file still open from elsewhere.
        Prefs::Close();  // in-memory store
        Prefs::DeleteAll();
        SaveController::firstSkinName = [] { return std::string("Classic"); };
    }
    ~SaveTest() override {
        Prefs::DeleteAll();
        // The override in the day test captures a local variable by reference, which is already
        // gone at this point; left in place it would read a dead variable.
        FBUtils::clockOverride = nullptr;
    }
    // Spawns a new controller on each call and points save at it, so references taken from an
    // earlier one should not be used after an Engine::Reset.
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
    // Loading alone does not write: a fresh record lives in memory until the first save.
    EXPECT_FALSE(Prefs::HasKey("save"));
    // The first save writes the switches as null and the property as fresh switches.
    save->Save();
    // The full text is compared, which fixes the field names, their order and the use of null for
    // unset optional values.
    EXPECT_EQ(Prefs::GetString("save"),
              R"({"day0":-1,"level":1,"unlockedSkins":["Classic"],"unlockedHats":null,"usingSkin":"Classic",)"
              R"("usingHat":null,"completeTutorial":false,"askedRating":false,"settingData":null,)"
              R"("GetSettingData":{"isBgmOn":true,"isSfxOn":true,"isVibrateOn":true}})");
    // Nothing was changed in between, yet settingData is now filled: the first save created the
    // switches when it wrote GetSettingData, after settingData had gone out as null.
    save->Save();
    EXPECT_NE(Prefs::GetString("save").find(R"("settingData":{"isBgmOn":true)"), std::string::npos);
}

TEST_F(SaveTest, StoredRecordsLoadWithoutRepair) {
    // Absent fields take their defaults, so {"day0":5} has level 1. An empty skin list stays empty
    // and does not get the first skin. When both switch objects are present, the later
    // GetSettingData wins, so isBgmOn ends up false in the third case. The unknown key "extra"
    // does no harm.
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
    // Four ways to fail: text that is not JSON, JSON that is null, a field of the wrong type, and
    // an array in place of an object.
    for (const char* bad : {"not json at all", "null", R"({"level":"three"})", "[1,2]"}) {
        Prefs::DeleteAll();
        Prefs::SetString("save", bad);
        Engine::Reset();
        SaveData& d = Controller().GetSaveData();
        EXPECT_EQ(d.level, 1) << bad;
        EXPECT_EQ(Prefs::GetString("save.corrupt"), bad);
        EXPECT_EQ(Prefs::GetString("save"), bad);  // replaced only at the next save
    }
    // The log is not cleared between the rounds, so the four records add up to at least four
    // messages.
    EXPECT_GE(world.log.Count("kept under \"save.corrupt\""), 4);
}

TEST_F(SaveTest, PauseResumeAndQuitEachWriteTheRecord) {
    Controller().GetSaveData().GetSettingData().isSfxOn = false;
    Engine::Get().Frame(1.0 / 60);
    Engine::Get().SendApplicationPause(true);
    EXPECT_NE(Prefs::GetString("save").find(R"("isSfxOn":false)"), std::string::npos);
    // A new value goes in before each event, so finding it in the store proves that this event
    // wrote it and not an earlier one. Resuming writes as well as pausing.
    save->GetSaveData().level = 4;
    Engine::Get().SendApplicationPause(false);
    EXPECT_NE(Prefs::GetString("save").find(R"("level":4)"), std::string::npos);
    save->GetSaveData().level = 5;
    Engine::Get().SendApplicationQuit();
    EXPECT_NE(Prefs::GetString("save").find(R"("level":5)"), std::string::npos);
}

TEST_F(SaveTest, Day0HoldsOnTheLaunchDayOnly) {
    int64_t now = 1800000000;  // a fixed instant
    // The clock reads now by reference, so adding to now moves the time on.
    FBUtils::clockOverride = [&] { return now; };
    SaveData& d = Controller().GetSaveData();
    // day0 is still -1 here, and a record without a launch day counts as being on day 0.
    EXPECT_TRUE(FBUtils::IsDay0());
    d.day0 = now;
    now += 60;
    EXPECT_TRUE(FBUtils::IsDay0());
    // 2 * 86400 seconds is two full days, well past the launch day.
    now += 2 * 86400;
    EXPECT_FALSE(FBUtils::IsDay0());
}

// Numbers past their sound range are brought to the nearest sound value at load, the rest of the record
// is kept, and the record as it was is set aside first.
TEST_F(SaveTest, OutOfRangeNumbersAreRepairedAtLoadAndTheOriginalKeptAside) {
    // The limits are tested from both sides. 18446744073709551615 is the largest 64-bit unsigned
    // number and would turn into -1 if cut to a signed type; it has to land on the maximum, not on
    // 1. A negative day0 such as -7 becomes -1, the value for unset.
    struct Case {
        const char* text;
        int32_t level;
        int64_t day0;
    } cases[] = {
        {R"({"level":2147483647,"completeTutorial":true})", SaveData::kMaxLevel, -1},
        {R"({"level":-2147483648,"completeTutorial":true})", 1, -1},
        {R"({"level":18446744073709551615,"completeTutorial":true})", SaveData::kMaxLevel, -1},
        {R"({"level":0,"completeTutorial":true})", 1, -1},
        {R"({"level":4,"day0":-7,"completeTutorial":true})", 4, -1},
        {R"({"level":4,"day0":18446744073709551615,"completeTutorial":true})", 4, SaveData::kMaxDay0},
        {R"({"level":4,"day0":9223372036854775807,"completeTutorial":true})", 4, SaveData::kMaxDay0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Clears the set-aside copy of the previous case too, so the check on "save.corrupt" sees
        // this case's text.
        Prefs::DeleteAll();
        Prefs::SetString("save", c.text);
        Engine::Reset();
        // Each case has one number out of range, so after clearing the log exactly one repair
        // message is expected.
        world.log.Clear();
        SaveData& d = Controller().GetSaveData();
        EXPECT_EQ(d.level, c.level);
        EXPECT_EQ(d.day0, c.day0);
        EXPECT_TRUE(d.completeTutorial) << "the rest of the record is kept";
        EXPECT_EQ(Prefs::GetString("save.corrupt"), c.text);
        EXPECT_EQ(world.log.Count("out of range; repaired to"), 1);
        // A win from the top of the range cannot overflow, and what is stored stays in range.
        d.level += 1;
        save->Save();
        auto back = SaveData::FromJson(Prefs::GetString("save"));
        ASSERT_TRUE(back);
        EXPECT_GE(back->level, 1);
        EXPECT_LE(back->level, SaveData::kMaxLevel);
    }
    // The opposite case: values within range load unchanged, with no copy set aside and no
    // message.
    Prefs::DeleteAll();
    Prefs::SetString("save", R"({"level":12,"day0":1800000000})");
    Engine::Reset();
    world.log.Clear();
    EXPECT_EQ(Controller().GetSaveData().level, 12);
    EXPECT_FALSE(Prefs::HasKey("save.corrupt")) << "a sound record is not set aside";
    EXPECT_EQ(world.log.Count("repaired"), 0);
}

// The reader caps a record at 1 MiB; a record past that would be written and then lost at the next start.
TEST_F(SaveTest, ARecordTooBigToReadBackIsNotWrittenAndTheLastGoodOneStays) {
    SaveData& d = Controller().GetSaveData();
    d.level = 3;
    save->Save();
    const std::string good = Prefs::GetString("save");
    d.level = 4;
    // 5000 names of 220 bytes make 1,100,000 bytes, more than the 1,048,576 of 1 MiB even before
    // quotes and commas.
    d.unlockedHats = std::vector<std::string>(5000, std::string(220, 'h'));  // about 1.1 MB of names
    save->Save();
    // The whole record is held back, so level 4 is not stored either; it stays in memory until a
    // later save fits.
    EXPECT_EQ(Prefs::GetString("save"), good);
    EXPECT_EQ(world.log.Count("would not read back"), 1);
    d.unlockedHats->resize(10);
    save->Save();
    EXPECT_EQ(SaveData::FromJson(Prefs::GetString("save"))->level, 4) << "a record that fits is written again";
}

// A value of another kind under "save" is kept as it is; every corrupt record gets a key of its own.
TEST_F(SaveTest, SetAsideRecordsKeepTheirKindAndEarlierOnesAreNotOverwritten) {
    Prefs::SetInt("save", 5);
    SaveData& d = Controller().GetSaveData();
    EXPECT_EQ(d.level, 1);
    EXPECT_EQ(Prefs::GetInt("save.corrupt", -1), 5) << "the int is kept as an int";
    // The dot at the end leaves out the plain "save.corrupt" key, which holds the latest record,
    // and finds only the separate copies.
    auto kept = Prefs::Store().KeysWithPrefix("save.corrupt.");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(Prefs::GetInt(kept[0], -1), 5);

    std::vector<std::string> bad;
    for (int i = 0; i < 12; ++i) bad.push_back("broken record " + std::to_string(i));
    // Nothing is deleted between rounds, so the copies pile up: the int and twelve texts make 13,
    // of which the last 8 remain, "broken record 4" to "broken record 11".
    for (const auto& text : bad) {
        Prefs::SetString("save", text);
        Engine::Reset();
        Controller().GetSaveData();
    }
    kept = Prefs::Store().KeysWithPrefix("save.corrupt.");
    EXPECT_EQ(kept.size(), 8u) << "a bounded number is kept";
    std::vector<std::string> texts;
    for (const auto& k : kept) texts.push_back(Prefs::GetString(k));
    EXPECT_EQ(texts, std::vector<std::string>(bad.end() - 8, bad.end())) << "the newest, oldest first";
    EXPECT_EQ(Prefs::GetString("save.corrupt"), bad.back());
}

// A store another program holds locked: the game plays on from what it holds and says on screen that
// progress cannot be saved, until a save reaches the file again.
TEST_F(SaveTest, AStoreThatCannotBeWrittenIsPlayedFromAndTheScreenSaysSo) {
    // The process id keeps test runs at the same time apart, and remove_all clears what an earlier
    // run may have left.
    fs::path dir = fs::temp_directory_path() / ("sc-save-ro-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Prefs::Open(dir.string()).SetString("save", R"({"level":7,"completeTutorial":true})");
    Prefs::Close();
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open((dir / SettingsStore::kFileName).c_str(), &holder), SQLITE_OK);
    // BEGIN EXCLUSIVE takes the write lock at once and holds it until the COMMIT below, so saves
    // through Prefs fail meanwhile.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The wait is a static setting shared with other tests, so the old value is kept and put back
    // at the end.
    const double retry = SettingsStore::retrySeconds;
    SettingsStore::retrySeconds = 0;
    Prefs::Open(dir.string());
    auto notices = [] {
        int n = 0;
        // Counts the labels whose text starts with the notice; find returning 0 means a match at
        // the very beginning.
        for (const auto& c : UISystem::Get().guiCommands())
            n += c.kind == GuiCommand::Kind::Label && c.name.find("Progress cannot be saved") == 0;
        return n;
    };
    UISystem::Get();  // records this frame's GUI commands
    EXPECT_EQ(Controller().GetSaveData().level, 7);
    // Readers pass a writer's lock; the first save finds it.
    save->Save();
    // Frames have to run after a save before the drawn labels can show its result.
    world.Step(2);
    EXPECT_EQ(notices(), 1);
    save->Save();
    world.Step(2);
    EXPECT_EQ(notices(), 1) << "still locked";
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    Controller().GetSaveData().level = 8;
    save->Save();
    world.Step(2);
    EXPECT_EQ(notices(), 0);
    SettingsStore::retrySeconds = retry;
    Prefs::Close();
    // Reopening drops what was held in memory, so level 8 can only come from the file.
    Prefs::Open(dir.string());
    EXPECT_EQ(SaveData::FromJson(Prefs::GetString("save"))->level, 8);
    Prefs::Close();
    fs::remove_all(dir);
}

TEST(SaveDurability, AKilledProcessLosesNothingOfItsLastSave) {
    fs::path dir = fs::temp_directory_path() / ("sc-save-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The store is opened after the fork, because an SQLite connection must not be carried
        // from parent to child.
        Prefs::Open(dir.string());
        Prefs::SetString("save", R"({"level":9})");
        // SIGKILL cannot be caught, so no destructor or Close runs; SetString alone must have
        // brought the value to the file.
        raise(SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Confirms that the child died by a signal and did not end in some other way before the kill.
    ASSERT_TRUE(WIFSIGNALED(status));
    Prefs::Open(dir.string());
    EXPECT_EQ(Prefs::GetString("save"), R"({"level":9})");
    Prefs::Close();
    fs::remove_all(dir);
}
}  // namespace
