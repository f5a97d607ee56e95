#include <gtest/gtest.h>

#include "nav_fixture.h"

namespace {

// A wall across the middle of a 24 x 24 map; the way from west to east goes around its ends.
const NavObstacleBox kWall{{0, 1, 0}, {1, 1, 6}, 0};

struct WalledMap : TestWorld {
    WalledMap() { NavSystem::Get().SetNavMesh(Bake(SquareMap(12, {kWall}))); }
};

TEST(NavAgent, WalksAroundAnObstacleToItsDestinationWithoutCrossingIt) {
    WalledMap world;
    auto& a = SpawnAgent({-6, 0, 0});
    const glm::vec3 goal{6, 0, 1};
    ASSERT_TRUE(a.SetDestination(goal));
    EXPECT_TRUE(a.pathPending());
    bool crossed = false;
    float firstRemaining = -1;
    bool arrived = RunUntil(world, 20, [&] {
        crossed = crossed || InsideFootprint(kWall, a.transform().position(), a.radius * 0.5f);
        if (firstRemaining < 0 && a.hasPath()) firstRemaining = a.remainingDistance();
        return Flat(a.transform().position(), goal) < 0.1f;
    });
    EXPECT_TRUE(arrived) << "stuck at " << a.transform().position().x << "," << a.transform().position().z;
    EXPECT_FALSE(crossed);
    // Around the wall's end, not straight through: well over the 12 units of the straight line.
    EXPECT_GT(firstRemaining, 14.f);
    EXPECT_LT(a.remainingDistance(), 0.15f);
    EXPECT_FALSE(a.pathPending());
}

TEST(NavAgent, FollowsADestinationMovedEveryFrameToBehindTheWall) {
    WalledMap world;
    auto& a = SpawnAgent({-6, 0, 2});
    a.speed = 5;
    bool crossed = false;
    int frame = 0;
    // The destination glides from beside the agent straight through the wall to the far side and stays.
    auto goal = [&] { return glm::vec3(std::min(-5.f + 0.05f * static_cast<float>(frame), 6.f), 0, 2); };
    bool arrived = RunUntil(world, 15, [&] {
        a.SetDestination(goal());
        ++frame;
        crossed = crossed || InsideFootprint(kWall, a.transform().position(), a.radius * 0.5f);
        return goal().x >= 6.f && Flat(a.transform().position(), goal()) < 0.1f;
    });
    EXPECT_TRUE(arrived) << a.transform().position().x << "," << a.transform().position().z;
    EXPECT_FALSE(crossed);
}

TEST(NavAgent, SteeringTargetIsTheCornerAtTheWallsEnd) {
    WalledMap world;
    auto& a = SpawnAgent({-6, 0, 0});
    a.SetDestination({6, 0, 1});
    world.Step();
    ASSERT_TRUE(a.hasPath());
    glm::vec3 corner = a.steeringTarget();
    // The first corner sits just past one end of the wall (z = +-6), about a radius out from the box.
    EXPECT_NEAR(std::abs(corner.z), kWall.halfExtents.z + a.radius, 0.35f);
    EXPECT_NEAR(std::abs(corner.x), kWall.halfExtents.x + a.radius, 0.35f);
    EXPECT_FALSE(InsideFootprint(kWall, corner, 0.f));
    // Once past the wall's end the next corner is the destination itself.
    ASSERT_TRUE(RunUntil(world, 10, [&] { return a.transform().position().x > 1.5f; }));
    EXPECT_LT(Flat(a.steeringTarget(), {6, 0, 1}), 0.05f);
}

TEST(NavAgent, WithPositionUpdatesOffTheTransformStaysAndNextPositionIsLeashedToIt) {
    WalledMap world;
    auto& a = SpawnAgent({-6, 0, 4});
    a.updatePosition = false;
    a.updateRotation = false;
    const glm::vec3 placed = a.transform().position();
    a.SetDestination({-6, 0, -8});
    world.Advance(3.0);
    EXPECT_EQ(a.transform().position(), placed);  // only game code moves it
    EXPECT_LE(Flat(a.nextPosition(), a.transform().position()), a.effectiveLeash() + 0.01f);
    EXPECT_GT(Flat(a.nextPosition(), a.transform().position()), 0.5f);  // but it does lead the way

    // Game code that follows nextPosition brings the agent there, with the lead never beyond the leash.
    float worstLead = 0;
    bool arrived = RunUntil(world, 15, [&] {
        Transform& t = a.transform();
        t.SetPosition(Vec::MoveTowards(t.position(), a.nextPosition(), 4.f * static_cast<float>(world.frame)));
        worstLead = std::max(worstLead, Flat(a.nextPosition(), t.position()));
        return Flat(t.position(), {-6, 0, -8}) < 0.15f;
    });
    EXPECT_TRUE(arrived);
    EXPECT_LE(worstLead, a.effectiveLeash() + 0.01f);

    // A jump of the transform re-places the simulated position next to it.
    a.transform().SetPosition({8, 0, 8});
    world.Step();
    EXPECT_LE(Flat(a.nextPosition(), {8, 0, 8}), a.effectiveLeash() + 0.01f);
}

TEST(NavAgent, NothingMovesAtTimeScaleZero) {
    WalledMap world;
    auto& a = SpawnAgent({-6, 0, 4});
    a.SetDestination({-6, 0, -8});
    world.Advance(0.5);
    glm::vec3 before = a.transform().position();
    glm::vec3 nextBefore = a.nextPosition();
    world.SetTimeScale(0);
    world.Advance(2.0);
    EXPECT_EQ(a.transform().position(), before);
    EXPECT_EQ(a.nextPosition(), nextBefore);
    world.SetTimeScale(1);
    world.Advance(0.5);
    EXPECT_LT(a.transform().position().z, before.z - 0.5f);
}

TEST(NavAgent, AnAgentMadeBeforeTheNavmeshJoinsWhenItIsInstalled) {
    TestWorld world;
    auto& a = SpawnAgent({-3, 0, 0});
    EXPECT_TRUE(a.SetDestination({3, 0, 0}));
    world.Advance(0.5);
    EXPECT_FALSE(a.isOnNavMesh());
    EXPECT_EQ(a.transform().position(), glm::vec3(-3, 0, 0));
    NavSystem::Get().SetNavMesh(Bake(SquareMap(8)));
    EXPECT_TRUE(a.isOnNavMesh());
    EXPECT_TRUE(RunUntil(world, 5, [&] { return Flat(a.transform().position(), {3, 0, 0}) < 0.1f; }));
}

TEST(NavAgent, SwitchingOffLeavesTheCrowdAndDestructionToo) {
    WalledMap world;
    auto& a = SpawnAgent({-6, 0, 4});
    auto& b = SpawnAgent({-6, 0, -4});
    EXPECT_EQ(NavSystem::Get().crowdAgentCount(), 2);
    a.SetDestination({-6, 0, -8});
    world.Advance(0.5);
    a.SetEnabled(false);
    EXPECT_EQ(NavSystem::Get().crowdAgentCount(), 1);
    EXPECT_FALSE(a.hasPath());
    EXPECT_FALSE(a.SetDestination({0, 0, 0}));
    glm::vec3 parked = a.transform().position();
    world.Advance(1.0);
    EXPECT_EQ(a.transform().position(), parked);

    // Back on, it joins where its transform stands and plans again when told.
    a.transform().SetPosition({-8, 0, 8});
    a.SetEnabled(true);
    EXPECT_TRUE(a.isOnNavMesh());
    EXPECT_LT(Flat(a.nextPosition(), {-8, 0, 8}), 0.05f);
    EXPECT_TRUE(a.SetDestination({-8, 0, 6}));
    EXPECT_TRUE(RunUntil(world, 3, [&] { return Flat(a.transform().position(), {-8, 0, 6}) < 0.1f; }));

    b.gameObject().SetActive(false);
    EXPECT_EQ(NavSystem::Get().crowdAgentCount(), 1);
    Destroy(a.gameObject());
    world.Step();
    EXPECT_EQ(NavSystem::Get().crowdAgentCount(), 0);
    EXPECT_EQ(NavSystem::Get().agentCount(), 0);
}

TEST(NavAgent, StoppingDistanceHoldsItShortOfTheEndAndItWalksOnWhenTheEndMoves) {
    WalledMap world;
    auto& a = SpawnAgent({-8, 0, 8});
    a.stoppingDistance = 2.f;
    a.SetDestination({-8, 0, -4});
    world.Advance(6.0);
    float d = Flat(a.transform().position(), {-8, 0, -4});
    EXPECT_LE(d, 2.05f);
    EXPECT_GT(d, 1.4f);
    EXPECT_TRUE(a.hasPath());
    EXPECT_LT(glm::length(a.velocity()), 0.05f);
    a.SetDestination({-8, 0, -10});
    world.Advance(4.0);
    d = Flat(a.transform().position(), {-8, 0, -10});
    EXPECT_LE(d, 2.05f);
    EXPECT_GT(d, 1.4f);
}

TEST(NavAgent, IsStoppedBrakesAndKeepsThePath) {
    WalledMap world;
    auto& a = SpawnAgent({-8, 0, 8});
    a.SetDestination({-8, 0, -8});
    world.Advance(1.0);
    a.SetStopped(true);
    world.Advance(1.5);
    glm::vec3 held = a.transform().position();
    world.Advance(1.0);
    EXPECT_LT(Flat(a.transform().position(), held), 0.01f);
    EXPECT_TRUE(a.hasPath());
    a.SetStopped(false);
    EXPECT_TRUE(RunUntil(world, 6, [&] { return Flat(a.transform().position(), {-8, 0, -8}) < 0.1f; }));
}

TEST(NavAgent, WarpPlacesItAndTheBaseOffsetRaisesTheTransform) {
    WalledMap world;
    auto& a = SpawnAgent({-6, 0, 0});
    a.baseOffset = 0.5f;
    a.SetDestination({-6, 0, -6});
    ASSERT_TRUE(a.Warp({8, 0.5f, 8}));
    EXPECT_LT(Flat(a.transform().position(), {8, 0, 8}), 0.01f);
    EXPECT_NEAR(a.transform().position().y, 0.5f, 0.1f);
    world.Step();
    EXPECT_NEAR(a.transform().position().y, 0.5f, 0.1f);
    EXPECT_NEAR(a.nextPosition().y, 0.5f, 0.1f);
    // The old destination stays and is reached from the new place.
    EXPECT_TRUE(RunUntil(world, 12, [&] { return Flat(a.transform().position(), {-6, 0, -6}) < 0.1f; }));
    // Off the map entirely: refused, nothing moves.
    EXPECT_FALSE(a.Warp({100, 0, 100}));
}

TEST(NavAgent, WithPositionUpdatesOnATransformMovedByGameCodeTakesTheAgentAlong) {
    WalledMap world;
    auto& a = SpawnAgent({-8, 0, 8});
    a.SetDestination({-8, 0, -8});
    world.Advance(0.5);
    a.transform().SetPosition({8, 0, 8});  // a respawn elsewhere: the agent goes with it, then on to its end
    world.Step();
    EXPECT_LT(Flat(a.transform().position(), {8, 0, 8}), 0.2f);
    EXPECT_LT(Flat(a.nextPosition(), a.transform().position()), 0.01f);
    EXPECT_TRUE(RunUntil(world, 15, [&] { return Flat(a.transform().position(), {-8, 0, -8}) < 0.1f; }));

    // A height offset changed every frame (a hop) lifts the transform above the walking agent.
    a.SetDestination({-8, 0, 8});
    for (int i = 0; i < 30; ++i) {
        a.baseOffset = 0.05f * static_cast<float>(i);
        world.Step();
        EXPECT_NEAR(a.transform().position().y, a.baseOffset, 0.01f);
    }
}

TEST(NavAgent, OffMeshAgentsAreReportedOnceAndJoinWhenMovedOnto) {
    TestWorld world;
    NavSystem::Get().SetNavMesh(Bake(SquareMap(6)));
    auto& a = SpawnAgent({40, 0, 40}, 0.4f, "lost");
    EXPECT_FALSE(a.isOnNavMesh());
    world.Advance(2.0);
    EXPECT_EQ(world.log.Count("'lost'"), 1);
    a.transform().SetPosition({1, 0, 1});
    world.Advance(0.6);
    EXPECT_TRUE(a.isOnNavMesh());
}

TEST(NavAgent, TheCrowdGrowsPastItsFirstCapacity) {
    TestWorld world;
    NavSystem::Get().settings.initialCapacity = 16;
    NavSystem::Get().SetNavMesh(Bake(SquareMap(10)));
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 40; ++i) {
        const float x = -8.f + static_cast<float>(i % 8) * 2.f, z = -8.f + static_cast<float>(i / 8) * 2.f;
        agents.push_back(&SpawnAgent({x, 0, z}));
        agents.back()->SetDestination({8, 0, 8});
    }
    EXPECT_EQ(NavSystem::Get().crowdAgentCount(), 40);
    EXPECT_GE(NavSystem::Get().crowdCapacity(), 40);
    world.Advance(1.0);
    for (auto* a : agents) EXPECT_TRUE(a->hasPath() || a->pathPending());
}

