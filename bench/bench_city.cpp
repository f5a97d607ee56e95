// The zombie city at scale: a generated city of 12 x 12 blocks with N civilians and 500 zombies in eight
// hordes (the player's and seven rivals', the rivals hunting), on the headless clock at 50 frames a second,
// so every frame is one physics step plus the crowd's update.
//   BM_CityStep/N          the city as it plays: grids, the point index, the crowd for thousands
//   BM_CityStepBaseline/N  the straightforward form: every nearest query scans every object, every agent
//                          moves every frame and new paths wait in Detour's path queue
//   BM_CityRetarget2500    500 zombies re-aimed across the city and 2,000 civilians fleeing at once
//   BM_CityLongRun         a level left running (SC_BENCH_LONG_MINUTES game minutes, 30 by default)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_system.h"
#include "platform/storage/settings_store.h"
#include "zombie/civil/create.h"
#include "zombie/civil/people.h"
#include "zombie/content/zombie_content.h"
#include "zombie/core/random_entry.h"
#include "zombie/core/zombie_resources.h"
#include "zombie/core/zombie_world.h"
#include "zombie/horde/zombie.h"
#include "zombie/leader/player.h"
#include "zombie/level/city_level.h"
#include "zombie/level/city_pilot.h"
#include "zombie/level/game_manage.h"
#include "zombie/nav/controller_pet_zoo.h"
#include "zombie/rival/enemy.h"

#include "heap_counter.h"

namespace citybench {
constexpr double kFrame = 1.0 / 50.0;  // one fixed step a frame
constexpr int kZombies = 500;
constexpr int kHordes = 8;
constexpr int kWarmUpFrames = 100;     // rivals start moving after 1 s; the crowd settles
constexpr int kTimedFrames = 250;      // 5 s of game time

std::shared_ptr<const ZombieContent> BigCity() {
    static std::shared_ptr<const ZombieContent> c = []() -> std::shared_ptr<const ZombieContent> {
        auto base = ZombieContent::Default();
        if (!base) return nullptr;
        auto copy = std::make_shared<ZombieContent>(*base);
        copy->city = GenerateCity(12, 14.f, 8.f, "Bench City");
        return copy;
    }();
    return c;
}

double ResidentMb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

glm::vec3 OnStreet(const ZombieContent& c, float jitter) {
    const glm::vec3 at = c.city.createPeoplePoints[static_cast<size_t>(
        Random::Range(0, static_cast<int>(c.city.createPeoplePoints.size())))];
    glm::vec3 p = at + glm::vec3(Random::Range(-jitter, jitter), 0, Random::Range(-jitter, jitter));
    glm::vec3 hit;
    if (NavSystem::Get().SamplePosition(p, 4.f, &hit)) p = hit;
    return p;
}

void AddZombie(const ZombieContent& c, Transform& lead) {
    const auto types = ZombieResources::ZombieTemplates();
    const glm::vec3 p = lead.position() + glm::vec3(Random::Range(-2.f, 2.f), 0, Random::Range(-2.f, 2.f));
    GameObject* go = ZombieResources::Instantiate(types[static_cast<size_t>(Random::Range(0, 5))], p);
    auto* z = go ? go->GetComponent<zombie>() : nullptr;
    if (!z) return;
    z->target.Reset(&lead);
    z->zombieObj = types;
    z->level = 5;
    if (auto* pl = lead.gameObject().GetComponent<player>()) {
        z->isPlayer = true;
        z->body = pl->zombieColor;
        pl->zombieCountTemp += 1;
        pl->scaleCheck();
    } else if (auto* e = lead.gameObject().GetComponent<enemy>()) {
        z->body = e->zombieColor;
        e->zombieCountTemp += 1;
        e->scaleCheck();
    }
    (void)c;
}

int HordeSize(GameObject& lead) {
    if (auto* p = lead.GetComponent<player>()) return p->zombieCountTemp;
    if (auto* e = lead.GetComponent<enemy>()) return e->zombieCountTemp;
    return 0;
}

struct City {
    CityObjects objs;
    std::vector<GameObject*> leaders;
};

// The city with `civilians` civilians and 500 zombies; plain: the straightforward form.
bool SetUpCity(City& city, int civilians, bool plain, bool pilot = true) {
    auto content = BigCity();
    if (!content) return false;
    Engine::Reset();
    Prefs::Close();
    Prefs::SetInt("level", 8);  // seven rivals
    Random::InitState(19);
    auto mesh = CityNavMesh(content->city);
    if (!mesh) return false;
    NavSystem::Get().SetNavMesh(mesh);
    ZombieResources::Install(content);
    ZombieWorld::Get().SetPlainScans(plain);
    // The yardstick keeps the engine's own crowd settings however large the crowd grows.
    if (plain) ZombieWorld::Get().scaledCrowd = true;
    city.objs = BuildCityObjects(*content);
    if (pilot) {
        auto& p = Engine::Get().CreateObject("CityPilot").AddComponent<CityPilot>();
        p.leader.Reset(city.objs.leader);
        p.stick.Reset(city.objs.stick);
        Engine::Get().FlushAwake();
    }
    Engine::Get().Frame(kFrame);  // the level starts: rivals and their first zombies
    city.leaders = ZombieWorld::Get().Leaders();
    if (static_cast<int>(city.leaders.size()) != kHordes) return false;
    for (size_t i = 0; i < city.leaders.size(); ++i) {
        const int want = kZombies / kHordes + (static_cast<int>(i) < kZombies % kHordes ? 1 : 0);
        while (HordeSize(*city.leaders[i]) < want) AddZombie(*content, city.leaders[i]->transform());
    }
    for (int i = 0; i < civilians; ++i) ZombieResources::Instantiate(RandomEntry(city.objs.spawner->people), OnStreet(*content, 3.f));
    return true;
}

// One timed frame, out of line so that a profiler can collect it alone (valgrind --toggle-collect='*TimedStep*').
[[gnu::noinline]] void TimedStep() { Engine::Get().Frame(kFrame); }

struct StepFigures {
    std::vector<double> ms;
    long long allocs = 0, quietAllocs = 0;
    int quietSteps = 0;

