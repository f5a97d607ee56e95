#pragma once
// Local stand-in of the second analytics SDK: a client that writes its events as JSON lines to
// "analytics-events.jsonl" in the data folder.
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/sdk/analytics_log.h"

class EventAnalyticsClient {
public:
    static constexpr const char* kAnalyticsFile = "analytics-events.jsonl";

    // The process-wide client.
    static std::shared_ptr<EventAnalyticsClient> Instance();

    void SetServerUrl(const std::string& url);
    void SetLogging(bool enabled);
    // With session events on, Init writes "session_start".
    void TrackSessionEvents(bool enabled);
    void Init(const std::string& apiKey);
    // Events before Init are dropped with a warning, as the real client does.
    void LogEvent(const std::string& name);
    void LogEvent(const std::string& name, const std::map<std::string, nlohmann::json>& properties);

    bool initialized() const;
    std::string serverUrl() const;
    bool logging() const;
    bool sessionEvents() const;
    std::string path() const { return log_.path(); }
    // Forgets everything (a fresh app run, for tests).
    void Reset();

private:
    void Write(const std::string& name, const nlohmann::json& params);
    mutable std::mutex mutex_;
    std::string serverUrl_;
    bool logging_ = false;
    bool sessionEvents_ = false;
    bool initialized_ = false;
    AnalyticsLog log_{kAnalyticsFile};
};
