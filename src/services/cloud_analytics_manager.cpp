/*
 * Starts the cloud SDK, subscribes to its push notices and passes analytics events to it.
 * Initialize launches a dependency check whose continuation enables collection, stores the app,
 * sets up messaging and finally raises the ready flag. LogEvent does not consult that flag, so
 * callers that care have to ask isCloudReady themselves.
 */
#include "services/cloud_analytics_manager.h"

#include "platform/core/log.h"

namespace Orvel::Services {

namespace {
const bool kCloudAnalyticsReset = (Engine::RegisterReset(&CloudAnalyticsManager::ResetState), true);
}  // namespace

void CloudAnalyticsManager::Initialize() {
    Log::Warning("{}Initialize", CLASS_TAG);
    // Lowered first, so a repeated Initialize does not show the earlier run's readiness; if the
    // check fails, it stays false.
    s_isCloudReady.store(false);
    Ref<CloudAnalyticsManager> self(this);
    // The continuation runs on the SDK's worker thread while the main thread waits for it.
    CloudSdk::Instance().CheckAndFixDependenciesAsync().ContinueWith([self](SdkTask<DependencyStatus> task) {
        DependencyStatus status = task.Result();
        if (status != DependencyStatus::Available) {
            Log::Error("{}Could not resolve all cloud SDK dependencies: {}", CLASS_TAG, ToString(status));
            return;
        }
        auto& sdk = CloudSdk::Instance();
        sdk.SetAnalyticsCollectionEnabled(true);
        if (auto* m = self.get()) {
            m->cloudApp = sdk.DefaultInstance();
            m->InitializeMessaging();
        }
        // Raised last: with the default memory order, a thread that reads true also sees the
        // writes made above.
        s_isCloudReady.store(true);
    });
}

void CloudAnalyticsManager::InitializeMessaging() {
    Log::Warning("{}InitializeMessaging", CLASS_TAG);
    auto& sdk = CloudSdk::Instance();
    Ref<CloudAnalyticsManager> self(this);
    // An id of 0 means not subscribed. Removing earlier handlers keeps a repeated call from
    // delivering each notice twice.
    if (tokenSubscription_) sdk.TokenReceived.Remove(tokenSubscription_);
    if (messageSubscription_) sdk.MessageReceived.Remove(messageSubscription_);
    tokenSubscription_ = sdk.TokenReceived.Add([self](const void* sender, TokenReceivedEventArgs args) {
        if (auto* m = self.get()) m->OnTokenReceived(sender, args);
    });
    messageSubscription_ = sdk.MessageReceived.Add([self](const void* sender, MessageReceivedEventArgs args) {
        if (auto* m = self.get()) m->OnMessageReceived(sender, args);
    });
}

// The nullptr becomes a JSON null, meaning an event without parameters.
void CloudAnalyticsManager::LogEvent(const std::string& eventName) { LogEvent(eventName, nullptr); }

void CloudAnalyticsManager::LogEvent(const std::string& eventName, const nlohmann::json& parameters) {
    Log::Warning("{}LogEvent {}", CLASS_TAG, eventName);
    // A standard exception from the SDK is logged and goes no further, so a failed event does not
    // interrupt the caller.
    try {
        CloudSdk::Instance().LogEvent(eventName, parameters);
    } catch (const std::exception& e) {
        Log::Error("{}LogEvent {} failed: {}", CLASS_TAG, eventName, e.what());
    }
}

void CloudAnalyticsManager::OnTokenReceived(const void* /*sender*/, const TokenReceivedEventArgs& /*token*/) {
    Log::Warning("{}Received a push registration token", CLASS_TAG);
}

void CloudAnalyticsManager::OnMessageReceived(const void* /*sender*/, const MessageReceivedEventArgs& message) {
    Log::Warning("{}Received a push message from {}", CLASS_TAG, message.message.from);
}

// Ids still at 0 mean messaging was never set up, so there is nothing to remove.
void CloudAnalyticsManager::OnDestroy() {
    auto& sdk = CloudSdk::Instance();
    if (tokenSubscription_) sdk.TokenReceived.Remove(tokenSubscription_);
    if (messageSubscription_) sdk.MessageReceived.Remove(messageSubscription_);
}

}  // namespace Orvel::Services
