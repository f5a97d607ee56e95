// Command line, data folder, window or headless loop: ParseOptions, OpenDataFolder, Run.
#include <CLI/CLI.hpp>

#include <charconv>
#include <chrono>
#include <cmath>
#include <optional>
#include <ctime>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>

#include <unistd.h>

#include "ants/player_profile.h"
#include "app/game_constant.h"
#include "app/run_options.h"
#include "app/save_controller.h"
#include "startup/popup_loading.h"
#include "startup/scene_controller.h"
#include "platform/core/engine.h"
#include "platform/core/event_stream.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/input/gamepad.h"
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
#include "ui/desktop_controls.h"
#include "ui/settings_scene_hook.h"
#include "ui/popup_settings.h"
#include "sound/sound_settings.h"
#include "zombie/app/zombie_game.h"
#include "game_switch.h"

namespace fs = std::filesystem;

namespace {
// Exit code of a run refused before it started (a bad option, a data folder that cannot be made).
constexpr int kUsageError = 2;
// Exit code of a run whose events file stopped taking lines.
constexpr int kEventsLost = 4;

struct Shot {
    double at;
    std::string file;
    bool done = false;
};

// What the command line asked for, checked: every value here is in range.
struct Options {
    bool headless = false, printSave = false, autoplay = false, untilEnd = false, verbose = false, json = false;
    bool seeded = false;
    uint64_t seed = 0;
    std::string dataDir;
    int frames = -1;  // -1: until the game quits
    int level = -1;
    std::string scriptPath;
    std::vector<Shot> shots;
    std::string eventsPath;
    int tournament = 0;
    int jobs = 0;
    bool fixedStep = false;
    bool fullscreen = false;
    std::string profile;  // empty: the plain autopilot
    int windowWidth = 540, windowHeight = 960;  // window units
    bool windowSizeGiven = false;
    bool zombie = false;   // the zombie-horde city instead of the ant race
    bool devKeys = false;  // Delete and Insert act (development only)
    int upgrades[3] = {0, 0, 0};  // zombie balance lab: life, attack and speed levels
};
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
// Reads the command line into opts. Returns an exit code when the run ends here (help, or a refusal
// already explained on stderr), nothing when it goes on.
std::optional<int> ParseOptions(int argc, char** argv, Options& opts) {
    CLI::App cli{"Sugar Colony: ant colonies race to gather sugar."};
    std::string seedText;
    std::vector<std::string> screenshotSpecs;
    cli.add_flag("--headless", opts.headless, "no window: simulated clock, terminal output");
    cli.add_option("--seed", seedText, "seed of the random generator, 0 to 18446744073709551615 (a seeded headless run repeats exactly)");
    cli.add_option("--data-dir", opts.dataDir, "folder of the stored settings and the log (default: XDG data home)");
    cli.add_option("--frames", opts.frames, "end the run after N frames")->check(CLI::Range(1, INT32_MAX));
    cli.add_option("--level", opts.level, "set the saved level to N (and the tutorial done) before start-up")
        ->check(CLI::Range(1, 100000));
    cli.add_flag("--print-save", opts.printSave, "print the stored save record and exit, changing nothing");
    cli.add_flag("--autoplay", opts.autoplay, "a scripted player steers through the joystick and presses the buttons");
    cli.add_flag("--until-end", opts.untilEnd, "quit once the first match has ended and its result was left");
    cli.add_flag("--verbose", opts.verbose, "info lines of the engine log on the console");
    cli.add_option("--script", opts.scriptPath, "replay timed input events from a JSON file")->check(CLI::ExistingFile);
    cli.add_option("--screenshot-at", screenshotSpecs, "SECONDS:FILE: write a PNG of the window at that game time (repeatable)");
    cli.add_option("--events", opts.eventsPath, "append one JSON line per match event to FILE");
    cli.add_option("--tournament", opts.tournament, "balance lab: play N matches of --level headless and report")
        ->check(CLI::Range(1, 100000));
    cli.add_flag("--json", opts.json, "the balance lab's report as one JSON object");
    cli.add_option("--jobs", opts.jobs, "balance lab: matches played at once (default: the number of cores)")
        ->check(CLI::Range(1, 1024));
    std::string upgradesText;
    cli.add_flag("--zombie", opts.zombie, "play the zombie-horde city: its menu, its levels, its balance lab");
    cli.add_flag("--dev-keys", opts.devKeys, "development keys: Delete erases every stored setting, Insert adds coins");
    cli.add_option("--upgrades", upgradesText, "zombie balance lab: LIFE,ATK,SPEED upgrade levels (0 to 10 each)");
    cli.add_flag("--fullscreen", opts.fullscreen, "start full screen (F11 or Alt+Enter toggles it)");
    cli.add_option("--profile", opts.profile,
                   "how the autopilot and the balance lab play: novice, casual or expert (the default)");
    cli.add_flag("--fixed-step", opts.fixedStep,
                 "window: advance the clock 1/60 s per frame however long a frame takes, and finish scene work "
                 "within its frame, so a scripted run repeats frame for frame on any machine");
    std::string sizeText;
    cli.add_option("--window-size", sizeText, "WIDTHxHEIGHT: the window's size in window units (default 540x960)");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }

