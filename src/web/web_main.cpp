// The program in a browser page: the native start-up with the page's options, a data folder on
// IndexedDB, and the frame driven by the browser's animation callback instead of a blocking loop.
#include <CLI/CLI.hpp>
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "ants/my_main_ant.h"
#include "ants/player_profile.h"
#include "app/run_options.h"
#include "app/save_controller.h"
#include "colony/match_gate.h"
#include "platform/input/joystick.h"
#include "platform/ui/camera.h"
#include "platform/ui/ui_system.h"
#include "startup/popup_loading.h"
#include "startup/scene_controller.h"
#include "ui/desktop_controls.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_system.h"
#include "platform/core/content_dir.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/ui_types.h"
#include "scenes/ant_scenes.h"
#include "scenes/autoplay_driver.h"
#include "scenes/persistent_hooks.h"
#include "scenes/persistent_scene.h"
#include "services/ads_manager.h"
#include "sound/sound_settings.h"
#include "ui/popup_settings.h"
#include "ui/settings_scene_hook.h"
#include "game_switch.h"
#include "web_store_sync.h"
#include "zombie/app/zombie_game.h"

namespace {
// The page fills this folder from IndexedDB before the program starts (web/shell.js).
constexpr const char* kDataDir = "/data";
// Where the .data package puts the content root (cmake/web/WebProgram.cmake).
constexpr const char* kContentDir = "/game";
// The time a frame gives to making sounds (at least one slice, a short clip whole, goes each frame).
constexpr double kSoundBudgetSeconds = 0.003;

// A point of the start-up on the page's performance timeline (the browser test reads them back).
void Mark(const char* what) { EM_ASM({ performance.mark('sc-' + UTF8ToString($0)); }, what); }

// The zombie game's scenes draw no loading overlay: their first frame is the game's.
bool IsZombieScene(const std::string& scene) {
    return scene == ZombieGame::kMenuScene || scene == ZombieGame::kCityScene;
}

// Everything the frame callback needs between the browser's calls.
struct WebLoop {
    Window window;
    AutoplayDriver autoplayer;
    ZombieGame::Autoplay zombiePlayer;
    bool autoplay = false;
    double last = 0;           // ms, the browser's clock
    bool overlayGone = false;  // the loading overlay has faded since the last scene load
    // Frames since the overlay reached 100 % (0: not holding). Its hold waits a fixed time, so the match's
    // preparation runs then, a slice a frame, instead of holding one frame before the count starts.
    int holdFrames = 0;
    std::string shownScene;    // the scene whose first frame the page was told of

    // Drawable pixels per CSS pixel: the capped device pixel ratio.
    float PixelRatio() const {
        double cssW = 0, cssH = 0;
        emscripten_get_element_css_size("#canvas", &cssW, &cssH);
        return cssW > 0 ? static_cast<float>(window.drawableSize().x / cssW) : 1.f;
    }
    // A CSS pixel is a phone's density-independent pixel, 1/160 inch; SDL reports 96 dpi per CSS pixel.
    // Sizes that follow the screen (the banner's) read its device pixels, not the adaptive render scale's.
    void FixDpi() {
        Screen::dpi = 160.f * PixelRatio();
        double cssW = 0, cssH = 0;
        emscripten_get_element_css_size("#canvas", &cssW, &cssH);
        Screen::deviceHeight = static_cast<float>(cssH * emscripten_get_device_pixel_ratio());
    }

