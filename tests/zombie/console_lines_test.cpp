// What the terminal demo prints for the city's events: names in plain words, fights in batches, a closing
// line after the result; the event stream itself keeps every event.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/event_stream.h"
#include "zombie/core/zombie_events.h"

namespace {
// The console lines printed while `play` runs, without the time column.
std::vector<std::string> ConsoleOf(const std::function<void()>& play, std::vector<std::string>* captured = nullptr) {
    // tmpfile() gives one nameless handle open for both writing and reading, so the printed lines
    // are read back through it after a rewind, and fclose() makes the file vanish.
    std::FILE* out = std::tmpfile();
    EventStream::SetConsole(true, out);
    EventStream::SetCapture(captured);
    ZombieEvents::InstallReadable();
    play();
    EventStream::Close();
    EventStream::SetReadable({});
    std::rewind(out);
    std::vector<std::string> lines;
    char buf[512];
    // fgets() takes at most 511 characters at a time; a longer line would arrive in pieces, so the
    // width check below also guards the one-entry-per-line reading.
    while (std::fgets(buf, sizeof buf, out)) {
        std::string l(buf);
        if (!l.empty() && l.back() == '\n') l.pop_back();
        EXPECT_LE(l.size(), 100u) << l;
        // The width is checked before the ten characters of the time column go, so the text itself
        // has 90 columns. A line of ten characters or fewer is kept whole rather than cut to
        // nothing.
        lines.push_back(l.size() > 10 ? l.substr(10) : l);
    }
    std::fclose(out);
    return lines;
}
}  // namespace

TEST(ZombieConsole, NamesReadInPlainWords) {
    EXPECT_EQ(ZombieEvents::JoinNames({}), "");
    EXPECT_EQ(ZombieEvents::JoinNames({"Carmen"}), "Carmen");
    EXPECT_EQ(ZombieEvents::JoinNames({"Carmen", "Jeff"}), "Carmen and Jeff");
    // A comma separates names up to the last pair, which is joined by "and" with no comma before
    // it.
    EXPECT_EQ(ZombieEvents::JoinNames({"Carmen", "Jeff", "Eric"}), "Carmen, Jeff and Eric");
    EXPECT_EQ(ZombieEvents::ShownName("player"), "You");
    EXPECT_EQ(ZombieEvents::ShownName("Carmen"), "Carmen");
}

TEST(ZombieConsole, AFightIsOneBatchAndTheResultClosesTheLevel) {
    std::vector<std::string> captured;
    const auto lines = ConsoleOf(
        [] {
            ZombieEvents::LevelStart(1, "Shanghai", {"Carmen", "Charles"});
            // These twenty calls have no line in the expected console text; they are looked for in
            // the captured stream further down.
            for (int i = 0; i < 20; ++i) ZombieEvents::Convert("player", glm::vec3(1.5f, 0, -2.25f));
            // The first argument is the horde that loses a zombie and the second the killer. The
            // flag is true for six of the twelve, yet the expected text sums them as "You killed
            // 12 of Carmen's", so it must not split a batch.
            for (int i = 0; i < 12; ++i) ZombieEvents::Kill("Carmen", "player", i % 2 == 0);
            for (int i = 0; i < 3; ++i) ZombieEvents::Kill("player", "Carmen", false);
            ZombieEvents::Kill("Carmen", "Charles", true);
            for (int i = 0; i < 4; ++i) ZombieEvents::Capture("Carmen", "player");
            // With the four captures from Carmen this makes "You captured 5": taking back one's
            // own zombie counts like any other capture.
            ZombieEvents::Capture("player", "player");  // a fallen zombie of its own taken back
            // The standings end the running batch, so the fights line comes out ahead of the
            // hordes line. The same standings a second time print nothing; one changed number, 30
            // to 31, prints the line again.
            ZombieEvents::PrintHordes({{"player", 30}, {"Carmen", 2}, {"Charles", 7}});
            ZombieEvents::PrintHordes({{"player", 30}, {"Carmen", 2}, {"Charles", 7}});  // a quiet spell
            ZombieEvents::PrintHordes({{"player", 31}, {"Carmen", 2}, {"Charles", 7}});
            // A kill after the standings opens a new batch, and the destroyed line must close it
            // first, or the rival would fall before its last fight is told.
            ZombieEvents::Kill("Carmen", "player", true);
            ZombieEvents::RivalDestroyed("Carmen");
            ZombieEvents::Kill("Charles", "player", true);
            ZombieEvents::RivalDestroyed("Charles");
            ZombieEvents::LevelWon(1, 61.237, 64);
            ZombieEvents::Capture("Charles", "player");  // after the result: not told
            // Loading "game" straight after a result is what turns into the closing "game over"
            // line; the level named there is the won one plus one, 1 + 1 = 2.
            EventStream::Scene("game");                  // the next level loads
        },
        &captured);
    const std::vector<std::string> want = {
        "Level 1 in Shanghai against Carmen and Charles",
        "fights: You killed 12 of Carmen's; Carmen killed 3 of yours; Charles killed 1 of Carmen's; You captured 5",
        "hordes: You 30, Carmen 2, Charles 7",
        "hordes: You 31, Carmen 2, Charles 7",
        "fights: You killed 1 of Carmen's",
        "Carmen's horde is destroyed",
        "fights: You killed 1 of Charles'",
        "Charles' horde is destroyed",
        "Level 1 won in 61.2 s, 64 coins stored",
        "game over: level 1 WON, 64 coins stored; level 2 loads",
    };
    ASSERT_FALSE(lines.empty());
    // The fights line may wrap within 100 columns; joined again it reads as above.
    std::vector<std::string> joined;
    for (const std::string& l : lines) {
        // A continuation still starts with eight blanks after the ten-character cut. A line of
        // blanks alone would make find_first_not_of() return npos and substr() throw.
        if (!joined.empty() && l.starts_with("        ")) joined.back() += " " + l.substr(l.find_first_not_of(' '));
        else joined.push_back(l);
    }
    EXPECT_EQ(joined, want);
    int converts = 0, kills = 0, captures = 0;
    for (const std::string& l : captured) {
        // This pins the field order and the three decimals: 1.5f must read 1.500 and -2.25f must
        // read -2.250.
        converts += l.find("\"event\": \"convert\", \"horde\": \"player\", \"x\": 1.500, \"z\": -2.250") != std::string::npos;
        kills += l.find("\"event\": \"kill\"") != std::string::npos;
        captures += l.find("\"event\": \"capture\"") != std::string::npos;
    }
    EXPECT_EQ(converts, 20) << "the stream keeps every conversion with its place";
    // 12 + 3 + 1 in the first batch and one before each rival's end make 18.
    EXPECT_EQ(kills, 18);
    // 4 + 1 before the result and one after it make 6: the late capture is kept in the stream
    // though the console leaves it out.
    EXPECT_EQ(captures, 6);
}

