// Start-up: the headless program's frames from the "Persistent" scene to the first frame of "Game",
// as CPU time of the main thread (the figure the player waits on) and of the whole process (worker
// threads that synthesise sounds included).
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "app/run_options.h"
#include "app/save_controller.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/storage/settings_store.h"
#include "scenes/ant_scenes.h"
#include "scenes/persistent_hooks.h"
#include "scenes/persistent_scene.h"
#include "startup/scene_controller.h"
#include "ui/desktop_controls.h"
#include "ui/settings_scene_hook.h"

namespace {
double CpuMs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}
}  // namespace

static void BM_StartUpToFirstGameFrame(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    // The services write their logs into the data folder: a fresh one, as on a first start.
    std::string dir = (std::filesystem::temp_directory_path() / "sc_bench_startup").string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    RunOptions::dataDir = dir;
    Application::persistentDataPath = dir;
    double threadMs = 0, processMs = 0;
    int frames = 0, runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Engine::Reset();
        Prefs::Close();
        state.ResumeTiming();
        double t0 = CpuMs(CLOCK_THREAD_CPUTIME_ID), p0 = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
        Engine& engine = Engine::Get();
        engine.waitForSceneWork = true;
        static bool hooked = false;  // as main does: the sound, the settings and the desktop controls
        if (!hooked) {
            PersistentHooks::builders.push_back(AddSoundAndSettingsToPersistent);
            PersistentHooks::builders.push_back(AddDesktopControlsToPersistent);
            hooked = true;
        }
        RegisterPersistentScene();
        RegisterAntGameScenes();
        engine.onSceneLoaded = [](const std::string& name) {
            // As a returning player: the tutorial is done, so start-up goes on to "Game".
            if (name != SceneController::SCENE_PERSISTENT) return;
            if (auto* save = SaveController::Instance()) save->GetSaveData().completeTutorial = true;
        };
        engine.LoadScene(SceneController::SCENE_PERSISTENT);
        int n = 0;
        constexpr int kFrameLimit = 3600;
        while (n < kFrameLimit && engine.activeScene() != SceneController::SCENE_GAME) {
            engine.Frame(1.0 / 60.0);
            ++n;
        }
        engine.Frame(1.0 / 60.0);  // the first frame of "Game"
        threadMs += CpuMs(CLOCK_THREAD_CPUTIME_ID) - t0;
        processMs += CpuMs(CLOCK_PROCESS_CPUTIME_ID) - p0;
        frames += n + 1;
        ++runs;
        if (n == kFrameLimit) state.SkipWithError("\"Game\" never became the active scene");
        state.PauseTiming();
        engine.onSceneLoaded = nullptr;
        Engine::Reset();
        Prefs::Close();
        state.ResumeTiming();
    }
    if (runs == 0) return;
    state.counters["main_thread_cpu_ms"] = threadMs / runs;
    state.counters["process_cpu_ms"] = processMs / runs;
    state.counters["frames"] = static_cast<double>(frames) / runs;
    Log::SetConsoleEnabled(true);
    RunOptions::dataDir.clear();
    Application::persistentDataPath.assign(1, '.');  // (a string literal here trips a false -Wrestrict in GCC 12)
}
BENCHMARK(BM_StartUpToFirstGameFrame)->Unit(benchmark::kMillisecond)->Iterations(1);
