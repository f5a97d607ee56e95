// A crowded late match: level 20 with eleven teams of thirty followers (about 340 ants) and 600
// sugar cubes, played by the autopilot and the bots for 60 s of game time on the headless clock.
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

namespace {
constexpr int kBotTeams = 10;
constexpr int kFollowers = 30;
constexpr int kCubes = 600;
constexpr double kGameSeconds = 60;

bool SetUpCrowdedMatch(MatchRunner& runner) {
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
        if (t->nest) t->nest->CreateAnt(kFollowers - (t->mainAnt ? t->mainAnt->GetAntChildCount() : 0));
    SugarGenerator* gen = SugarGenerator::Instance();
    while (gen && static_cast<int>(gen->sugars.size()) < kCubes) gen->CreateNewSugar(1);
    return true;
}
}  // namespace

static void BM_MatchLevel20(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    std::vector<double> frameMs;
    double wall = 0, game = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MatchRunner runner;
        if (!SetUpCrowdedMatch(runner)) {
            state.SkipWithError("the level-20 match could not be set up");
            break;
        }
        state.ResumeTiming();
        double seconds = std::getenv("SC_BENCH_GAME_SECONDS") ? std::atof(std::getenv("SC_BENCH_GAME_SECONDS")) : kGameSeconds;
        int frames = static_cast<int>(seconds / MatchRunner::kFrame);
        for (int i = 0; i < frames; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            runner.Step(1);
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            frameMs.push_back(ms);
            wall += ms / 1000.0;
        }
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
    Log::SetConsoleEnabled(true);
}
BENCHMARK(BM_MatchLevel20)->Unit(benchmark::kMillisecond)->Iterations(1);