TEST(ZombieConsole, ALossClosesWithTheSameLevelAgainAndManyHordesWrap) {
    const auto lines = ConsoleOf([] {
        ZombieEvents::LevelStart(7, "London", {"Malcolm", "Linda", "Lily", "Joan", "Betty", "Whitney", "Charles"});
        // Seven killers times four victims give 28 different pairs, too many for one line of 100
        // columns. Malcolm's kill of a player's zombie is recorded first and so opens the batch.
        for (const char* a : {"Malcolm", "Linda", "Lily", "Joan", "Betty", "Whitney", "Charles"})
            for (const char* b : {"player", "Malcolm", "Linda", "Lily"}) ZombieEvents::Kill(b, a, false);
        ZombieEvents::PlayerHordeEmpty();
        ZombieEvents::LevelLost(7, 30, 12);
        EventStream::Scene("game");
    });
    // The checks below index lines[2] and size() - 3, so a short output has to stop the test here.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Level 7 in London against Malcolm, Linda, Lily, Joan, Betty, Whitney and Charles");
    const auto wide = ConsoleOf([] {
        // The sentence is 94 characters long; with the ten of the time column it needs 104, which
        // forces the wrap. The London one above has 80 and fits.
        ZombieEvents::LevelStart(25, "Melbourne", {"Michelle", "Malcolm", "Whitney", "Charles", "Vincent", "William", "Jennie"});
    });
    ASSERT_EQ(wide.size(), 2u) << "a long list of rivals goes on under itself";
    EXPECT_EQ(wide[0] + " " + wide[1].substr(wide[1].find_first_not_of(' ')),
              "Level 25 in Melbourne against Michelle, Malcolm, Whitney, Charles, Vincent, William and Jennie");
    EXPECT_TRUE(lines[1].starts_with("fights: Malcolm killed 1 of yours; ")) << lines[1];
    EXPECT_TRUE(lines[2].starts_with("        ")) << "a long batch goes on under itself: " << lines[2];
    EXPECT_EQ(lines[lines.size() - 3], "Your horde is wiped out");
    EXPECT_EQ(lines[lines.size() - 2], "Level 7 lost after 30.0 s, 12 coins stored");
    EXPECT_EQ(lines.back(), "game over: level 7 LOST, 12 coins stored; level 7 loads again");
}

TEST(ZombieConsole, TheMenuAfterAResultIsNoClosingLine) {
    const auto lines = ConsoleOf([] {
        ZombieEvents::LevelStart(2, "bombay", {"Linda"});
        ZombieEvents::LevelWon(2, 10, 70);
        EventStream::Scene("main");
        // The menu scene came between the result and this load, so it is told as a plain scene
        // change and not as the end of level 2.
        EventStream::Scene("game");
    });
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "scene main");
    EXPECT_EQ(lines[3], "scene game");
}