    if (cli.count("--seed")) {
        // Digits only: CLI11 would read "-1" as the largest seed and saturate numbers past the range.
        auto [end, ec] = std::from_chars(seedText.data(), seedText.data() + seedText.size(), opts.seed);
        if (seedText.empty() || seedText[0] == '-' || seedText[0] == '+' || ec != std::errc() ||
            end != seedText.data() + seedText.size()) {
            std::fprintf(stderr, "--seed expects a whole number from 0 to %llu, got '%s'\n",
                         static_cast<unsigned long long>(UINT64_MAX), seedText.c_str());
            return kUsageError;
        }
        opts.seeded = true;
    }
    if (!sizeText.empty()) {
        int w = 0, h = 0;
        char x = 0, rest = 0;
        if (std::sscanf(sizeText.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || x != 'x' || w < 200 || h < 200 ||
            w > 8192 || h > 8192) {
            std::fprintf(stderr, "--window-size expects WIDTHxHEIGHT, each from 200 to 8192, got '%s'\n",
                         sizeText.c_str());
            return kUsageError;
        }
        opts.windowWidth = w;
        opts.windowSizeGiven = true;
        opts.windowHeight = h;
    }
    for (const auto& spec : screenshotSpecs) {
        auto colon = spec.find(':');
        char* end = nullptr;
        double at = colon == std::string::npos ? -1 : std::strtod(spec.c_str(), &end);
        // strtod also takes "nan" and "inf", which no game time ever reaches.
        if (colon == std::string::npos || end != spec.c_str() + colon || !std::isfinite(at) || at < 0 ||
            colon + 1 >= spec.size()) {
            std::fprintf(stderr, "--screenshot-at expects SECONDS:FILE with SECONDS a number of at least 0, got '%s'\n",
                         spec.c_str());
            return kUsageError;
        }
        opts.shots.push_back({at, spec.substr(colon + 1)});
    }
    if (!upgradesText.empty()) {
        int n = 0;
        const char* p = upgradesText.c_str();
        const char* end = p + upgradesText.size();
        bool ok = true;
        for (; n < 3 && ok; ++n) {
            auto [next, ec] = std::from_chars(p, end, opts.upgrades[n]);
            ok = ec == std::errc() && opts.upgrades[n] >= 0 && opts.upgrades[n] <= 10;
            p = next;
            if (n < 2) ok = ok && p < end && *p++ == ',';
        }
        if (!ok || p != end) {
            std::fprintf(stderr, "--upgrades expects LIFE,ATK,SPEED, three whole numbers from 0 to 10, got '%s'\n",
                         upgradesText.c_str());
            return kUsageError;
        }
    }
    if (opts.dataDir.empty()) opts.dataDir = DefaultDataDir();
    return std::nullopt;
}

// --profile: the named player profile from the content, made the one the autopilot takes. False after
// saying why on stderr.
bool SelectProfile(const Options& opts, std::optional<PlayerProfile>& out) {
    if (opts.profile.empty()) return true;
    LoadResult result;
    auto profiles = LoadPlayerProfiles("", result);
    if (!profiles) {
        for (const auto& e : result.errors) std::fprintf(stderr, "%s\n", e.ToString().c_str());
        return false;
    }
    const PlayerProfile* p = FindPlayerProfile(*profiles, opts.profile);
    if (!p) {
        std::fprintf(stderr, "--profile: no profile named '%s' (there are: %s)\n", opts.profile.c_str(),
                     PlayerProfileNames(*profiles).c_str());
        return false;
    }
    out = *p;
    return true;
}

// --print-save: the stored record on stdout, read from a copy so that nothing in the data folder changes.
int PrintSave(const Options& opts) {
    std::string error;
    auto store = SettingsStore::ReadCopy((fs::path(opts.dataDir) / SettingsStore::kFileName).string(), &error);
    if (!store) {
        std::fprintf(stderr, "cannot read the stored settings in %s: %s\n", opts.dataDir.c_str(), error.c_str());
        return 1;
    }
    if (store->HasKey("save")) std::cout << store->GetString("save") << "\n";
    return 0;
}

// Creates the data folder, opens the log and the stored settings in it. False after saying why on stderr.
bool OpenDataFolder(const Options& opts) {
    std::error_code ec;
    fs::create_directories(opts.dataDir, ec);
    if (ec) {
        std::fprintf(stderr, "cannot create the data folder %s: %s\n", opts.dataDir.c_str(), ec.message().c_str());
        return false;
    }
    Application::persistentDataPath = opts.dataDir;
    Log::SetConsoleVerbose(opts.verbose);
    Log::OpenFile((fs::path(opts.dataDir) / "sugarcolony.log").string());
    Prefs::Open(opts.dataDir);
    return true;
}

int RunTournamentOptions(const Options& opts) {
    if (opts.zombie) {
        ZombieGame::TournamentOptions z;
        z.levels = opts.tournament;
        z.level = opts.level > 0 ? opts.level : 1;
        z.seed = opts.seeded ? opts.seed : 1;
        z.json = opts.json;
        z.life = opts.upgrades[0];
        z.atk = opts.upgrades[1];
        z.speed = opts.upgrades[2];
        RunOptions::headless = true;
        return ZombieGame::RunTournament(z);
    }
    TournamentOptions t;
    t.profile = PlayerProfile::selected;
    t.matches = opts.tournament;
    t.level = opts.level > 0 ? opts.level : 1;
    t.seed = opts.seeded ? opts.seed : 1;
    t.json = opts.json;
    t.jobs = opts.jobs > 0 ? opts.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    RunOptions::headless = true;
    RunOptions::dataDir = opts.dataDir;
    return RunTournament(t);
}

// The game itself: window or headless, until it quits, the frame limit or a signal.
int Run(Options opts) {
    // The terminal hears of errors only, window or not, unless asked for more (the log file keeps all).
    if (!opts.verbose) Log::SetConsoleLevelErrorsOnly();
    bool headless = opts.headless;
    if (!headless && !HasDisplay()) {
        std::cout << "No display found: running the headless terminal demo.\n";
        headless = true;
    }
    std::vector<Shot>& shots = opts.shots;

    Window window;
    if (!headless) {
        std::string error;
        // A fixed step waits for nothing, not even the display's refresh. The window comes back where the
        // player left it, on a display that still exists, unless --window-size asks for a size.
        WindowOptions options{.title = GameConstant::windowTitle,
                              .width = opts.windowWidth,
                              .height = opts.windowHeight,
                              .vsync = !opts.fixedStep};
        if (!opts.windowSizeGiven) options.placement = WindowPlacement::Load();
        options.fullscreen = opts.fullscreen;
        options.rememberPlacement = true;
        if (!window.Open(options, &error)) {
            std::cout << "Cannot open a window (" << error << "): running the headless terminal demo.\n";
            headless = true;
        }
    }
    if (headless && !shots.empty()) std::cout << "Screenshots need the window; --screenshot-at is ignored headless.\n";
    if (!headless) {
        AudioSystem::Get().OpenDevice();
        GamepadSystem::Get().Start();  // no pads is no error: the game runs on without them
    }
    if (!opts.eventsPath.empty()) {
        std::string error;
        if (!MatchEvents::Open(opts.eventsPath, &error)) {
            std::fprintf(stderr, "cannot write the events file %s: %s\n", opts.eventsPath.c_str(), error.c_str());
            return kUsageError;
        }
    }
    if (headless) {
        MatchEvents::SetConsole(true);
        MatchEvents::SetScoreboardInterval(5.f);
    }

    RunOptions::headless = headless;
    RunOptions::autoplay = opts.autoplay;
    RunOptions::untilEnd = opts.untilEnd;
    RunOptions::seed = opts.seed;
    RunOptions::seeded = opts.seeded;
    RunOptions::dataDir = opts.dataDir;
    Random::InitState(RunOptions::seeded ? opts.seed : static_cast<uint64_t>(std::time(nullptr)));

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    Engine& engine = Engine::Get();
    engine.waitForSceneWork = headless || opts.fixedStep;
    PersistentHooks::builders.push_back(AddSoundAndSettingsToPersistent);
    PersistentHooks::builders.push_back(AddDesktopControlsToPersistent);
    RegisterPersistentScene();
    RegisterAntGameScenes();
    ZombieGame::SetDevKeys(opts.devKeys);
    if (std::string error; !ZombieGame::Register(&error) && opts.zombie) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    InstallGameSwitch(nullptr);
    if (opts.zombie) {
        ZombieGame::InstallConsole();
        if (opts.level > 0) Prefs::SetInt("level", opts.level);
    }
    for (const std::string& name : {SceneController::SCENE_TUTORIAL, SceneController::SCENE_GAME})
        if (!engine.HasScene(name)) engine.RegisterScene({name, nullptr, nullptr});

    double clock = 0;
    int gameLoads = 0;
    const int level = opts.level;
    const bool untilEnd = opts.untilEnd;
    auto stamp = [&] { return fmt::format("[{:7.2f}s]", clock); };
    engine.onSceneLoaded = [&](const std::string& name) {
        // The match scenes announce themselves through the match events.
        if (headless && name == SceneController::SCENE_PERSISTENT) std::cout << stamp() << " scene " << name << std::endl;
        if (name == SceneController::SCENE_PERSISTENT && level > 0) ApplyLevelOverride(level);
        // The first match is over once its result popup sent the player on and "Game" loads again.
        if (untilEnd && name == (opts.zombie ? ZombieGame::kCityScene : SceneController::SCENE_GAME) && ++gameLoads == 2)
            Application::Quit(0);
    };
    if (headless) {
        // One loading line per scene load: redrawn in place on a terminal, written once when it is done
        // elsewhere (a pipe or a file keeps the final figure only).
        const bool tty = isatty(fileno(stdout)) != 0;
        auto lastPercent = std::make_shared<int>(-1);
        PopupLoading::onPercent = [&, tty, lastPercent](float p) {
            *lastPercent = static_cast<int>(p);
            if (tty) std::cout << "\r\033[K" << stamp() << " loading " << *lastPercent << "%" << std::flush;
        };
        PopupLoading::onFade = [&, tty, lastPercent] {
            if (tty) std::cout << "\r\033[K";
            std::cout << stamp() << " loaded " << std::max(*lastPercent, 0) << "%, loading overlay fades out" << std::endl;
            *lastPercent = -1;
        };
    }

    if (!opts.scriptPath.empty()) {
        std::string error;
        auto script = ScriptedInput::Load(opts.scriptPath, error);
        if (!script) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return kUsageError;
        }
        InputSystem::Get().SetScript(std::move(*script));
    }

