#pragma once
// Timed routines as C++20 coroutines, owned by a Behaviour and stepped once per frame.
//   Coroutine Blink() { while (true) { co_await WaitForSeconds(0.5f); ... } }
//   StartCoroutine(Blink());
#include <coroutine>
#include <cstddef>
#include <functional>
#include <memory>

#include "platform/core/object.h"

// Coroutine frames and their records come and go every few frames; freed blocks are kept per size
// class (per thread) and handed out again, so routines started in play reach no heap allocator.
namespace frame_recycler {
void* Allocate(std::size_t size);
void Free(void* p, std::size_t size) noexcept;
}  // namespace frame_recycler

struct NextFrame {};
struct WaitForSeconds { float seconds; };          // scaled time: stops while paused
struct WaitForSecondsRealtime { float seconds; };  // wall time
// GCC 12 destroys temporaries of a co_await operand twice, so a predicate that captures anything
// goes into a named wait first:  WaitUntil ready{[this] { return done; }};  co_await std::move(ready);
struct WaitUntil { std::function<bool()> predicate; };
struct WaitWhile { std::function<bool()> predicate; };

class Coroutine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    enum class WaitKind { None, Frame, Scaled, Real, Until, While, Child };
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double resumeAt = 0;
        std::function<bool()> predicate;
        Handle child;  // nested routine this one waits for (owned)
        bool failed = false;

        static void* operator new(std::size_t size) { return frame_recycler::Allocate(size); }
        static void operator delete(void* p, std::size_t size) noexcept { frame_recycler::Free(p, size); }

        Coroutine get_return_object() { return Coroutine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        std::suspend_always await_transform(NextFrame);
        std::suspend_always await_transform(WaitForSeconds w);
        std::suspend_always await_transform(WaitForSecondsRealtime w);
        std::suspend_always await_transform(WaitUntil&& w);
        std::suspend_always await_transform(WaitWhile&& w);
        std::suspend_always await_transform(Coroutine&& c);
        ~promise_type();
    };

    Coroutine() = default;
    explicit Coroutine(Handle h) : h_(h) {}
    Coroutine(Coroutine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Coroutine& operator=(Coroutine&& o) noexcept;
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;
    ~Coroutine();

    Handle Release() { auto h = h_; h_ = {}; return h; }
    bool valid() const { return static_cast<bool>(h_); }

    // Resumes the innermost routine if its wait is over; returns true once the whole routine is done.
    static bool Step(Handle h);

private:
    Handle h_;
};

struct CoroutineRecord {
    Coroutine::Handle handle;
    const Behaviour* ownerRaw = nullptr;
    Ref<Behaviour> owner;
    bool stopped = false;
    ~CoroutineRecord();
    static void* operator new(std::size_t size) { return frame_recycler::Allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { frame_recycler::Free(p, size); }
};
