/*
 * Gives a test one match of its own: the constructor clears the process-wide engine, settings and
 * event state, Load starts a level, and the test then works through gc() and the captured events.
 */
#pragma once
// A headless match per test: fresh engine, in-memory settings, the catalogue, a seeded level.
#include <gtest/gtest.h>

#include "match/game_controller.h"
#include "match/match_events.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/storage/settings_store.h"
#include "scenes/match_runner.h"

struct MatchWorld {
    LogCapture log;
    MatchRunner runner;
    std::vector<std::string> events;

    MatchWorld() {
        Engine::Reset();
        Prefs::Close();
        MatchEvents::Close();
        MatchEvents::ResetHash();
        MatchEvents::SetCapture(&events);
    }
    // Event capture points at the events member, so it is closed before that member goes away.
    ~MatchWorld() {
        MatchEvents::Close();
        Engine::Reset();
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
    // Needs a loaded match, as it dereferences the current instance.
    GameController& gc() { return *GameController::Instance(); }
    int Count(const std::string& event) const {
        int n = 0;
        // The closing quote keeps a longer event name with the same beginning from being counted.
        for (auto& e : events)
            if (e.find("\"event\": \"" + event + "\"") != std::string::npos) ++n;
        return n;
    }
};
