#include <gtest/gtest.h>

#include "platform/anim/animation_system.h"
#include "platform/audio/audio_system.h"
#include "platform/core/coroutine.h"
#include "platform/input/input_system.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/physics_world.h"
#include "platform/pool/pool.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_types.h"
#include "platform/ui/visual_system.h"
#include "support/test_world.h"

namespace {
std::vector<std::string>* g_trace = nullptr;
void Trace(const std::string& s) {
    if (g_trace) g_trace->push_back(s);
}

struct Recorder : Behaviour {
    std::string tag;
    void Awake() override { Trace(tag + ":Awake"); }
    void OnEnable() override { Trace(tag + ":OnEnable"); }
    void Start() override { Trace(tag + ":Start"); }
    void FixedUpdate() override { Trace(tag + ":FixedUpdate"); }
    void Update() override { Trace(tag + ":Update"); }
    void LateUpdate() override { Trace(tag + ":LateUpdate"); }
    void OnDisable() override { Trace(tag + ":OnDisable"); }
    void OnDestroy() override { Trace(tag + ":OnDestroy"); }
};

struct TraceScope {
    std::vector<std::string> lines;
    TraceScope() { g_trace = &lines; }
    ~TraceScope() { g_trace = nullptr; }
};

TEST(Engine, LifecycleRunsInFrameOrderAndCreationOrder) {
    TestWorld world;
    TraceScope trace;
    auto& a = Engine::Get().CreateObject("a").AddComponent<Recorder>();
    a.tag = "A";
    auto& b = Engine::Get().CreateObject("b").AddComponent<Recorder>();
    b.tag = "B";
    world.frame = 0.02;  // exactly one fixed step per frame
    world.Step();
    std::vector<std::string> expected = {"A:Awake", "A:OnEnable", "B:Awake", "B:OnEnable", "A:Start", "B:Start",
                                         "A:FixedUpdate", "B:FixedUpdate", "A:Update", "B:Update",
                                         "A:LateUpdate", "B:LateUpdate"};
    EXPECT_EQ(trace.lines, expected);
}

// Only the hooks a type declares are called; declared by a base class, privately or not, they still run.
struct TickBase : Behaviour {
    void Update() override { Trace(name() + ":Update"); }
};
struct TickDerived : TickBase {};  // inherits its base's Update
class TickPrivate : public Behaviour {
    void FixedUpdate() override { Trace(name() + ":FixedUpdate"); }
};
struct Silent : Behaviour {};

TEST(Engine, HooksDeclaredAnywhereInTheTypeAreCalled) {
    EXPECT_EQ(Behaviour::HooksOf<Silent>(), 0);
    EXPECT_EQ(Behaviour::HooksOf<TickDerived>(), Behaviour::kUpdate);
    EXPECT_EQ(Behaviour::HooksOf<TickPrivate>(), Behaviour::kFixedUpdate);
    TestWorld world;
    TraceScope trace;
    Engine::Get().CreateObject("s").AddComponent<Silent>();
    Engine::Get().CreateObject("d").AddComponent<TickDerived>();
    Engine::Get().CreateObject("p").AddComponent<TickPrivate>();
    world.frame = 0.02;
    world.Step();
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"p:FixedUpdate", "d:Update"}));
}

TEST(Engine, InactiveObjectsRunNoHooksAndWakeOnActivation) {
    TestWorld world;
    TraceScope trace;
    auto& go = Engine::Get().CreateObject("a");
    go.SetActive(false);
    go.AddComponent<Recorder>().tag = "A";
    world.Step(3);
    EXPECT_TRUE(trace.lines.empty());
    go.SetActive(true);
    ASSERT_GE(trace.lines.size(), 2u);
    EXPECT_EQ(trace.lines[0], "A:Awake");
    EXPECT_EQ(trace.lines[1], "A:OnEnable");
    trace.lines.clear();
    go.SetActive(false);
    EXPECT_EQ(trace.lines, std::vector<std::string>{"A:OnDisable"});
}