    engine.LoadScene(opts.zombie ? ZombieGame::kMenuScene : SceneController::SCENE_PERSISTENT);
    const double fixedFrame = 1.0 / 60.0;
    auto last = std::chrono::steady_clock::now();
    AutoplayDriver autoplayer;
    ZombieGame::Autoplay zombiePlayer;
    constexpr double kUntilEndLimit = 3600;  // game seconds: a run that never ends is a failure
    bool eventsLost = false;
    for (int frame = 0; opts.frames < 0 || frame < opts.frames; ++frame) {
        if (g_quitSignal || Application::quitRequested) break;
        if (untilEnd && Time::timeAsDouble > kUntilEndLimit) {
            std::fprintf(stderr, "--until-end: no match ended within %.0f game seconds\n", kUntilEndLimit);
            Application::Quit(3);
            break;
        }
        double dt = fixedFrame;
        if (!headless && !window.PumpEvents()) break;
        if (!headless && !opts.fixedStep) {
            // Real clock in the window, held to the target frame rate when vsync does not.
            if (Application::targetFrameRate > 0) {
                auto next = last + std::chrono::duration<double>(1.0 / Application::targetFrameRate);
                std::this_thread::sleep_until(next - std::chrono::microseconds(500));
            }
            auto now = std::chrono::steady_clock::now();
            dt = std::chrono::duration<double>(now - last).count();
            last = now;
        }
        if (opts.autoplay && opts.zombie) zombiePlayer.Frame();
        else if (opts.autoplay) autoplayer.Frame();
        engine.Frame(dt);
        clock += dt;
        if (!EventStream::writeError().empty()) {
            // A run asked for its events; going on without them would pass for a run that had none.
            std::fprintf(stderr, "cannot write the events file %s: %s\n", opts.eventsPath.c_str(),
                         EventStream::writeError().c_str());
            eventsLost = true;
            break;
        }
        if (!headless) {
            for (auto& shot : shots) {
                if (shot.done || Time::timeAsDouble + 1e-9 < shot.at) continue;
                shot.done = true;
                std::string error;
                Renderer* r = window.renderer();
                if (!r || !r->SaveScreenshot(shot.file, &error))
                    std::fprintf(stderr, "screenshot %s failed: %s\n", shot.file.c_str(), error.c_str());
            }
            // F12: the frame just drawn, before the notice of it shows.
            if (std::string file = DesktopControls::TakeScreenshotRequest(); !file.empty()) {
                std::string error;
                Renderer* r = window.renderer();
                const bool ok = r && r->SaveScreenshot(file, &error);
                if (!ok) Log::Error("[Screenshot] {} failed: {}", file, error);
                else Log::Info("[Screenshot] {}", file);
                DesktopControls::ScreenshotTaken(file, ok);
            }
            window.Present();
        }
    }
    engine.SendApplicationQuit();
    int code = eventsLost ? kEventsLost : Application::quitCode;
    window.Close();
    Engine::Reset();
    MatchEvents::Close();
    return code;
}
}  // namespace

int main(int argc, char** argv) {
    Options opts;
    if (auto code = ParseOptions(argc, argv, opts)) return *code;
    if (opts.printSave) return PrintSave(opts);
    if (!SelectProfile(opts, PlayerProfile::selected)) return kUsageError;
    if (!OpenDataFolder(opts)) return kUsageError;
    int code = opts.tournament > 0 ? RunTournamentOptions(opts) : Run(std::move(opts));
    Prefs::Close();
    return code;
}
