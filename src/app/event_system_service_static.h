#pragma once
// Name-keyed event bus. Handlers are member functions identified by (function, receiver); the newest
// registration is called first; arguments are checked against the handler's parameters when it is called.
//   EventSystemServiceStatic::AddListener(this, GameConstant::BatchEventName::OnAddSugar, &ScoreBoard::OnAddSugar);
//   EventSystemServiceStatic::DispatchAll(GameConstant::BatchEventName::OnAddSugar, team, total);
#include <any>
#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/log.h"

namespace bus_detail {
// Class-type arguments travel by pointer (reference semantics); numbers and strings by value.
template <class A>
std::any Box(A&& a) {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_pointer_v<D> || std::is_arithmetic_v<D> || std::is_enum_v<D> || std::is_same_v<D, std::string>)
        return std::any(static_cast<D>(a));
    else if constexpr (std::is_convertible_v<D, std::string>)
        return std::any(std::string(a));
    else
        return std::any(const_cast<D*>(&a));
}

template <class P>
bool Unbox(const std::any& a, std::remove_cvref_t<P>*& out) {
    using D = std::remove_cvref_t<P>;
    if constexpr (std::is_pointer_v<D> || std::is_arithmetic_v<D> || std::is_enum_v<D> || std::is_same_v<D, std::string>) {
        out = const_cast<D*>(std::any_cast<D>(&a));
        return out != nullptr;
    } else {
        auto* p = std::any_cast<D*>(&a);
        if (!p || !*p) return false;
        out = *p;
        return true;
    }
}

template <class P>
std::string TypeName() { return typeid(std::remove_cvref_t<P>).name(); }
}  // namespace bus_detail

// One registration: the registering object and its handler.
struct EventBatchStatic {
    const void* target = nullptr;
    const void* receiver = nullptr;
    std::type_index fnType = typeid(void);
    unsigned char fnBytes[sizeof(void (EventBatchStatic::*)())] = {};
    std::weak_ptr<char> life;  // empty for receivers that are not engine objects
    bool hasLife = false;
    // Calls the handler; false (with the reason) when the arguments do not fit its parameters.
    using Handler = std::function<bool(const std::any* args, size_t count, std::string& why)>;
    std::shared_ptr<Handler> _delegate;

    bool SameHandler(const EventBatchStatic& o) const {
        return receiver == o.receiver && fnType == o.fnType && std::memcmp(fnBytes, o.fnBytes, sizeof fnBytes) == 0;
    }
    bool operator==(const EventBatchStatic& o) const { return target == o.target && SameHandler(o); }
};

class EventSystemServiceStatic {
public:
    static inline const std::string LogTag = "EventSystemService";

    template <class O, class C, class R, class... P>
    static void AddListener(O* obj, const std::string& eventName, R (C::*fn)(P...)) {
        AddBatch(eventName, Make(obj, static_cast<C*>(obj), fn));
    }
    template <class O, class C, class R, class... P>
    static void RemoveListener(O* obj, const std::string& eventName, R (C::*fn)(P...)) {
        RemoveBatch(eventName, Make(obj, static_cast<C*>(obj), fn));
    }

    // Calls every handler of eventName, newest first. False when a handler's parameters did not fit
    // (the error is logged and the remaining handlers are not called).
    template <class... A>
    static bool DispatchAll(const std::string& eventName, A&&... args) {
        // Boxed on the stack: a pointer or a number fits inside std::any, so a dispatch allocates nothing.
        std::array<std::any, sizeof...(A)> boxed{bus_detail::Box(std::forward<A>(args))...};
        return DispatchBoxed(eventName, boxed.data(), boxed.size());
    }
    static bool DispatchBoxed(const std::string& eventName, const std::vector<std::any>& args) {
        return DispatchBoxed(eventName, args.data(), args.size());
    }
    static bool DispatchBoxed(const std::string& eventName, const std::any* args, size_t count);

    // Number of registrations for a name, or -1 when the name has no list.
    static int Count(const std::string& eventName);
    static void Clear();  // forgets every registration (tests, app restart)

private:
    static std::map<std::string, std::vector<EventBatchStatic>>& eventBatchStaticDict();
    static void AddBatch(const std::string& eventName, EventBatchStatic b);
    static void RemoveBatch(const std::string& eventName, const EventBatchStatic& b);
    static bool isMatchToRemove(const EventBatchStatic& b);
    static inline const void* cTarget = nullptr;
    static inline const EventBatchStatic* cDelegate = nullptr;

    template <class O, class C, class R, class... P>
    static EventBatchStatic Make(O* obj, C* receiver, R (C::*fn)(P...)) {
        EventBatchStatic b;
        b.target = obj;
        b.receiver = receiver;
        b.fnType = typeid(fn);
        static_assert(sizeof(fn) <= sizeof(b.fnBytes));
        std::memcpy(b.fnBytes, &fn, sizeof(fn));
        if constexpr (requires { receiver->lifeToken(); }) {
            b.life = receiver->lifeToken().weak();
            b.hasLife = true;
        }
        b._delegate = std::make_shared<EventBatchStatic::Handler>(
            [receiver, fn](const std::any* args, size_t count, std::string& why) {
                return Invoke(receiver, fn, args, count, why, std::index_sequence_for<P...>{});
            });
        return b;
    }

    template <class C, class R, class... P, size_t... I>
    static bool Invoke(C* receiver, R (C::*fn)(P...), [[maybe_unused]] const std::any* args, size_t count,
                       std::string& why, std::index_sequence<I...>) {
        if (count != sizeof...(P)) {
            why = fmt::format("handler takes {} arguments, dispatch gave {}", sizeof...(P), count);
            return false;
        }
        std::tuple<std::remove_cvref_t<P>*...> ptrs{};
        bool ok = true;
        size_t bad = 0;
        ((ok && !bus_detail::Unbox<P>(args[I], std::get<I>(ptrs)) ? (ok = false, bad = I, 0) : 0), ...);
        if (!ok) {
            why = fmt::format("argument {} does not fit the handler's parameter", bad);
            return false;
        }
        (receiver->*fn)(static_cast<P>(*std::get<I>(ptrs))...);
        return true;
    }
};