TEST(Engine, DestroyReadsEmptyAtOnceAndTakesEffectAtEndOfFrame) {
    TestWorld world;
    TraceScope trace;
    auto& parent = Engine::Get().CreateObject("parent");
    auto& child = Engine::Get().CreateObject("child", &parent.transform());
    auto& rec = child.AddComponent<Recorder>();
    rec.tag = "C";
    Ref<Recorder> handle(rec);
    Ref<GameObject> goHandle(child);
    world.Step();
    trace.lines.clear();
    Engine::Get().Destroy(parent);
    EXPECT_FALSE(handle);
    EXPECT_FALSE(goHandle);
    EXPECT_TRUE(trace.lines.empty());  // hooks wait for the end of the frame
    world.Step();
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"C:OnDisable", "C:OnDestroy"}));
    EXPECT_EQ(Engine::Get().Find("child"), nullptr);
    EXPECT_EQ(Engine::Get().objects().size(), 0u);
}

struct Waiter : Behaviour {
    int stage = 0;
    void Start() override { StartCoroutine(Run()); }
    Coroutine Run() {
        stage = 1;
        co_await WaitForSeconds{1.0f};
        stage = 2;
        co_await WaitForSecondsRealtime{1.0f};
        stage = 3;
        co_await Nested();
        stage = 5;
    }
    Coroutine Nested() {
        stage = 4;
        co_await NextFrame{};
    }
};

TEST(Engine, CoroutineScaledWaitsStopAtTimeScaleZeroRealWaitsDoNot) {
    TestWorld world;
    auto& w = world.Spawn<Waiter>();
    world.Step();
    EXPECT_EQ(w.stage, 1);
    world.SetTimeScale(0);
    world.Advance(5);
    EXPECT_EQ(w.stage, 1);
    world.SetTimeScale(1);
    world.Advance(1.02);
    EXPECT_EQ(w.stage, 2);
    world.SetTimeScale(0);  // real-time wait goes on while paused
    world.Advance(1.02);
    EXPECT_GE(w.stage, 4);
    world.Step(2);
    EXPECT_EQ(w.stage, 5);
}

TEST(Engine, CoroutinesStopWithTheirObject) {
    TestWorld world;
    auto& w = world.Spawn<Waiter>();
    world.Step();
    w.gameObject().SetActive(false);
    world.Advance(2);
    w.gameObject().SetActive(true);
    world.Advance(2);
    EXPECT_EQ(w.stage, 1);  // deactivation ended the routine for good
    Engine::Get().Destroy(w.gameObject());
    world.Step(2);  // no crash resuming a dead owner's routine
}

TEST(Engine, FixedStepsAreCappedPerFrame) {
    TestWorld world;
    struct Counter : Behaviour {
        int n = 0;
        void FixedUpdate() override { ++n; }
    };
    auto& c = world.Spawn<Counter>();
    Engine::Get().Frame(5.0);  // capped at 1/3 s: at most 8 steps, the rest dropped
    EXPECT_EQ(c.n, 8);
    c.n = 0;
    world.frame = 0.02;
    world.Step(50);
    EXPECT_EQ(c.n, 50);
}

