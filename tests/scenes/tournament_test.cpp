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
