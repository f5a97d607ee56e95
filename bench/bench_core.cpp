// Cost of the engine's frame loop itself: behaviours, coroutines and tweens.
#include <benchmark/benchmark.h>

#include "platform/core/coroutine.h"
#include "platform/core/engine.h"
#include "platform/tween/tween.h"

namespace {
// Times Engine::Frame over a thousand behaviours that each add to a float and two hundred looping
// scale tweens, all living in the one global engine.
struct Spinner : Behaviour {
    float angle = 0;
    void Update() override { angle += Time::deltaTime; }
};

void BM_EngineFrame1000Behaviours(benchmark::State& state) {
    Engine::Reset();
    for (int i = 0; i < 1000; ++i) Engine::Get().CreateObject("s").AddComponent<Spinner>();
    for (int i = 0; i < 200; ++i) {
        auto& go = Engine::Get().CreateObject("t");
        Tween::Scale(go.transform(), 2.f, 1.f).SetLoops(-1, LoopType::Yoyo);
    }
    // One frame runs outside the timed loop, so first-frame work on the new objects is not
    // measured.
    Engine::Get().Frame(1.0 / 60);
    for (auto _ : state) Engine::Get().Frame(1.0 / 60);
    Engine::Reset();
}
BENCHMARK(BM_EngineFrame1000Behaviours);
}  // namespace
