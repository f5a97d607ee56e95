#pragma once
// The services hub: one persistent object whose children are the service managers; it starts them
// in a fixed order.
#include <string>

#include "platform/core/engine.h"

namespace Orvel::Services {

class AdsManager;
class AttributionManager;
class CloudAnalyticsManager;
class EventAnalyticsManager;

class OrvelServices : public Behaviour {
public:
    static inline const std::string CLASS_TAG = "[OrvelServices] ";

    static OrvelServices* Instance() { return s_instance.get(); }
    static void ResetState() { s_instance.Reset(nullptr); }

    // Found among the hub's children by Initialize; empty before.
    AdsManager* adsManager() const { return ads_.get(); }
    CloudAnalyticsManager* cloudAnalyticsManager() const { return cloud_.get(); }
    EventAnalyticsManager* eventAnalyticsManager() const { return events_.get(); }
    AttributionManager* attributionManager() const { return attribution_.get(); }

    void Awake() override;
    void Start() override;
    void Initialize();

private:
    static inline Ref<OrvelServices> s_instance;
    Ref<AdsManager> ads_;
    Ref<CloudAnalyticsManager> cloud_;
    Ref<EventAnalyticsManager> events_;
    Ref<AttributionManager> attribution_;
};

}  // namespace Orvel::Services

// The game reaches the services by their plain names.
using Orvel::Services::OrvelServices;
