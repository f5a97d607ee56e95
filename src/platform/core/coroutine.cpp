#include "platform/core/coroutine.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace {
struct ChildAwaiter {
    bool ready;
    bool await_ready() const noexcept { return ready; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
};
}  // namespace

void Coroutine::promise_type::unhandled_exception() {
    failed = true;
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error("coroutine stopped by an exception: {}", e.what());
    } catch (...) {
        Log::Error("coroutine stopped by an unknown exception");
    }
}

std::suspend_always Coroutine::promise_type::await_transform(NextFrame) {
    wait = WaitKind::Frame;
    return {};
}
std::suspend_always Coroutine::promise_type::await_transform(WaitForSeconds w) {
    wait = WaitKind::Scaled;
    resumeAt = Time::timeAsDouble + w.seconds;
    return {};
}
std::suspend_always Coroutine::promise_type::await_transform(WaitForSecondsRealtime w) {
    wait = WaitKind::Real;
    resumeAt = Time::realtimeSinceStartup + w.seconds;
    return {};
}
std::suspend_always Coroutine::promise_type::await_transform(WaitUntil&& w) {
    wait = WaitKind::Until;
    predicate = std::move(w.predicate);
    return {};
}
std::suspend_always Coroutine::promise_type::await_transform(WaitWhile&& w) {
    wait = WaitKind::While;
    predicate = std::move(w.predicate);
    return {};
}

// A nested routine runs at once up to its first wait; the parent resumes when it finishes.
std::suspend_always Coroutine::promise_type::await_transform(Coroutine&& c) {
    Handle h = c.Release();
    if (!h) {
        wait = WaitKind::Frame;
        return {};
    }
    if (Coroutine::Step(h)) {
        h.destroy();
        wait = WaitKind::None;  // resumed by the next step
        return {};
    }
    child = h;
    wait = WaitKind::Child;
    return {};
}

Coroutine::promise_type::~promise_type() {
    if (child) child.destroy();
}

Coroutine& Coroutine::operator=(Coroutine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

Coroutine::~Coroutine() {
    if (h_) h_.destroy();
}

bool Coroutine::Step(Handle h) {
    if (!h || h.done()) return true;
    auto& p = h.promise();
    constexpr double kEps = 1e-6;
    switch (p.wait) {
        case WaitKind::None:
        case WaitKind::Frame:
            break;
        case WaitKind::Scaled:
            if (Time::timeAsDouble + kEps < p.resumeAt) return false;
            break;
        case WaitKind::Real:
            if (Time::realtimeSinceStartup + kEps < p.resumeAt) return false;
            break;
        case WaitKind::Until:
            if (!p.predicate || !p.predicate()) return false;
            break;
        case WaitKind::While:
            if (p.predicate && p.predicate()) return false;
            break;
        case WaitKind::Child:
            if (!Step(p.child)) return false;
            p.child.destroy();
            p.child = {};
            break;
    }
    p.wait = WaitKind::None;
    p.predicate = nullptr;
    h.resume();
    // A wait of None after resuming means a nested routine finished at once: keep going this frame.
    while (!h.done() && p.wait == WaitKind::None) h.resume();
    return h.done();
}

CoroutineRecord::~CoroutineRecord() {
    if (handle) handle.destroy();
}
