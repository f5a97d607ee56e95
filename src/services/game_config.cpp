/*
 * Replaces three level thresholds with remote values once the cloud SDK is up. Start launches a
 * coroutine that waits for readiness, registers defaults and starts a fetch; its continuation
 * calls ActivateRemoteConfigValues, and ApplyRemoteValues then copies the results into the fields.
 * Until that last step, readers see what the fields already hold.
 */
#include "services/game_config.h"

#include <climits>
#include <map>

#include "platform/core/log.h"
#include "platform/sdk/cloud_sdk.h"
#include "services/cloud_analytics_manager.h"

void GameConfig::Start() { StartCoroutine(FetchWhenCloudReady()); }

Coroutine GameConfig::FetchWhenCloudReady() {
    WaitUntil ready{[] { return CloudAnalyticsManager::isCloudReady(); }};  // named: GCC 12 awaitable bug
    co_await std::move(ready);
    // The object may be gone by the time the fetch ends, so the callback checks a Ref instead of
    // using this.
    Ref<GameConfig> self(this);
    // The first fetch's continuation runs on the SDK's worker thread.
    InitAndFetchRemoteConfig().ContinueWith([self](SdkTask<bool>) {
        if (auto* config = self.get()) config->ActivateRemoteConfigValues();
    });
}

SdkTask<bool> GameConfig::InitAndFetchRemoteConfig() {
    auto& remote = CloudSdk::Instance().RemoteConfig();
    // These repeat the field initialisers in the header; change both together, or a key without a
    // remote value would move its threshold.
    remote.SetDefaultsAsync({{"level_to_show_ad", 3}, {"level_interval_to_show_ad", 0}, {"level_to_show_rating", 2}});
    return remote.FetchAsync();
}

void GameConfig::ActivateRemoteConfigValues() {
    Ref<GameConfig> self(this);
    CloudSdk::Instance().RemoteConfig().FetchAndActivateAsync().ContinueWithOnMainThread([self](SdkTask<bool>) {
        if (auto* config = self.get()) config->ApplyRemoteValues();
    });
}

void GameConfig::ApplyRemoteValues() {
    auto& remote = CloudSdk::Instance().RemoteConfig();
    auto read = [&](const char* key, int32_t& field) {
        int64_t v = remote.GetValue(key).LongValue();
        // A value past 32 bits would wrap into a different threshold: keep the current one.
        if (v < INT32_MIN || v > INT32_MAX) {
            Log::Error("{}remote value of {} is out of range ({}); keeping {}", CLASS_TAG, key, v, field);
            return;
        }
        // The cast is exact here: 2147483647 still fits, while 2147483648 was turned away above.
        field = static_cast<int32_t>(v);
    };
    read("level_to_show_ad", level_to_show_ad);
    read("level_interval_to_show_ad", level_interval_to_show_ad);
    read("level_to_show_rating", level_to_show_rating);
    Log::Warning("{}remote values level_to_show_ad {}, level_interval_to_show_ad {}, level_to_show_rating {}",
                 CLASS_TAG, level_to_show_ad, level_interval_to_show_ad, level_to_show_rating);
}
