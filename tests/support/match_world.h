#pragma once
// The fixture of every whole-match test: a clean world (the engine and every static the game keeps),
// in-memory settings, the catalogue, a seeded level played on the simulated clock, and the match's
// event stream as the events file would hold it.
#include <gtest/gtest.h>

#include "app/event_system_service_static.h"
#include "app/game_constant.h"
#include "app/save_controller.h"
#include "content/resource_controller.h"
#include "match/game_controller.h"
#include "colony/team.h"
#include "match/time_controller.h"
#include "world/nest.h"
#include "colony/match_events.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/storage/settings_store.h"
#include "scenes/match_runner.h"

struct MatchWorld {
    LogCapture log;
    MatchRunner runner;
    std::vector<std::string> events;

    MatchWorld() {
        Engine::ResetAll();
        Prefs::Close();
        MatchEvents::Close();
        MatchEvents::ResetHash();
        MatchEvents::SetCapture(&events);
    }
    ~MatchWorld() {
        MatchEvents::Close();
        Engine::ResetAll();
        Prefs::Close();
    }
    bool Load(int level, uint64_t seed, bool autopilot = true, const std::string& scene = "Game") {
        MatchRunOptions o;
        o.level = level;
        o.seed = seed;
        o.autopilot = autopilot;
        o.scene = scene;
        return runner.Load(o);
    }
    GameController& gc() { return *GameController::Instance(); }
    Team& team(size_t i) { return *gc().teams.at(i); }
    SaveData& save() { return SaveController::Instance()->GetSaveData(); }
    ResourceController& catalogue() { return *ResourceController::Instance(); }
    void Step(int frames = 1) { runner.Step(frames); }
    void Advance(double seconds) { runner.Step(static_cast<int>(seconds / MatchRunner::kFrame + 0.5)); }
    // Lets the set-up, the camera flight and the countdown run, and confirms the mission.
    bool StartPlay() {
        return runner.RunUntil([this] {
            if (!GameController::Instance()) return false;
            if (gc().canUpdate()) return true;
            if (gc().waitingForMission() && gc().popupMission && gc().popupMission->activeInHierarchy())
                gc().OnMissionConfirm();
            return false;
        }, 10.0);
    }
    // Frames until a new match controller replaced `old` (a scene reload, its bake done within the frame
    // that asks for it); frames rather than game time, which a pause would stop.
    bool WaitForReload(GameController* old, int maxFrames = 1200) {
        // The new controller may take the old one's address: what counts is that the old one is gone.
        Ref<GameController> before(old);
        for (int i = 0; i < maxFrames; ++i) {
            if (GameController::Instance() && !before) return true;
            Step(1);
        }
        return GameController::Instance() && !before;
    }
    // What a nest reports after a leader's entry: its total, through the event bus.
    void Report(Team& t, int total) {
        t.nest->sugarCount = total;
        EventSystemServiceStatic::DispatchAll(GameConstant::BatchEventName::OnAddSugar, t, total);
    }
    int Count(const std::string& event) const {
        int n = 0;
        for (auto& e : events)
            if (e.find("\"event\": \"" + event + "\"") != std::string::npos) ++n;
        return n;
    }
};
