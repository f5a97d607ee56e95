#pragma once
// Drives the service stand-ins: main-thread notices, timers on the engine's unscaled clock, and a
// worker thread whose results arrive on that clock too, so a headless run repeats exactly.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/engine.h"

class SdkRuntime : public EngineSystem {
public:
    // The live runtime; created as an engine system on first use, which can only be on the main
    // thread since the worker exists only inside a runtime.
    static SdkRuntime& Get() {
        if (SdkRuntime* rt = current_.load()) return *rt;
        return Engine::Get().System<SdkRuntime>();
    }
    // Any thread: the live runtime, or nullptr (after Engine::Reset, before first use).
    static SdkRuntime* Current() { return current_.load(); }

    SdkRuntime();
    ~SdkRuntime() override;

    // Any thread. Runs fn on the main thread at the start of the next frame.
    void Post(std::function<void()> fn);
    // Main thread. Runs fn on the main thread once `delay` unscaled seconds have passed.
    void After(double delay, std::function<void()> fn);
    // Main thread, or the worker inside an arrive step. Starts `work` at once on a thread of its own
    // (network and file reads); `delay` unscaled seconds later, and not before the work is done, runs
    // `arrive` on the worker while the main thread waits for it. `work` must not call the runtime or
    // log, and must hold what it uses by value: at exit a work still running is abandoned, not awaited.
    // The main thread waits for a due work at most once, briefly (kWorkWaitMs), so that fast work
    // arrives in the same frame on every run; slower work arrives at a later frame.
    void Async(double delay, std::function<void()> work, std::function<void()> arrive);
    static constexpr int kWorkWaitMs = 50;

    // The unscaled clock the stand-ins use (seconds; the engine's, simulated in headless runs).
    static double Now();

    void OnInput() override;

    bool workerThread() const { return std::this_thread::get_id() == workerId_; }

private:
    struct Job {
        double due;
        uint64_t seq;
        std::shared_ptr<std::atomic<bool>> workDone;
        std::function<void()> arrive;
        bool waited = false;  // the main thread has had its one brief wait for the work
    };
    // The thread that runs work; shared with it, so that it may outlive the runtime at exit.
    struct WorkQueue {
        std::mutex mutex;
        std::condition_variable cv;
        std::deque<std::function<void()>> queue;
        bool stop = false;
    };
    struct Timer {
        double due;
        uint64_t seq;
        std::function<void()> fn;
    };
    void RunOnWorker(std::function<void()> fn);  // enqueue
    void RunWork(std::function<void()> fn);
    void RunOnWorkerAndWait(std::function<void()> fn);
    void WorkerLoop();

    static inline std::atomic<SdkRuntime*> current_{nullptr};

    std::mutex mutex_;
    std::condition_variable cv_;      // worker queue and work-done notices
    std::deque<std::function<void()>> workerQueue_;
    std::vector<Job> jobs_;
    std::vector<std::function<void()>> posted_;
    std::vector<Timer> timers_;       // main thread only
    uint64_t seq_ = 0;
    double clock_ = 0;                // Now() at the last OnInput, for calls made on the worker
    bool stop_ = false;
    std::thread worker_;
    std::thread::id workerId_;
    std::shared_ptr<WorkQueue> work_ = std::make_shared<WorkQueue>();
    bool workThreadStarted_ = false;
};

// A multi-subscriber notice of a service stand-in; handlers are removed by the id Add returned.
template <class... A>
class SdkEvent {
public:
    using Handler = std::function<void(A...)>;
    int Add(Handler h) {
        std::lock_guard lock(mutex_);
        handlers_.emplace_back(++nextId_, std::move(h));
        return nextId_;
    }
    void Remove(int id) {
        std::lock_guard lock(mutex_);
        std::erase_if(handlers_, [id](const auto& p) { return p.first == id; });
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        handlers_.clear();
    }
    size_t size() const {
        std::lock_guard lock(mutex_);
        return handlers_.size();
    }
    // Handlers added or removed by a handler take effect from the next emit.
    void Emit(A... args) const {
        std::vector<std::pair<int, Handler>> copy;
        {
            std::lock_guard lock(mutex_);
            copy = handlers_;
        }
        for (auto& [id, h] : copy) h(args...);
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<int, Handler>> handlers_;
    int nextId_ = 0;
};

// The result of an asynchronous stand-in call. Continuations added with ContinueWith run on the
// worker thread, those added with ContinueWithOnMainThread on the main thread.
template <class T>
class SdkTask {
public:
    SdkTask() : s_(std::make_shared<State>()) {}

    bool IsCompleted() const {
        std::lock_guard lock(s_->m);
        return s_->done;
    }
    bool IsFaulted() const {
        std::lock_guard lock(s_->m);
        return s_->done && !s_->error.empty();
    }
    std::string Error() const {
        std::lock_guard lock(s_->m);
        return s_->error;
    }
    T Result() const {
        std::lock_guard lock(s_->m);
        return s_->result;
    }

    SdkTask& ContinueWith(std::function<void(SdkTask)> fn) { return Continue(std::move(fn), false); }
    SdkTask& ContinueWithOnMainThread(std::function<void(SdkTask)> fn) { return Continue(std::move(fn), true); }

    // Called by the stand-in that owns the task, on the worker thread (from an Async arrive step) or
    // the main thread: marks it done and runs or schedules its continuations.
    void Complete(T result, std::string error = {}) {
        std::vector<Cont> conts;
        {
            std::lock_guard lock(s_->m);
            if (s_->done) return;
            s_->done = true;
            s_->result = std::move(result);
            s_->error = std::move(error);
            conts.swap(s_->conts);
        }
        for (auto& c : conts) Dispatch(std::move(c));
    }

private:
    struct Cont {
        std::function<void(SdkTask)> fn;
        bool main;
    };
    struct State {
        mutable std::mutex m;
        bool done = false;
        T result{};
        std::string error;
        std::vector<Cont> conts;
    };

    SdkTask& Continue(std::function<void(SdkTask)> fn, bool main) {
        bool run = false;
        {
            std::lock_guard lock(s_->m);
            if (s_->done) run = true;
            else s_->conts.push_back({std::move(fn), main});
        }
        if (run) Dispatch({std::move(fn), main});
        return *this;
    }
    void Dispatch(Cont c) {
        SdkRuntime* rt = SdkRuntime::Current();
        if (!rt) return;  // the engine is gone: nobody is left to notify
        SdkTask self = *this;
        if (c.main) {
            rt->Post([fn = std::move(c.fn), self] { fn(self); });
        } else if (rt->workerThread()) {
            c.fn(self);
        } else {
            rt->Async(0, {}, [fn = std::move(c.fn), self] { fn(self); });
        }
    }

    std::shared_ptr<State> s_;
};

struct SdkUnit {};
