#pragma once
// Local stand-in of the cloud SDK: an asynchronous dependency check, analytics written as JSON lines
// to "analytics-cloud.jsonl", push-messaging notices, and remote configuration read from a JSON
// document (a file or a loopback URL). Tuned by "cloud.json" in the data folder or by Configure.
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sdk/analytics_log.h"
#include "platform/sdk/sdk_runtime.h"

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther,
};
const char* ToString(DependencyStatus status);
bool DependencyStatusFromName(const std::string& name, DependencyStatus& out);

struct CloudSettings {
    static constexpr const char* kFileName = "cloud.json";
    static constexpr const char* kAnalyticsFile = "analytics-cloud.jsonl";

    double dependencyDelay = 0.5;  // "dependency_delay": seconds the dependency check takes
    DependencyStatus dependencyStatus = DependencyStatus::Available;  // "dependency_status": its outcome by name
    double fetchDelay = 0.3;       // "fetch_delay": seconds a remote-configuration fetch takes at least
    // "remote_config": a file (relative to the data folder unless absolute) or http://127.0.0.1:PORT/PATH
    std::string remoteConfigSource = "remote-config.json";
    double tokenDelay = 0.2;       // "token_delay": seconds from readiness to the push token notice

    static CloudSettings FromFile(const std::string& path);
};

struct CloudApp {
    std::string name = "[DEFAULT]";
};

struct TokenReceivedEventArgs {
    std::string token;
};
struct CloudMessage {
    std::string from;
    std::map<std::string, std::string> data;
};
struct MessageReceivedEventArgs {
    CloudMessage message;
};

// One remote-configuration value as the game reads it.
class ConfigValue {
public:
    enum class Source { Static, Default, Remote };
    ConfigValue() = default;
    ConfigValue(std::string text, Source source, std::string fallback = {})
        : text_(std::move(text)), fallback_(std::move(fallback)), source_(source) {}

    // The value as a 64-bit integer; a remote value that is not one gives the default (logged).
    int64_t LongValue() const;
    const std::string& StringValue() const { return text_; }
    Source source() const { return source_; }

private:
    std::string text_;
    std::string fallback_;
    Source source_ = Source::Static;
};

class CloudRemoteConfig {
public:
    // Values are whole numbers, booleans or strings.
    SdkTask<SdkUnit> SetDefaultsAsync(const std::map<std::string, nlohmann::json>& defaults);
    // Reads the document on the worker thread; the result is true when a document was read.
    SdkTask<bool> FetchAsync();
    // Fetches, then activates on the main thread; the result is true when new values became active.
    SdkTask<bool> FetchAndActivateAsync();
    // Main thread: the fetched values become the active ones; false if there was nothing new.
    bool Activate();
    ConfigValue GetValue(const std::string& key) const;

    int fetches() const;
    bool hasActivated() const;

private:
    friend class CloudSdk;
    void FetchInto(SdkTask<bool> task, bool activate);
    void Clear();

    mutable std::mutex mutex_;
    std::map<std::string, std::string> defaults_;
    std::map<std::string, std::string> fetched_;
    std::map<std::string, std::string> active_;
    bool fetchedNew_ = false;
    bool activated_ = false;
    int fetches_ = 0;
};

class CloudSdk {
public:
    // The process-wide stand-in (its calls may come from the worker thread; it locks).
    static CloudSdk& Instance();

    // Tests set the settings before the dependency check; otherwise the check reads cloud.json.
    void Configure(const CloudSettings& settings);
    CloudSettings settings() const;
    // Forgets everything (a fresh app run, for tests).
    void Reset();

    // Resolves on the worker thread after the configured delay with the configured status.
    SdkTask<DependencyStatus> CheckAndFixDependenciesAsync();
    std::shared_ptr<CloudApp> DefaultInstance();

    // Analytics: events logged before collection is on are kept and written when it is switched on.
    void SetAnalyticsCollectionEnabled(bool enabled);
    void LogEvent(const std::string& name, const nlohmann::json& params = nullptr);
    bool collectionEnabled() const;
    std::string analyticsPath() const { return log_.path(); }

    // Messaging.
    SdkEvent<const void*, TokenReceivedEventArgs> TokenReceived;
    SdkEvent<const void*, MessageReceivedEventArgs> MessageReceived;
    // A push message arrives (tests, tools); delivered on the main thread.
    void DeliverMessage(const CloudMessage& message);

    CloudRemoteConfig& RemoteConfig() { return remote_; }

private:
    CloudSdk() = default;
    void EnsureSettings();

    mutable std::mutex mutex_;
    CloudSettings settings_;
    bool configured_ = false;
    bool collection_ = false;
    std::vector<std::pair<std::string, nlohmann::json>> pending_;
    std::shared_ptr<CloudApp> app_;
    AnalyticsLog log_{CloudSettings::kAnalyticsFile};
    CloudRemoteConfig remote_;
};