    void Frame() {
        double now = emscripten_get_now();
        double dt = last > 0 ? (now - last) / 1000.0 : 1.0 / 60.0;
        last = now;
        if (!window.PumpEvents()) {
            emscripten_cancel_main_loop();
            return;
        }
        FixDpi();
        // The scripted player of the game on screen: a player may go from one game to the other.
        if (autoplay && IsZombieScene(Engine::Get().activeScene())) zombiePlayer.Frame();
        else if (autoplay) autoplayer.Frame();
        Engine::Get().Frame(dt);
        // From the hold's second frame on: the hold's wait began in the frame before.
        // Once the overlay fades the scene builds with what is baked and bakes the rest it needs itself.
        if (overlayGone) holdFrames = 0;
        if (holdFrames > 0 && ++holdFrames > 2 && !PrepareAntMatchSlice()) holdFrames = 0;
        // The sounds are made a few milliseconds a frame (a short clip whole, the long tune a slice at a
        // time): those a source waits for at once, the rest once the game is on screen, never all of them
        // before its first frame.
        AudioClip::MakeNextLater(/*wantedOnly=*/shownScene.empty(), kSoundBudgetSeconds);
        window.Present();
        const double work = emscripten_get_now() - now;
        EM_ASM({ Module.scFrameTime($0); }, work);
        // Until the first game frame: each frame's work on the timeline, with the scene it ran in.
        if (shownScene.empty())
            EM_ASM({ performance.measure('sc-frame ' + UTF8ToString($2), {start: $0, duration: $1}); }, now, work,
                   Engine::Get().activeScene().c_str());
        // Told once the game itself is on screen, never the loading overlay.
        const std::string& scene = Engine::Get().activeScene();
        if ((overlayGone || IsZombieScene(scene)) && !scene.empty() && scene != shownScene &&
            scene != SceneController::SCENE_PERSISTENT) {
            shownScene = scene;
            EM_ASM({ Module.scFrameShown(UTF8ToString($0)); }, scene.c_str());
        }
    }
};
std::unique_ptr<WebLoop> g_loop;

// An exception would leave the browser's callback with a bare number; the page says what stopped it.
void Frame(void* loop) {
    try {
        static_cast<WebLoop*>(loop)->Frame();
    } catch (const std::exception& e) {
        emscripten_cancel_main_loop();
        std::string what = std::string("the game stopped: ") + e.what();
        std::fprintf(stderr, "error: %s\n", what.c_str());
        EM_ASM({ Module.scFailed(UTF8ToString($0)); }, what.c_str());
    } catch (...) {
        emscripten_cancel_main_loop();
        std::fprintf(stderr, "error: the game stopped on an exception of an unknown kind\n");
        EM_ASM({ Module.scFailed("the game stopped on an exception of an unknown kind"); });
    }
}

// The zombie game's scenes, registered once; false after telling the console and the page why not.
bool RegisterZombieGame() {
    std::string error;
    if (ZombieGame::Register(&error)) return true;
    std::fprintf(stderr, "error: %s\n", error.c_str());
    EM_ASM({ Module.scFailed(UTF8ToString($0)); }, error.c_str());
    return false;
}

void ApplyLevelOverride(int level) {
    auto* save = SaveController::Instance();
    if (!save) return;
    SaveData& d = save->GetSaveData();
    d.level = level;
    d.completeTutorial = true;
    save->Save();
}
}  // namespace

