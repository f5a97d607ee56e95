/*
 * Owns the scene's objects and the systems, and drives them through a fixed sequence of phases
 * each frame. A new behaviour is queued, woken by FlushAwake, merged into the ordered lists, given
 * Start by RunStarts, and only then visited by the per-frame hooks. Destroy only marks and queues;
 * ProcessDestroyQueue runs the hooks and frees storage near the end of the frame. Scene loads come
 * last, so activation happens when no phase is walking the lists. User code may create, destroy or
 * stop things at nearly any point, which is why many loops go by index and removals are deferred.
 */
#include "platform/core/engine.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "platform/core/coroutine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/ui/ui_types.h"

namespace {
// A function-local static is built on first use, so the engine can be asked for during static
// initialisation.
std::unique_ptr<Engine>& Slot() {
    static std::unique_ptr<Engine> engine;
    return engine;
}
Engine* g_current = nullptr;

struct ResetHooks {
    std::mutex mutex;
    std::vector<void (*)()> hooks;
};
ResetHooks& Hooks() {
    static ResetHooks h;
    return h;
}
}  // namespace

Engine& Engine::Get() {
    if (!g_current) {
        Slot().reset(new Engine());
        g_current = Slot().get();
    }
    return *g_current;
}

void Engine::Reset() {
    // Runs while g_current is still set, so hooks that call Get() during teardown reach this
    // engine and do not create a second one.
    if (g_current) g_current->Teardown();
    Slot().reset();
    g_current = nullptr;
    Time::time = 0;
    Time::timeAsDouble = 0;
    Time::deltaTime = 0;
    Time::unscaledDeltaTime = 0;
    Time::unscaledTime = 0;
    Time::realtimeSinceStartup = 0;
    Time::timeScale = 1;
    Time::fixedDeltaTime = 0.02f;
    Time::fixedTime = 0;
    Time::fixedUnscaledTime = 0;
    Time::frameCount = 0;
    Time::inFixedTimeStep = false;
    Application::targetFrameRate = -1;
    Application::quitRequested = false;
    Application::quitCode = 0;
}

void Engine::RegisterReset(void (*reset)()) {
    if (!reset) return;
    auto& h = Hooks();
    std::lock_guard lock(h.mutex);
    // A linear search over a vector keeps the hooks in registration order, which is the order
    // ResetAll runs them in.
    if (std::find(h.hooks.begin(), h.hooks.end(), reset) == h.hooks.end()) h.hooks.push_back(reset);
}

void Engine::ResetAll() {
    // Objects go first: their OnDestroy may still reach the statics the hooks clear.
    Reset();
    Random::ResetState();
    Screen::width = 540;
    Screen::height = 960;
    Screen::dpi = 160;
    std::vector<void (*)()> hooks;
    {
        auto& h = Hooks();
        // The mutex is not recursive, so the lock ends before the hooks run. A hook registered
        // during the loop is first called by the next ResetAll.
        std::lock_guard lock(h.mutex);
        hooks = h.hooks;  // a hook may register another
    }
    for (auto* reset : hooks) reset();
}

Engine::Engine() {
    // The queue and the batch swap every frame that destroys: both start with room for a busy frame.
    constexpr size_t kDestroyRoom = 256;
    destroyQueue_.reserve(kDestroyRoom);
    destroyBatch_.reserve(kDestroyRoom);
}

void Engine::AddSystem(std::type_index type, int rank, std::unique_ptr<EngineSystem> system) {
    // upper_bound lands after entries of equal rank, so systems sharing a rank stay in the order
    // they were made.
    auto at = std::upper_bound(systems_.begin(), systems_.end(), rank,
                               [](int r, const SystemEntry& e) { return r < e.rank; });
    size_t index = static_cast<size_t>(at - systems_.begin());
    // Inserting at or before the system being stepped pushes that system one place on, and the
    // index must follow it or it would be stepped twice. With index 4 stepping and an insert at 2,
    // the index becomes 5.
    systems_.insert(at, SystemEntry{type, rank, systemsMade_++, std::move(system)});
    // A system made while a phase steps the systems is stepped in that phase only if it sits after the
    // one stepping, as when systems were kept in the order they were made.
    if (stepping_ != kNotStepping && index <= stepping_) ++stepping_;
}

