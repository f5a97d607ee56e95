#include <gtest/gtest.h>

#include "nav_fixture.h"

namespace {

constexpr float kR = 0.3f;

// Pairs closer than 70% of two radii, as a share of the pairs within four radii (grid-free: small crowds).
struct Spacing {
    int close = 0, overlapping = 0;
    float closest = 1e9f;
    void Sample(const std::vector<NavMeshAgent*>& agents) {
        for (size_t i = 0; i < agents.size(); ++i)
            for (size_t j = i + 1; j < agents.size(); ++j) {
                float d = Flat(agents[i]->transform().position(), agents[j]->transform().position());
                closest = std::min(closest, d);
                if (d > 4 * kR) continue;
                ++close;
                overlapping += d < 0.7f * 2 * kR;
            }
    }
    double share() const { return close ? static_cast<double>(overlapping) / close : 0.0; }
};

// Every frame, and in five groups taking turns over an interval of five frames: an agent of one group
// still keeps clear of those of the others.
TEST(NavCrowd, TwoBlocksCrossHeadOnWithoutWalkingThroughEachOther) {
    struct Case {
        float interval;
        int groups;
    };
    for (Case c : {Case{0.f, 1}, Case{5.f / 60.f, 5}}) {
        SCOPED_TRACE(testing::Message() << "interval " << c.interval << ", groups " << c.groups);
        TestWorld world;
        NavSystem::Get().settings.updateInterval = c.interval;
        NavSystem::Get().settings.updateGroups = c.groups;
        NavSystem::Get().SetNavMesh(Bake(SquareMap(12, {}, kR)));
        std::vector<NavMeshAgent*> agents;
        std::vector<glm::vec3> goals;
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < 16; ++i) {
                float x = (side ? 6.f : -6.f) + static_cast<float>(i % 4) - 1.5f;
                float z = static_cast<float>(i / 4) - 1.5f;
                auto& a = SpawnAgent({x, 0, z}, kR);
                a.speed = 3.f;
                agents.push_back(&a);
                goals.push_back({-x, 0, z});
            }
        for (size_t i = 0; i < agents.size(); ++i) agents[i]->SetDestination(goals[i]);
        Spacing spacing;
        auto allHome = [&] {
            for (size_t i = 0; i < agents.size(); ++i)
                if (Flat(agents[i]->transform().position(), goals[i]) > 0.4f) return false;
            return true;
        };
        bool arrived = RunUntil(world, 25, [&] {
            spacing.Sample(agents);
            return allHome();
        });
        EXPECT_TRUE(arrived);
        EXPECT_LT(spacing.share(), 0.02);
        EXPECT_GT(spacing.closest, 0.35f * 2 * kR);
    }
}

// Five groups over five frames: each frame moves one fifth of the agents, each agent once per interval
// and by the whole interval's time.
TEST(NavCrowd, GroupsTakeTurnsAndEachAgentMovesOncePerInterval) {
    TestWorld world;
    NavSystem& nav = NavSystem::Get();
    nav.settings.updateInterval = 5.f / 60.f;
    nav.settings.updateGroups = 5;
    nav.SetNavMesh(Bake(SquareMap(12, {}, kR)));
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 20; ++i) {
        auto& a = SpawnAgent({-8.f + static_cast<float>(i % 5), 0, -4.f + 2.f * static_cast<float>(i / 5)}, kR);
        a.speed = 2.f;
        a.SetDestination(a.transform().position() + glm::vec3(14.f, 0, 0));
        agents.push_back(&a);
    }
    for (int i = 0; i < 30; ++i) world.Step();  // paths planned, every group under way
    std::vector<int> moves(agents.size(), 0);
    for (int frame = 0; frame < 25; ++frame) {
        std::vector<glm::vec3> before;
        for (auto* a : agents) before.push_back(a->transform().position());
        world.Step();
        int movedNow = 0;
        for (size_t i = 0; i < agents.size(); ++i) {
            float d = Flat(before[i], agents[i]->transform().position());
            if (d < 1e-5f) continue;
            ++movedNow;
            ++moves[i];
            // A whole interval's walk at about full speed, not a frame's.
            EXPECT_GT(d, 0.6f * 2.f * 5.f / 60.f) << "agent " << i;
        }
        EXPECT_EQ(movedNow, 4) << "frame " << frame;
        EXPECT_EQ(nav.lastUpdate().agents, 4);
    }
    for (size_t i = 0; i < agents.size(); ++i) EXPECT_EQ(moves[i], 5) << "agent " << i;
}

