/*
 * Hides the callable's type behind two function pointers: call_ invokes the object in buffer_,
 * manage_ moves or destroys it. The two are set and cleared together, so they are either both null
 * (empty) or both match the live object in the buffer. Moving and assigning go through Reset and
 * TakeFrom, in that order, because TakeFrom does not destroy what the buffer held.
 */
#pragma once
// A move-only callable kept inside the object itself: storing one never touches the heap, so it can be
// set every frame. A callable larger than the room given fails to compile instead of allocating.
//   InlineFunction<void(), 64> done = [self = Ref<Behaviour>(this)] { ... };
//   if (done) done();
#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

template <class Signature, std::size_t Capacity = 64>
class InlineFunction;

namespace inline_function_detail {
template <class T> struct IsStdFunction : std::false_type {};
template <class S> struct IsStdFunction<std::function<S>> : std::true_type {};
}  // namespace inline_function_detail

template <class R, class... A, std::size_t Capacity>
class InlineFunction<R(A...), Capacity> {
    template <class T> using IsStdFunction = inline_function_detail::IsStdFunction<T>;

public:
    static constexpr std::size_t kCapacity = Capacity;

    InlineFunction() noexcept = default;
    InlineFunction(std::nullptr_t) noexcept {}

    // The constraint keeps InlineFunction itself out, so a move picks the move constructor instead
    // of wrapping one InlineFunction in another.
    template <class F, class D = std::decay_t<F>,
              class = std::enable_if_t<!std::is_same_v<D, InlineFunction> && std::is_invocable_r_v<R, D&, A...>>>
    InlineFunction(F&& f) {
        static_assert(sizeof(D) <= Capacity, "the callable needs more room than this InlineFunction keeps");
        static_assert(alignof(D) <= alignof(std::max_align_t), "the callable is over-aligned");
        // The move operations are noexcept, so a throwing move would end the program.
        static_assert(std::is_nothrow_move_constructible_v<D>, "the callable must move without throwing");
        // A null function pointer or an empty std::function makes an empty InlineFunction.
        if constexpr (std::is_pointer_v<D> || std::is_member_pointer_v<D> || IsStdFunction<D>::value) {
            // Leaves both pointers null and constructs nothing, so there is nothing to destroy
            // later.
            if (f == nullptr) return;
        }
        ::new (static_cast<void*>(buffer_)) D(std::forward<F>(f));
        call_ = [](void* p, A&&... args) -> R { return std::invoke(*static_cast<D*>(p), std::forward<A>(args)...); };
        // With a target it move-constructs there and then destroys the source; with null it only
        // destroys.
        manage_ = [](void* self, void* to) noexcept {
            D* d = static_cast<D*>(self);
            if (to) ::new (to) D(std::move(*d));
            d->~D();
        };
    }

    InlineFunction(InlineFunction&& o) noexcept { TakeFrom(o); }
    InlineFunction& operator=(InlineFunction&& o) noexcept {
        // Without this test a self-move would destroy the callable before taking it.
        if (this != &o) {
            Reset();
            TakeFrom(o);
        }
        return *this;
    }
    InlineFunction& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, InlineFunction>>>
    InlineFunction& operator=(F&& f) {
        // Built first, so if copying the callable throws, the current one stays in place.
        InlineFunction next(std::forward<F>(f));
        return *this = std::move(next);
    }
    InlineFunction(const InlineFunction&) = delete;
    InlineFunction& operator=(const InlineFunction&) = delete;
    ~InlineFunction() { Reset(); }

    explicit operator bool() const noexcept { return call_ != nullptr; }
    bool operator==(std::nullptr_t) const noexcept { return call_ == nullptr; }

    // Calling an empty one throws std::bad_function_call, as std::function does.
    R operator()(A... args) {
        if (!call_) throw std::bad_function_call();
        return call_(static_cast<void*>(buffer_), std::forward<A>(args)...);
    }

private:
    void Reset() noexcept {
        if (manage_) manage_(static_cast<void*>(buffer_), nullptr);
        call_ = nullptr;
        manage_ = nullptr;
    }
    // The buffer must be empty on entry. The source's object is destroyed by manage_, so its
    // pointers are cleared to keep its destructor from destroying it again.
    void TakeFrom(InlineFunction& o) noexcept {
        if (!o.call_) return;
        o.manage_(static_cast<void*>(o.buffer_), static_cast<void*>(buffer_));
        call_ = o.call_;
        manage_ = o.manage_;
        o.call_ = nullptr;
        o.manage_ = nullptr;
    }

    alignas(std::max_align_t) unsigned char buffer_[Capacity];
    R (*call_)(void*, A&&...) = nullptr;
    void (*manage_)(void*, void*) noexcept = nullptr;
};