std::vector<std::type_index> Engine::systemsInStepOrder() const {
    std::vector<std::type_index> out;
    for (auto& e : systems_) out.push_back(e.type);
    return out;
}

template <class Hook>
void Engine::StepSystems(Hook&& hook) {
    // The index is a member so that AddSystem can correct it, and the size is read again each time
    // so that a system added further on is reached. Phases must not nest, since they share this
    // one index.
    for (stepping_ = 0; stepping_ < systems_.size(); ++stepping_) hook(*systems_[stepping_].system);
    stepping_ = kNotStepping;
}

Engine::~Engine() {
    // After Reset both lists are already empty and this does nothing; it serves an engine
    // destroyed without a Reset.
    if (!objects_.empty() || !systems_.empty()) Teardown();
}

void Engine::Teardown() {
    // Destroying a std::thread that is still joinable ends the program, so the workers are waited
    // for before the loads are cleared.
    for (auto& l : loads_)
        if (l.worker.joinable()) l.worker.join();
    loads_.clear();
    // Every object goes, as at the end of the app; systems outlive the objects that use them.
    for (auto& o : objects_)
        if (!o->destroyed() && !o->transform().parent()) Destroy(*o);
    ProcessDestroyQueue();
    // Suspended frames are destroyed while the objects that their locals may refer to still exist.
    coroutines_.clear();
    objects_.clear();
    behaviours_.clear();
    newBehaviours_.clear();
    for (auto& l : hookLists_) l.clear();
    unstarted_.clear();
    pendingAwake_.clear();
    // Systems go in the reverse of the order they were made: one may still reach those it made.
    while (!systems_.empty()) {
        auto last = std::max_element(systems_.begin(), systems_.end(),
                                     [](const SystemEntry& a, const SystemEntry& b) { return a.made < b.made; });
        // The entry leaves the list before its system is destroyed, so a lookup made from the
        // destructor does not find the dying system. The loop tests for empty again, so a system
        // made meanwhile is taken down too.
        std::unique_ptr<EngineSystem> gone = std::move(last->system);
        systems_.erase(last);
        gone.reset();
    }
    scenes_.clear();
}

GameObject& Engine::CreateObject(const std::string& name, Transform* parent) {
    auto go = std::unique_ptr<GameObject>(new GameObject(name));
    go->id_ = nextId_++;
    // Taken before the pointer is moved into the list. The object lives on the heap, so the
    // reference stays good when the vector grows.
    GameObject& ref = *go;
    objects_.push_back(std::move(go));
    if (parent) ref.transform().SetParent(parent, false);
    return ref;
}

// Marks the whole subtree at once, so lookups skip it from now on, while the memory stays until
// ProcessDestroyQueue. A child destroyed earlier is passed over.
void Engine::MarkDestroyed(GameObject& go) {
    if (go.destroyed()) return;
    for (auto* c : go.transform().children()) MarkDestroyed(c->gameObject());
    go.life_.Kill();
    go.transform_.life_.Kill();
    for (auto& c : go.components_) c->life_.Kill();
}

void Engine::Destroy(GameObject& go) {
    if (go.destroyed()) return;
    MarkDestroyed(go);
    // Only the top of the subtree is queued; ProcessDestroyQueue walks down to the children
    // itself.
    destroyQueue_.push_back(&go);
}

void Engine::Destroy(Component& c) {
    if (c.destroyed()) return;
    // A transform cannot go alone: destroying it destroys its object.
    if (&c == &c.gameObject().transform()) {
        Destroy(c.gameObject());
        return;
    }
    c.life_.Kill();
    c.gameObject().TouchComponents();
    destroyComponentQueue_.push_back(&c);
}