// The page's hooks: its tab hidden or shown, and sound allowed after the first touch.
extern "C" {
EMSCRIPTEN_KEEPALIVE void sc_web_set_hidden(int hidden) {
    if (!g_loop) return;
    // As a phone's app going to the background: the window pauses the game, which saves. The browser
    // runs no frame while the tab is hidden, so the events are handled now.
    SDL_Event e{};
    e.type = hidden ? SDL_APP_WILLENTERBACKGROUND : SDL_APP_DIDENTERFOREGROUND;
    SDL_PushEvent(&e);
    g_loop->window.PumpEvents();
    // The window may count as paused already (the page lost focus earlier): save all the same.
    if (hidden)
        if (auto* save = SaveController::Instance()) save->Save();
    g_loop->FixDpi();
    if (!hidden) g_loop->last = 0;  // the hidden time is no frame time
}

// What the page's tests look at: the scene and where the player's leader stands, in the world and in
// CSS pixels from the canvas's top-left corner. The text lives until the next call.
EMSCRIPTEN_KEEPALIVE const char* sc_web_probe() {
    static std::string text;
    nlohmann::json j;
    j["scene"] = Engine::Get().activeScene();
    GameObject* leader = nullptr;
    if (auto* ant = Engine::Get().FindObjectOfType<MyMainAnt>()) leader = &ant->gameObject();
    else if (IsZombieScene(Engine::Get().activeScene())) leader = Engine::Get().FindWithTag("Player");
    if (leader) {
        glm::vec3 p = leader->transform().position();
        j["leader"] = {p.x, p.y, p.z};
        if (Camera* cam = Camera::main(); cam && g_loop) {
            glm::vec3 s = cam->WorldToScreenPoint(p);
            float r = g_loop->PixelRatio();
            j["leaderOnScreen"] = {s.x / r, (static_cast<float>(Screen::height) - s.y) / r, s.z};
        }
    }
    j["canPlay"] = MatchCanUpdate();
    // What the last frame drew: the benchmark weighs its frame times by it.
    if (Renderer* r = Renderer::Active()) {
        const Renderer::FrameStats& f = r->lastFrame();
        j["drawn"] = {{"drawCalls", f.drawCalls}, {"instances", f.instances}, {"triangles", f.triangles},
                      {"uiNodes", f.uiNodes}};
    }
    j["screen"] = {Screen::width, Screen::height, Screen::dpi};
    if (auto* save = SaveController::Instance()) j["savedLevel"] = save->GetSaveData().level;
    // The zombie game keeps its progress in plain keys of the store.
    j["zombie"] = {{"level", Prefs::GetInt("level")}, {"coin", Prefs::GetInt("coin")}};
    // The buttons a player can press now, by name, at their centres.
    float r = g_loop ? g_loop->PixelRatio() : 1.f;
    nlohmann::json buttons = nlohmann::json::object();
    for (const UINode& n : UISystem::Get().nodes()) {
        if (!n.object || !n.selectable || !n.interactable || !n.object->activeInHierarchy()) continue;
        glm::vec2 c = n.screenRect.center();
        buttons[n.object->name] = {c.x / r, (static_cast<float>(Screen::height) - c.y) / r};
    }
    j["buttons"] = buttons;
    // What a press at the joystick's usual place would reach first.
    glm::vec2 at{Screen::width * 0.5f, Screen::height * 0.2f};
    GameObject* hit = UISystem::Get().RaycastTarget(at);
    j["underThumb"] = hit ? hit->name : "";
    for (const auto& go : Engine::Get().objects())
        if (go->name == "Joystick") j["joystickObject"] = {go->destroyed(), go->activeInHierarchy(), go->GetComponent<Joystick>() != nullptr, go->GetComponent<Behaviour>() != nullptr};
    j["time"] = {Time::timeAsDouble, Time::timeScale, Time::frameCount};
    if (auto* js = Engine::Get().FindObjectOfType<Joystick>(true)) j["joystick"] = {js->visible(), js->Horizontal(), js->Vertical(), js->gameObject().activeInHierarchy()};
    text = j.dump();
    return text.c_str();
}

// The page's first touch or key: the audio device opens, its context made inside the gesture, so it runs.
EMSCRIPTEN_KEEPALIVE void sc_web_open_audio() { AudioSystem::Get().OpenDevice(); }

// The name of the UI object a touch at (x, y) CSS pixels would reach first, with its parents up to the
// canvas ("Canvas/Panel/Button"); empty when none. The text lives until the next call.
EMSCRIPTEN_KEEPALIVE const char* sc_web_hit(float x, float y) {
    static std::string text;
    text.clear();
    const float r = g_loop ? g_loop->PixelRatio() : 1.f;
    GameObject* hit = UISystem::Get().RaycastTarget({x * r, static_cast<float>(Screen::height) - y * r});
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
        text = t->gameObject().name + (text.empty() ? "" : "/" + text);
    return text.c_str();
}
}

