// A crowded late match: level 20 with eleven teams of thirty followers (about 340 ants) and 600
// sugar cubes, played by the autopilot and the bots for 60 s of game time on the headless clock.
// BM_MatchScale/N plays the same with about N ants (eleven teams of N/11 followers and their leaders).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "ants/main_ant.h"
#include "content/resource_controller.h"
#include "match/game_controller.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/storage/settings_store.h"
#include "scenes/match_runner.h"
#include "world/nest.h"
#include "world/sugar_generator.h"

#include "heap_counter.h"

namespace {
constexpr int kBotTeams = 10;
constexpr int kFollowers = 30;
constexpr int kCubes = 600;
constexpr double kGameSeconds = 60;
// Frames before the allocation count starts: the first seconds fill pools and grow buffers.
constexpr int kWarmUpFrames = 120;

bool SetUpCrowdedMatch(MatchRunner& runner, int followers) {
    Engine::Reset();
    Prefs::Close();
    if (!MatchRunner::EnsurePersistent()) return false;
    // Level 20's strategies, spread over ten bot teams.
    LevelData& level = ResourceController::Instance()->levelDatas.at(19);
    std::vector<BotAntType> kinds;
    for (auto& b : level.bots) kinds.push_back(b.type);
    level.bots.clear();
    level.randomBots.clear();
    for (int i = 0; i < kBotTeams; ++i) level.bots.push_back({kinds[static_cast<size_t>(i) % kinds.size()], 1});
    MatchRunOptions o;
    o.level = 20;
    o.seed = 20;
    if (!runner.Load(o)) return false;
    if (!runner.RunUntil([] { return GameController::Instance()->canUpdate(); }, 10)) return false;
    GameController& gc = *GameController::Instance();
    for (auto& t : gc.teams)
        if (t->nest) t->nest->CreateAnt(followers - (t->mainAnt ? t->mainAnt->GetAntChildCount() : 0));
    SugarGenerator* gen = SugarGenerator::Instance();
    while (gen && static_cast<int>(gen->sugars.size()) < kCubes) gen->CreateNewSugar(1);
    if (gen) gen->ReserveBackups();
    // The followers the nests hatch in play, with their team skins, come from the pool (about a quarter
    // more than the line-up in a minute, and up to twenty skins a team).
    int stackRoom = 0;
    for (auto& t : gc.teams)
        if (t->nest) stackRoom = std::max(stackRoom, t->nest->sugarCapacity);
    gc.PrewarmHatching(static_cast<int>(gc.teams.size()) * followers / 4 + 32, 24, stackRoom);
    return true;
}

// One timed frame; kept out of line so that a profiler can collect the timed frames alone
// (valgrind --toggle-collect='*TimedFrame*').
[[gnu::noinline]] void TimedFrame(MatchRunner& runner) { runner.Step(1); }
// The timed frames after the warm-up, over which allocations are counted (--toggle-collect='*SteadyFrame*'
// finds what allocates there).
[[gnu::noinline]] void SteadyFrame(MatchRunner& runner) { TimedFrame(runner); }

void PlayCrowdedMatch(benchmark::State& state, int followers) {
    Log::SetConsoleEnabled(false);
    std::vector<double> frameMs;
    double wall = 0, game = 0;
    long long allocs = 0, countedFrames = 0, endAllocs = 0;
    bool matchEnded = false;
    for (auto _ : state) {
        state.PauseTiming();
        MatchRunner runner;
        if (!SetUpCrowdedMatch(runner, followers)) {
            state.SkipWithError("the crowded level-20 match could not be set up");
            break;
        }
        state.ResumeTiming();
        double seconds = std::getenv("SC_BENCH_GAME_SECONDS") ? std::atof(std::getenv("SC_BENCH_GAME_SECONDS")) : kGameSeconds;
        int frames = static_cast<int>(seconds / MatchRunner::kFrame);
        frameMs.reserve(frameMs.size() + static_cast<size_t>(frames));  // the timing itself allocates nothing
        // Allocations are counted over the frames of play after the warm-up; the frame a team wins on and
        // those after it (results, the save, the advert) are counted apart, as the match's end.
        long long allocsBefore = 0, endBefore = 0;
        bool counting = false, ended = false;
        for (int i = 0; i < frames; ++i) {
            if (i == kWarmUpFrames && !ended) {
                allocsBefore = HeapAllocations();
                HeapTrace(true);
                counting = true;
            }
            long long frameStart = HeapAllocations();
            auto t0 = std::chrono::steady_clock::now();
            if (i >= kWarmUpFrames) SteadyFrame(runner);
            else TimedFrame(runner);
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            frameMs.push_back(ms);
            wall += ms / 1000.0;
            if (!ended && GameController::Instance() && GameController::Instance()->ended()) {
                ended = matchEnded = true;
                endBefore = frameStart;
                if (counting) {
                    HeapTrace(false);
                    allocs += frameStart - allocsBefore;
                    countedFrames += i - kWarmUpFrames;
                    counting = false;
                }
            }
        }
        HeapTrace(false);
        if (counting) {
            allocs += HeapAllocations() - allocsBefore;
            countedFrames += frames - kWarmUpFrames;
        }
        if (ended) endAllocs += HeapAllocations() - endBefore;
        game += frames * MatchRunner::kFrame;
        state.PauseTiming();
        Engine::Reset();
        Prefs::Close();
        state.ResumeTiming();
    }
    if (frameMs.empty()) return;
    std::sort(frameMs.begin(), frameMs.end());
    size_t p99 = std::min(frameMs.size() - 1, static_cast<size_t>(static_cast<double>(frameMs.size()) * 0.99));
    state.counters["game_s_per_wall_s"] = wall > 0 ? game / wall : 0;
    state.counters["frame_p99_ms"] = frameMs[p99];
    state.counters["frame_max_ms"] = frameMs.back();
    // Heap allocations per frame of play once the match is under way (0 where the counter is off), and
    // all of those from the winning frame on.
    if (HeapCountingEnabled() && countedFrames > 0)
        state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(countedFrames);
    if (HeapCountingEnabled() && matchEnded) state.counters["allocs_at_match_end"] = static_cast<double>(endAllocs);
    Log::SetConsoleEnabled(true);
}
}  // namespace

static void BM_MatchLevel20(benchmark::State& state) { PlayCrowdedMatch(state, kFollowers); }
BENCHMARK(BM_MatchLevel20)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_MatchScale(benchmark::State& state) {
    PlayCrowdedMatch(state, static_cast<int>(state.range(0)) / (kBotTeams + 1));
}
BENCHMARK(BM_MatchScale)->Arg(350)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