void Engine::DontDestroyOnLoad(GameObject& go) {
    GameObject* root = &go;
    while (root->transform().parent()) root = &root->transform().parent()->gameObject();
    // The mark goes on the topmost ancestor because scene activation looks at roots only.
    root->dontDestroyOnLoad_ = true;
}

GameObject* Engine::Find(const std::string& name) const {
    for (auto& o : objects_)
        if (!o->destroyed() && o->activeInHierarchy() && o->name == name) return o.get();
    return nullptr;
}

GameObject* Engine::FindWithTag(const std::string& tag) const {
    for (auto& o : objects_)
        if (!o->destroyed() && o->activeInHierarchy() && o->tag == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->destroyed() && o->activeInHierarchy() && o->tag == tag) out.push_back(o.get());
    return out;
}

// ---- behaviours

void Engine::RegisterBehaviour(Behaviour& b) {
    // Two queues for two purposes: this one feeds the ordered lists in MergeNewBehaviours, the
    // other feeds FlushAwake and holds Refs, which can turn null if the behaviour goes first.
    newBehaviours_.push_back(&b);
    pendingAwake_.emplace_back(&b);
}

void Engine::FlushAwake() {
    // A flush asked for from inside an Awake returns at once; the outer loop reads the size again
    // on each turn and so reaches behaviours added meanwhile.
    if (flushing_) return;
    flushing_ = true;
    for (size_t i = 0; i < pendingAwake_.size(); ++i) {
        Behaviour* b = pendingAwake_[i].get();
        // A behaviour on an inactive object is skipped and then dropped by the clear below. It is
        // told later through OnActiveChanged, when its object becomes active.
        if (!b || b->awoken_ || !b->gameObject().activeInHierarchy()) continue;
        b->RunAwakeAndEnable();
    }
    pendingAwake_.clear();
    flushing_ = false;
}

void Engine::OnActiveChanged(GameObject& go, bool active) {
    // Goes by index because the callbacks may add components to this same object.
    for (size_t i = 0; i < go.components_.size(); ++i) {
        Component* c = go.components_[i].get();
        if (c->destroyed()) continue;
        if (auto* b = dynamic_cast<Behaviour*>(c)) {
            // Behaviours still waiting for their first flush get Awake from it, in creation order.
            if (!b->awoken_ && active && flushing_ == false &&
                std::any_of(pendingAwake_.begin(), pendingAwake_.end(), [&](const Ref<Behaviour>& r) { return r.get() == b; }))
                continue;
        }
        // While a flush is running its loop may already have passed this behaviour's entry, so the
        // change is delivered directly and not left to the flush.
        c->OnObjectActiveChanged(active);
    }
}

void Engine::MergeNewBehaviours() {
    if (newBehaviours_.empty()) return;
    // Sorting is needed only if a newcomer's order is below one before it. After a last order of
    // 7, newcomers 8 and 9 are simply appended, while a 5 makes each list be sorted again.
    bool appendOnly = true;
    uint64_t last = behaviours_.empty() ? 0 : behaviours_.back()->order_;
    for (auto* b : newBehaviours_) {
        if (b->order_ < last) appendOnly = false;
        last = std::max(last, b->order_);
    }
    auto byOrder = [](const Behaviour* a, const Behaviour* b) { return a->order_ < b->order_; };
    auto add = [&](std::vector<Behaviour*>& list, auto&& pick) {
        for (Behaviour* b : newBehaviours_)
            if (pick(*b)) list.push_back(b);
        if (!appendOnly) std::stable_sort(list.begin(), list.end(), byOrder);
    };
    add(behaviours_, [](const Behaviour&) { return true; });
    // Bit h of hooks_ selects list h. Frame reads them as 0 for FixedUpdate, 1 for Update, 2 for
    // LateUpdate and 3 for OnGUI.
    for (int h = 0; h < 4; ++h) add(hookLists_[static_cast<size_t>(h)], [h](const Behaviour& b) { return (b.hooks_ >> h) & 1; });
    add(unstarted_, [](const Behaviour& b) { return !b.started_; });
    newBehaviours_.clear();
}