// Agents moved between groups (by hint or relaxed mark), destroyed or added while the groups take turns:
// each agent still moves once per interval, none twice, none left out.
TEST(NavCrowd, GroupsFollowAgentsRegroupedRemovedAndAdded) {
    TestWorld world;
    NavSystem& nav = NavSystem::Get();
    nav.settings.updateInterval = 4.f / 60.f;
    nav.settings.updateGroups = 4;
    nav.settings.relaxedInterval = 8.f / 60.f;
    nav.settings.relaxedGroups = 2;
    nav.SetNavMesh(Bake(SquareMap(12, {}, kR)));
    std::vector<NavMeshAgent*> agents;
    auto spawn = [&](int i) {
        auto& a = SpawnAgent({-9.f + 0.9f * static_cast<float>(i % 20), 0, -8.f + 1.5f * static_cast<float>(i / 20)}, kR);
        a.speed = 0.5f;
        a.SetDestination(a.transform().position() + glm::vec3(0, 0, 10.f));
        agents.push_back(&a);
    };
    for (int i = 0; i < 24; ++i) spawn(i);
    for (int i = 0; i < 10; ++i) world.Step();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (size_t i = 0; i < agents.size(); ++i) {
            if (i % 3 == static_cast<size_t>(round)) agents[i]->SetCrowdGroup(static_cast<int>(i) + round);
            if (i % 5 == static_cast<size_t>(round)) agents[i]->SetRelaxed(!agents[i]->relaxed());
        }
        // One taken out at the front, one in the middle, two added at the end.
        for (size_t victim : {size_t{0}, agents.size() / 2}) {
            Engine::Get().Destroy(agents[victim]->gameObject());
            agents.erase(agents.begin() + static_cast<std::ptrdiff_t>(victim));
        }
        world.Step();
        spawn(30 + 2 * round);
        spawn(31 + 2 * round);
        for (int i = 0; i < 8; ++i) world.Step();
        std::vector<int> moves(agents.size(), 0);
        int simulated = 0;
        for (int frame = 0; frame < 16; ++frame) {
            std::vector<glm::vec3> before;
            for (auto* a : agents) before.push_back(a->transform().position());
            world.Step();
            simulated += nav.lastUpdate().agents;
            for (size_t i = 0; i < agents.size(); ++i) {
                // Moved exactly when its own group did.
                const bool moved = Flat(before[i], agents[i]->transform().position()) > 1e-6f;
                EXPECT_EQ(moved, nav.sinceLastStep(*agents[i]) == 0.f) << "agent " << i << " frame " << frame;
                moves[i] += moved;
            }
        }
        int expected = 0;
        for (size_t i = 0; i < agents.size(); ++i) {
            const int want = agents[i]->relaxed() ? 2 : 4;
            expected += want;
            EXPECT_EQ(moves[i], want) << "agent " << i << (agents[i]->relaxed() ? " (relaxed)" : "");
        }
        EXPECT_EQ(simulated, expected);
    }
}

