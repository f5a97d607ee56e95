// Contact between teams: the bigger team takes one cube per half second onto an empty follower;
// equal teams and teams off the field are left alone; a stray that touches a leader's volume joins.
#include <gtest/gtest.h>

#include "bots/bot_scene.h"

namespace {

// Followers that stand where the test puts them, so "nearest" is the test's to decide.
void Pin(MainAnt& leader) {
    for (const auto& ref : leader.GetListAnts())
        if (auto* child = dynamic_cast<AntChild*>(ref.get())) child->SetEnabled(false);
}

Ant& Follower(MainAnt& leader, size_t i) { return *leader.GetListAnts().at(i).get(); }

struct Contact {
    BotScene scene{1, false};
    MainAnt* thief = nullptr;
    MainAnt* victim = nullptr;

    // Two plain leaders that meet once play runs: 2 apart, so their volumes overlap.
    Contact(int thiefFollowers, int victimFollowers) {
        thief = &scene.AddTeam<MainAnt>({0, 0, 0}, {-12, 0, 0}, thiefFollowers);
        victim = &scene.AddTeam<MainAnt>({10, 0, 0}, {12, 0, 0}, victimFollowers);
        Pin(*thief);
        Pin(*victim);
        scene.StartAll();
        victim->transform().SetPosition({2, 0, 0});
    }
    int Thefts() const { return scene.Count("theft"); }
};

TEST(TeamCollider, BiggerTeamTakesOneCubePerHalfSecondFromTheNearestCarrier) {
    Contact c(4, 3);
    Ant& far = Follower(*c.victim, 0);
    Ant& near = Follower(*c.victim, 1);
    Ant& nearest = Follower(*c.victim, 2);
    far.transform().SetPosition({6, 0, 0});
    near.transform().SetPosition({3, 0, 0});
    nearest.transform().SetPosition({3, 0, 1});
    c.scene.Load(far, 2);
    c.scene.Load(near, 2);
    c.scene.Load(nearest, 3);
    nearest.transform().SetPosition({2.5f, 0, 0});  // now the nearest to the thief's leader
    Sugar* top = nearest.GetListSugars().back().get();
    c.scene.Load(Follower(*c.thief, 0), 1);
    c.scene.Load(Follower(*c.thief, 2), 1);

    c.scene.Seconds(0.4f);
    EXPECT_EQ(c.Thefts(), 0);
    c.scene.Seconds(0.2f);
    ASSERT_EQ(c.Thefts(), 1);
    EXPECT_EQ(nearest.totalSugar, 2);
    EXPECT_EQ(Follower(*c.thief, 1).totalSugar, 1);  // the first empty follower
    ASSERT_EQ(Follower(*c.thief, 1).GetListSugars().size(), 1u);
    EXPECT_EQ(Follower(*c.thief, 1).GetListSugars().back().get(), top);
    EXPECT_EQ(top->transform().parent(), Follower(*c.thief, 1).sugarHolder.get());
    EXPECT_EQ(c.thief->totalTeamSugar, 3);
    EXPECT_EQ(c.victim->totalTeamSugar, 6);
    EXPECT_NE(c.scene.events.back().find("\"from\": \"TEAM_2\""), std::string::npos);

    c.scene.Seconds(0.5f);
    EXPECT_EQ(c.Thefts(), 2);
    EXPECT_EQ(Follower(*c.thief, 3).totalSugar, 1);  // the second empty follower
    EXPECT_EQ(nearest.totalSugar, 1);

    // No empty follower left: the contact goes on without thefts.
    c.scene.Seconds(3.f);
    EXPECT_EQ(c.Thefts(), 2);
    EXPECT_EQ(c.victim->totalTeamSugar, 5);

    // Emptied at its nest, a follower receives again.
    Follower(*c.thief, 1).ReleaseToNest(*c.scene.team(0).nest);
    c.scene.Seconds(0.6f);
    EXPECT_EQ(c.Thefts(), 3);
    EXPECT_EQ(Follower(*c.thief, 1).totalSugar, 1);
}

TEST(TeamCollider, OnlyAStrictlyBiggerTeamSteals) {
    struct Case {
        int first, second;  // followers of the first and second team
        int firstGains;     // cubes the first team has after 2.2 s of contact, minus before
    };
    // One cube per empty follower of the bigger team, while the smaller one has any.
    const Case cases[] = {{2, 2, 0}, {0, 0, 0}, {3, 2, 3}, {2, 3, -3}, {1, 0, 1}, {5, 4, 3}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.first << " vs " << k.second);
        Contact c(k.first, k.second);
        c.scene.Load(*c.thief, 3);
        c.scene.Load(*c.victim, 3);
        c.scene.Seconds(2.2f);
        EXPECT_EQ(c.thief->totalTeamSugar - 3, k.firstGains);
        EXPECT_EQ(c.victim->totalTeamSugar - 3, -k.firstGains);
        EXPECT_EQ(c.Thefts(), std::abs(k.firstGains));
    }
}

TEST(TeamCollider, FallsBackToTheRivalLeadersTopCube) {
    Contact d(2, 1);
    d.scene.Load(*d.victim, 3, /*score=*/1);
    Sugar* top = d.victim->GetListSugars().back().get();
    const float stackTop = d.victim->currentOffSet;
    d.scene.Seconds(0.6f);
    ASSERT_EQ(d.Thefts(), 1);
    EXPECT_EQ(d.victim->totalSugar, 2);
    EXPECT_EQ(Follower(*d.thief, 0).GetListSugars().back().get(), top);
    EXPECT_NEAR(d.victim->currentOffSet, stackTop - top->height, 1e-6f);
}

