#pragma once
// Weak handle to an engine object: reads as empty as soon as the object is destroyed.
#include <memory>

// Every GameObject and Component holds one of these; destroying the object resets it.
struct LifeToken {
    std::shared_ptr<char> token = std::make_shared<char>(0);
    bool alive() const { return token != nullptr; }
    std::weak_ptr<char> weak() const { return token; }
    void Kill() { token.reset(); }
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Reset(p); }
    Ref(T& p) { Reset(&p); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : token_(o.token_), ptr_(o.ptr_) {}

    void Reset(T* p) {
        if (p && p->lifeToken().alive()) {
            token_ = p->lifeToken().weak();
            ptr_ = p;
        } else {
            token_.reset();
            ptr_ = nullptr;
        }
    }
    T* get() const { return token_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    // Same object, even if both handles are now empty.
    bool SameTarget(const Ref& o) const { return ptr_ == o.ptr_; }

private:
    template <class U> friend class Ref;
    std::weak_ptr<char> token_;
    T* ptr_ = nullptr;
};
