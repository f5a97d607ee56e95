// Command line, data folder, window or headless loop.
#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/run_options.h"
#include "app/save_controller.h"
#include "app/popup_loading.h"
#include "app/scene_controller.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/storage/settings_store.h"
#include "scenes/persistent_scene.h"
#if __has_include("scenes/ant_scenes.h")
#include "scenes/ant_scenes.h"
#define SC_HAVE_ANT_SCENES 1
#endif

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

    if (!headless && !HasDisplay()) {
        std::cout << "No display found: running the headless terminal demo.\n";
        headless = true;
    }
    if (!headless) {
        std::cout << "The window is not available in this build yet: running headless.\n";
        headless = true;
    }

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
    RegisterPersistentScene();
#ifdef SC_HAVE_ANT_SCENES
    RegisterAntGameScenes();
#endif
    for (const std::string& name : {SceneController::SCENE_TUTORIAL, SceneController::SCENE_GAME})
        if (!engine.HasScene(name)) engine.RegisterScene({name, nullptr, nullptr});

    double clock = 0;
    auto stamp = [&] { return fmt::format("[{:7.2f}s]", clock); };
    engine.onSceneLoaded = [&](const std::string& name) {
        if (headless) std::cout << stamp() << " scene " << name << std::endl;
        if (name == SceneController::SCENE_PERSISTENT && level > 0) ApplyLevelOverride(level);
    };
    if (headless) {
        PopupLoading::onPercent = [&](float p) { std::cout << stamp() << " loading " << static_cast<int>(p) << "%" << std::endl; };
        PopupLoading::onFade = [&] { std::cout << stamp() << " loading overlay fades out" << std::endl; };
    }

    engine.LoadScene(SceneController::SCENE_PERSISTENT);
    const double dt = 1.0 / 60.0;
    for (int frame = 0; frames < 0 || frame < frames; ++frame) {
        if (g_quitSignal || Application::quitRequested) break;
        engine.Frame(dt);
        clock += dt;
    }
    engine.SendApplicationQuit();
    int code = Application::quitCode;
    Engine::Reset();
    Prefs::Close();
    return code;
}