int Start(int argc, char** argv) {
    Mark("main");
    CLI::App cli{"Sugar Colony in a browser page."};
    cli.allow_extras();
    bool autoplay = false, verbose = false, zombie = false;
    uint64_t seed = 0;
    int level = -1;
    cli.add_option("--seed", seed, "seed of the random generator");
    cli.add_option("--level", level, "set the saved level to N (and the tutorial done) before start-up")
        ->check(CLI::Range(1, 100000));
    cli.add_flag("--autoplay", autoplay, "a scripted player steers through the joystick and presses the buttons");
    cli.add_flag("--verbose", verbose, "info lines of the engine log on the console");
    cli.add_flag("--zombie", zombie, "start the zombie game's menu");
    std::string profile;
    cli.add_option("--profile", profile, "how the scripted player plays: novice, casual or expert (the default)");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "page options: %s\n", e.what());
        return 2;
    }
    for (const auto& extra : cli.remaining()) std::printf("page options: %s is not an option here; ignored\n", extra.c_str());

    setenv(ContentDir::kOverrideVariable, kContentDir, 1);
    if (!profile.empty()) {
        LoadResult result;
        auto profiles = LoadPlayerProfiles("", result);
        const PlayerProfile* p = profiles ? FindPlayerProfile(*profiles, profile) : nullptr;
        if (!p) {
            std::string why = profiles ? "no profile named '" + profile + "' (there are: " +
                                             PlayerProfileNames(*profiles) + ")"
                                       : "the profiles cannot be read";
            for (const auto& e : result.errors) std::fprintf(stderr, "error: %s\n", e.ToString().c_str());
            std::fprintf(stderr, "error: page options: %s\n", why.c_str());
            EM_ASM({ Module.scFailed(UTF8ToString($0)); }, why.c_str());
            return 2;
        }
        PlayerProfile::selected = *p;
    }
    Application::persistentDataPath = kDataDir;
    // A touch screen as the main pointer (a phone, a tablet): the page plays as the phone build does,
    // without the keyboard's hints on screen.
    Application::isMobilePlatform = EM_ASM_INT({ return window.matchMedia('(pointer: coarse)').matches ? 1 : 0; }) != 0;
    Log::SetConsoleVerbose(verbose);
    // Each change is on IndexedDB before the game goes on: the page copies the folder after every commit.
    if (!InstallStoreSync([] { EM_ASM({ Module.scSyncData(); }); }))
        std::printf("the stored settings last only as long as this page\n");
    Prefs::Open(kDataDir);

    g_loop = std::make_unique<WebLoop>();
    WindowOptions wo;
    wo.glesOnly = true;  // WebGL 2
    std::string error;
    Mark("store-open");
    if (!g_loop->window.Open(wo, &error)) {
        std::fprintf(stderr, "cannot draw in this page: %s\n", error.c_str());
        EM_ASM({ Module.scFailed(UTF8ToString($0)); }, error.c_str());
        return 1;
    }
    Mark("window-open");
    // The audio device opens at the first touch (sc_web_open_audio): a browser keeps sound off until then,
    // and making the page's audio context is a good part of the start-up's time.

    RunOptions::autoplay = autoplay;
    RunOptions::seed = seed;
    RunOptions::seeded = cli.count("--seed") > 0;
    RunOptions::dataDir = kDataDir;
    Random::InitState(RunOptions::seeded ? seed : static_cast<uint64_t>(std::time(nullptr)));
    g_loop->autoplay = autoplay;

    Engine& engine = Engine::Get();
    PersistentHooks::builders.push_back(AddSoundAndSettingsToPersistent);
    // A page with a keyboard and mouse keeps the keys its hints name (Esc: settings, M: mute); a hidden
    // tab opens the settings as the desktop's lost focus does.
    if (!Application::isMobilePlatform) PersistentHooks::builders.push_back(AddDesktopControlsToPersistent);
    RegisterPersistentScene();
    RegisterAntGameScenes(/*prepareInSlices=*/true);
    // The zombie game reads its content when it is first asked for: the ant game starts without that work.
    if (zombie && !RegisterZombieGame()) return 1;
    InstallGameSwitch(RegisterZombieGame);
    for (const std::string& name : {SceneController::SCENE_TUTORIAL, SceneController::SCENE_GAME})
        if (!engine.HasScene(name)) engine.RegisterScene({name, nullptr, nullptr});
    // ?zombie&level=N starts the zombie game at its level N; without ?zombie the level is the ant game's.
    if (zombie && level > 0) Prefs::SetInt("level", level);

    WebLoop* loop = g_loop.get();
    engine.onSceneLoaded = [level, zombie](const std::string& name) {
        if (name == SceneController::SCENE_PERSISTENT && level > 0 && !zombie) ApplyLevelOverride(level);
    };
    PopupLoading::onPercent = [loop](float p) {
        loop->overlayGone = false;
        loop->holdFrames = p >= 100.f ? std::max(loop->holdFrames, 1) : 0;
        EM_ASM({ Module.scLoading($0); }, p);
    };
    PopupLoading::onFade = [loop] { loop->overlayGone = true; };

    Mark("scenes-registered");
    engine.LoadScene(zombie ? ZombieGame::kMenuScene : SceneController::SCENE_PERSISTENT);
    EM_ASM({ Module.scStarted(); });
    // 0: the browser's animation frame paces the loop; main returns and the loop object lives on.
    emscripten_set_main_loop_arg(Frame, loop, 0, false);
    return 0;
}

int main(int argc, char** argv) {
    try {
        return Start(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: the game could not start: %s\n", e.what());
        EM_ASM({ Module.scFailed("the game could not start: " + UTF8ToString($0)); }, e.what());
        return 1;
    }
}