// Wakes, merges, then starts, in that order: Start needs a behaviour that is awake and already in
// unstarted_. One created inside a Start is woken by the last flush but gets its own Start in a
// later pass. The wake-up count begins different from its saved value, so the first pass always
// runs.
void Engine::RunStarts() {
    FlushAwake();
    MergeNewBehaviours();
    bool anyStarted = false;
    if (wakeups_ != wakeupsAtStartPass_) {
        wakeupsAtStartPass_ = wakeups_;  // wakings during the pass make the next one run
        for (size_t i = 0; i < unstarted_.size(); ++i) {
            Behaviour* b = unstarted_[i];
            if (b->started_ || !b->awoken_ || !b->isActiveAndEnabled()) continue;
            b->started_ = true;
            anyStarted = true;
            b->Start();
        }
    }
    // Removal waits until the loop is over, so that the indices hold while Start methods run.
    if (anyStarted) std::erase_if(unstarted_, [](const Behaviour* b) { return b->started_; });
    FlushAwake();
}

template <class F>
void Engine::ForEachBehaviour(F&& f) {
    // The count is fixed at the start, so behaviours added during the pass are not visited in it;
    // the second bound guards against the list getting shorter.
    size_t n = behaviours_.size();
    for (size_t i = 0; i < n && i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (!b->started_ || !b->isActiveAndEnabled()) continue;
        f(*b);
    }
}

// Behaviours whose type leaves the hook to the base class are not visited at all.
template <class F>
void Engine::ForEachWithHook(int hook, F&& f) {
    const std::vector<Behaviour*>& list = hookLists_[static_cast<size_t>(hook)];
    size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        Behaviour* b = list[i];
        if (!b->started_ || !b->isActiveAndEnabled()) continue;
        f(*b);
    }
}

void Engine::SendApplicationPause(bool paused) {
    ForEachBehaviour([&](Behaviour& b) { b.OnApplicationPause(paused); });
}

void Engine::SendApplicationQuit() {
    ForEachBehaviour([&](Behaviour& b) { b.OnApplicationQuit(); });
}

void Engine::SendTrigger(GameObject& go, Collider& other, bool enter) {
    // Unlike the per-frame passes, this does not test started_, so a trigger notice can arrive
    // before Start.
    const uint8_t hook = enter ? Behaviour::kOnTriggerEnter : Behaviour::kOnTriggerExit;
    for (size_t i = 0; i < go.components().size(); ++i) {
        Behaviour* b = go.components()[i]->behaviour_;
        if (!b || !(b->hooks_ & hook) || !b->isActiveAndEnabled()) continue;
        if (enter) b->OnTriggerEnter(other);
        else b->OnTriggerExit(other);
    }
}

// ---- coroutines

void Engine::AddCoroutine(Behaviour& owner, Coroutine&& c) {
    if (!c.valid()) return;
    // When refused, the routine is not released from c, whose destructor frees the frame.
    if (owner.destroyed() || !owner.gameObject().activeInHierarchy()) {
        Log::Warning("coroutine not started: {} is inactive", owner.name());
        return;
    }
    auto rec = std::make_unique<CoroutineRecord>();
    rec->handle = c.Release();
    rec->ownerRaw = &owner;
    rec->owner.Reset(&owner);
    // The body runs up to its first wait right here, inside the caller. If it finishes, the
    // record's destructor frees the frame and the list never sees it.
    if (Coroutine::Step(rec->handle)) return;  // finished before its first wait
    coroutines_.push_back(std::move(rec));
}

// Only marks the records, since a routine may stop its owner's routines while it is itself being
// stepped; erasing would destroy a running frame and shift the list under StepCoroutines.
void Engine::StopCoroutines(Behaviour& owner) {
    for (auto& r : coroutines_)
        if (r->ownerRaw == &owner) r->stopped = true;
}

