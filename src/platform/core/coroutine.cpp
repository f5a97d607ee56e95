/*
 * Runs timed routines and recycles the memory of their frames. Awaiting something only records a
 * wait in the routine's promise and suspends; Step later tests that wait and resumes the body once
 * it is over. A routine awaited inside another belongs to the outer promise, so stepping or
 * destroying the outermost handle reaches the whole chain. Frame memory comes from thread-local
 * free lists, one per 64-byte size class, which are emptied when the thread ends.
 */
#include "platform/core/coroutine.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace frame_recycler {
namespace {
constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 32;  // blocks up to 2 KiB are kept; larger ones go straight back

// The link is written into the freed block itself, so keeping a block costs no extra memory.
struct FreeBlock {
    FreeBlock* next;
};

// Trivially destructible, so a frame freed during the thread's teardown still finds valid lists.
struct Lists {
    FreeBlock* head[kClasses];
    bool closed;
};
thread_local Lists tLists{};

// Gives the kept blocks back when the thread ends; later frees go straight to the allocator.
struct Drain {
    ~Drain() {
        tLists.closed = true;
        for (FreeBlock*& h : tLists.head)
            while (h) {
                // The link lies inside the block, so it is read before the block is deleted.
                FreeBlock* n = h->next;
                ::operator delete(static_cast<void*>(h));
                h = n;
            }
    }
};

Lists& ThreadLists() {
    // A function-local thread_local is built on the first call in each thread, which is what
    // registers its destructor; code touching the lists directly would not arrange the cleanup.
    thread_local Drain drain;
    return tLists;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRecycle = false;  // let the sanitizer see every frame's lifetime
#else
constexpr bool kRecycle = true;
#endif

// Rounds up to whole granules, counted from zero: 1 to 64 bytes give 0, 65 gives 1, 2048 gives 31.
// A size of 0 wraps round to a huge value and so takes the unpooled path.
std::size_t ClassOf(std::size_t size) { return (size + kGranule - 1) / kGranule - 1; }
}  // namespace

void* Allocate(std::size_t size) {
    std::size_t c = ClassOf(size);
    if (!kRecycle || c >= kClasses) return ::operator new(size);
    FreeBlock*& head = ThreadLists().head[c];
    if (FreeBlock* b = head) {
        head = b->next;
        return b;
    }
    // Allocates the full class size, so the block can later serve any request of its class: 100
    // bytes get 128.
    return ::operator new((c + 1) * kGranule);
}

// The size must fall in the same class as the one given to Allocate, since it alone picks the
// list. A block joins the list of the thread that frees it.
void Free(void* p, std::size_t size) noexcept {
    if (!p) return;
    std::size_t c = ClassOf(size);
    if (!kRecycle || c >= kClasses || tLists.closed) {
        ::operator delete(p);
        return;
    }
    auto* b = static_cast<FreeBlock*>(p);
    FreeBlock*& head = ThreadLists().head[c];
    b->next = head;
    head = b;
}
}  // namespace frame_recycler

namespace {
struct ChildAwaiter {
    bool ready;
    bool await_ready() const noexcept { return ready; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
};
}  // namespace

// Rethrows to learn the exception's type and swallows it after logging. The routine then reaches
// its final suspend point, so Step reports it as done.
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
    // Stored as an absolute time: 0.5 seconds awaited at 10.0 ends at 10.5.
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
    // From here the nested frame has no owner but this function, which must destroy it or store it
    // in child.
    Handle h = c.Release();
    if (!h) {
        wait = WaitKind::Frame;
        return {};
    }
    if (Coroutine::Step(h)) {
        h.destroy();
        // None also tells the loop at the end of Step to resume the parent without waiting for a
        // frame.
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

// A null or finished handle counts as done. A parent waiting for a nested routine steps that one
// first, and goes on in the same call when it finishes.
bool Coroutine::Step(Handle h) {
    if (!h || h.done()) return true;
    auto& p = h.promise();
    // A microsecond of tolerance, so rounding in the summed clock does not cost a wait one more
    // frame.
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
    // Cleared before resuming, because the body records its next wait while it runs; clearing
    // afterwards would erase it.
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
