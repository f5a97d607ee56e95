/*
 * Bakes small square maps into navmeshes and probes the results three ways: by sampling points, by
 * walking an agent, and by running a bake as part of a scene load. Tests that sample or walk first
 * hand the mesh to the shared NavSystem, since queries go through that singleton rather than the
 * mesh. The input and progress tests call the builder directly and install nothing. In the scene
 * tests a job splits the work in two: Run bakes, and Install later publishes the mesh or reports
 * failure.
 */
#include <gtest/gtest.h>

#include <thread>

#include "nav_fixture.h"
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
    // These two checks bracket the hit: it must lie outside the box grown by 0.7 of the radius,
    // yet inside the box grown by the radius plus 0.5. The slack allows for an approximate mesh
    // border.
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
    // The tiny search distance matters: the low box covers x 3 to 5, so a wide search around x = 4
    // could succeed on open floor beside it.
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
             // Only the second of the two boxes is spoiled, so the message has to carry the right
             // index, not just the word obstacles.
             in.obstacles.resize(2);
             in.obstacles[1].halfExtents.y = -1;
         }},
        {"tiles", [](NavBuildInput& in) {
             // 10000 units at 4 per tile is 2500 tiles a side, 6.25 million in all.
             in.groundMin = {-5000, -5000};
             in.groundMax = {5000, 5000};
             in.tileSize = 4;
         }},
    };
    for (const Case& c : cases) {
        // A fresh input per case keeps one spoiled field from masking the next.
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
    // The map spans 120 units, and 120 / 16 = 7.5 rounds up to 8 tiles a side, so 64.
    EXPECT_EQ(mesh->tileCount(), 64);
    NavSystem::Get().SetNavMesh(mesh);
    auto& a = SpawnAgent({-50, 0, -50});
    a.speed = 20;
    a.acceleration = 100;
    a.SetDestination({50, 0, 45});
    // The straight line is about 138 units, roughly 7 seconds at speed 20, so 15 seconds leaves
    // room for turns and braking.
    EXPECT_TRUE(RunUntil(world, 15, [&] { return Flat(a.transform().position(), {50, 0, 45}) < 0.3f; }));
}

// With the engine's synchronous scene work the bake ends within the frame that starts the load, on the
// scene worker, and the load then holds at 0.9 until activation is allowed: no clock decides anything.
TEST(NavBake, RunsOnTheSceneWorkerWithinItsFrameAndHoldsAtNinetyUntilActivated) {
    TestWorld world;
    Engine::Get().waitForSceneWork = true;
    std::thread::id bakeThread;
    // Both lambdas hold the job by shared pointer, so the mesh baked in prepare is still there
    // when build installs it.
    auto bake = std::make_shared<NavBakeJob>();
    bool built = false, builtWithMesh = false;
    float progressAtEnd = 0;
    SceneDefinition def;
    def.name = "Field";
    def.prepare = [&, bake](std::atomic<float>& progress) {
        bakeThread = std::this_thread::get_id();
        NavBuildInput in = SquareMap(60);
        in.tileSize = 8;
        in.threads = 1;
        bake->Run(in, progress);
        progressAtEnd = progress.load();
    };
    def.build = [&, bake] {
        built = true;
        builtWithMesh = bake->Install() && NavSystem::Get().hasNavMesh();
    };
    Engine::Get().RegisterScene(def);
    auto op = Engine::Get().LoadSceneAsync("Field");
    // Set before the first step, otherwise the load could activate in the same frame as the bake.
    op->allowSceneActivation = false;
    world.Step();
    // A default id would mean prepare never ran.
    EXPECT_NE(bakeThread, std::thread::id());
    EXPECT_NE(bakeThread, std::this_thread::get_id());
    EXPECT_FLOAT_EQ(progressAtEnd, 1.f);  // the bake's own last report
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    world.Step(3);
    EXPECT_FALSE(op->isDone);
    EXPECT_FALSE(built);
    op->allowSceneActivation = true;
    world.Step();
    ASSERT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.f);
    EXPECT_TRUE(builtWithMesh);
    EXPECT_EQ(NavSystem::Get().navMesh()->tileCount(), 225);
}

TEST(NavBake, AFailedSceneBakeIsLoggedAndLeavesNoNavmesh) {
    TestWorld world;
    // A good mesh is installed first, so the later check proves that the failed Install removes
    // it.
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

// A bake on the caller's thread reports its end itself; two tile builders share the figure.
TEST(NavBake, ProgressOfADirectBakeEndsAtOne) {
    NavBuildInput in = SquareMap(40);
    in.tileSize = 4;
    in.threads = 2;
    std::atomic<float> progress{0.f};
    auto mesh = NavMeshBuilder::Build(in, &progress);
    ASSERT_TRUE(mesh);
    EXPECT_FLOAT_EQ(progress.load(), 1.f);
}

}  // namespace
