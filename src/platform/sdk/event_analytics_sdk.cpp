/*
 * Writes analytics events to a local JSON-lines log through one shared client. Switches set before
 * Init shape what Init does; from then on each LogEvent call goes through Write to the log, while
 * earlier events are dropped. One mutex guards the switches and the initialized flag, and it is
 * held just long enough to read or set them, never across a write.
 */
#include "platform/sdk/event_analytics_sdk.h"

#include "platform/core/log.h"
#include "platform/sdk/build_settings.h"

namespace {
constexpr const char* kTag = "[EventAnalyticsClient] ";
}

std::shared_ptr<EventAnalyticsClient> EventAnalyticsClient::Instance() {
    static auto client = std::make_shared<EventAnalyticsClient>();
    return client;
}

void EventAnalyticsClient::SetServerUrl(const std::string& url) {
    std::lock_guard lock(mutex_);
    serverUrl_ = url;
}

void EventAnalyticsClient::SetLogging(bool enabled) {
    std::lock_guard lock(mutex_);
    logging_ = enabled;
}

void EventAnalyticsClient::TrackSessionEvents(bool enabled) {
    std::lock_guard lock(mutex_);
    sessionEvents_ = enabled;
}

void EventAnalyticsClient::Init(const std::string& apiKey) {
    // Copied under the lock and used after it: logging() and Write take the same non-recursive
    // mutex, so calling them inside the block would deadlock. A second Init returns early and so
    // writes no second session_start.
    bool session;
    {
        std::lock_guard lock(mutex_);
        if (initialized_) return;
        initialized_ = true;
        session = sessionEvents_;
    }
    // A malformed key is only warned about, in masked form; the client still counts as
    // initialised.
    if (!BuildSettings::IsAnalyticsKeyForm(apiKey))
        Log::Warning("{}API key {} is not 32 lower-case hexadecimal characters", kTag, MaskSecret(apiKey));
    if (logging()) Log::Info("{}initialised with API key {}", kTag, MaskSecret(apiKey));
    if (session) Write("session_start", nullptr);
}

void EventAnalyticsClient::LogEvent(const std::string& name) { LogEvent(name, {}); }

void EventAnalyticsClient::LogEvent(const std::string& name, const std::map<std::string, nlohmann::json>& properties) {
    if (!initialized()) {
        Log::Warning("{}not initialised; event {} dropped", kTag, name);
        return;
    }
    // Stays null when there are no properties, so Append receives null rather than an empty
    // object.
    nlohmann::json params = nullptr;
    if (!properties.empty()) {
        params = nlohmann::json::object();
        for (auto& [k, v] : properties) params[k] = v;
    }
    Write(name, params);
}

void EventAnalyticsClient::Write(const std::string& name, const nlohmann::json& params) {
    if (logging()) Log::Info("{}event {}", kTag, name);
    log_.Append(name, params);
}

bool EventAnalyticsClient::initialized() const {
    std::lock_guard lock(mutex_);
    return initialized_;
}
std::string EventAnalyticsClient::serverUrl() const {
    std::lock_guard lock(mutex_);
    return serverUrl_;
}
bool EventAnalyticsClient::logging() const {
    std::lock_guard lock(mutex_);
    return logging_;
}
bool EventAnalyticsClient::sessionEvents() const {
    std::lock_guard lock(mutex_);
    return sessionEvents_;
}

void EventAnalyticsClient::Reset() {
    // Clears the switches, so Init can run again; the log object is left as it is.
    std::lock_guard lock(mutex_);
    serverUrl_.clear();
    logging_ = false;
    sessionEvents_ = false;
    initialized_ = false;
}