// Detour's neighbour grid numbers its entries in 16 bits: neither the first crowd nor a grown one may hold
// more agents than that numbering serves, however large the setting or the growth step asks.
TEST(NavAgent, TheCrowdNeverGrowsPastItsLargestSize) {
    TestWorld world;
    NavSystem& nav = NavSystem::Get();
    nav.settings.initialCapacity = 1 << 20;
    nav.SetNavMesh(Bake(SquareMap(10)));
    EXPECT_EQ(nav.crowdCapacity(), NavSystem::kMaxCrowdAgents);

    // Fourfold from here would pass the largest size.
    nav.settings.initialCapacity = NavSystem::kMaxCrowdAgents / 4 + 2;
    nav.SetNavMesh(Bake(SquareMap(40)));
    ASSERT_EQ(nav.crowdCapacity(), NavSystem::kMaxCrowdAgents / 4 + 2);
    std::vector<NavMeshAgent*> agents;
    const int joining = nav.crowdCapacity() + 1;
    for (int i = 0; i < joining; ++i) {
        const float x = -38.f + static_cast<float>(i % 64) * 1.2f, z = -38.f + static_cast<float>(i / 64) * 1.2f;
        agents.push_back(&SpawnAgent({x, 0, z}, 0.3f));
    }
    EXPECT_EQ(nav.crowdCapacity(), NavSystem::kMaxCrowdAgents);
    EXPECT_EQ(nav.crowdAgentCount(), static_cast<int>(agents.size()));
    NavMeshAgent& last = *agents.back();
    const glm::vec3 from = last.transform().position(), to = from + glm::vec3(0, 0, -4);
    last.SetDestination(to);
    world.Advance(3.0);
    EXPECT_LT(Flat(last.transform().position(), to), 0.5f) << "from " << from.x << ", " << from.z;
}

