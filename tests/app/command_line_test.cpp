// The program's command line as a user meets it: absurd values are refused with a clear message
// before anything runs, and --print-save leaves the data folder exactly as it was.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/storage/settings_store.h"

namespace fs = std::filesystem;

namespace {
struct Ran {
    // -1 stays for a run that did not exit normally; it cannot be mistaken for an exit status,
    // which is 0 to 255.
    int code = -1;
    std::string out, err;
};

// Binary mode returns the bytes unchanged; a file that cannot be opened gives an empty string, not
// an error.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Owns a fresh folder and removes it with its contents at scope end, also when an ASSERT leaves
// the test early.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string t = (fs::temp_directory_path() / "sc-cli-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the writable buffer of t.
        path = mkdtemp(t.data());
    }
    ~TempDir() { fs::remove_all(path); }
};

// Runs the program with args (a shell word list) and a time limit.
Ran RunProgram(const std::string& args, const fs::path& scratch) {
    // Both files lie beside the data folder, not in it, so they do not show up in a Snapshot.
    const fs::path out = scratch / "stdout.txt", err = scratch / "stderr.txt";
    // The shell splits args, so '' in a case becomes an empty argument, and a path with spaces
    // must arrive already quoted.
    std::string cmd = "timeout 60 " + std::string(SC_BINARY) + " " + args + " >" + out.string() + " 2>" + err.string();
    int status = std::system(cmd.c_str());
    Ran r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadAll(out);
    r.err = ReadAll(err);
    return r;
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    // The map sorts by file name, so two snapshots compare equal whatever order the folder is
    // listed in.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = ReadAll(e.path());
    return files;
}
}  // namespace

TEST(CommandLine, AbsurdValuesAreRefusedWithAClearMessage) {
    // message is a fragment that stderr must contain. Several values sit just past a limit:
    // 18446744073709551616 is 2^64, one more than a 64-bit unsigned number holds, and 2147483648
    // is 2^31, one more than a 32-bit signed one holds. 12abc checks that a valid beginning is not
    // enough.
    struct Case {
        const char* args;
        const char* message;
    } cases[] = {
        {"--frames -5", "--frames"},
        {"--frames 0", "--frames"},
        {"--seed -1", "--seed expects a whole number from 0 to 18446744073709551615"},
        {"--seed 18446744073709551616", "--seed expects a whole number"},
        {"--seed 99999999999999999999999", "--seed expects a whole number"},
        {"--seed 12abc", "--seed expects a whole number"},
        {"--seed ''", "--seed expects a whole number"},
        {"--screenshot-at nan:shot.png", "--screenshot-at expects SECONDS:FILE"},
        {"--screenshot-at inf:shot.png", "--screenshot-at expects SECONDS:FILE"},
        {"--screenshot-at -1:shot.png", "--screenshot-at expects SECONDS:FILE"},
        {"--screenshot-at 3", "--screenshot-at expects SECONDS:FILE"},
        {"--screenshot-at 3:", "--screenshot-at expects SECONDS:FILE"},
        {"--level 0", "--level"},
        {"--level 2147483648", "--level"},
        {"--jobs 0 --tournament 1", "--jobs"},
        {"--script /nonexistent/script.json", "--script"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        // The folder is only named here, not made, so finding it after the run means the program
        // created it.
        const fs::path data = dir.path / "data";
        Ran r = RunProgram(std::string("--headless --autoplay --data-dir ") + data.string() + " " + c.args, dir.path);
        EXPECT_NE(r.code, 0);
        EXPECT_NE(r.code, -1) << "refused at once, not after running";
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(data)) << "nothing runs, nothing is written";
    }
}

TEST(CommandLine, AnEventsFileThatStopsTakingLinesFailsTheRun) {
    // /dev/full can be opened like a file but fails writes for lack of space, so the error appears
    // only once lines are written.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    TempDir dir;
    Ran r = RunProgram("--headless --seed 3 --autoplay --until-end --events /dev/full --data-dir " + (dir.path / "data").string(),
                dir.path);
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find("cannot write the events file /dev/full"), std::string::npos) << r.err;
}

// --print-save reads and prints; it makes no folder, writes no log, moves no store aside.
TEST(CommandLine, PrintSaveChangesNothingInTheDataFolder) {
    TempDir dir;
    struct Case {
        const char* name;
        void (*prepare)(const fs::path& data);
        const char* printed;
    } cases[] = {
        {"a store with a record",
         [](const fs::path& data) {
             fs::create_directories(data);
             SettingsStore::OpenFile((data / SettingsStore::kFileName).string())->SetString("save", R"({"level":7})");
         },
         "{\"level\":7}\n"},
        {"a store that is not a database",
         [](const fs::path& data) {
             fs::create_directories(data);
             // The temporary stream closes at the end of this statement, so the bytes are in the
             // file before the snapshot is taken.
             std::ofstream(data / SettingsStore::kFileName) << "this is not SQLite";
         },
         ""},
        {"an empty folder", [](const fs::path& data) { fs::create_directories(data); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case names contain spaces, hence the quotes around the path in the command.
        const fs::path data = dir.path / c.name;
        c.prepare(data);
        const auto before = Snapshot(data);
        Ran r = RunProgram("--print-save --data-dir '" + data.string() + "'", dir.path);
        EXPECT_EQ(r.out, c.printed);
        EXPECT_EQ(Snapshot(data), before);
    }
    // A folder that does not exist counts as having no save: empty output and exit code 0, not an
    // error.
    const fs::path missing = dir.path / "never made";
    Ran r = RunProgram("--print-save --data-dir '" + missing.string() + "'", dir.path);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(missing));
}
