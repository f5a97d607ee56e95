// A whole first session of the real program, headless: both analytics files must hold the day-0
// funnel in the order the player met it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {
std::vector<std::string> Funnel(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        // With exceptions turned off, a malformed line parses to a discarded value, which
        // is_object() rejects below. The checks run in this order so that "event" is looked up
        // only in an object that has it.
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_object() || !j.contains("event") || !j["event"].is_string()) {
            out.push_back("<bad line>");
            continue;
        }
        auto name = j["event"].get<std::string>();
        // rfind from position 0 tests the prefix alone, so other events may come between the
        // funnel's steps without breaking the comparison.
        if (name.rfind("d0_", 0) == 0) out.push_back(name);
    }
    return out;
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}
}  // namespace

TEST(FunnelRun, FirstHeadlessSessionLeavesTheDay0FunnelInBothAnalyticsFiles) {
    // mkdtemp writes the chosen name over the X's in place, so the template must be a mutable
    // string and outlive the call.
    std::string tmpl = (fs::temp_directory_path() / "sc-funnel-XXXXXX").string();
    fs::path dir = mkdtemp(tmpl.data());
    std::string cmd = std::string(SC_BINARY) + " --headless --autoplay --until-end --seed 7 --frames 200000 --data-dir " +
                      dir.string() + " > " + (dir / "stdout.txt").string() + " 2>&1";
    int rc = std::system(cmd.c_str());
    std::string log = ReadAll(dir / "sugarcolony.log");
    if (log.find("[OrvelServices] Initialize AttributionManager") == std::string::npos) {
        fs::remove_all(dir);
        GTEST_SKIP() << "the services hub is not part of the Persistent scene in this build yet";
    }
    // The output is cut to 4000 characters to keep a failure message readable.
    EXPECT_EQ(rc, 0) << ReadAll(dir / "stdout.txt").substr(0, 4000);
    const std::vector<std::string> funnel = {"d0_first_open", "d0_tutorial_start", "d0_tutorial_end",
                                             "d0_level1_enter", "d0_level1_win"};
    // Whole lists are compared, so a missing, repeated or reordered step fails, and so does a
    // single "<bad line>".
    EXPECT_EQ(Funnel(dir / "analytics-cloud.jsonl"), funnel);
    EXPECT_EQ(Funnel(dir / "analytics-events.jsonl"), funnel);
    if (!HasFailure()) fs::remove_all(dir);
    else std::cerr << "run kept in " << dir << "\n";
}
