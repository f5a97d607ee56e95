// Command line, data folder, window or headless loop.
#include <CLI/CLI.hpp>

#include <chrono>
#include <ctime>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "app/run_options.h"
#include "app/save_controller.h"
#include "startup/popup_loading.h"
#include "startup/scene_controller.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/input/input_system.h"
#include "platform/input/scripted_input.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/storage/settings_store.h"
#include "scenes/persistent_scene.h"
#include "colony/match_events.h"
#include "platform/audio/audio_system.h"
#include "scenes/ant_scenes.h"
#include "scenes/autoplay_driver.h"
#include "scenes/persistent_hooks.h"
#include "scenes/tournament.h"
#include "ui/settings_scene_hook.h"

namespace fs = std::filesystem;

namespace {
volatile std::sig_atomic_t g_quitSignal = 0;
void OnSignal(int) { g_quitSignal = 1; }

std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / "sugarcolony").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".local" / "share" / "sugarcolony").string();
    return (fs::current_path() / "sugarcolony-data").string();
}

bool HasDisplay() {
    const char* d = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (d && *d) || (w && *w);
}

// Sets the level to play and marks the tutorial done, before start-up reads the record.
void ApplyLevelOverride(int level) {
    auto* save = SaveController::Instance();
    if (!save) return;
    SaveData& d = save->GetSaveData();
    d.level = level;
    d.completeTutorial = true;
    save->Save();
}
}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Sugar Colony: ant colonies race to gather sugar."};
    bool headless = false, printSave = false, autoplay = false, untilEnd = false, verbose = false;
    uint64_t seed = 0;
    std::string dataDir;
    int frames = -1, level = -1;
    cli.add_flag("--headless", headless, "no window: simulated clock, terminal output");
    cli.add_option("--seed", seed, "seed of the random generator (a seeded headless run repeats exactly)");
    cli.add_option("--data-dir", dataDir, "folder of the stored settings and the log (default: XDG data home)");
    cli.add_option("--frames", frames, "end the run after N frames");
    cli.add_option("--level", level, "set the saved level to N (and the tutorial done) before start-up")
        ->check(CLI::Range(1, 100000));
    cli.add_flag("--print-save", printSave, "print the stored save record and exit");
    cli.add_flag("--autoplay", autoplay, "a scripted player steers through the joystick and presses the buttons");
    cli.add_flag("--until-end", untilEnd, "quit once the first match has ended and its result was left");
    cli.add_flag("--verbose", verbose, "info lines of the engine log on the console");
    std::string scriptPath;
    cli.add_option("--script", scriptPath, "replay timed input events from a JSON file")->check(CLI::ExistingFile);
    std::vector<std::string> screenshotSpecs;
    cli.add_option("--screenshot-at", screenshotSpecs, "SECONDS:FILE: write a PNG of the window at that game time (repeatable)");
    std::string eventsPath;
    cli.add_option("--events", eventsPath, "append one JSON line per match event to FILE");
    int tournament = 0;
    bool json = false;
    cli.add_option("--tournament", tournament, "balance lab: play N matches of --level headless and report")
        ->check(CLI::Range(1, 100000));
    cli.add_flag("--json", json, "the balance lab's report as one JSON object");
    int jobs = 0;
    cli.add_option("--jobs", jobs, "balance lab: matches played at once (default: the number of cores)")
        ->check(CLI::Range(1, 1024));
    bool fixedStep = false;
    cli.add_flag("--fixed-step", fixedStep,
                 "window: advance the clock 1/60 s per frame however long a frame takes, and finish scene work "
                 "within its frame, so a scripted run repeats frame for frame on any machine");
    CLI11_PARSE(cli, argc, argv);

    if (dataDir.empty()) dataDir = DefaultDataDir();
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        std::fprintf(stderr, "cannot create the data folder %s: %s\n", dataDir.c_str(), ec.message().c_str());
        return 2;
    }
    Application::persistentDataPath = dataDir;
    Log::SetConsoleVerbose(verbose);
    Log::OpenFile((fs::path(dataDir) / "sugarcolony.log").string());
    Prefs::Open(dataDir);

    if (printSave) {
        if (Prefs::HasKey("save")) std::cout << Prefs::GetString("save") << "\n";
        Prefs::Close();
        return 0;
    }

    if (tournament > 0) {
        TournamentOptions t;
        t.matches = tournament;
        t.level = level > 0 ? level : 1;
        t.seed = cli.count("--seed") ? seed : 1;
        t.json = json;
        t.jobs = jobs > 0 ? jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        RunOptions::headless = true;
        RunOptions::dataDir = dataDir;
        int code = RunTournament(t);
        Prefs::Close();
        return code;
    }

    if (!headless && !HasDisplay()) {
        std::cout << "No display found: running the headless terminal demo.\n";
        headless = true;
    }
    struct Shot {
        double at;
        std::string file;
        bool done = false;
    };
    std::vector<Shot> shots;
    for (const auto& spec : screenshotSpecs) {
        auto colon = spec.find(':');
        char* end = nullptr;
        double at = colon == std::string::npos ? -1 : std::strtod(spec.c_str(), &end);
        if (colon == std::string::npos || end != spec.c_str() + colon || at < 0 || colon + 1 >= spec.size()) {
            std::fprintf(stderr, "--screenshot-at expects SECONDS:FILE, got '%s'\n", spec.c_str());
            return 2;
        }
        shots.push_back({at, spec.substr(colon + 1)});
    }

    Window window;
    if (!headless) {
        std::string error;
        WindowOptions options;
        options.vsync = !fixedStep;  // a fixed step waits for nothing
        if (!window.Open(options, &error)) {
            std::cout << "Cannot open a window (" << error << "): running the headless terminal demo.\n";
            headless = true;
        }
    }
    if (headless && !shots.empty()) std::cout << "Screenshots need the window; --screenshot-at is ignored headless.\n";
    if (!headless) AudioSystem::Get().OpenDevice();
    if (!eventsPath.empty()) {
        std::string error;
        if (!MatchEvents::Open(eventsPath, &error)) {
            std::fprintf(stderr, "cannot write the events file %s: %s\n", eventsPath.c_str(), error.c_str());
            return 2;
        }
    }
    if (headless) {
        MatchEvents::SetConsole(true);
        MatchEvents::SetScoreboardInterval(5.f);
    }

    if (headless && !verbose) Log::SetConsoleLevelErrorsOnly();
    RunOptions::headless = headless;
    RunOptions::autoplay = autoplay;
    RunOptions::untilEnd = untilEnd;
    RunOptions::seed = seed;
    RunOptions::seeded = cli.count("--seed") > 0;
    RunOptions::dataDir = dataDir;
    Random::InitState(RunOptions::seeded ? seed : static_cast<uint64_t>(std::time(nullptr)));

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    Engine& engine = Engine::Get();
    engine.waitForSceneWork = headless || fixedStep;
    PersistentHooks::builders.push_back(AddSoundAndSettingsToPersistent);
    RegisterPersistentScene();
    RegisterAntGameScenes();
    for (const std::string& name : {SceneController::SCENE_TUTORIAL, SceneController::SCENE_GAME})
        if (!engine.HasScene(name)) engine.RegisterScene({name, nullptr, nullptr});

    double clock = 0;
    int gameLoads = 0;
    auto stamp = [&] { return fmt::format("[{:7.2f}s]", clock); };
    engine.onSceneLoaded = [&](const std::string& name) {
        // The match scenes announce themselves through the match events.
        if (headless && name == SceneController::SCENE_PERSISTENT) std::cout << stamp() << " scene " << name << std::endl;
        if (name == SceneController::SCENE_PERSISTENT && level > 0) ApplyLevelOverride(level);
        // The first match is over once its result popup sent the player on and "Game" loads again.
        if (untilEnd && name == SceneController::SCENE_GAME && ++gameLoads == 2) Application::Quit(0);
    };
    if (headless) {
        PopupLoading::onPercent = [&](float p) { std::cout << stamp() << " loading " << static_cast<int>(p) << "%" << std::endl; };
        PopupLoading::onFade = [&] { std::cout << stamp() << " loading overlay fades out" << std::endl; };
    }

    if (!scriptPath.empty()) {
        std::string error;
        auto script = ScriptedInput::Load(scriptPath, error);
        if (!script) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
        InputSystem::Get().SetScript(std::move(*script));
    }

    engine.LoadScene(SceneController::SCENE_PERSISTENT);
    const double fixedFrame = 1.0 / 60.0;
    auto last = std::chrono::steady_clock::now();
    AutoplayDriver autoplayer;
    constexpr double kUntilEndLimit = 3600;  // game seconds: a run that never ends is a failure
    for (int frame = 0; frames < 0 || frame < frames; ++frame) {
        if (g_quitSignal || Application::quitRequested) break;
        if (untilEnd && Time::timeAsDouble > kUntilEndLimit) {
            std::fprintf(stderr, "--until-end: no match ended within %.0f game seconds\n", kUntilEndLimit);
            Application::Quit(3);
            break;
        }
        double dt = fixedFrame;
        if (!headless) {
            if (!window.PumpEvents()) break;
        }
        if (!headless && !fixedStep) {
            // Real clock in the window, held to the target frame rate when vsync does not.
            if (Application::targetFrameRate > 0) {
                auto next = last + std::chrono::duration<double>(1.0 / Application::targetFrameRate);
                std::this_thread::sleep_until(next - std::chrono::microseconds(500));
            }
            auto now = std::chrono::steady_clock::now();
            dt = std::chrono::duration<double>(now - last).count();
            last = now;
        }
        if (autoplay) autoplayer.Frame();
        engine.Frame(dt);
        clock += dt;
        if (!headless) {
            for (auto& shot : shots) {
                if (shot.done || Time::timeAsDouble + 1e-9 < shot.at) continue;
                shot.done = true;
                std::string error;
                Renderer* r = window.renderer();
                if (!r || !r->SaveScreenshot(shot.file, &error))
                    std::fprintf(stderr, "screenshot %s failed: %s\n", shot.file.c_str(), error.c_str());
            }
            window.Present();
        }
    }
    engine.SendApplicationQuit();
    int code = Application::quitCode;
    window.Close();
    Engine::Reset();
    MatchEvents::Close();
    Prefs::Close();
    return code;
}