void Engine::StepCoroutines() {
    // Routines started during this pass have already run to their first wait, so they are left for
    // the next one.
    size_t n = coroutines_.size();
    for (size_t i = 0; i < n; ++i) {
        // Refers to the record on the heap, not to the vector's slot, so it survives growth of the
        // list during Step.
        CoroutineRecord& r = *coroutines_[i];
        if (r.stopped) continue;
        Behaviour* owner = r.owner.get();
        // Deactivating the object ends its routines for good; they do not continue when it becomes
        // active again. Disabling only the behaviour does not stop them, as just the object is
        // tested.
        if (!owner || !owner->gameObject().activeInHierarchy()) {
            r.stopped = true;
            continue;
        }
        if (Coroutine::Step(r.handle)) r.stopped = true;
    }
    std::erase_if(coroutines_, [](const std::unique_ptr<CoroutineRecord>& r) { return r->stopped; });
}

// ---- destruction

void Engine::ProcessDestroyQueue() {
    if (destroyQueue_.empty() && destroyComponentQueue_.empty()) return;
    // Hooks first (they may destroy more), then storage.
    std::vector<GameObject*>& doomed = doomed_;
    std::vector<Component*>& doomedComponents = doomedComponents_;
    doomed.clear();
    doomedComponents.clear();
    // Repeats until both queues are empty, because the hooks run inside may destroy further
    // objects and components.
    while (!destroyQueue_.empty() || !destroyComponentQueue_.empty()) {
        std::vector<GameObject*>& q = destroyBatch_;
        q.clear();
        // Swapping leaves an empty queue for new requests, so the batch being walked does not
        // change. Both vectors keep their capacity.
        q.swap(destroyQueue_);
        for (GameObject* go : q) {
            std::vector<GameObject*>& stack = destroyStack_;
            stack.assign(1, go);
            // Depth first with an explicit stack, an object before its children and the last child
            // first: A with children B and C is visited as A, C, B.
            while (!stack.empty()) {
                GameObject* g = stack.back();
                stack.pop_back();
                doomed.push_back(g);
                for (auto* ch : g->transform().children()) stack.push_back(&ch->gameObject());
                for (size_t i = 0; i < g->components_.size(); ++i) {
                    auto* b = dynamic_cast<Behaviour*>(g->components_[i].get());
                    if (!b) continue;
                    StopCoroutines(*b);
                    b->RunDisableAndDestroy();
                }
            }
        }
        std::vector<Component*>& cq = destroyComponentBatch_;
        cq.clear();
        cq.swap(destroyComponentQueue_);
        for (Component* c : cq) {
            doomedComponents.push_back(c);
            if (auto* b = dynamic_cast<Behaviour*>(c)) {
                StopCoroutines(*b);
                b->RunDisableAndDestroy();
            }
        }
    }
    // Frames go before the storage of their owners. A stopped record whose owner still lives is
    // left for StepCoroutines to erase.
    std::erase_if(coroutines_, [](const std::unique_ptr<CoroutineRecord>& r) { return r->stopped && !r->owner; });
    auto dead = [](const Behaviour* b) { return b->destroyed(); };
    // These lists hold raw pointers and the test reads the behaviour, so they must be purged
    // before the components are freed below.
    std::erase_if(behaviours_, dead);
    std::erase_if(newBehaviours_, dead);
    for (auto& l : hookLists_) std::erase_if(l, dead);
    std::erase_if(unstarted_, dead);
    for (Component* c : doomedComponents) {
        GameObject& owner = c->gameObject();
        if (owner.destroyed()) continue;  // goes with its object
        std::erase_if(owner.components_, [&](const std::unique_ptr<Component>& p) { return p.get() == c; });
        owner.TouchComponents();
    }
    for (GameObject* g : doomed) {
        Transform& t = g->transform();
        // Only the top of a destroyed subtree can have a living parent, and only that parent's
        // child list must forget it; the inner links vanish with the objects.
        if (t.parent_ && !t.parent_->gameObject().destroyed()) {
            auto& sib = t.parent_->children_;
            sib.erase(std::remove(sib.begin(), sib.end(), &t), sib.end());
        }
    }
    // Frees the objects together with their components. The survivors keep their creation order,
    // on which Find and its relatives rely for the first match.
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyed(); });
}

