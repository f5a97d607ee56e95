#pragma once
// Brings up the cloud SDK (analytics, push messaging, remote configuration) and logs events through it.
#include <atomic>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/sdk/cloud_sdk.h"

namespace Orvel::Services {

class CloudAnalyticsManager : public Behaviour {
public:
    static inline const std::string CLASS_TAG = "[CloudAnalyticsManager] ";

    std::shared_ptr<CloudApp> cloudApp;  // kept once the SDK is ready

    // True once the SDK's dependencies are resolved and messaging is set up; written off the main thread.
    static bool isCloudReady() { return s_isCloudReady.load(); }

    void Initialize();
    void InitializeMessaging();
    static void LogEvent(const std::string& eventName);
    static void LogEvent(const std::string& eventName, const nlohmann::json& parameters);
    void OnTokenReceived(const void* sender, const TokenReceivedEventArgs& token);
    void OnMessageReceived(const void* sender, const MessageReceivedEventArgs& message);

    // A fresh start (tests).
    static void ResetState() { s_isCloudReady.store(false); }

    void OnDestroy() override;

private:
    static inline std::atomic<bool> s_isCloudReady{false};
    int tokenSubscription_ = 0;
    int messageSubscription_ = 0;
};

}  // namespace Orvel::Services

// The game reaches the services by their plain names.
using Orvel::Services::CloudAnalyticsManager;
