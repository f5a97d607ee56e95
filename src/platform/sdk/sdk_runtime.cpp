#include "platform/sdk/sdk_runtime.h"

#include <algorithm>
#include <chrono>

#include "platform/core/log.h"

namespace {
// Longest the main thread waits for a worker step; work is bounded by its own time-outs well below it.
constexpr auto kWorkerWait = std::chrono::seconds(15);
}  // namespace

SdkRuntime::SdkRuntime() : clock_(Now()) { current_.store(this); }

SdkRuntime::~SdkRuntime() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    cv_.notify_all();
    if (worker_.joinable()) worker_.join();
    SdkRuntime* self = this;
    current_.compare_exchange_strong(self, nullptr);
}

double SdkRuntime::Now() { return Time::realtimeSinceStartup; }

void SdkRuntime::Post(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(fn));
}

void SdkRuntime::After(double delay, std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    timers_.push_back({Now() + std::max(0.0, delay), ++seq_, std::move(fn)});
}

void SdkRuntime::Async(double delay, std::function<void()> work, std::function<void()> arrive) {
    auto done = std::make_shared<std::atomic<bool>>(!work);
    {
        std::lock_guard lock(mutex_);
        // On the worker (inside an arrive step) the engine clock belongs to the main thread: use its copy.
        double base = workerThread() ? clock_ : Now();
        jobs_.push_back({base + std::max(0.0, delay), ++seq_, done, std::move(arrive)});
    }
    if (work) {
        RunOnWorker([this, done, work = std::move(work)] {
            try {
                work();
            } catch (const std::exception& e) {
                Log::Error("[SdkRuntime] worker job failed: {}", e.what());
            }
            // Under the lock, so a waiter between its check and its sleep cannot miss it.
            {
                std::lock_guard lock(mutex_);
                done->store(true);
            }
            cv_.notify_all();
        });
    }
}

void SdkRuntime::RunOnWorker(std::function<void()> fn) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A build without threads runs the worker's steps in place, in the order they were asked for.
    fn();
    return;
#endif
    std::lock_guard lock(mutex_);
    if (!worker_.joinable()) {
        worker_ = std::thread([this] { WorkerLoop(); });
        workerId_ = worker_.get_id();
    }
    workerQueue_.push_back(std::move(fn));
    cv_.notify_all();
}

void SdkRuntime::RunOnWorkerAndWait(std::function<void()> fn) {
    auto finished = std::make_shared<std::atomic<bool>>(false);
    RunOnWorker([this, finished, fn = std::move(fn)] {
        try {
            fn();
        } catch (const std::exception& e) {
            Log::Error("[SdkRuntime] worker continuation failed: {}", e.what());
        }
        {
            std::lock_guard lock(mutex_);
            finished->store(true);
        }
        cv_.notify_all();
    });
    std::unique_lock lock(mutex_);
    if (!cv_.wait_for(lock, kWorkerWait, [&] { return finished->load(); }))
        Log::Error("[SdkRuntime] a worker continuation is still running after {} s", kWorkerWait.count());
}

void SdkRuntime::WorkerLoop() {
    for (;;) {
        std::function<void()> fn;
        {
            std::unique_lock lock(mutex_);
            cv_.wait(lock, [&] { return stop_ || !workerQueue_.empty(); });
            if (stop_) return;
            fn = std::move(workerQueue_.front());
            workerQueue_.pop_front();
        }
        fn();
    }
}

void SdkRuntime::OnInput() {
    const double now = Now();
    {
        std::lock_guard lock(mutex_);
        clock_ = now;
    }

    // Worker results that are due, in the order they were started.
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            auto it = std::min_element(jobs_.begin(), jobs_.end(), [](const Job& a, const Job& b) {
                return a.due != b.due ? a.due < b.due : a.seq < b.seq;
            });
            if (it == jobs_.end() || it->due > now) break;
            job = std::move(*it);
            jobs_.erase(it);
            if (!cv_.wait_for(lock, kWorkerWait, [&] { return job.workDone->load(); })) {
                Log::Error("[SdkRuntime] a worker job is still running after {} s; its result comes later",
                           kWorkerWait.count());
                job.due = now + 1.0;
                jobs_.push_back(std::move(job));
                break;
            }
        }
        if (job.arrive) RunOnWorkerAndWait(std::move(job.arrive));
    }

    // Main-thread timers; one added by a timer that is already due waits for the next frame.
    std::vector<Timer> due;
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->due <= now) {
            due.push_back(std::move(*it));
            it = timers_.erase(it);
        } else {
            ++it;
        }
    }
    std::sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    for (auto& t : due) t.fn();

    std::vector<std::function<void()>> posted;
    {
        std::lock_guard lock(mutex_);
        posted.swap(posted_);
    }
    for (auto& fn : posted) fn();
}
