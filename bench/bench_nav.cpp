// Navigation: one crowd update of 400 followers chasing moving formation slots, agents rejoining a crowd of
// a thousand, and the bake of a large map.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_builder.h"
#include "platform/nav/nav_system.h"

#include "heap_counter.h"

namespace {

// Times crowd steps, agents leaving and rejoining the crowd, and navmesh bakes. The two herd
// benchmarks go through RunHerd, which builds a Herd, settles it, samples its quality untimed and
// then times Step while adding up NavSystem's figures for each update. Herd and the rejoin
// benchmark work on the one global Engine and NavSystem, so both reset the engine before setting
// up and again when done, and a second Herd would wipe out the first. The bake calls the builder
// directly.
constexpr float kRadius = 0.3f;
constexpr int kLeaders = 8;
constexpr int kFollowersPerLeader = 50;
constexpr float kDt = 1.f / 60.f;

std::shared_ptr<NavMeshData> Map40() {
    NavBuildInput in;
    in.groundMin = {-20, -20};
    in.groundMax = {20, 20};
    in.agentRadius = kRadius;
    in.cellSize = 0.15f;
    return NavMeshBuilder::Build(in);
}

// Eight leaders circling over the map, each trailed by fifty followers seeking ring slots around it.
struct Herd {
    struct Follower {
        NavMeshAgent* agent;
        int leader;
        glm::vec3 slot;
        glm::vec3 vel{0.f};
    };
    // Leaders are bare points, not agents in the crowd. leaders[l] circles the fixed centres[l],
    // and Follower::leader is that same index.
    std::vector<glm::vec3> centres, leaders;
    std::vector<Follower> followers;
    float t = 0;

    explicit Herd(const NavCrowdSettings& settings, ObstacleAvoidanceType avoidance) {
        Engine::Reset();
        Random::InitState(7);
        NavSystem::Get().settings = settings;
        NavSystem::Get().SetNavMesh(Map40());
        for (int l = 0; l < kLeaders; ++l) {
            // Two columns and four rows: l = 5 gives x = 10, z = -13 + 8.7 * 2 = 4.4. Rows lie 8.7
            // apart but the circles are 6.5 in radius, so herds in one column cross each other's
            // ground.
            centres.push_back({-10.f + 20.f * static_cast<float>(l % 2), 0, -13.f + 8.7f * static_cast<float>(l / 2)});
            leaders.push_back(centres.back());
        }
        for (int l = 0; l < kLeaders; ++l) {
            int ring = 0, inRing = 0;
            for (int f = 0; f < kFollowersPerLeader; ++f) {
                float r = 1.f + 0.75f * static_cast<float>(ring);
                // Slots sit about 0.75 apart along rings 0.75 apart. Radii 1, 1.75 and 2.5 hold 8,
                // 14 and 20 followers; the last 8 of the fifty fill part of the ring at 3.25,
                // which has room for 27.
                int perRing = static_cast<int>(2 * 3.14159f * r / 0.75f);
                float a = 6.2831853f * static_cast<float>(inRing) / static_cast<float>(perRing);
                glm::vec3 slot(r * std::cos(a), 0, r * std::sin(a));
                if (++inRing == perRing) inRing = 0, ++ring;
                auto& go = Engine::Get().CreateObject("follower");
                go.transform().SetPosition(leaders[l] + slot * 1.5f);
                auto& ag = go.AddComponent<NavMeshAgent>();
                ag.radius = kRadius;
                ag.speed = 4.5f;
                ag.acceleration = 20.f;
                // Step moves the transform itself, trailing the agent's nextPosition.
                ag.updatePosition = false;
                ag.obstacleAvoidanceType = avoidance;
                followers.push_back({&ag, l, slot});
            }
        }
        // Step never runs Engine::Frame, so the new agents are woken here, before the first crowd
        // update.
        Engine::Get().FlushAwake();
    }
    ~Herd() { Engine::Reset(); }