    void Run(int frames) {
        ms.reserve(ms.size() + static_cast<size_t>(frames));  // the timing itself allocates nothing
        const char* steps = std::getenv("SC_HEAP_TRACE_STEPS");
        const int traceSteps = steps ? std::max(1, std::atoi(steps)) : 10;
        const int traceFrom = traceSteps >= frames ? 0 : frames / 2;
        const int traceTo = std::min(frames, traceFrom + traceSteps);
        for (int i = 0; i < frames; ++i) {
            const auto& objs = Engine::Get().objects();
            const uint64_t lastId = objs.empty() ? 0 : objs.back()->id();
            const long long a0 = HeapAllocations();
            const auto t0 = std::chrono::steady_clock::now();
            // SC_HEAP_TRACE=N: where the allocations of ten steps in the middle come from (SC_HEAP_TRACE_STEPS=K:
            // K steps from there, all of them if K is at least their number); each traced step ends with a line
            // "-- step quiet" or "-- step busy".
            const bool traced = i >= traceFrom && i < traceTo;
            if (i == traceFrom) HeapTrace(true);
            TimedStep();
            if (i + 1 == traceTo) HeapTrace(false);
            if (std::getenv("SC_BENCH_VERBOSE")) {
                const NavUpdateStats& st = NavSystem::Get().lastUpdate();
                int relaxed = 0;
                for (people* p : ZombieWorld::Get().civilians.members()) relaxed += p->cpz && p->cpz->relaxed();
                std::fprintf(stderr, "relaxed %d ", relaxed);
                std::fprintf(stderr, "agents %d holding %d corridor polys %.1f plans %d shared %d slides %d deferred %d\n",
                             st.agents, st.holding, st.agents ? double(st.cornerPolys) / st.agents : 0.0, st.fullPlans,
                             st.sharedPlans, st.slides, st.deferred);
            }
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            const long long n = HeapAllocations() - a0;
            allocs += n;
            const auto& after = Engine::Get().objects();
            // Frames that made no object: what the running city costs apart from spawns and conversions.
            const bool quiet = (after.empty() ? 0 : after.back()->id()) == lastId;
            if (quiet) {
                quietAllocs += n;
                ++quietSteps;
            }
            if (traced && std::getenv("SC_HEAP_TRACE")) std::fprintf(stderr, "-- step %s\n", quiet ? "quiet" : "busy");
        }
    }
    void Report(benchmark::State& state) const {
        if (ms.empty()) return;
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        double sum = 0;
        for (double v : s) sum += v;
        state.counters["ms_per_step_mean"] = sum / static_cast<double>(s.size());
        state.counters["ms_per_step_p99"] = s[std::min(s.size() - 1, static_cast<size_t>(static_cast<double>(s.size()) * 0.99))];
        if (HeapCountingEnabled()) {
            state.counters["allocs_per_step"] = static_cast<double>(allocs) / static_cast<double>(ms.size());
            if (quietSteps > 0)
                state.counters["allocs_per_quiet_step"] = static_cast<double>(quietAllocs) / quietSteps;
        }
    }
};

void CityStep(benchmark::State& state, bool plain) {
    Log::SetConsoleEnabled(false);
    StepFigures fig;
    double rss = 0, civ = 0, zom = 0;
    for (auto _ : state) {
        state.PauseTiming();
        City city;
        if (!SetUpCity(city, static_cast<int>(state.range(0)), plain)) {
            state.SkipWithError("the generated city could not be set up");
            break;
        }
        for (int i = 0; i < kWarmUpFrames; ++i) Engine::Get().Frame(kFrame);
        state.ResumeTiming();
        fig.Run(kTimedFrames);
        state.PauseTiming();
        rss = ResidentMb();
        civ = static_cast<double>(ZombieWorld::Get().civilians.size());
        zom = static_cast<double>(ZombieWorld::Get().zombies.size());
        Engine::Reset();
        Prefs::Close();
        state.ResumeTiming();
    }
    fig.Report(state);
    state.counters["resident_mb"] = rss;
    state.counters["civilians"] = civ;
    state.counters["zombies"] = zom;
    Log::SetConsoleEnabled(true);
}

}  // namespace citybench
using namespace citybench;

