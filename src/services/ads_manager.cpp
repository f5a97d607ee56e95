/*
 * Forwards the game's banner, interstitial and rewarded-video requests to AdNetwork and turns the
 * network's notices back into the callbacks the game passed in. A show call stores its callbacks
 * in static slots, takes an active banner down and starts the advert. The notices that follow run
 * the matching slot, and the closed and show-failed ones also schedule the banner's return. Slots
 * and flags are shared by all callers, so they describe one full-screen advert at a time. Awake
 * has to run before Initialize so that the key and placement names are filled, and OnEnable before
 * a notice can be handled.
 */
#include "services/ads_manager.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/log.h"
#include "platform/sdk/ad_network.h"
#include "platform/sdk/build_settings.h"
#include "platform/ui/ui_types.h"

namespace Orvel::Services {

namespace {
// Calling an empty std::function throws, so this check is what lets callers leave a callback out.
void Call(const AdsManager::Action& a) {
    if (a) a();
}
// Takes the stored action out before running it, so it runs at most once even if it re-enters.
void CallOnce(AdsManager::Action& slot) {
    AdsManager::Action a = std::move(slot);
    // A moved-from std::function is left in an unspecified state, so the slot is emptied
    // explicitly. Doing it before the call also preserves a new callback that the action may store
    // in the same slot by showing another advert.
    slot = nullptr;
    Call(a);
}
}  // namespace

// Engine::ResetAll starts a clean world with no callbacks, retries or banner state of the last one.
const bool kAdsManagerReset = (Engine::RegisterReset(&AdsManager::ResetState), true);

// Clears the static state only; the network subscriptions belong to an instance and are removed by
// its OnDisable.
void AdsManager::ResetState() {
    s_instance.Reset(nullptr);
    OnInterstitialAdFinished = nullptr;
    OnRewardedAdSucceeded = nullptr;
    OnRewardedAdFailed = nullptr;
    OnRewardAdClosed = nullptr;
    interstitialRetryAttempt = 0;
    isBannerAdActive = false;
    isSmartBanner = false;
    reloadAndShowBannerAd = false;
}

void AdsManager::Awake() {
    s_instance.Reset(this);
    const auto& build = BuildSettings::Get();
    // A value set in the scene wins over the build settings.
    if (AndroidAppKey.empty()) AndroidAppKey = build.adAppKey;
    if (InterstitialPlacementName.empty()) InterstitialPlacementName = build.interstitialPlacement;
    if (RewardedVideoPlacementName.empty()) RewardedVideoPlacementName = build.rewardedPlacement;
}

void AdsManager::OnEnable() {
    // A second enable without a disable would register each handler twice and overwrite the ids
    // needed to remove the first set.
    if (subscribed_) return;
    auto& ads = AdNetwork::Get();
    // The handlers capture a Ref instead of the raw pointer and test it on each notice, so a
    // notice arriving after the manager is destroyed is dropped.
    Ref<AdsManager> self(this);
    subscriptions_[0] = ads.onInterstitialAdReady.Add([self] {
        if (auto* m = self.get()) m->InterstitialAdReadyEvent();
    });
    subscriptions_[1] = ads.onInterstitialAdLoadFailed.Add([self](AdError e) {
        if (auto* m = self.get()) m->InterstitialAdLoadFailedEvent(e.code, e.description);
    });
    subscriptions_[2] = ads.onInterstitialAdShowFailed.Add([self](AdError e) {
        if (auto* m = self.get()) m->InterstitialAdShowFailedEvent(e.code, e.description);
    });
    subscriptions_[3] = ads.onInterstitialAdClosed.Add([self] {
        if (auto* m = self.get()) m->InterstitialAdClosedEvent();
    });
    subscriptions_[4] = ads.onRewardedVideoAdClosed.Add([self] {
        if (auto* m = self.get()) m->RewardedVideoAdClosedEvent();
    });
    subscriptions_[5] = ads.onRewardedVideoAdRewarded.Add([self](AdPlacement p) {
        if (auto* m = self.get()) m->RewardedVideoAdRewardedEvent(p.name);
    });
    subscriptions_[6] = ads.onRewardedVideoAdShowFailed.Add([self](AdError e) {
        if (auto* m = self.get()) m->RewardedVideoAdShowFailedEvent(e.code, e.description);
    });
    subscribed_ = true;
}

void AdsManager::OnDisable() {
    if (!subscribed_) return;
    // The network may already be gone here, so it is looked up and checked. The flag below is
    // cleared either way, which lets a later OnEnable subscribe afresh.
    auto* ads = Engine::Get().FindSystem<AdNetwork>();
    if (ads) {
        // The indexes must follow the order used in OnEnable, because each id was handed out by
        // one particular event.
        ads->onInterstitialAdReady.Remove(subscriptions_[0]);
        ads->onInterstitialAdLoadFailed.Remove(subscriptions_[1]);
        ads->onInterstitialAdShowFailed.Remove(subscriptions_[2]);
        ads->onInterstitialAdClosed.Remove(subscriptions_[3]);
        ads->onRewardedVideoAdClosed.Remove(subscriptions_[4]);
        ads->onRewardedVideoAdRewarded.Remove(subscriptions_[5]);
        ads->onRewardedVideoAdShowFailed.Remove(subscriptions_[6]);
    }
    subscribed_ = false;
}

void AdsManager::OnApplicationPause(bool paused) { AdNetwork::Get().OnApplicationPause(paused); }

void AdsManager::Initialize(bool rewarded, bool interstitial, bool banner) {
    Log::Warning("{}Initialize rewarded: {}, interstitial: {}, banner: {}", CLASS_TAG, rewarded, interstitial, banner);
    std::vector<std::string> units;
    if (rewarded) units.push_back("rewardedvideo");
    if (interstitial) units.push_back("interstitial");
    if (banner) units.push_back("banner");
    auto* self = Instance();
    if (!self) Log::Error("{}Initialize without a live AdsManager: no app key", CLASS_TAG);
    auto& ads = AdNetwork::Get();
    ads.Init(self ? self->AndroidAppKey : std::string(), units);
    ads.ShouldTrackNetworkState(true);
    // Only the first interstitial is requested here. Later ones are requested when an advert
    // closes or fails to show, and a failed load is retried.
    if (interstitial) LoadInterstitial();
}

void AdsManager::LoadAndShowBannerAd() {
    Log::Warning("{}LoadAndShowBannerAd", CLASS_TAG);
    AdNetwork::Get().LoadBanner(BannerSize::Banner, BannerPosition::Top);
    // Set on the request, not on a successful load: it means a banner was asked for and has not
    // been destroyed since.
    isBannerAdActive = true;
    isSmartBanner = false;
}

void AdsManager::LoadAndShowSmartBannerAd() {
    Log::Warning("{}LoadAndShowSmartBannerAd", CLASS_TAG);
    AdNetwork::Get().LoadBanner(BannerSize::Smart, BannerPosition::Top);
    isBannerAdActive = true;
    isSmartBanner = true;
}

void AdsManager::HideBannerAd() {
    Log::Warning("{}HideBannerAd", CLASS_TAG);
    AdNetwork::Get().HideBanner();
}

void AdsManager::UnhideBannerAd() {
    Log::Warning("{}UnhideBannerAd", CLASS_TAG);
    AdNetwork::Get().DisplayBanner();
}

void AdsManager::DestroyBannerAd() {
    Log::Warning("{}DestroyBannerAd", CLASS_TAG);
    AdNetwork::Get().DestroyBanner();
    // isSmartBanner keeps its value, because ReshowBannerAd reads it later to bring back the same
    // kind of banner.
    isBannerAdActive = false;
}

// Converts density-independent units to pixels, with 160 dpi as one pixel per unit. At 320 dpi a
// standard banner gives 50 * 2 = 100, and a smart one on a device height above 720 gives 90 * 2 =
// 180. A height of exactly 720 still uses 50.
float AdsManager::GetBannerHeight() {
    float dp = isSmartBanner && Screen::DeviceHeight() > 720 ? 90.f : 50.f;
    float height = dp * (Screen::dpi / 160.f);
    Log::Warning("{}GetBannerHeight {}", CLASS_TAG, height);
    return height;
}

void AdsManager::DestroyBannerAdBeforeShowingFullscreenAd() {
    if (!isBannerAdActive) return;
    DestroyBannerAd();
    // DestroyBannerAd has just cleared isBannerAdActive, so this second flag is what remembers
    // that the banner has to return.
    reloadAndShowBannerAd = true;
}

void AdsManager::ReshowBannerAd() {
    if (!reloadAndShowBannerAd) return;
    // The kind of banner is chosen now, but it is loaded 3 seconds later through a coroutine,
    // which needs a live instance to run on.
    if (auto* self = Instance()) self->Invoke(isSmartBanner ? "LoadAndShowSmartBannerAd" : "LoadAndShowBannerAd", 3.f);
    else Log::Error("{}ReshowBannerAd without a live AdsManager", CLASS_TAG);
    // Cleared at scheduling time, so a further notice for the same advert does not queue a second
    // banner.
    reloadAndShowBannerAd = false;
}

void AdsManager::LoadInterstitial() {
    Log::Warning("{}LoadInterstitial", CLASS_TAG);
    AdNetwork::Get().LoadInterstitial();
}

bool AdsManager::IsInterstitialAdReady() {
    auto& ads = AdNetwork::Get();
    auto* self = Instance();
    // Without a live instance there is no placement name to check for a cap, so the network's
    // readiness alone decides.
    return ads.IsInterstitialReady() && !(self && ads.IsInterstitialPlacementCapped(self->InterstitialPlacementName));
}

bool AdsManager::IsRewardedAdReady() {
    auto& ads = AdNetwork::Get();
    auto* self = Instance();
    return ads.IsRewardedVideoAvailable() &&
           !(self && ads.IsRewardedVideoPlacementCapped(self->RewardedVideoPlacementName));
}

// OnFinished means the game may go on, not that an advert was seen: it runs at once when nothing
// can be shown, otherwise on the closed or show-failed notice.
void AdsManager::ShowInterstitialAd(Action OnFinished) {
    Log::Warning("{}ShowInterstitialAd", CLASS_TAG);
    auto& ads = AdNetwork::Get();
    auto* self = Instance();
    std::string placement = self ? self->InterstitialPlacementName : std::string();
    if (ads.IsInterstitialPlacementCapped(placement)) {
        Log::Error("{}Interstitial placement {} is capped", CLASS_TAG, placement);
    } else if (ads.IsInterstitialReady()) {
        // Stored before the show call, so a notice raised during that call already finds it.
        OnInterstitialAdFinished = std::move(OnFinished);
        DestroyBannerAdBeforeShowingFullscreenAd();
        ads.ShowInterstitial(placement);
        return;
    } else {
        Log::Error("{}Interstitial is not ready; requesting one for the next time", CLASS_TAG);
        LoadInterstitial();
    }
    // Reached only when no advert was started; OnFinished has not been moved from on these paths.
    Call(OnFinished);
}

// When the placement is capped or no video is available, only OnFailed runs, and it runs before
// this method returns.
void AdsManager::ShowRewardedAd(Action OnSucceeded, Action OnFailed, Action OnClosed) {
    Log::Warning("{}ShowRewardedAd", CLASS_TAG);
    auto& ads = AdNetwork::Get();
    auto* self = Instance();
    std::string placement = self ? self->RewardedVideoPlacementName : std::string();
    if (ads.IsRewardedVideoPlacementCapped(placement)) {
        Log::Error("{}Rewarded placement {} is capped", CLASS_TAG, placement);
        Call(OnFailed);
        return;
    }
    if (ads.IsRewardedVideoAvailable()) {
        // All three slots are overwritten, even with empty callbacks, so one left over from an
        // earlier video cannot run for this one.
        OnRewardedAdSucceeded = std::move(OnSucceeded);
        OnRewardedAdFailed = std::move(OnFailed);
        OnRewardAdClosed = std::move(OnClosed);
        DestroyBannerAdBeforeShowingFullscreenAd();
        ads.ShowRewardedVideo(placement);
        return;
    }
    Log::Error("{}Rewarded advert is not ready yet", CLASS_TAG);
    Call(OnFailed);
}

void AdsManager::Invoke(const std::string& methodName, float seconds) { StartCoroutine(InvokeAfter(methodName, seconds)); }

// The name is taken by value so that the coroutine owns a copy; a reference could dangle once the
// caller's string is gone during the wait.
Coroutine AdsManager::InvokeAfter(std::string methodName, float seconds) {
    co_await WaitForSeconds{seconds};
    // A newly scheduled operation needs its own branch here, since an unknown name only shows up
    // as a log line after the delay.
    if (methodName == "LoadInterstitial") LoadInterstitial();
    else if (methodName == "LoadAndShowSmartBannerAd") LoadAndShowSmartBannerAd();
    else if (methodName == "LoadAndShowBannerAd") LoadAndShowBannerAd();
    else Log::Error("{}Invoke of an unknown operation {}", CLASS_TAG, methodName);
}

void AdsManager::InterstitialAdReadyEvent() {
    Log::Warning("{}InterstitialAdReadyEvent", CLASS_TAG);
    // The next failure starts again from the shortest delay.
    interstitialRetryAttempt = 0;
}

void AdsManager::InterstitialAdLoadFailedEvent(int code, const std::string& description) {
    Log::Error("{} InterstitialAdLoadFailedEvent -> [code, description] = [{}, {}]", CLASS_TAG, code, description);
    // Counted before the delay is computed, so the first failure waits 2^1 = 2 s. The counter
    // keeps growing past 6; only the exponent is capped.
    ++interstitialRetryAttempt;
    // 2, 4, 8, 16, 32, then 64 s for every further failure.
    double delay = std::pow(2.0, std::min(6, interstitialRetryAttempt));
    Invoke("LoadInterstitial", static_cast<float>(delay));
}

void AdsManager::InterstitialAdShowFailedEvent(int code, const std::string& description) {
    Log::Error("{} InterstitialAdShowFailedEvent -> [code, description] = [{}, {}]", CLASS_TAG, code, description);
    LoadInterstitial();
    ReshowBannerAd();
    // A failed show ends the advert just as a close does, so the waiting game is released here
    // too.
    CallOnce(OnInterstitialAdFinished);
}

void AdsManager::InterstitialAdClosedEvent() {
    Log::Warning("{}InterstitialAdClosedEvent", CLASS_TAG);
    LoadInterstitial();
    ReshowBannerAd();
    CallOnce(OnInterstitialAdFinished);
}

void AdsManager::RewardedVideoAdClosedEvent() {
    Log::Warning("{}RewardedVideoAdClosedEvent", CLASS_TAG);
    ReshowBannerAd();
    CallOnce(OnRewardAdClosed);
}

// Leaves the banner alone, because its return is scheduled by the closed notice.
void AdsManager::RewardedVideoAdRewardedEvent(const std::string& placement) {
    Log::Warning("{}RewardedVideoAdRewardedEvent placement {}", CLASS_TAG, placement);
    CallOnce(OnRewardedAdSucceeded);
}

// The closed callback is not run from here, so a caller that waits for the end of the video has to
// pass OnFailed as well.
void AdsManager::RewardedVideoAdShowFailedEvent(int code, const std::string& description) {
    Log::Error("{}RewardedVideoAdShowFailedEvent -> [code, description] = [{}, {}]", CLASS_TAG, code, description);
    ReshowBannerAd();
    CallOnce(OnRewardedAdFailed);
}

}  // namespace Orvel::Services
