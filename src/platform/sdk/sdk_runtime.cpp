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
    // A fetch in flight is abandoned: its thread ends on its own once the fetch's deadline passes.
    {
        std::lock_guard lock(work_->mutex);
        work_->stop = true;
        work_->queue.clear();
    }
    work_->cv.notify_all();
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
        RunWork([done, work = std::move(work)] {
            try {
                work();
            } catch (...) {
                // Work reports through what it fills in; an escaped exception leaves that as it was.
            }
            done->store(true);
        });
    }
}

void SdkRuntime::RunWork(std::function<void()> fn) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    fn();  // a build without threads runs the work in place
    return;
#endif
    std::shared_ptr<WorkQueue> q = work_;
    {
        std::lock_guard lock(q->mutex);
        q->queue.push_back(std::move(fn));
    }
    q->cv.notify_all();
    if (workThreadStarted_) return;
    workThreadStarted_ = true;
    // Detached: it holds only the queue, so the runtime may go while a fetch still waits on the network.
    std::thread([q] {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(q->mutex);
                q->cv.wait(lock, [&] { return q->stop || !q->queue.empty(); });
                if (q->stop) return;
                job = std::move(q->queue.front());
                q->queue.pop_front();
            }
            job();
        }
    }).detach();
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
            // A job whose slow work was already waited for once steps aside until it is done.
            auto it = jobs_.end();
            for (auto j = jobs_.begin(); j != jobs_.end(); ++j) {
                if (j->due > now || (j->waited && !j->workDone->load())) continue;
                if (it == jobs_.end() || j->due < it->due || (j->due == it->due && j->seq < it->seq)) it = j;
            }
            if (it == jobs_.end()) break;
            if (!it->workDone->load()) {
                // Fast work is waited for briefly once, so it arrives in the same frame on every run; slow
                // work (a server that takes its time) never holds the frame: it arrives when it is done.
                it->waited = true;
                auto done = it->workDone;
                lock.unlock();
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWorkWaitMs);
                while (!done->load() && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                continue;
            }
            job = std::move(*it);
            jobs_.erase(it);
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
