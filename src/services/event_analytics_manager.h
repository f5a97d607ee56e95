#pragma once
// Brings up the second analytics SDK and logs events through it.
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/sdk/event_analytics_sdk.h"

namespace Orvel::Services {

class EventAnalyticsManager : public Behaviour {
public:
    static inline const std::string CLASS_TAG = "[EventAnalyticsManager] ";

    static EventAnalyticsManager* instance() { return s_instance.get(); }
    static inline std::shared_ptr<EventAnalyticsClient> analyticsClient;  // set by Initialize

    void Awake() override;
    void Initialize();
    static void LogEvent(const std::string& eventName);
    static void LogEvent(const std::string& eventName, const std::map<std::string, nlohmann::json>& properties);

    static void ResetState() {
        s_instance.Reset(nullptr);
        analyticsClient.reset();
    }

private:
    static inline Ref<EventAnalyticsManager> s_instance;
};

}  // namespace Orvel::Services

// The game reaches the services by their plain names.
using Orvel::Services::EventAnalyticsManager;