// Agents joining a full crowd grow it while the others walk on: each keeps its place, its path and its
// pace, with no new search and no stop.
TEST(NavAgent, GrowingTheCrowdLeavesTheWalkersOnTheirWay) {
    TestWorld world;
    NavSystem& nav = NavSystem::Get();
    nav.settings.initialCapacity = 16;
    nav.SetNavMesh(Bake(SquareMap(10)));
    std::vector<NavMeshAgent*> walkers;
    for (int i = 0; i < 8; ++i) {
        walkers.push_back(&SpawnAgent({-7.f + 2.f * static_cast<float>(i), 0, -8.f}));
        walkers.back()->SetDestination({-7.f + 2.f * static_cast<float>(i), 0, 8.f});
    }
    world.Advance(0.5);
    std::vector<glm::vec3> at;
    std::vector<float> left;
    for (auto* w : walkers) {
        ASSERT_TRUE(w->hasPath());
        at.push_back(w->nextPosition());
        left.push_back(w->remainingDistance());
    }
    const int capacity = nav.crowdCapacity();
    for (int i = 0; i < 40; ++i)
        SpawnAgent({-8.f + 0.8f * static_cast<float>(i % 20), 0, 4.f + 1.2f * static_cast<float>(i / 20)});
    ASSERT_GT(nav.crowdCapacity(), capacity);
    EXPECT_EQ(nav.crowdAgentCount(), 48);
    for (size_t i = 0; i < walkers.size(); ++i) {
        EXPECT_TRUE(walkers[i]->hasPath()) << "walker " << i;
        EXPECT_FALSE(walkers[i]->pathPending()) << "walker " << i;
        EXPECT_EQ(walkers[i]->nextPosition(), at[i]) << "walker " << i;
    }
    world.Step();
    EXPECT_EQ(nav.lastUpdate().fullPlans, 0);
    for (size_t i = 0; i < walkers.size(); ++i) {
        // Still at speed: a frame's walk, not a start from standing.
        const float walked = left[i] - walkers[i]->remainingDistance();
        EXPECT_GT(walked, 0.8f * walkers[i]->speed * world.frame) << "walker " << i;
        EXPECT_LT(walked, 1.2f * walkers[i]->speed * world.frame) << "walker " << i;
    }
}

TEST(NavAgent, UpdateRotationTurnsTowardTheWalkAtAngularSpeed) {
    WalledMap world;
    auto& a = SpawnAgent({-8, 0, 8});
    a.angularSpeed = 90;
    a.SetDestination({-8, 0, -8});  // walking toward -Z, a half turn from the starting +Z
    world.Advance(0.5);
    float turned = Quat::Angle(glm::quat(1, 0, 0, 0), a.transform().rotation());
    EXPECT_GT(turned, 15.f);
    EXPECT_LT(turned, 50.f);  // at most 45 degrees in half a second
    world.Advance(3.0);
    EXPECT_LT(a.transform().forward().z, -0.95f);
}

}  // namespace