// ---- scenes

void Engine::RegisterScene(SceneDefinition def) {
    // Copied first, because def is moved from in the next statement. Registering a name again
    // replaces the earlier definition.
    std::string name = def.name;
    scenes_[name] = std::move(def);
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName = name;
    auto it = scenes_.find(name);
    if (it == scenes_.end()) {
        Log::Error("scene '{}' is not registered", name);
        // An unknown scene gives an operation that is already finished, so a caller waiting for
        // isDone does not wait for ever; the active scene stays as it is.
        op->isDone = true;
        op->progress = 1;
        return op;
    }
    PendingLoad pl;
    pl.op = op;
    // Progress and completion are shared atomics because the worker writes them while the
    // PendingLoad itself may be moved about in the vector.
    pl.prepProgress = std::make_shared<std::atomic<float>>(0.f);
    pl.prepDone = std::make_shared<std::atomic<bool>>(false);
    if (it->second.prepare) {
        auto prep = it->second.prepare;
        auto prog = pl.prepProgress;
        auto done = pl.prepDone;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
        pl.prepareHere = prep;
#else
        // The thread captures copies, so it depends neither on the PendingLoad nor on the
        // registered definition. Completion is stored last, after the preparation has returned.
        pl.worker = std::thread([prep, prog, done] {
            prep(*prog);
            prog->store(1.f);
            done->store(true);
        });
#endif
    } else {
        pl.prepProgress->store(1.f);
        pl.prepDone->store(true);
    }
    loads_.push_back(std::move(pl));
    return op;
}

void Engine::LoadScene(const std::string& name) { LoadSceneAsync(name)->allowSceneActivation = true; }

void Engine::ProcessSceneLoads() {
    if (loads_.empty()) return;
    // Loads are handled strictly in the order asked for. One held back by allowSceneActivation
    // holds up those behind it.
    PendingLoad& pl = loads_.front();
    if (waitForSceneWork && pl.worker.joinable()) pl.worker.join();
    if (pl.prepareHere) {
        // The loading overlay draws one frame before the work holds the main thread.
        if (!std::exchange(pl.prepareDue, true)) return;
        // Counted in calls of this function: the first only sets prepareDue, the second does the
        // work and returns, the third can activate.
        auto prep = std::exchange(pl.prepareHere, nullptr);
        prep(*pl.prepProgress);
        pl.prepProgress->store(1.f);
        pl.prepDone->store(true);
        return;
    }
    float p = pl.prepProgress->load();
    // Preparation fills the first nine tenths: 0.5 reported shows as 0.45. The minimum keeps a
    // report above 1 from passing 0.9.
    pl.op->progress = std::min(0.9f, 0.9f * p);
    if (!pl.prepDone->load()) return;
    pl.op->progress = 0.9f;
    if (!pl.op->allowSceneActivation) return;
    if (pl.worker.joinable()) pl.worker.join();
    auto op = pl.op;
    // The entry is removed before activation because the scene's builder may ask for another load,
    // which can reallocate the vector and leave pl dangling. The copied op keeps the operation
    // alive.
    loads_.erase(loads_.begin());
    ActivateScene(scenes_.at(op->sceneName));
    // Set after activation, so code in the builder or in onSceneLoaded still sees isDone as false.
    op->progress = 1.f;
    op->isDone = true;
}

void Engine::ActivateScene(const SceneDefinition& def) {
    for (auto& o : objects_)
        if (!o->destroyed() && !o->transform().parent() && !o->dontDestroyOnLoad_) Destroy(*o);
    // Does not wait for the end of the frame: the old objects must be gone before the systems are
    // told so and before the builder creates new ones.
    ProcessDestroyQueue();
    StepSystems([](EngineSystem& s) { s.OnSceneUnloaded(); });
    activeScene_ = def.name;
    if (def.build) def.build();
    FlushAwake();
    if (onSceneLoaded) onSceneLoaded(def.name);
}

