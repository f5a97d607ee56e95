#pragma once
// Tuning values the game reads: leader speeds, and three thresholds set by remote configuration.
#include <cstdint>

#include "app/singleton.h"
#include "platform/core/coroutine.h"
#include "platform/sdk/sdk_runtime.h"

class GameConfig : public Singleton<GameConfig> {
public:
    float defaultSpeed = 3.5f;
    float heavySpeed = 3.0f;
    int32_t level_to_show_ad = 3;
    int32_t level_interval_to_show_ad = 0;
    int32_t level_to_show_rating = 2;

    static inline const std::string CLASS_TAG = "[GameConfig] ";

    void Start() override;
    // Registers the remote defaults and starts a fetch.
    SdkTask<bool> InitAndFetchRemoteConfig();
    // Fetches and activates; the three values are copied into the fields on the main thread.
    void ActivateRemoteConfigValues();

private:
    Coroutine FetchWhenCloudReady();
    void ApplyRemoteValues();
};
