#pragma once
// The engine: owns every scene object, runs the frame, loads scenes, keeps time.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/object.h"

// Game time of the current frame; read everywhere, written by the engine.
struct Time {
    static inline float time = 0;             // scaled seconds since start
    static inline double timeAsDouble = 0;
    static inline float deltaTime = 0;        // scaled, capped; the fixed step inside FixedUpdate
    static inline float unscaledDeltaTime = 0;
    static inline float unscaledTime = 0;
    static inline double realtimeSinceStartup = 0;
    static inline float timeScale = 1;
    static inline float fixedDeltaTime = 0.02f;
    static inline float fixedTime = 0;
    static inline float fixedUnscaledTime = 0;
    static inline float maximumDeltaTime = 1.f / 3.f;
    static inline int maxFixedStepsPerFrame = 8;
    static inline int frameCount = 0;
    static inline bool inFixedTimeStep = false;
};

struct Application {
    static inline int targetFrameRate = -1;
    static inline bool isPlaying = true;
    static inline bool quitRequested = false;
    static inline int quitCode = 0;
    static inline std::string persistentDataPath = ".";
    static inline bool isMobilePlatform = false;
    static void Quit(int code = 0) { quitRequested = true; quitCode = code; }
};

// A subsystem stepped by the engine at fixed points of the frame (physics, navigation, audio...).
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void OnInput() {}                   // start of frame
    virtual void OnFixedStep(float /*dt*/) {}   // after every FixedUpdate pass
    virtual void OnUpdate() {}                  // after every Update pass, before coroutines
    virtual void OnTweens() {}                  // after coroutines: tweens and delayed calls
    virtual void OnLateUpdate() {}              // after LateUpdate
    virtual void OnRender() {}                  // render phase, before OnGUI
    virtual void OnEndOfFrame() {}
    virtual void OnSceneUnloaded() {}           // the non-surviving objects are gone
};

// The one place that orders the engine's systems: within every phase of the frame they step in this
// order, whichever was made first. A headless run keeps it with its silent twins (scripted input, no
// audio device, no renderer). A system missing here steps after these, in the order it was made.
class InputSystem;
class UISystem;
class SdkRuntime;
class AdNetwork;
class PhysicsWorld;
class NavSystem;
class AnimationSystem;
namespace tween_detail {
class TweenSystem;
}
class AudioSystem;
class VisualSystem;
class Pool;
class Renderer;
template <class... Systems> struct EngineSystemList {
    template <class T> static constexpr int RankOf() {
        int rank = 0, found = static_cast<int>(sizeof...(Systems));
        ((std::is_same_v<T, Systems> && found == static_cast<int>(sizeof...(Systems)) ? found = rank : 0, ++rank), ...);
        return found;
    }
};
using EngineSystemOrder = EngineSystemList<
    InputSystem,                                 // input
    UISystem,                                    // UI
    SdkRuntime, AdNetwork,                       // services
    PhysicsWorld,                                // physics
    NavSystem,                                   // navigation
    AnimationSystem, tween_detail::TweenSystem,  // animation
    AudioSystem,                                 // audio
    VisualSystem, Pool,                          // visuals
    Renderer>;                                   // render
static_assert(EngineSystemOrder::RankOf<InputSystem>() == 0 && EngineSystemOrder::RankOf<Renderer>() == 11,
              "the declared order names each system once");

// An asynchronous scene load; progress halts at 0.9 until activation is allowed.
struct AsyncOperation {
    std::string sceneName;
    float progress = 0;
    bool isDone = false;
    bool allowSceneActivation = true;
};

struct SceneDefinition {
    std::string name;
    std::function<void()> build;  // main thread, at activation: creates the scene's objects
    // Optional heavy work on a worker thread before activation; reports 0..1 progress.
    std::function<void(std::atomic<float>& progress)> prepare;
};

class Engine {
public:
    static Engine& Get();
    // Drops every object, system and scene registration and resets the clock (tests, restarts).
    static void Reset();
    // A clean world in one call, for test fixtures and the balance lab: Reset, the engine generator's
    // start state, the headless screen, then every registered reset in the order registered.
    // The event-stream writer's outputs (file, console, capture, hash) are the run's wiring and stay.
    static void ResetAll();
    // Adds a reset of a static kept outside the engine (a singleton's Instance, an event bus, a pacing
    // counter) to ResetAll; registering the same function again does nothing. Any thread.
    static void RegisterReset(void (*reset)());

    GameObject& CreateObject(const std::string& name = "GameObject", Transform* parent = nullptr);
    void Destroy(GameObject& go);
    void Destroy(Component& c);
    void DontDestroyOnLoad(GameObject& go);

