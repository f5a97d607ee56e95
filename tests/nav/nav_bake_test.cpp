/*
 * Bakes square maps into navmeshes and checks them from outside, by sampling points, walking an
 * agent and counting tiles. A bake is either a direct build or a NavBakeJob, where Run does the
 * work and Install then puts the result in place. NavSystem is one shared instance, so the mesh
 * set there is the one that queries and agents use. Positions are compared with slack, since the
 * bake works in cells.
 */
#include <gtest/gtest.h>

#include <thread>

#include "nav/nav_fixture.h"
#include "platform/nav/nav_bake_job.h"

namespace {

TEST(NavBake, CarvesObstaclesWithTheAgentRadiusAndKeepsTheRestWalkable) {
    TestWorld world;
    NavObstacleBox box{{0, 1, 0}, {2, 1, 1}, 30.f};
    NavBuildInput in = SquareMap(10, {box});
    NavSystem::Get().SetNavMesh(Bake(in));
    glm::vec3 hit;
    ASSERT_TRUE(NavSystem::Get().SamplePosition({6, 0, 6}, 0.1f, &hit));
    EXPECT_NEAR(hit.y, 0.f, 0.15f);
    // Inside the box, the nearest walkable point lies outside it by about the agent radius.
    ASSERT_TRUE(NavSystem::Get().SamplePosition({0, 0, 0}, 4.f, &hit));
    // The two margins bracket the erosion: the hit must lie at least 0.7 of the radius from the
    // box but within the radius plus 0.5, so too little and too much carving both fail.
    EXPECT_FALSE(InsideFootprint(box, hit, in.agentRadius * 0.7f));
    EXPECT_TRUE(InsideFootprint(box, hit, in.agentRadius + 0.5f));
    // The map's edge is eroded too.
    ASSERT_TRUE(NavSystem::Get().SamplePosition({9.95f, 0, 0}, 1.f, &hit));
    EXPECT_LT(hit.x, 10.f - in.agentRadius * 0.7f);
}

TEST(NavBake, FloatingBoxesBlockOnlyWhereTheAgentCannotPassBeneath) {
    TestWorld world;
    NavObstacleBox high{{-4, 3.5f, 0}, {1, 0.5f, 1}, 0};   // underside at 3, agent height 2: walk under
    NavObstacleBox low{{4, 2.0f, 0}, {1, 0.5f, 1}, 0};     // underside at 1.5: blocks
    NavSystem::Get().SetNavMesh(Bake(SquareMap(10, {high, low})));
    glm::vec3 hit;
    // The tiny search radius matters: the low box spans x from 3 to 5, so a wide search around x =
    // 4 could find ground beside it and hide the block.
    EXPECT_TRUE(NavSystem::Get().SamplePosition({-4, 0, 0}, 0.05f, &hit));
    EXPECT_FALSE(NavSystem::Get().SamplePosition({4, 0, 0}, 0.05f, &hit));
}

TEST(NavBake, RefusesBadInputNamingTheField) {
    struct Case {
        const char* field;
        void (*spoil)(NavBuildInput&);
    };
    const Case cases[] = {
        {"agentRadius", [](NavBuildInput& in) { in.agentRadius = 0; }},
        {"agentHeight", [](NavBuildInput& in) { in.agentHeight = -1; }},
        {"cellSize", [](NavBuildInput& in) { in.cellSize = std::nanf(""); }},
        {"ground rectangle", [](NavBuildInput& in) { in.groundMax.x = in.groundMin.x; }},
        {"obstacles[1]", [](NavBuildInput& in) {
             // The entry at index 0 keeps its defaults, so the message has to name the faulty
             // entry and not merely the list.
             in.obstacles.resize(2);
             in.obstacles[1].halfExtents.y = -1;
         }},
        {"tiles", [](NavBuildInput& in) {
             // 10000 units at 4 a tile is 2500 tiles a side, 6.25 million in all.
             in.groundMin = {-5000, -5000};
             in.groundMax = {5000, 5000};
             in.tileSize = 4;
         }},
    };
    for (const Case& c : cases) {
        NavBuildInput in = SquareMap(10);
        c.spoil(in);
        std::string error;
        EXPECT_EQ(NavMeshBuilder::Build(in, nullptr, &error), nullptr) << c.field;
        EXPECT_NE(error.find(c.field), std::string::npos) << error;
    }
}

TEST(NavBake, LargeMapsAreTiledAndPathsCrossTileBorders) {
    TestWorld world;
    NavBuildInput in = SquareMap(60);
    in.tileSize = 16;
    auto mesh = Bake(in);
    ASSERT_TRUE(mesh);
    // The map is 120 units wide: 120 / 16 = 7.5, rounded up to 8 a side, and 8 * 8 = 64.
    EXPECT_EQ(mesh->tileCount(), 64);
    NavSystem::Get().SetNavMesh(mesh);
    auto& a = SpawnAgent({-50, 0, -50});
    a.speed = 20;
    a.acceleration = 100;
    a.SetDestination({50, 0, 45});
    EXPECT_TRUE(RunUntil(world, 15, [&] { return Flat(a.transform().position(), {50, 0, 45}) < 0.3f; }));
}

TEST(NavBake, RunsOnTheSceneWorkerWithProgressRisingToOne) {
    TestWorld world;
    std::thread::id bakeThread;
    auto bake = std::make_shared<NavBakeJob>();
    bool builtWithMesh = false;
    SceneDefinition def;
    def.name = "Field";
    // Both callbacks hold the job by shared pointer, so the result made here lives on until build
    // installs it.
    def.prepare = [&, bake](std::atomic<float>& progress) {
        bakeThread = std::this_thread::get_id();
        NavBuildInput in = SquareMap(60);
        in.tileSize = 8;  // many tiles, so progress moves in small steps
        in.threads = 1;
        bake->Run(in, progress);
    };
    def.build = [&, bake] { builtWithMesh = bake->Install() && NavSystem::Get().hasNavMesh(); };
    Engine::Get().RegisterScene(def);
    auto op = Engine::Get().LoadSceneAsync("Field");
    std::vector<float> seen;
    // The cap on the frames makes a stuck load fail at the ASSERT below instead of hanging.
    for (int i = 0; i < 20000 && !op->isDone; ++i) {
        world.Step();
        seen.push_back(op->progress);
        if (!op->isDone) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(op->isDone);
    EXPECT_NE(bakeThread, std::this_thread::get_id());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_FLOAT_EQ(seen.back(), 1.f);
    // Some frames saw the bake part-way, between nothing and the 0.9 hold.
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](float p) { return p > 0.f && p < 0.9f; }));
    EXPECT_TRUE(builtWithMesh);
    // 120 / 8 = 15 tiles a side, and 15 * 15 = 225.
    EXPECT_EQ(NavSystem::Get().navMesh()->tileCount(), 225);
}