TEST(TeamCollider, AStolenCubeKeepsItsScore) {
    Contact c(1, 0);
    c.scene.Load(*c.victim, 1, /*score=*/3);
    c.scene.Seconds(0.6f);
    EXPECT_EQ(c.thief->totalTeamSugar, 3);
    EXPECT_EQ(c.victim->totalTeamSugar, 0);
    EXPECT_NE(c.scene.events.back().find("\"units\": 3"), std::string::npos);
}

TEST(TeamCollider, ContactTimeRestartsWhenTheTeamsMeetAgain) {
    Contact c(1, 0);
    c.scene.Load(*c.victim, 2);
    c.scene.Seconds(0.4f);
    c.victim->transform().SetPosition({2, 0, 10});
    c.scene.Seconds(0.2f);
    c.victim->transform().SetPosition({2, 0, 0});
    c.scene.Seconds(0.4f);
    EXPECT_EQ(c.Thefts(), 0);
    c.scene.Seconds(0.2f);
    EXPECT_EQ(c.Thefts(), 1);
}

TEST(TeamCollider, ATeamOffTheFieldIsUntouchable) {
    Contact c(2, 0);
    c.scene.Load(*c.victim, 3);
    c.scene.Seconds(0.3f);
    ASSERT_EQ(BotScene::VolumeOf(*c.thief).combatTeams.size(), 1u);
    c.scene.team(1).Complete();
    c.scene.Seconds(2.f);
    EXPECT_EQ(c.Thefts(), 0);
    EXPECT_EQ(c.victim->totalSugar, 3);
    EXPECT_TRUE(BotScene::VolumeOf(*c.thief).combatTeams.empty());
}

TEST(TeamCollider, NothingChangesHandsWhileTheMatchIsNotRunning) {
    Contact c(2, 0);
    c.scene.Load(*c.victim, 3);
    c.scene.match->running = false;
    c.scene.Seconds(1.f);
    EXPECT_EQ(c.Thefts(), 0);
    // The contact began while play was held, so it is not counted until the teams meet again.
    c.scene.match->running = true;
    c.scene.Seconds(1.f);
    EXPECT_EQ(c.Thefts(), 0);
    c.victim->transform().SetPosition({2, 0, 10});
    c.scene.Steps(2);
    c.victim->transform().SetPosition({2, 0, 0});
    c.scene.Seconds(0.6f);
    EXPECT_EQ(c.Thefts(), 1);
}

// A receiver that refuses (its team's ants may carry nothing) must not make the cube vanish.
TEST(TeamCollider, ARefusedCubeStaysWithItsCarrier) {
    Contact c(1, 0);
    c.scene.Load(*c.victim, 2);
    c.scene.team(0).nest->sugarCapacity = 0;
    c.scene.Seconds(1.2f);
    EXPECT_EQ(c.Thefts(), 0);
    EXPECT_EQ(c.victim->totalSugar, 2);
    EXPECT_EQ(c.victim->GetListSugars().size(), 2u);
    EXPECT_EQ(Follower(*c.thief, 0).totalSugar, 0);
}

// ---- recruiting

struct StrayFixture {
    BotScene scene{1, false};
    MainAnt* leader = nullptr;
    AntChild* stray = nullptr;
    int told = 0;

    StrayFixture() {
        leader = &scene.AddTeam<MainAnt>({0, 0, 0}, {-10, 0, 0});
        scene.AddTeam<MainAnt>({15, 0, 15}, {18, 0, 18}, 1);
        stray = &scene.AddStray({8, 0, 0});
        stray->onAddToTeam = [this](AntChild&) { ++told; };
        scene.StartAll();
    }
    void Touch() {
        stray->transform().SetPosition({1, 0, 0});
        stray->SetEnabled(false);  // stands where it was put
        scene.Steps(2);
    }
};

TEST(TeamCollider, AStrayTouchingALeadersVolumeJoinsItsTeam) {
    StrayFixture f;
    f.scene.Load(*f.leader, 10);  // a full team recruits all the same
    f.Touch();
    EXPECT_EQ(f.stray->team, &f.scene.team(0));
    ASSERT_EQ(f.leader->GetAntChildCount(), 1);
    EXPECT_EQ(f.leader->GetListAnts()[0].get(), f.stray);
    EXPECT_FALSE(f.stray->arrow->activeSelf());
    EXPECT_EQ(f.told, 1);
    EXPECT_EQ(f.scene.Count("recruit"), 1);
    EXPECT_NE(f.scene.events.back().find("\"team\": \"TEAM_1\""), std::string::npos);

    // Once in a team it is nobody's to recruit again.
    Ant& other = *f.scene.team(1).mainAnt.get();
    f.stray->transform().SetPosition(other.transform().position() + glm::vec3(1, 0, 0));
    f.scene.Steps(2);
    EXPECT_EQ(f.stray->team, &f.scene.team(0));
    EXPECT_EQ(f.scene.Count("recruit"), 1);
}

TEST(TeamCollider, AStrayTouchedBeforePlayStartsStaysAStray) {
    StrayFixture f;
    f.scene.match->running = false;
    f.Touch();
    EXPECT_EQ(f.stray->team, nullptr);
    EXPECT_EQ(f.leader->GetAntChildCount(), 0);
    EXPECT_EQ(f.told, 0);
}

}  // namespace