static void BM_CityStep(benchmark::State& state) { CityStep(state, false); }
BENCHMARK(BM_CityStep)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_CityStepBaseline(benchmark::State& state) { CityStep(state, true); }
BENCHMARK(BM_CityStepBaseline)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

namespace citybench {

// 1: a complete path (not pending, not cut short, ending where the destination meets the navmesh; an end
// slid after a moving destination may trail it by the crowd's retarget tolerance); 0: not yet; -1: left out,
// a destination too deep inside a building for the crowd to snap onto the navmesh (a flight marker may
// land there; its civilian stands still, as it would in play).
int Pathed(const NavMeshAgent& a) {
    glm::vec3 dest = a.destination();
    glm::vec3 hit;
    if (!NavSystem::Get().SamplePosition(dest, 2.5f, &hit)) return -1;
    dest = hit;
    if (!a.hasPath() || a.pathPending() || a.pathPartial()) return 0;
    const glm::vec3 d = a.pathEnd() - dest;
    const glm::vec3 far = a.transform().position() - dest;
    const float tol = std::max(1.0f, 0.1f * std::sqrt(far.x * far.x + far.z * far.z));
    return d.x * d.x + d.z * d.z < tol * tol ? 1 : 0;
}

void Retarget(benchmark::State& state, bool plain) {
    Log::SetConsoleEnabled(false);
    double seconds = 0, plans = 0, share = 0;
    for (auto _ : state) {
        state.PauseTiming();
        City city;
        auto content = BigCity();
        if (!SetUpCity(city, 2000, plain, /*pilot=*/false)) {
            state.SkipWithError("the generated city could not be set up");
            break;
        }
        for (int i = 0; i < kWarmUpFrames; ++i) Engine::Get().Frame(kFrame);
        state.ResumeTiming();
        // The fight turns: each leader jumps to a walk point across the city, every civilian flees.
        std::vector<Ref<NavMeshAgent>> agents;
        const auto& walk = content->city.enemyWalkPoints;
        for (GameObject* lead : city.leaders) {
            const glm::vec3 from = lead->transform().position();
            glm::vec3 best = from;
            for (int k = 0; k < 8; ++k) {
                const glm::vec3 p = walk[static_cast<size_t>(Random::Range(0, static_cast<int>(walk.size())))];
                if (glm::length(p - from) > glm::length(best - from)) best = p;
            }
            lead->transform().SetPosition(best);
        }
        for (zombie* z : ZombieWorld::Get().zombies.members())
            if (auto* a = z->GetComponent<NavMeshAgent>()) agents.emplace_back(a);
        for (people* p : ZombieWorld::Get().civilians.members()) {
            const float ang = Random::Range(0.f, 6.2831853f);
            const float run = Random::Range(5.f, 15.f);
            glm::vec3 to = p->transform().position() + glm::vec3(std::cos(ang), 0, std::sin(ang)) * run;
            GameObject* mark = ZombieResources::Instantiate("peoplePoint", to);
            if (!mark) continue;
            p->target.Reset(&mark->transform());
            p->timeTempNav = Time::time + 0.5f;
            // As the flight rule leaves it: a civilian runs only from a zombie well inside its alert distance.
            if (p->cpz) p->cpz->SetRelaxed(false);
            if (p->cpz) p->cpz->SetDestination(to);
            if (auto* a = p->GetComponent<NavMeshAgent>()) agents.emplace_back(a);
        }
        double t = 0;
        int planned = 0;
        for (int f = 0; f < 50 * 60; ++f) {
            Engine::Get().Frame(kFrame);
            t += kFrame;
            planned += NavSystem::Get().lastUpdate().fullPlans;
            int ok = 0, n = 0;
            for (auto& a : agents)
                if (a) {
                    const int p = Pathed(*a);
                    n += p >= 0;
                    ok += p > 0;
                }
            share = n > 0 ? 100.0 * ok / n : 0;
            if (std::getenv("SC_BENCH_VERBOSE") && f % 5 == 0) {
                const NavUpdateStats& st = NavSystem::Get().lastUpdate();
                std::fprintf(stderr, "t %.2f pathed %.1f%% plans %d shared %d deferred %d slides %d\n", t, share,
                             st.fullPlans, st.sharedPlans, st.deferred, st.slides);
            }
            if (n > 0 && ok * 100 >= n * 95) break;
        }
        seconds = t;
        plans = planned;
        state.PauseTiming();
        Engine::Reset();
        Prefs::Close();
        state.ResumeTiming();
    }
    state.counters["s_to_95pct_pathed"] = seconds;
    state.counters["searches"] = plans;
    state.counters["pathed_pct"] = share;
    Log::SetConsoleEnabled(true);
}

}  // namespace citybench
using namespace citybench;