// Relaxed agents move once per relaxed interval, in groups of their own, and still arrive; marked back,
// they move at the full rate again. Without a relaxed interval the mark changes nothing.
TEST(NavCrowd, RelaxedAgentsMoveOncePerRelaxedIntervalAndStillArrive) {
    for (bool relaxedOn : {true, false}) {
        SCOPED_TRACE(relaxedOn ? "relaxed interval" : "no relaxed interval");
        TestWorld world;
        NavSystem& nav = NavSystem::Get();
        nav.settings.updateInterval = 2.f / 60.f;
        nav.settings.updateGroups = 2;
        nav.settings.relaxedInterval = relaxedOn ? 6.f / 60.f : 0.f;
        nav.settings.relaxedGroups = 3;
        nav.SetNavMesh(Bake(SquareMap(12, {}, kR)));
        std::vector<NavMeshAgent*> agents;
        std::vector<glm::vec3> goals;
        for (int i = 0; i < 12; ++i) {
            auto& a = SpawnAgent({-8.f, 0, -6.f + 1.2f * static_cast<float>(i)}, kR);
            a.speed = 2.f;
            a.SetRelaxed(i % 2 == 0);
            goals.push_back(a.transform().position() + glm::vec3(14.f, 0, 0));
            a.SetDestination(goals.back());
            agents.push_back(&a);
        }
        for (int i = 0; i < 30; ++i) world.Step();
        std::vector<int> moves(agents.size(), 0);
        for (int frame = 0; frame < 36; ++frame) {
            std::vector<glm::vec3> before;
            for (auto* a : agents) before.push_back(a->transform().position());
            world.Step();
            for (size_t i = 0; i < agents.size(); ++i) moves[i] += Flat(before[i], agents[i]->transform().position()) > 1e-5f;
        }
        for (size_t i = 0; i < agents.size(); ++i)
            EXPECT_EQ(moves[i], relaxedOn && i % 2 == 0 ? 6 : 18) << "agent " << i;
        // Back to the full rate.
        for (auto* a : agents) a->SetRelaxed(false);
        for (int i = 0; i < 6; ++i) world.Step();
        std::vector<int> after(agents.size(), 0);
        for (int frame = 0; frame < 12; ++frame) {
            std::vector<glm::vec3> before;
            for (auto* a : agents) before.push_back(a->transform().position());
            world.Step();
            for (size_t i = 0; i < agents.size(); ++i) after[i] += Flat(before[i], agents[i]->transform().position()) > 1e-5f;
        }
        for (size_t i = 0; i < agents.size(); ++i) EXPECT_EQ(after[i], 6) << "agent " << i;
        for (int i = 0; i < 600; ++i) world.Step();
        for (size_t i = 0; i < agents.size(); ++i)
            EXPECT_LT(Flat(agents[i]->transform().position(), goals[i]), 0.6f) << "agent " << i << " did not arrive";
    }
}

