// What the terminal demo prints for the match events: team names in place of faction codes, and
// scoreboard lines that fit a 100-column terminal.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/fmt/fmt.h>

#include "colony/match_events.h"

namespace {

// Redirects the console output of MatchEvents into a temporary file for the lifetime of one test.
// Team names are cleared on the way in and again on the way out, because that state belongs to
// MatchEvents itself and would otherwise carry over to the next test. Declare it before calling
// SetTeamName, since the constructor wipes the names.
struct ConsoleCapture {
    // The member initializer runs before the constructor body, so the stream is already open when
    // SetConsole receives it.
    std::FILE* file = std::tmpfile();
    ConsoleCapture() {
        MatchEvents::ClearTeamNames();
        MatchEvents::SetConsole(true, file);
    }
    ~ConsoleCapture() {
        // Switched off before fclose, so that no later event is printed to a closed stream.
        MatchEvents::SetConsole(false);
        MatchEvents::ClearTeamNames();
        if (file) std::fclose(file);
    }
    std::vector<std::string> Lines() {
        // A stream that was written to needs a flush or a reposition before it is read; the rewind
        // also makes the result start at the first line printed.
        std::fflush(file);
        std::rewind(file);
        std::vector<std::string> lines;
        char buf[512];
        while (std::fgets(buf, sizeof buf, file)) {
            std::string l(buf);
            if (!l.empty() && l.back() == '\n') l.pop_back();
            lines.push_back(l);
        }
        return lines;
    }
};

bool EndsWith(const std::string& s, const std::string& tail) {
    // The size test comes first because the unsigned subtraction would wrap round for a string
    // shorter than the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

TEST(MatchEventsConsole, LinesNameTheTeamsTheScoreboardDrew) {
    ConsoleCapture out;
    MatchEvents::SetTeamName(Faction::TEAM_1, "You");
    MatchEvents::SetTeamName(Faction::TEAM_2, "Leaf Lords");
    MatchEvents::Delivery(Faction::TEAM_2, 5, 40);
    MatchEvents::LevelUp(Faction::TEAM_1, 2, 2);
    MatchEvents::LevelUp(Faction::TEAM_2, 3, 2);
    MatchEvents::Theft(Faction::TEAM_2, Faction::TEAM_1, 1);
    MatchEvents::Recruit(Faction::TEAM_2, Faction::NONE);
    MatchEvents::Recruit(Faction::TEAM_1, Faction::TEAM_2);
    MatchEvents::Recruit(Faction::TEAM_3, Faction::TEAM_1);  // a team without a drawn name keeps its code
    MatchEvents::MatchEnd({Faction::TEAM_1, Faction::TEAM_2}, 1, true, 64.5);
    const std::vector<std::string> tails = {
        "Leaf Lords delivered 5 (nest 40)",
        "Your nest reached LV.2 (+2 ants)",
        "Leaf Lords' nest reached LV.3 (+2 ants)",
        "You stole 1 from Leaf Lords",
        "Leaf Lords recruited a stray ant",
        "You recruited an ant from Leaf Lords",
        "TEAM_3 recruited an ant from You",
        "match over: WON, podium You, Leaf Lords, you are #1, 64.5s",
    };
    const auto lines = out.Lines();
    // Stops the test on a mismatch, as the loop below indexes both lists together.
    ASSERT_EQ(lines.size(), tails.size());
    for (size_t i = 0; i < tails.size(); ++i) EXPECT_TRUE(EndsWith(lines[i], tails[i])) << lines[i];
}

TEST(MatchEventsConsole, ScoreboardWrapsAtOneHundredColumnsAndKeepsEveryRow) {
    ConsoleCapture out;
    std::vector<std::string> rows;
    // The rows run from 23 characters (#1, 7/315) to 25 (#11, 77/315), 265 in all, so they cannot
    // fit on one line.
    for (int i = 1; i <= 11; ++i) rows.push_back(fmt::format("#{} Sand Sprinters {}/315", i, i * 7));
    MatchEvents::PrintScoreboard(rows);
    const auto lines = out.Lines();
    ASSERT_GT(lines.size(), 1u);
    std::string all;
    for (const auto& l : lines) {
        EXPECT_LE(l.size(), 100u) << l;
        all += l;
    }
    // Searching the joined lines lets a row sit on any line, but fails if a row is dropped or has
    // something inserted into it.
    for (const auto& r : rows) EXPECT_NE(all.find(r), std::string::npos) << r;
    EXPECT_NE(lines[0].find("scoreboard:"), std::string::npos);
}
