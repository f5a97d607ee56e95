#pragma once
// The game's side of the ad network: a top banner, interstitials and rewarded videos, with the banner
// kept out of the way of full-screen adverts. Almost everything is static; one instance lives under
// the services hub and receives the network's notices.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/coroutine.h"
#include "platform/core/engine.h"

namespace Orvel::Services {

class AdsManager : public Behaviour {
public:
    static inline const std::string CLASS_TAG = "[AdsManager] ";
    using Action = std::function<void()>;

    // Scene data; empty ones are filled from the build settings on creation.
    std::string AndroidAppKey;
    std::string iOSAppKey;
    std::string InterstitialPlacementName;
    std::string RewardedVideoPlacementName;

    static inline Action OnInterstitialAdFinished;
    static inline Action OnRewardedAdSucceeded;
    static inline Action OnRewardedAdFailed;
    static inline Action OnRewardAdClosed;
    static inline int32_t interstitialRetryAttempt = 0;
    static inline bool isBannerAdActive = false;
    static inline bool isSmartBanner = false;
    static inline bool reloadAndShowBannerAd = false;

    // The last instance created, or nullptr once it is destroyed.
    static AdsManager* Instance() { return s_instance.get(); }

    static void Initialize(bool rewarded, bool interstitial, bool banner);
    static void LoadAndShowBannerAd();
    static void LoadAndShowSmartBannerAd();
    static void HideBannerAd();
    static void UnhideBannerAd();
    static void DestroyBannerAd();
    static float GetBannerHeight();
    static void DestroyBannerAdBeforeShowingFullscreenAd();
    static void ReshowBannerAd();
    static void LoadInterstitial();
    static bool IsInterstitialAdReady();
    static void ShowInterstitialAd(Action OnFinished = nullptr);
    static void ShowRewardedAd(Action OnSucceeded = nullptr, Action OnFailed = nullptr, Action OnClosed = nullptr);
    static bool IsRewardedAdReady();
    static void AllowAutoRotationToAllOrientations() {}
    static void AllowAutoRotationToPortraitOnly() {}

    // Calls one of the manager's scheduled operations by name after `seconds` of game time.
    void Invoke(const std::string& methodName, float seconds);

    // Back to the state of a fresh start (tests).
    static void ResetState();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnApplicationPause(bool paused) override;

private:
    Coroutine InvokeAfter(std::string methodName, float seconds);
    void InterstitialAdReadyEvent();
    void InterstitialAdLoadFailedEvent(int code, const std::string& description);
    void InterstitialAdShowFailedEvent(int code, const std::string& description);
    void InterstitialAdClosedEvent();
    void RewardedVideoAdClosedEvent();
    void RewardedVideoAdRewardedEvent(const std::string& placement);
    void RewardedVideoAdShowFailedEvent(int code, const std::string& description);

    static inline Ref<AdsManager> s_instance;
    int subscriptions_[7] = {};
    bool subscribed_ = false;
};

}  // namespace Orvel::Services

// The game reaches the services by their plain names.
using Orvel::Services::AdsManager;