// Run on between moves: relaxed and fast agents alike are drawn walking every frame, by about a frame's
// walk and never by a jump, also round a block in the way and while braking at the end; the crowd itself
// walks exactly as without the run-on, and a transform moved by game code between moves is followed.
TEST(NavCrowd, RunOnDrawsAgentsWalkingEveryFrameBetweenTheirGroupsMoves) {
    const NavObstacleBox block{{0, 0, 0}, {1.5f, 1.f, 1.5f}, 30.f};
    struct Trace {
        std::vector<glm::vec3> crowd;  // nextPosition every frame
    };
    auto run = [&](bool runOn, Trace& trace) {
        TestWorld world;
        NavSystem& nav = NavSystem::Get();
        nav.settings.updateInterval = 2.f / 60.f;
        nav.settings.updateGroups = 2;
        nav.settings.relaxedInterval = 18.f / 60.f;
        nav.settings.relaxedGroups = 3;
        nav.settings.runOnBetweenMoves = runOn;
        nav.SetNavMesh(Bake(SquareMap(12, {block}, kR)));
        std::vector<NavMeshAgent*> agents;
        std::vector<glm::vec3> goals;
        constexpr float kSpeed = 2.f;
        for (int i = 0; i < 8; ++i) {
            // Half of them straight through where the block stands, so they turn round it.
            auto& a = SpawnAgent({-8.f, 0, -2.8f + 0.8f * static_cast<float>(i)}, kR);
            a.speed = kSpeed;
            a.SetRelaxed(i % 2 == 0);
            goals.push_back({8.f, 0, a.transform().position().z});
            a.SetDestination(goals.back());
            agents.push_back(&a);
        }
        const float dt = static_cast<float>(world.frame);
        std::vector<glm::vec3> before(agents.size());
        std::vector<int> still(agents.size(), 0);
        float largest = 0;
        for (int frame = 0; frame < 60 * 14; ++frame) {
            for (size_t i = 0; i < agents.size(); ++i) before[i] = agents[i]->transform().position();
            world.Step();
            for (size_t i = 0; i < agents.size(); ++i) {
                const glm::vec3 p = agents[i]->transform().position();
                trace.crowd.push_back(agents[i]->nextPosition());
                if (!runOn) continue;
                const float d = Flat(before[i], p);
                largest = std::max(largest, d);
                EXPECT_LE(d, 2.f * kSpeed * dt) << "agent " << i << " jumped at frame " << frame;
                EXPECT_FALSE(InsideFootprint(block, p, 0.5f * kR)) << "agent " << i << " drawn in the block";
                // Under way (after the first plans, before the end): a step every frame.
                if (frame > 30 && Flat(p, goals[i]) > 0.5f && d < 0.2f * kSpeed * dt) ++still[i];
            }
        }
        for (size_t i = 0; i < agents.size(); ++i) {
            EXPECT_LT(Flat(agents[i]->transform().position(), goals[i]), 0.6f) << "agent " << i << " did not arrive";
            if (runOn) {
                EXPECT_LT(still[i], 12) << "agent " << i << " stood still between moves";
            }
        }
        if (!runOn) return;
        EXPECT_GT(largest, 0.5f * kSpeed * dt);
        // Moved by game code between moves: left there, and the agent's next move starts from it.
        NavMeshAgent& a = *agents[0];
        a.SetDestination({-8.f, 0, -8.f});
        world.Step(40);
        while (nav.sinceLastStep(a) == 0) world.Step();
        const glm::vec3 moved = a.transform().position() + glm::vec3(0.5f, 0, 0);
        a.transform().SetPosition(moved);
        while (nav.sinceLastStep(a) > 0) {
            EXPECT_LT(Flat(a.transform().position(), moved), 1e-4f);
            world.Step();
        }
        EXPECT_LT(Flat(a.transform().position(), moved), kSpeed * nav.intervalOf(a) + 0.05f);
        world.Step(60);  // and walks on from there, drawn again
        EXPECT_GT(Flat(a.transform().position(), moved), 1.f);
    };
    Trace off, on;
    run(false, off);
    run(true, on);
    ASSERT_EQ(off.crowd.size(), on.crowd.size());
    for (size_t i = 0; i < off.crowd.size(); ++i)
        ASSERT_EQ(off.crowd[i], on.crowd[i]) << "crowd differs with the run-on, sample " << i;
}

// While one group moves, another group's agent near it stands in as an obstacle and one far from
// every moving agent is left out of the update; a hint keeps agents of one formation in one group.
TEST(NavCrowd, OnlyOtherGroupsAgentsWithinReachStandInAsObstacles) {
    TestWorld world;
    NavSystem& nav = NavSystem::Get();
    nav.settings.updateInterval = 2.f / 60.f;
    nav.settings.updateGroups = 2;
    nav.SetNavMesh(Bake(SquareMap(12, {}, kR)));
    auto& mover = SpawnAgent({-8, 0, 0}, kR);
    auto& near = SpawnAgent({-7.3f, 0, 0}, kR);
    auto& far = SpawnAgent({8, 0, 0}, kR);
    mover.SetCrowdGroup(0);
    near.SetCrowdGroup(1);
    far.SetCrowdGroup(1);
    mover.SetDestination({-8, 0, 6});
    for (int i = 0; i < 6; ++i) {
        world.Step();
        const NavUpdateStats& s = nav.lastUpdate();
        if (s.agents == 1) {  // group 0's turn: the mover alone
            EXPECT_EQ(s.obstacles, 1);
            EXPECT_EQ(s.outOfReach, 1);
        } else {  // group 1's turn: the mover is within the near agent's reach
            EXPECT_EQ(s.agents, 2);
            EXPECT_EQ(s.obstacles, 1);
            EXPECT_EQ(s.outOfReach, 0);
        }
    }
}