static void BM_CityRetarget2500(benchmark::State& state) { Retarget(state, false); }
BENCHMARK(BM_CityRetarget2500)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_CityRetarget2500Baseline(benchmark::State& state) { Retarget(state, true); }
BENCHMARK(BM_CityRetarget2500Baseline)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_CityLongRun(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    const char* env = std::getenv("SC_BENCH_LONG_MINUTES");
    const double minutes = env ? std::atof(env) : 30.0;
    StepFigures last;
    double alive = 0, rss = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto content = BigCity();
        Engine::Reset();
        Prefs::Close();
        Prefs::SetInt("level", 8);
        Random::InitState(30);
        auto mesh = content ? CityNavMesh(content->city) : nullptr;
        if (!mesh) {
            state.SkipWithError("the generated city could not be set up");
            break;
        }
        NavSystem::Get().SetNavMesh(mesh);
        ZombieResources::Install(content);
        CityObjects objs = BuildCityObjects(*content);
        state.ResumeTiming();
        // Left running: the spawner adds civilians without end while the hordes fight.
        const int frames = static_cast<int>(minutes * 60.0 / kFrame);
        const int lastMinute = std::max(0, frames - static_cast<int>(60.0 / kFrame));
        for (int f = 0; f < lastMinute; ++f) Engine::Get().Frame(kFrame);
        last.Run(frames - lastMinute);
        state.PauseTiming();
        alive = static_cast<double>(ZombieWorld::Get().civilians.size());
        rss = ResidentMb();
        (void)objs;
        Engine::Reset();
        Prefs::Close();
        state.ResumeTiming();
    }
    last.Report(state);
    state.counters["civilians_alive"] = alive;
    state.counters["resident_mb"] = rss;
    Log::SetConsoleEnabled(true);
}
BENCHMARK(BM_CityLongRun)->Unit(benchmark::kMillisecond)->Iterations(1);
