#include "platform/core/log.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// A long session, or many sessions appending, must not fill the data folder.
TEST(LogFile, RollsOverAtFiveMegabytesAndKeepsThreeFiles) {
    std::string tmpl = (fs::temp_directory_path() / "sc-log-XXXXXX").string();
    fs::path dir = mkdtemp(tmpl.data());
    const fs::path path = dir / "sugarcolony.log";
    const uintmax_t cap = 5u * 1024 * 1024;
    {
        // A log left by an earlier run that already passed the cap.
        std::ofstream old(path);
        old << std::string(cap + 1000, 'o') << "\n";
    }
    Log::OpenFile(path.string());
    const std::string line(2000, 'x');
    for (int i = 0; i < 8000; ++i) Log::Info("line {} {}", i, line);  // 16 MB
    Log::Info("last line");
    Log::Logger().flush();
    Log::CloseFile();

    std::vector<fs::path> files;
    uintmax_t total = 0;
    for (auto& e : fs::directory_iterator(dir)) {
        files.push_back(e.path());
        EXPECT_LE(e.file_size(), cap + 4096) << e.path();
        total += e.file_size();
    }
    EXPECT_EQ(files.size(), 3u);
    EXPECT_GT(total, 2 * cap) << "the older files are kept, not emptied";
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("last line"), std::string::npos) << "the newest lines are in the file named as before";
    fs::remove_all(dir);
}