// ---- the frame

void Engine::Frame(double realDt) {
    inFrame_ = true;
    ++Time::frameCount;
    if (realDt < 0) realDt = 0;
    // Only game time is capped. With the default limit, a frame of 0.5 seconds advances scaled
    // time by about 0.333 at scale 1, while the realtime clock takes the full 0.5.
    double capped = std::min(realDt, static_cast<double>(Time::maximumDeltaTime));
    double scaled = capped * Time::timeScale;
    Time::unscaledDeltaTime = static_cast<float>(realDt);
    Time::realtimeSinceStartup += realDt;
    Time::unscaledTime = static_cast<float>(Time::realtimeSinceStartup);

    StepSystems([](EngineSystem& s) { s.OnInput(); });
    FlushAwake();

    // Fixed steps of scaled time, as many as have accumulated, at most maxFixedStepsPerFrame.
    fixedAccumulator_ += scaled;
    const double fdt = Time::fixedDeltaTime;
    int steps = 0;
    // With steps of 0.02, an accumulated 0.05 runs two steps and carries about 0.01 into the next
    // frame. The tiny tolerance keeps rounding from putting off a step that is due.
    while (fixedAccumulator_ + 1e-9 >= fdt && steps < Time::maxFixedStepsPerFrame) {
        fixedAccumulator_ -= fdt;
        Time::fixedTime += Time::fixedDeltaTime;
        Time::fixedUnscaledTime += Time::fixedDeltaTime;
        // Code in the step sees the fixed length as deltaTime; the frame's own value is written
        // after the loop. Time::time still holds the previous frame's value here.
        Time::deltaTime = Time::fixedDeltaTime;
        Time::inFixedTimeStep = true;
        RunStarts();
        ForEachWithHook(0, [](Behaviour& b) { b.FixedUpdate(); });
        FlushAwake();
        StepSystems([](EngineSystem& s) { s.OnFixedStep(Time::fixedDeltaTime); });
        Time::inFixedTimeStep = false;
        ++steps;
    }
    // When the step limit is reached, leftover time of a step or more is dropped. At the defaults,
    // eight steps use 0.16 of a 0.333 second frame and the remaining 0.17 or so is lost, so slow
    // frames cannot pile up work.
    if (steps == Time::maxFixedStepsPerFrame && fixedAccumulator_ >= fdt) fixedAccumulator_ = 0;  // no spiral

    // At a time scale of 0 this adds nothing, yet the phases below still run.
    Time::timeAsDouble += scaled;
    Time::time = static_cast<float>(Time::timeAsDouble);
    Time::deltaTime = static_cast<float>(scaled);

    // Also needed after the fixed loop: a frame may have had no fixed step, and behaviours made in
    // the last one still lack their Start.
    RunStarts();
    ForEachWithHook(1, [](Behaviour& b) { b.Update(); });
    FlushAwake();
    StepSystems([](EngineSystem& s) { s.OnUpdate(); });
    // Placed after Update and before tweens and LateUpdate, so routines see this frame's updates
    // and later phases see what the routines changed.
    StepCoroutines();
    StepSystems([](EngineSystem& s) { s.OnTweens(); });
    FlushAwake();
    ForEachWithHook(2, [](Behaviour& b) { b.LateUpdate(); });
    StepSystems([](EngineSystem& s) { s.OnLateUpdate(); });
    StepSystems([](EngineSystem& s) { s.OnRender(); });
    ForEachWithHook(3, [](Behaviour& b) { b.OnGUI(); });
    StepSystems([](EngineSystem& s) { s.OnEndOfFrame(); });
    // Comes after the last phase, so pointers to objects destroyed during the frame stay readable
    // until here.
    ProcessDestroyQueue();
    // A load requested this frame whose scene has no preparation, and no earlier load ahead of it,
    // can activate in this very call.
    ProcessSceneLoads();
    inFrame_ = false;
}
