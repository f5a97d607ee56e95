/*
 * Drives matches frame by frame on simulated time. Load must come first: it creates the long-lived
 * controllers if they are absent, seeds the generator, writes the save record and loads the scene
 * in one frame of zero length. Step then advances the engine by fixed frames, and RunUntil and
 * PlayToEnd repeat it until a condition holds or the game time is used up. The engine and
 * controllers are process-wide, so two runners would share one match.
 */
#include "scenes/match_runner.h"

#include "ants/autopilot.h"
#include "app/run_options.h"
#include "app/save_controller.h"
#include "content/resource_controller.h"
#include "match/game_controller.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "scenes/ant_scenes.h"
#include "scenes/match_hud.h"

bool MatchRunner::EnsurePersistent() {
    Engine& eng = Engine::Get();
    if (!SaveController::Instance()) {
        GameObject& go = eng.CreateObject("SaveController");
        go.AddComponent<SaveController>().dontDestroyOnLoad = true;
    }
    if (!ResourceController::Instance()) {
        GameObject& go = eng.CreateObject("ResourceController");
        go.AddComponent<ResourceController>().dontDestroyOnLoad = true;
        // Looks the catalogue up at each call instead of capturing it, and gives an empty name
        // when there is no catalogue or it has no skins.
        SaveController::firstSkinName = [] {
            auto* rc = ResourceController::Instance();
            return rc && !rc->antSkins.empty() ? rc->antSkins.front().skinName : std::string();
        };
    }
    eng.FlushAwake();
    ResourceController* rc = ResourceController::Instance();
    return rc && rc->loaded();
}

bool MatchRunner::Load(const MatchRunOptions& options) {
    options_ = options;
    if (!EnsurePersistent()) return false;
    Engine& eng = Engine::Get();
    if (!eng.HasScene(options.scene)) RegisterAntGameScenes();
    Random::InitState(options.seed);
    SaveData& save = SaveController::Instance()->GetSaveData();
    save.level = options.level;
    // Any scene other than "Tutorial" runs with the tutorial marked as done.
    save.completeTutorial = options.scene != "Tutorial";
    RunOptions::autoplay = options.autopilot;
    Time::timeScale = 1;

    // Scene work (the navmesh bake) finishes within the frame that asks for it, on no clock: this load
    // and every reload the match asks for later.
    eng.waitForSceneWork = true;
    auto op = eng.LoadSceneAsync(options.scene);
    // A frame of no length lets the load finish without moving the match clock, so an operation
    // still open after it counts as a failure.
    eng.Frame(0.0);
    if (!op->isDone) {
        Log::Error("[MatchRunner] scene {} did not load", options.scene);
        return false;
    }
    startTime_ = Time::timeAsDouble;
    return GameController::Instance() != nullptr;
}

void MatchRunner::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        Engine::Get().Frame(kFrame);
        if (options_.autopilot) PressVisibleButtons();
    }
}

bool MatchRunner::RunUntil(const std::function<bool()>& stop, double maxSeconds) {
    double end = Time::timeAsDouble + maxSeconds;
    while (Time::timeAsDouble < end) {
        // Tested before each frame, so a condition that already holds costs no frame; the test
        // after the loop catches one that came true in the last frame.
        if (stop()) return true;
        Step();
    }
    return stop();
}

bool MatchRunner::PlayToEnd(double maxSeconds) {
    return RunUntil([] {
        GameController* gc = GameController::Instance();
        return gc && gc->result().ended;
    }, maxSeconds);
}

void MatchRunner::PressVisibleButtons() {
    GameController* gc = GameController::Instance();
    if (gc && gc->waitingForMission() && gc->popupMission && gc->popupMission->activeInHierarchy())
        PressButton(HudNames::kConfirmButton);
}

double MatchRunner::gameSeconds() const { return Time::timeAsDouble - startTime_; }
