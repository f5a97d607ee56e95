#pragma once
// A clean world per test (the engine and every static the game keeps): simulated 1/60 s frames, a
// capture log sink.
#include <cmath>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"

struct TestWorld {
    LogCapture log;
    double frame = 1.0 / 60.0;

    explicit TestWorld(uint64_t seed = 1) {
        Engine::ResetAll();
        Random::InitState(seed);
    }
    ~TestWorld() { Engine::ResetAll(); }

    template <class T>
    T& Spawn(const std::string& name = "object") {
        auto& go = Engine::Get().CreateObject(name);
        T& t = go.AddComponent<T>();
        Engine::Get().FlushAwake();
        return t;
    }
    void SetTimeScale(float s) { Time::timeScale = s; }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) Engine::Get().Frame(frame);
    }
    // Runs whole frames until `seconds` of wall time have passed.
    void Advance(double seconds) { Step(static_cast<int>(std::ceil(seconds / frame - 1e-9))); }
};