TEST(NavBake, AFailedSceneBakeIsLoggedAndLeavesNoNavmesh) {
    TestWorld world;
    // An old mesh is in place first, to show that a failed Install removes it rather than leaving
    // stale ground.
    NavSystem::Get().SetNavMesh(Bake(SquareMap(5)));
    NavBakeJob bake;
    std::atomic<float> progress{0.f};
    NavBuildInput in = SquareMap(5);
    in.agentRadius = -1;
    bake.Run(in, progress);
    EXPECT_FALSE(bake.Install());
    EXPECT_FALSE(NavSystem::Get().hasNavMesh());
    EXPECT_EQ(world.log.Count("agentRadius"), 1);
}

TEST(NavBake, ProgressOfADirectBakeIsMonotonicAndEndsAtOne) {
    NavBuildInput in = SquareMap(40);
    in.tileSize = 4;
    in.threads = 2;
    std::atomic<float> progress{0.f};
    std::atomic<bool> done{false};
    std::shared_ptr<NavMeshData> mesh;
    std::thread worker([&] {
        mesh = NavMeshBuilder::Build(in, &progress);
        done = true;
    });
    std::vector<float> seen;
    while (!done) {
        seen.push_back(progress.load());
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    // mesh is a plain pointer written by the worker, so it is read only after the join. One more
    // sample follows because the loop may end before it has seen 1.
    worker.join();
    seen.push_back(progress.load());
    ASSERT_TRUE(mesh);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_FLOAT_EQ(seen.back(), 1.f);
}

}  // namespace