    GameObject* Find(const std::string& name) const;
    GameObject* FindWithTag(const std::string& tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) const;
    template <class T> T* FindObjectOfType(bool includeInactive = false) const {
        for (auto& o : objects_) {
            if (o->destroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
            if (auto* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& o : objects_) {
            if (o->destroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
            for (auto* t : o->GetComponents<T>()) out.push_back(t);
        }
        return out;
    }
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

    // The system of that type, created on first use and stepped at its place in EngineSystemOrder.
    template <class T> T& System() {
        auto key = std::type_index(typeid(T));
        for (auto& e : systems_)
            if (e.type == key) return static_cast<T&>(*e.system);
        // Constructing may create the systems this one needs; the place is found afterwards.
        auto made = std::make_unique<T>();
        T& ref = *made;
        AddSystem(key, EngineSystemOrder::RankOf<T>(), std::move(made));
        return ref;
    }
    // The systems as every phase steps them.
    std::vector<std::type_index> systemsInStepOrder() const;
    template <class T> T* FindSystem() {
        auto key = std::type_index(typeid(T));
        for (auto& e : systems_)
            if (e.type == key) return static_cast<T*>(e.system.get());
        return nullptr;
    }

    // Scenes
    void RegisterScene(SceneDefinition def);
    bool HasScene(const std::string& name) const { return scenes_.count(name) > 0; }
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    void LoadScene(const std::string& name);  // synchronous: activates at the end of this frame
    const std::string& activeScene() const { return activeScene_; }
    std::function<void(const std::string&)> onSceneLoaded;  // after a scene's builder ran
    // Headless runs wait for a load's worker at the end of the frame that started it, so the number of
    // frames a load takes never depends on the wall clock (a seeded run repeats exactly).
    bool waitForSceneWork = false;

    // Runs one frame of realDt seconds of wall time.
    void Frame(double realDt);
    // Delivers the application's focus, pause and quit notices to every behaviour.
    void SendApplicationPause(bool paused);
    void SendApplicationQuit();
    // Called by physics after each step, in a stable order.
    void SendTriggerEnter(Component& self, Collider& other) { SendTrigger(self.gameObject(), other, true); }
    void SendTriggerExit(Component& self, Collider& other) { SendTrigger(self.gameObject(), other, false); }
    void SendTrigger(GameObject& self, Collider& other, bool enter);

    // Internal, used by objects and behaviours.
    void RegisterBehaviour(Behaviour& b);
    // Runs Awake and OnEnable of behaviours added since the last flush (builders call it when done;
    // the engine does before every phase, after scene builders and after a pool spawn).
    void FlushAwake();
    void NoteWakeup() { ++wakeups_; }  // a behaviour ran its Awake/OnEnable step
    void AddCoroutine(Behaviour& owner, Coroutine&& c);
    void StopCoroutines(Behaviour& owner);
    void OnActiveChanged(GameObject& go, bool active);
    bool inFrame() const { return inFrame_; }

    ~Engine();

private:
    Engine();
    void Teardown();
    void MergeNewBehaviours();
    void RunStarts();
    template <class F> void ForEachBehaviour(F&& f);
    template <class F> void ForEachWithHook(int hook, F&& f);
    void StepCoroutines();
    void ProcessDestroyQueue();
    void ProcessSceneLoads();
    void ActivateScene(const SceneDefinition& def);
    void DestroyNow(GameObject& go);
    void MarkDestroyed(GameObject& go);

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Behaviour*> behaviours_;  // sorted by creation order
    std::vector<Behaviour*> newBehaviours_;
    // The same order, split by the per-frame hooks their types declare; and those not started yet.
    std::array<std::vector<Behaviour*>, 4> hookLists_;
    std::vector<Behaviour*> unstarted_;
    // A behaviour can only become ready to start by waking (Awake or OnEnable): the start pass is skipped
    // while none has woken since it last ran, so a pool's idle behaviours cost the frames nothing.
    uint64_t wakeups_ = 0, wakeupsAtStartPass_ = ~uint64_t{0};
    std::vector<Ref<Behaviour>> pendingAwake_;
    bool flushing_ = false;
    std::vector<std::unique_ptr<CoroutineRecord>> coroutines_;
    std::vector<GameObject*> destroyQueue_;
    std::vector<Component*> destroyComponentQueue_;
    // Working lists of a destruction pass, kept so that their room outlives it.
    std::vector<GameObject*> destroyBatch_, destroyStack_, doomed_;
    std::vector<Component*> destroyComponentBatch_, doomedComponents_;
    struct SystemEntry {
        std::type_index type;
        int rank;        // place in EngineSystemOrder
        uint32_t made;   // how many systems were made before it
        std::unique_ptr<EngineSystem> system;
    };
    void AddSystem(std::type_index type, int rank, std::unique_ptr<EngineSystem> system);
    template <class Hook> void StepSystems(Hook&& hook);
    std::vector<SystemEntry> systems_;  // by rank, then by first use
    uint32_t systemsMade_ = 0;
    static constexpr size_t kNotStepping = static_cast<size_t>(-1);
    size_t stepping_ = kNotStepping;  // the system a phase is stepping
    std::map<std::string, SceneDefinition> scenes_;
    struct PendingLoad {
        std::shared_ptr<AsyncOperation> op;
        std::shared_ptr<std::atomic<float>> prepProgress;
        std::shared_ptr<std::atomic<bool>> prepDone;
        std::thread worker;
        // A build without threads runs the preparation on the main thread, a frame after the request.
        std::function<void(std::atomic<float>&)> prepareHere;
        bool prepareDue = false;
    };
    std::vector<PendingLoad> loads_;
    std::string activeScene_;
    uint64_t nextId_ = 1;
    double fixedAccumulator_ = 0;
    bool inFrame_ = false;
    bool behavioursDirty_ = false;
};

// Shorthands with the engine's usual names.
inline GameObject& Instantiate(const std::string& name, Transform* parent = nullptr) {
    return Engine::Get().CreateObject(name, parent);
}
inline void Destroy(GameObject& go) { Engine::Get().Destroy(go); }
inline void Destroy(Component& c) { Engine::Get().Destroy(c); }