    // One frame of game code (leaders walk, followers chase their slots and smooth toward the agent) and the crowd.
    void Step() {
        t += kDt;
        // A leader covers 0.45 * 6.5, about 2.9 units a second, below the followers' speed of 4.5,
        // so they can catch up.
        for (int l = 0; l < kLeaders; ++l) {
            float a = t * 0.45f + static_cast<float>(l);
            leaders[l] = centres[l] + glm::vec3(std::cos(a), 0, std::sin(a)) * 6.5f;
        }
        for (auto& f : followers) {
            glm::vec3 slot = leaders[f.leader] + f.slot;
            Transform& tr = f.agent->transform();
            glm::vec3 p = tr.position();
            glm::vec3 d = f.agent->nextPosition() - p;
            // Closes a sixth of the gap each step (1/60 over 0.1); the cap at 1 prevents
            // overshooting if kDt is ever raised above 0.1.
            tr.SetPosition(p + d * std::min(1.f, kDt / 0.1f));
            // Within 0.2 of its slot a follower keeps its former destination, which spares the
            // crowd a retarget. The distance is measured from the position before this step's
            // smoothing.
            if (glm::distance(p, slot) > 0.2f) f.agent->SetDestination(slot);
        }
        // The clock is advanced by hand because no engine frame runs here.
        Time::time += kDt;
        NavSystem::Get().Step(kDt);
    }

    // Fraction of neighbouring pairs closer than 70% of two radii, over pairs within 4 radii.
    double OverlapShare() const {
        // With a radius of 0.3, pairs within 1.2 count as neighbours and those under 0.42 as
        // overlapping. Distances are flat and use the crowd's own positions, not the smoothed
        // transforms. It walks all 79,800 pairs of 400 followers, so keep it out of the timed
        // loop.
        int close = 0, overlapping = 0;
        for (size_t i = 0; i < followers.size(); ++i)
            for (size_t j = i + 1; j < followers.size(); ++j) {
                glm::vec3 a = followers[i].agent->nextPosition(), b = followers[j].agent->nextPosition();
                float d = std::hypot(a.x - b.x, a.z - b.z);
                if (d > 4 * kRadius) continue;
                ++close;
                overlapping += d < 0.7f * 2 * kRadius;
            }
        return close ? static_cast<double>(overlapping) / close : 0.0;
    }
    // Measured from the smoothed transforms, so the lag that Step adds is part of the error.
    double MeanSlotError() const {
        double sum = 0;
        for (auto& f : followers) sum += glm::distance(f.agent->transform().position(), leaders[f.leader] + f.slot);
        return sum / static_cast<double>(followers.size());
    }
};

void RunHerd(benchmark::State& state, const NavCrowdSettings& settings, ObstacleAvoidanceType avoidance) {
    Herd herd(settings, avoidance);
    for (int i = 0; i < 600; ++i) herd.Step();  // formations settle, paths and boundaries are warm
    // Quality over ten seconds of walking: how packed the crowd gets and how well followers hold slots.
    double overlap = 0, slotError = 0;
    // 60 samples, ten steps apart, make the 600 steps; dividing each sample by 60 leaves the mean
    // in the sums.
    for (int i = 0; i < 60; ++i) {
        for (int k = 0; k < 10; ++k) herd.Step();
        overlap += herd.OverlapShare() / 60;
        slotError += herd.MeanSlotError() / 60;
    }
    long long allocs = 0, steps = 0, plans = 0, slides = 0, deferred = 0, leashed = 0;
    for (auto _ : state) {
        long long before = HeapAllocations();
        herd.Step();
        allocs += HeapAllocations() - before;
        ++steps;
        // lastUpdate describes the latest step alone, so it has to be read and added up after each
        // one.
        const NavUpdateStats& u = NavSystem::Get().lastUpdate();
        plans += u.fullPlans, slides += u.slides, deferred += u.deferred, leashed += u.leashed;
    }
    auto perStep = [&](long long v) { return steps ? static_cast<double>(v) / static_cast<double>(steps) : 0.0; };
    if (HeapCountingEnabled()) state.counters["allocs_per_step"] = perStep(allocs);
    state.counters["plans"] = perStep(plans);
    state.counters["slides"] = perStep(slides);
    state.counters["deferred"] = perStep(deferred);
    state.counters["leashed"] = perStep(leashed);
    state.counters["overlap_share"] = overlap;
    state.counters["slot_error"] = slotError;
    state.counters["agents"] = NavSystem::Get().crowdAgentCount();
}

void BM_CrowdUpdate400(benchmark::State& state) { RunHerd(state, NavCrowdSettings{}, ObstacleAvoidanceType::Low); }
BENCHMARK(BM_CrowdUpdate400)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The demo's settings for comparison: best avoidance, wide neighbour range, shortcuts every frame.
void BM_CrowdUpdate400Stock(benchmark::State& state) {
    NavCrowdSettings s;
    s.collisionQueryRange = 12.f;
    s.pathOptimizationRange = 30.f;
    s.optimizeTopology = true;
    s.visibilityInterval = 1;
    // About a million, far above the 400 agents, so this cap does not hold plans back.
    s.maxFullPlansPerUpdate = 1 << 20;
    s.minReplanInterval = 0;
    RunHerd(state, s, ObstacleAvoidanceType::High);
}
BENCHMARK(BM_CrowdUpdate400Stock)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Agents leaving and joining a running crowd of N (as followers do when they change hands): once the
// crowd has grown to fit, a join allocates nothing.
void BM_CrowdRejoin(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine::Reset();
    Random::InitState(5);
    NavSystem::Get().settings = NavCrowdSettings{};
    // 1/12 s is five steps of kDt, matching the five update groups.
    NavSystem::Get().settings.updateInterval = 1.f / 12.f;
    NavSystem::Get().settings.updateGroups = 5;
    NavSystem::Get().SetNavMesh(Map40());
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < n; ++i) {
        auto& go = Engine::Get().CreateObject("walker");
        go.transform().SetPosition({Random::Range(-18.f, 18.f), 0, Random::Range(-18.f, 18.f)});
        auto& ag = go.AddComponent<NavMeshAgent>();
        ag.radius = kRadius;
        agents.push_back(&ag);
    }
    Engine::Get().FlushAwake();
    // Destinations are set and half a second is stepped before timing, so the agents that leave
    // and rejoin are already under way.
    for (auto* a : agents) a->SetDestination({Random::Range(-18.f, 18.f), 0, Random::Range(-18.f, 18.f)});
    for (int i = 0; i < 30; ++i) {
        Time::time += kDt;
        NavSystem::Get().Step(kDt);
    }
    long long allocs = 0, joins = 0;
    size_t next = 0;
    for (auto _ : state) {
        NavMeshAgent& a = *agents[next];
        // 7 shares no factor with 1000, so all the agents take a turn before one repeats. A count
        // divisible by 7 would reach just a seventh of them.
        next = (next + 7) % agents.size();
        const long long before = HeapAllocations();
        // Disabling takes the agent out and enabling puts it back, so allocs_per_join covers both
        // halves. The crowd is not stepped in between.
        a.SetEnabled(false);
        a.SetEnabled(true);
        allocs += HeapAllocations() - before;
        ++joins;
    }
    if (HeapCountingEnabled() && joins) state.counters["allocs_per_join"] = static_cast<double>(allocs) / static_cast<double>(joins);
    // Read before the reset below, while the crowd still exists.
    state.counters["capacity"] = NavSystem::Get().crowdCapacity();
    Engine::Reset();
}
BENCHMARK(BM_CrowdRejoin)->Arg(1000);