TEST(NavCrowd, TwoAgentsHeadOnOnOneLineGetPastEachOther) {
    TestWorld world;
    NavSystem::Get().SetNavMesh(Bake(SquareMap(12, {}, kR)));
    auto& a = SpawnAgent({-5, 0, 0}, kR);
    auto& b = SpawnAgent({5, 0, 0}, kR);
    a.SetDestination({5, 0, 0});
    b.SetDestination({-5, 0, 0});
    Spacing spacing;
    std::vector<NavMeshAgent*> both{&a, &b};
    bool passed = RunUntil(world, 12, [&] {
        spacing.Sample(both);
        return Flat(a.transform().position(), {5, 0, 0}) < 0.2f && Flat(b.transform().position(), {-5, 0, 0}) < 0.2f;
    });
    EXPECT_TRUE(passed);
    EXPECT_GT(spacing.closest, 0.7f * 2 * kR);
}

TEST(NavCrowd, FollowersPackedAroundAMovingLeaderReachTheirSlots) {
    TestWorld world;
    NavSystem::Get().SetNavMesh(Bake(SquareMap(15, {}, kR)));
    auto& leader = Engine::Get().CreateObject("leader");
    leader.transform().SetPosition({-10, 0, 0});
    struct Follower {
        NavMeshAgent* agent;
        glm::vec3 slot;
        glm::vec3 vel{0.f};
    };
    std::vector<Follower> followers;
    std::vector<NavMeshAgent*> agents;
    // Three rings, 0.75 apart along and across: room for every follower but little to spare.
    int ring = 0, inRing = 0;
    for (int i = 0; i < 36; ++i) {
        float r = 1.f + 0.75f * static_cast<float>(ring);
        int perRing = static_cast<int>(2 * 3.14159f * r / 0.75f);
        float ang = 6.2831853f * static_cast<float>(inRing) / static_cast<float>(perRing);
        glm::vec3 slot(r * std::cos(ang), 0, r * std::sin(ang));
        if (++inRing == perRing) inRing = 0, ++ring;
        const glm::vec3 nudge(0, 0, 0.01f * static_cast<float>(i));
        const glm::vec3 start = leader.transform().position() + slot * 1.6f + nudge;
        auto& a = SpawnAgent(start, kR);
        a.updatePosition = false;
        a.speed = 4.5f;
        a.acceleration = 20.f;
        followers.push_back({&a, slot});
        agents.push_back(&a);
    }
    // The game's follower step: chase the slot through the agent, smoothing toward its next position.
    auto step = [&] {
        const float dt = static_cast<float>(world.frame);
        for (auto& f : followers) {
            glm::vec3 slot = leader.transform().position() + f.slot;
            Transform& t = f.agent->transform();
            if (Flat(t.position(), slot) <= 0.2f) continue;
            f.agent->SetDestination(slot);
            glm::vec3 d = f.agent->nextPosition() - t.position();
            t.SetPosition(t.position() + d * std::min(1.f, dt / 0.1f));
        }
        world.Step();
    };
    Spacing spacing;
    for (int i = 0; i < 360; ++i) {  // the leader walks 12 units at 2 per second
        leader.transform().Translate({2.f * static_cast<float>(world.frame), 0, 0});
        step();
        if (i > 120) spacing.Sample(agents);
    }
    for (int i = 0; i < 240; ++i) step();
    int atSlot = 0;
    float worst = 0;
    for (auto& f : followers) {
        float d = Flat(f.agent->transform().position(), leader.transform().position() + f.slot);
        atSlot += d <= 0.25f;
        worst = std::max(worst, d);
    }
    EXPECT_GE(atSlot, 33) << "worst " << worst;
    EXPECT_LT(worst, 0.75f);
    EXPECT_LT(spacing.share(), 0.03);
}

}  // namespace