TEST(Tween, KillCompleteAndYoyo) {
    TestWorld world;
    auto& go = Engine::Get().CreateObject("t");
    int completed = 0;
    auto h = Tween::Scale(go.transform(), 2.f, 1.f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    world.Advance(0.5);
    EXPECT_NEAR(go.transform().localScale().x, 1.5f, 0.03f);
    h.Kill(false);
    world.Advance(1);
    EXPECT_NEAR(go.transform().localScale().x, 1.5f, 0.03f);
    EXPECT_EQ(completed, 0);

    auto h2 = Tween::Scale(go.transform(), 3.f, 1.f).OnComplete([&] { ++completed; });
    world.Step();
    h2.Kill(true);
    EXPECT_FLOAT_EQ(go.transform().localScale().x, 3.f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(h2.IsActive());

    go.transform().SetLocalScale(glm::vec3(1));
    Tween::Scale(go.transform(), 2.f, 0.5f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo).OnComplete([&] { ++completed; });
    world.Advance(0.5);
    EXPECT_NEAR(go.transform().localScale().x, 2.f, 0.05f);
    world.Advance(0.55);
    EXPECT_FLOAT_EQ(go.transform().localScale().x, 1.f);  // back where it began
    EXPECT_EQ(completed, 2);
}

TEST(Tween, DelayedCallsInRealTimeRunWhilePausedScaledOnesWait) {
    TestWorld world;
    int real = 0, scaled = 0;
    Tween::DelayedCall(0.5f, [&] { ++real; }, true);
    Tween::DelayedCall(0.5f, [&] { ++scaled; });
    world.SetTimeScale(0);
    world.Advance(1);
    EXPECT_EQ(real, 1);
    EXPECT_EQ(scaled, 0);
    world.SetTimeScale(1);
    world.Advance(0.6);
    EXPECT_EQ(scaled, 1);
}

TEST(Tween, AnObjectsDelayedCallIsDroppedWithItAndKilledByItsTarget) {
    TestWorld world;
    auto& kept = Engine::Get().CreateObject("kept");
    auto& gone = Engine::Get().CreateObject("gone");
    auto& killed = Engine::Get().CreateObject("killed");
    std::vector<std::string> calls;
    for (GameObject* go : {&kept, &gone, &killed})
        Tween::DelayedCall(0.5f, [&calls, go] { calls.push_back(go->name); }, false, go, go->lifeToken().weak());
    world.Step();
    Engine::Get().Destroy(gone);
    EXPECT_EQ(Tween::KillTarget(&killed), 1);
    world.Advance(1);
    EXPECT_EQ(calls, std::vector<std::string>{"kept"});
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST(Tween, FloatTweensReadTheirStartAndWriteEveryStepToTheEnd) {
    TestWorld world;
    float value = 2.f;
    std::vector<float> seen;
    Tween::Float([&] { return value; }, [&](float v) { value = v; seen.push_back(v); }, 6.f, 0.5f)
        .SetEase(Ease::Linear)
        .SetLoops(2, LoopType::Yoyo);
    value = 4.f;  // read when the tween starts, on the next step
    world.Advance(0.25);
    ASSERT_FALSE(seen.empty());
    EXPECT_GT(seen.front(), 4.f);
    EXPECT_LT(seen.front(), 4.2f);
    world.Advance(0.25);
    EXPECT_NEAR(value, 6.f, 0.15f);  // at the far end after the first loop
    world.Advance(1);
    EXPECT_FLOAT_EQ(value, 4.f);  // a yoyo of two loops ends where it started
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST(Tween, OnesStartedDuringAPassWaitForTheNextPastTheFirstBatchOfSlots) {
    TestWorld world;
    for (int i = 0; i < 300; ++i) Tween::DelayedCall(100.f, [] {});  // more tweens than the first batch holds
    int writes = 0;
    Tween::DelayedCall(0.001f, [&] {
        for (int k = 0; k < 2; ++k) Tween::Float([] { return 0.f; }, [&](float) { ++writes; }, 1.f, 1.f);
    });
    world.Step();
    EXPECT_EQ(writes, 0);  // started in this frame's pass: first stepped in the next
    world.Step();
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(Tween::ActiveCount(), 302);
}

TEST(Tween, EndsQuietlyWhenItsTargetIsDestroyed) {
    TestWorld world;
    auto& go = Engine::Get().CreateObject("t");
    bool completed = false;
    Tween::Move(go.transform(), glm::vec3(5), 1.f).OnComplete([&] { completed = true; });
    world.Step();
    Engine::Get().Destroy(go);
    world.Advance(2);
    EXPECT_FALSE(completed);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST(Pool, DespawnedInstancesAreReused) {
    TestWorld world;
    int built = 0;
    Pool::Get().RegisterTemplate({"cube", [&]() -> GameObject& {
                                      ++built;
                                      auto& go = Engine::Get().CreateObject("cube");
                                      go.AddComponent<Recorder>().tag = "cube";
                                      return go;
                                  }});
    auto& parent = Engine::Get().CreateObject("parent");
    GameObject& a = Pool::Get().Spawn("cube", glm::vec3(1, 2, 3), glm::quat(1, 0, 0, 0), &parent.transform());
    EXPECT_EQ(a.transform().parent(), &parent.transform());
    EXPECT_EQ(a.transform().position(), glm::vec3(1, 2, 3));
    EXPECT_TRUE(a.activeInHierarchy());
    Pool::Get().Despawn(a);
    EXPECT_FALSE(a.activeInHierarchy());
    GameObject& b = Pool::Get().Spawn("cube", glm::vec3(4, 0, 0), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(b.transform().position(), glm::vec3(4, 0, 0));
    EXPECT_EQ(Pool::Get().CountSpawned("cube"), 1);
}

// Built ahead, they come out as if each had been built when first asked for: despawned ones first,
// then in the order they were built, and nothing more is built until they are all out.
TEST(Pool, PrewarmedInstancesWaitInactiveAndComeOutInBuildOrder) {
    TestWorld world;
    int built = 0;
    Pool::Get().RegisterTemplate({"cube", [&]() -> GameObject& {
                                      ++built;
                                      auto& go = Engine::Get().CreateObject("cube");
                                      go.AddComponent<Recorder>().tag = "cube";
                                      return go;
                                  }});
    GameObject& early = Pool::Get().Spawn("cube");
    Pool::Get().Despawn(early);
    std::vector<GameObject*> prepared;
    Pool::Get().Prewarm("cube", 3, [&](GameObject& go) { prepared.push_back(&go); });
    ASSERT_EQ(prepared.size(), 3u);
    EXPECT_EQ(built, 4);
    EXPECT_EQ(Pool::Get().CountIdle("cube"), 4);
    EXPECT_EQ(Pool::Get().CountSpawned("cube"), 0);
    for (GameObject* go : prepared) EXPECT_FALSE(go->activeInHierarchy());
    EXPECT_EQ(&Pool::Get().Spawn("cube"), &early);
    for (GameObject* go : prepared) {
        GameObject& out = Pool::Get().Spawn("cube");
        EXPECT_EQ(&out, go);
        EXPECT_TRUE(out.activeInHierarchy());
    }
    EXPECT_EQ(built, 4);
    Pool::Get().Spawn("cube");
    EXPECT_EQ(built, 5);
    Pool::Get().Prewarm("no such template", 2);
    EXPECT_EQ(world.log.Count("no template named"), 1);
}

TEST(Scenes, LoadHaltsAtNinetyUntilAllowedAndKeepsSurvivors) {
    TestWorld world;
    std::atomic<bool> release{false};
    Engine::Get().RegisterScene({"Level", [] { Engine::Get().CreateObject("level-object"); },
                                 [&](std::atomic<float>& p) {
                                     p = 0.5f;
                                     while (!release) std::this_thread::yield();
                                 }});
    auto& keep = Engine::Get().CreateObject("keeper");
    Engine::Get().DontDestroyOnLoad(keep);
    Engine::Get().CreateObject("old");
    auto op = Engine::Get().LoadSceneAsync("Level");
    op->allowSceneActivation = false;
    world.Step();
    EXPECT_LT(op->progress, 0.9f);
    release = true;
    Engine::Get().waitForSceneWork = true;  // the next frame waits for the worker
    world.Step();
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    world.Step(5);
    EXPECT_FALSE(op->isDone);
    EXPECT_NE(Engine::Get().Find("old"), nullptr);
    op->allowSceneActivation = true;
    world.Step();
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(Engine::Get().Find("old"), nullptr);
    EXPECT_NE(Engine::Get().Find("keeper"), nullptr);
    EXPECT_NE(Engine::Get().Find("level-object"), nullptr);
    EXPECT_EQ(Engine::Get().activeScene(), "Level");
}

TEST(Transform, ParentingKeepsWorldPoseAndLooksAt) {
    TestWorld world;
    auto& p = Engine::Get().CreateObject("p");
    p.transform().SetLocalPosition({10, 0, 0});
    p.transform().SetEulerAngles({0, 90, 0});
    auto& c = Engine::Get().CreateObject("c");
    c.transform().SetPosition({10, 0, 5});
    c.transform().SetParent(&p.transform());
    EXPECT_NEAR(glm::length(c.transform().position() - glm::vec3(10, 0, 5)), 0, 1e-4);
    EXPECT_NEAR(glm::length(p.transform().forward() - glm::vec3(1, 0, 0)), 0, 1e-4);
    c.transform().LookAt({10, 0, 10});
    EXPECT_NEAR(glm::length(c.transform().forward() - glm::vec3(0, 0, 1)), 0, 1e-4);
    glm::quat q = Quat::RotateTowards(glm::quat(1, 0, 0, 0), Quat::Euler(0, 90, 0), 30);
    EXPECT_NEAR(Quat::Angle(glm::quat(1, 0, 0, 0), q), 30, 1e-2);
}

TEST(Transform, WorldPointsAgreeWithTheHierarchyMatrices) {
    TestWorld world;
    auto& a = Engine::Get().CreateObject("a");
    a.transform().SetLocalPosition({1, 2, 3});
    a.transform().SetLocalRotation(Quat::Euler(10, 70, -20));
    a.transform().SetLocalScale({2, 0.5f, 3});
    auto& b = Engine::Get().CreateObject("b", &a.transform());
    b.transform().SetLocalPosition({-1, 4, 0.5f});
    b.transform().SetLocalRotation(Quat::Euler(0, -35, 15));
    b.transform().SetLocalScale({0.25f, 1, 2});
    auto& c = Engine::Get().CreateObject("c", &b.transform());
    c.transform().SetLocalPosition({0.3f, -0.2f, 1});
    const glm::vec3 probe(0.7f, -1.5f, 2);
    EXPECT_NEAR(glm::distance(c.transform().position(), glm::vec3(b.transform().localToWorldMatrix() * glm::vec4(0.3f, -0.2f, 1, 1))), 0, 1e-4);
    EXPECT_NEAR(glm::distance(b.transform().TransformPoint(probe), glm::vec3(b.transform().localToWorldMatrix() * glm::vec4(probe, 1))), 0, 1e-4);
    EXPECT_NEAR(glm::distance(b.transform().InverseTransformPoint(b.transform().TransformPoint(probe)), probe), 0, 1e-4);
    c.transform().SetPosition({5, -6, 7});
    EXPECT_NEAR(glm::distance(c.transform().position(), glm::vec3(5, -6, 7)), 0, 1e-4);
}

TEST(Random, RangesFollowTheirEndRules) {
    Random::InitState(42);
    bool sawZero = false;
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        float f = Random::Range(1.f, 2.f);
        ASSERT_GE(f, 1.f);
        ASSERT_LE(f, 2.f);
        sawZero |= v == 0;
    }
    EXPECT_TRUE(sawZero);
    EXPECT_EQ(Random::Range(5, 5), 5);
    Random::InitState(7);
    uint64_t a = Random::NextU64();
    Random::InitState(7);
    EXPECT_EQ(a, Random::NextU64());
}
}  // namespace

namespace {
struct PredicateWaiter : Behaviour {
    int value = 0;
    bool done = false;
    void Start() override { StartCoroutine(Run()); }
    Coroutine Run() {
        std::string label = "captured";  // a capture with a destructor
        WaitUntil reached{[this, label] { return value >= 3 && !label.empty(); }};
        co_await std::move(reached);
        WaitWhile below{[this, label] { return value < 5 && !label.empty(); }};
        co_await std::move(below);
        done = true;
    }
};

TEST(Engine, PredicateWaitsWithCapturesResumeWhenTheirConditionHolds) {
    TestWorld world;
    auto& w = world.Spawn<PredicateWaiter>();
    world.Step(3);
    EXPECT_FALSE(w.done);
    w.value = 3;
    world.Step(2);
    EXPECT_FALSE(w.done);
    w.value = 5;
    world.Step(2);
    EXPECT_TRUE(w.done);
}
}  // namespace

namespace {
// Stands in for a game's static: a singleton's Instance that its object clears on destroy.
struct Keeper : Behaviour {
    static inline Keeper* Instance = nullptr;
    static inline std::vector<std::string> log;
    void Awake() override { Instance = this; }
    void OnDestroy() override {
        log.push_back("destroyed");
        Instance = nullptr;
    }
};
int g_pacingCounter = 0;
void ResetPacing() {
    Keeper::log.push_back("pacing");
    g_pacingCounter = 0;
}
void ResetKeeper() {
    Keeper::log.push_back("keeper");
    Keeper::Instance = nullptr;
}

TEST(Engine, ResetAllStartsACleanWorldAndRunsEveryRegisteredResetOnceInOrder) {
    Engine::ResetAll();
    const uint64_t firstDraw = Random::NextU64();
    Engine::RegisterReset(&ResetPacing);
    Engine::RegisterReset(&ResetKeeper);
    Engine::RegisterReset(&ResetPacing);  // again: still once

    Engine::Get().CreateObject("keeper").AddComponent<Keeper>();
    Engine::Get().FlushAwake();
    for (int i = 0; i < 5; ++i) Engine::Get().Frame(0.1);
    Random::InitState(99);
    Random::NextU64();
    Screen::width = 1080;
    Time::timeScale = 0.5f;
    g_pacingCounter = 3;
    Keeper::log.clear();
    ASSERT_NE(Keeper::Instance, nullptr);

    Engine::ResetAll();
    // The objects' own teardown runs before the registered resets, which run in the order registered.
    EXPECT_EQ(Keeper::log, (std::vector<std::string>{"destroyed", "pacing", "keeper"}));
    EXPECT_EQ(Keeper::Instance, nullptr);
    EXPECT_EQ(g_pacingCounter, 0);
    EXPECT_TRUE(Engine::Get().objects().empty());
    EXPECT_EQ(Time::time, 0.f);
    EXPECT_EQ(Time::frameCount, 0);
    EXPECT_EQ(Time::timeScale, 1.f);
    EXPECT_EQ(Screen::width, 540);
    EXPECT_EQ(Random::seed(), 0u);
    EXPECT_EQ(Random::NextU64(), firstDraw) << "the generator should be back at its start state";
    Engine::ResetAll();
}
}  // namespace

namespace {
// A system the engine's order does not list: it steps after the listed ones.
struct LateProbe : EngineSystem {
    static inline int updates = 0;
    void OnUpdate() override {
        ++updates;
        // Made while the systems step: listed before this one, it waits for the next frame's phase.
        Engine::Get().System<VisualSystem>();
    }
};

TEST(Engine, SystemsStepInTheDeclaredOrderWhicheverWasMadeFirst) {
    Engine::ResetAll();
    Engine::Get().System<LateProbe>();
    Pool::Get();
    AudioSystem::Get();
    AnimationSystem::Get();
    NavSystem::Get();
    PhysicsWorld::Get();
    UISystem::Get();  // makes the input system it reads
    const std::vector<std::type_index> expected = {typeid(InputSystem), typeid(UISystem),       typeid(PhysicsWorld),
                                                   typeid(NavSystem),   typeid(AnimationSystem), typeid(AudioSystem),
                                                   typeid(Pool),        typeid(LateProbe)};
    EXPECT_EQ(Engine::Get().systemsInStepOrder(), expected);
    LateProbe::updates = 0;
    Engine::Get().Frame(1.0 / 60);
    EXPECT_EQ(LateProbe::updates, 1) << "a system made before the one stepping must not make it step twice";
    Engine::ResetAll();
}
}  // namespace
