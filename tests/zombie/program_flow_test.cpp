// The program's zombie flow end to end: an empty data folder, the menu, level 1 with the autopilot, the result.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/storage/settings_store.h"

namespace fs = std::filesystem;

namespace {
// Runs the built program through the shell with an empty data folder and judges it from outside:
// by exit status, the JSON event lines it writes, and the settings store it leaves behind. Each
// test takes a clean folder first, since the level and coins kept there carry over from run to
// run. The first test plays twice on one folder, so the second run has to pick up what the first
// stored. The tournament test reads one JSON report instead of an event stream.
struct ProgramRun {
    int code = -1;
    std::vector<nlohmann::json> events;
};

ProgramRun Play(const fs::path& data, const fs::path& events, const std::string& extra = "") {
    // Without this, a run that writes no events would be judged by the lines of an earlier one.
    fs::remove(events);
    const std::string cmd = std::string(SC_BINARY) + " --zombie --headless --seed 5 --autoplay --until-end --events " +
                            events.string() + " --data-dir " + data.string() + " " + extra + " > " +
                            (data / "out.txt").string() + " 2>&1";
    ProgramRun r;
    // The raw result of std::system, not a plain exit code on every platform, so the tests only
    // compare it with 0.
    r.code = std::system(cmd.c_str());
    std::ifstream in(events);
    // Each line must be one whole JSON value; parse throws on an empty or cut-off line, which
    // fails the test.
    for (std::string line; std::getline(in, line);) r.events.push_back(nlohmann::json::parse(line));
    return r;
}

// Gives -1 both when the store can't be read and when the key is absent.
int Stored(const fs::path& data, const std::string& key) {
    auto store = SettingsStore::ReadCopy((data / SettingsStore::kFileName).string());
    return store ? store->GetInt(key, -1) : -1;
}

fs::path Fresh(const std::string& name) {
    fs::path p = fs::path(SC_TEST_OUTPUT) / name;
    fs::remove_all(p);
    // The folder must exist before the command starts, as the shell opens the redirected output
    // file inside it.
    fs::create_directories(p);
    return p;
}
}  // namespace

TEST(ZombieProgram, FirstLevelFromAnEmptyFolderIsWonAndPaysTheRewardPlusTheKills) {
    const fs::path data = Fresh("zombie_flow");
    const ProgramRun first = Play(data, data / "events.jsonl");
    ASSERT_EQ(first.code, 0) << "see " << (data / "out.txt");
    std::vector<std::string> scenes;
    // Stays -1 until a win is seen, which also exposes a second win.
    double wonAt = -1;
    int converts = 0, destroyed = 0;
    for (const auto& e : first.events) {
        const std::string ev = e["event"];
        if (ev == "scene") scenes.push_back(e["name"]);
        if (ev == "convert" && e["horde"] == "player") ++converts;
        if (ev == "rival_destroyed") ++destroyed;
        if (ev == "level_won") {
            EXPECT_EQ(e["level"], 1);
            EXPECT_EQ(wonAt, -1) << "one result only";
            wonAt = e["t"];
        }
        EXPECT_NE(ev, "level_lost");
    }
    ASSERT_GE(scenes.size(), 2u);
    EXPECT_EQ(scenes[0], "main") << "the menu comes first";
    EXPECT_EQ(scenes[1], "game");
    EXPECT_GT(converts, 0) << "the player's horde converts civilians";
    EXPECT_EQ(destroyed, 1) << "level 1 has one rival";
    ASSERT_GE(wonAt, 0);
    // Kills up to the result pay one coin each; the reward is paid on top of them.
    int kills = 0;
    for (const auto& e : first.events)
        if (e["event"] == "kill" && e["killer"] == "player" && e["t"].template get<double>() <= wonAt) ++kills;
    EXPECT_EQ(Stored(data, "level"), 2);
    // With 12 player kills up to the win, the balance must be 50 + 12 = 62.
    EXPECT_EQ(Stored(data, "coin"), 50 + kills);
    for (const auto& e : first.events) {
        if (e["event"] == "level_won") {
            EXPECT_EQ(e["coins"], 50 + kills) << "the event tells the stored balance";
        }
    }

    // The folder is deliberately not emptied here.
    const ProgramRun second = Play(data, data / "events2.jsonl");
    ASSERT_EQ(second.code, 0);
    bool startedAt2 = false;
    for (const auto& e : second.events)
        if (e["event"] == "level_start") startedAt2 = e["level"] == 2;
    EXPECT_TRUE(startedAt2) << "the second run goes on at the stored level";
}

TEST(ZombieProgram, TournamentReportsItsFields) {
    const fs::path data = Fresh("zombie_tournament");
    const std::string cmd = std::string(SC_BINARY) + " --zombie --tournament 2 --level 1 --seed 3 --json --data-dir " +
                            data.string() + " > " + (data / "out.json").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(data / "out.json");
    // Error output is redirected into the same file, so any stray text around the report makes the
    // parse throw.
    const auto j = nlohmann::json::parse(in);
    EXPECT_EQ(j["levels"], 2);
    for (const char* k : {"playerWinRate", "meanLevelSeconds", "meanCoins", "timeouts"}) EXPECT_TRUE(j.contains(k)) << k;
    // Passes if there is no store file, or if the one there holds no level above 0.
    EXPECT_FALSE(fs::exists(data / SettingsStore::kFileName) && Stored(data, "level") > 0)
        << "the balance lab leaves the data folder's store alone";
    const std::string bad = std::string(SC_BINARY) + " --zombie --tournament 1 --upgrades 1,2 --json --data-dir " +
                            data.string() + " > /dev/null 2>&1";
    EXPECT_NE(std::system(bad.c_str()), 0) << "--upgrades needs three levels";
}
