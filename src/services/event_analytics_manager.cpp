/*
 * Sends named events, with optional JSON properties, through one analytics client held in a static
 * pointer. Initialize has to run first: it sets up the shared client and starts it with the API
 * key, and an event logged before that is dropped with an error. As the client is static, callers
 * of LogEvent need no manager object.
 */
#include "services/event_analytics_manager.h"

#include "platform/core/log.h"
#include "platform/sdk/build_settings.h"

namespace Orvel::Services {

namespace {
const bool kEventAnalyticsReset = (Engine::RegisterReset(&EventAnalyticsManager::ResetState), true);
}  // namespace

void EventAnalyticsManager::Awake() { s_instance.Reset(this); }

void EventAnalyticsManager::Initialize() {
    Log::Warning("{}Initialize", CLASS_TAG);
    const auto& build = BuildSettings::Get();
    analyticsClient = EventAnalyticsClient::Instance();
    analyticsClient->SetServerUrl(build.analyticsEndpoint);
    analyticsClient->SetLogging(true);
    analyticsClient->TrackSessionEvents(true);
    analyticsClient->Init(build.analyticsApiKey);
}

void EventAnalyticsManager::LogEvent(const std::string& eventName) { LogEvent(eventName, {}); }

void EventAnalyticsManager::LogEvent(const std::string& eventName,
                                     const std::map<std::string, nlohmann::json>& properties) {
    Log::Warning("{}LogEvent {}", CLASS_TAG, eventName);
    // A std::exception thrown while sending ends as a log line, so the caller carries on without
    // the event.
    try {
        if (!analyticsClient) {
            Log::Error("{}LogEvent {} before Initialize; dropped", CLASS_TAG, eventName);
            return;
        }
        analyticsClient->LogEvent(eventName, properties);
    } catch (const std::exception& e) {
        Log::Error("{}LogEvent {} failed: {}", CLASS_TAG, eventName, e.what());
    }
}

}  // namespace Orvel::Services