void BM_NavBake(benchmark::State& state) {
    NavBuildInput in;
    in.groundMin = {-60, -60};
    in.groundMax = {60, 60};
    in.agentRadius = 0.5f;
    in.cellSize = 0.25f;
    in.threads = static_cast<int>(state.range(0));
    // The fixed seed gives the one-thread and two-thread runs the same boxes, so their times
    // compare like with like.
    Random::InitState(3);
    for (int i = 0; i < 40; ++i) {
        NavObstacleBox b;
        // Even a box centred at 55 with half extents of 3 reaches at most about 59.3 when turned,
        // inside the ground's edge at 60.
        b.center = {Random::Range(-55.f, 55.f), 1.f, Random::Range(-55.f, 55.f)};
        b.halfExtents = {Random::Range(0.5f, 3.f), 1.f, Random::Range(0.5f, 3.f)};
        b.yawDegrees = Random::Range(0.f, 90.f);
        in.obstacles.push_back(b);
    }
    int polys = 0;
    // Taken after the obstacle list is filled, so building the input does not count towards the
    // bakes.
    long long before = HeapAllocations(), bakes = 0;
    for (auto _ : state) {
        auto mesh = NavMeshBuilder::Build(in);
        // -1 marks a bake that returned no mesh; the counter shows the last bake's result.
        polys = mesh ? mesh->polyCount() : -1;
        benchmark::DoNotOptimize(mesh);
        ++bakes;
    }
    state.counters["polys"] = polys;
    if (HeapCountingEnabled() && bakes)
        state.counters["allocs_per_bake"] = static_cast<double>(HeapAllocations() - before) / static_cast<double>(bakes);
}
BENCHMARK(BM_NavBake)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
