/*
 * Stores registrations in one list per event name and calls them on dispatch. The header's
 * templates turn handlers and arguments into type-erased forms; AddBatch and RemoveBatch edit the
 * lists and DispatchBoxed walks them. RemoveBatch hands its search key to isMatchToRemove through
 * the shared cTarget and cDelegate, which are null outside a removal.
 */
#include "app/event_system_service_static.h"

#include "platform/core/engine.h"

namespace {
// Engine::ResetAll starts a clean world without the last one's listeners.
const bool kEventBusReset = (Engine::RegisterReset(&EventSystemServiceStatic::Clear), true);
}  // namespace

// A function-local static is built on first use, so a listener registered during static
// initialisation finds it ready.
std::map<std::string, std::vector<EventBatchStatic>>& EventSystemServiceStatic::eventBatchStaticDict() {
    static std::map<std::string, std::vector<EventBatchStatic>> dict;
    return dict;
}

void EventSystemServiceStatic::AddBatch(const std::string& eventName, EventBatchStatic b) {
    auto& dict = eventBatchStaticDict();
    auto it = dict.find(eventName);
    if (it == dict.end()) {
        dict[eventName].push_back(std::move(b));
        return;
    }
    for (auto& e : it->second)
        if (e == b) {
            Log::Error("Duplicate Add found event name {}", eventName);
            return;
        }
    it->second.push_back(std::move(b));
}

bool EventSystemServiceStatic::isMatchToRemove(const EventBatchStatic& b) {
    return b.target == cTarget && cDelegate && b.SameHandler(*cDelegate);
}

// The caller builds b afresh with a _delegate of its own, so the match goes by target, receiver
// and function. A list that loses its last entry stays in the map, and Count then gives 0, not -1.
void EventSystemServiceStatic::RemoveBatch(const std::string& eventName, const EventBatchStatic& b) {
    cTarget = b.target;
    cDelegate = &b;
    auto& dict = eventBatchStaticDict();
    auto it = dict.find(eventName);
    if (it != dict.end()) {
        auto& list = it->second;
        for (size_t i = 0; i < list.size(); ++i)
            if (isMatchToRemove(list[i])) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
    }
    cTarget = nullptr;
    cDelegate = nullptr;
}

bool EventSystemServiceStatic::DispatchBoxed(const std::string& eventName, const std::any* args, size_t count) {
    auto& dict = eventBatchStaticDict();
    auto it = dict.find(eventName);
    if (it == dict.end()) return true;
    auto& list = it->second;
    // Walk down from the newest; a handler may remove its own registration, and ones added now are not called.
    for (size_t i = list.size(); i-- > 0;) {
        // With four handlers, if the one at 3 removes itself and those at 2 and 1, indices 2 and 1
        // are skipped and 0 still runs.
        if (i >= list.size()) continue;  // several removed under us: skip past the end
        const EventBatchStatic& b = list[i];
        if (!b._delegate) continue;
        // hasLife is needed because the empty weak_ptr of a receiver without a life token also
        // reads as expired.
        if (b.hasLife && b.life.expired()) {
            Log::Error("[{}] {}: handler of a destroyed object skipped", LogTag, eventName);
            continue;
        }
        auto handler = b._delegate;  // keeps the handler alive if the list changes during the call
        std::string why;
        if (!(*handler)(args, count, why)) {
            Log::Error("[{}] {}: {}", LogTag, eventName, why);
            return false;
        }
    }
    return true;
}

int EventSystemServiceStatic::Count(const std::string& eventName) {
    auto& dict = eventBatchStaticDict();
    auto it = dict.find(eventName);
    return it == dict.end() ? -1 : static_cast<int>(it->second.size());
}

void EventSystemServiceStatic::Clear() { eventBatchStaticDict().clear(); }
