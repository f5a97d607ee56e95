#include <gtest/gtest.h>

#include "scenes/tournament.h"

// Shared among worker processes, the matches add up to the same figures as when played one by one.
TEST(Tournament, ParallelJobsGiveTheSameFiguresAsOne) {
    TournamentOptions o;
    o.matches = 5;
    o.level = 2;
    o.seed = 11;
    o.jobs = 1;
    TournamentStats one = PlayTournament(o);
    ASSERT_EQ(one.matches, 5);
    for (int jobs : {2, 3, 8}) {
        o.jobs = jobs;
        TournamentStats many = PlayTournament(o);
        EXPECT_EQ(TournamentJson(o, many), TournamentJson(o, one)) << jobs << " jobs";
        EXPECT_EQ(TournamentTable(o, many), TournamentTable(o, one)) << jobs << " jobs";
    }
}

// A strategy counts once per match however many of its teams play, and a match counts on the podium when
// any of them got there. At level 2 (two dumb bots, a podium of three for three colonies) every finished
// match has a dumb bot on it.
TEST(Tournament, CountsMatchesWithAStrategyOnThePodium) {
    TournamentOptions o;
    o.matches = 3;
    o.level = 2;
    o.seed = 5;
    o.jobs = 1;
    TournamentStats s = PlayTournament(o);
    ASSERT_EQ(s.matches, 3);
    EXPECT_EQ(s.botsPlayed["DUMB"], 6);
    EXPECT_EQ(s.matchesWithBot["DUMB"], 3);
    EXPECT_EQ(s.matchesWithBotOnPodium["DUMB"], s.finished);
    EXPECT_NE(TournamentJson(o, s).find("\"podiumMatchesByBotType\":{\"DUMB\":{\"matches\":3,\"onPodium\":" +
                                        std::to_string(s.finished) + "}}"),
              std::string::npos)
        << TournamentJson(o, s);
}
