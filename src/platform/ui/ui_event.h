#pragma once
// A UI event with one persistent handler (assigned, as scene wiring does) and any number of added
// listeners (as click feedback adds). Invoke calls the persistent handler first, then listeners in order.
//   button.onClick = [] { GameController::Instance()->NextLevel(); };
//   int id = button.onClick.AddListener([] { Vibration::VibratePop(); });
#include <functional>
#include <utility>
#include <vector>

template <class... Args>
class UIEvent {
public:
    using Handler = std::function<void(Args...)>;

    UIEvent& operator=(Handler h) {
        persistent_ = std::move(h);
        return *this;
    }
    int AddListener(Handler h) {
        listeners_.push_back({nextId_, std::move(h)});
        return nextId_++;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](auto& l) { return l.first == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }  // the persistent handler stays, as in the scene
    void Clear() {
        persistent_ = nullptr;
        listeners_.clear();
    }
    int listenerCount() const { return static_cast<int>(listeners_.size()) + (persistent_ ? 1 : 0); }
    explicit operator bool() const { return listenerCount() > 0; }

    // A handler may destroy the sender or change the listeners; this call works on a copy.
    void Invoke(Args... args) const {
        Handler p = persistent_;
        auto ls = listeners_;
        if (p) p(args...);
        for (auto& l : ls)
            if (l.second) l.second(args...);
    }
    void operator()(Args... args) const { Invoke(args...); }

private:
    Handler persistent_;
    std::vector<std::pair<int, Handler>> listeners_;
    int nextId_ = 1;
};
