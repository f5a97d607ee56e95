#pragma once
// Local stand-in of the ad-mediation SDK: a top banner, interstitials and rewarded videos with load
// latency, fill and failure, placement capping, and notices delivered on the main thread.
// Tuned by "ads.json" in the data folder (read at Init) or by Configure.
#include <map>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/sdk/sdk_runtime.h"

struct AdError {
    int code = 0;
    std::string description;
};

struct AdPlacement {
    std::string name;
    std::string rewardName = "coins";
    int rewardAmount = 1;
};

enum class BannerSize { Banner, Smart };  // standard 50 dp high; adaptive 90 dp on tall screens
enum class BannerPosition { Top, Bottom };

struct AdNetworkSettings {
    static constexpr const char* kFileName = "ads.json";

    double loadLatency = 1.0;      // "load_latency": seconds from a load request to its outcome
    bool fill = true;              // "fill": false makes every interstitial load fail
    int failFirstLoads = 0;        // "fail_first_loads": that many interstitial loads fail before fills come
    AdError loadError{509, "No ads to show"};  // "load_error": {"code", "description"}
    bool showFails = false;        // "show_fails": every show fails
    AdError showError{520, "Show failed: internal error"};  // "show_error"
    double closeAfter = 2.0;       // "close_after": the advert's close control appears after this long
    double autoCloseAfter = -1;    // "auto_close_after": a shown advert closes by itself; negative: never
    bool rewardedFill = true;      // "rewarded_fill"
    double bannerLatency = 0.5;    // "banner_latency"
    bool bannerFill = true;        // "banner_fill"
    struct Capping {
        bool capped = false;       // "capped"
        int maxPerSession = 0;     // "max_per_session": 0 is no limit
        double pacingSeconds = 0;  // "pacing_seconds": least time between two shows
    };
    std::map<std::string, Capping> placements;  // "placements": {"<name>": {...}}

    // Missing file: the defaults. Bad fields are logged with the file and field and keep their default.
    static AdNetworkSettings FromFile(const std::string& path);
};

class AdNetwork : public EngineSystem {
public:
    static AdNetwork& Get();

    // Tests set the settings before Init; otherwise Init reads ads.json from the data folder.
    void Configure(const AdNetworkSettings& settings);
    const AdNetworkSettings& settings() const { return settings_; }

    // The operations the game's ad manager calls.
    void Init(const std::string& appKey, const std::vector<std::string>& adUnits);
    void ShouldTrackNetworkState(bool track) { trackNetworkState_ = track; }
    void OnApplicationPause(bool paused) { paused_ = paused; }

    // A banner asked for before Init starts loading at Init.
    void LoadBanner(BannerSize size, BannerPosition position);
    void HideBanner();
    void DisplayBanner();
    void DestroyBanner();

    void LoadInterstitial();
    bool IsInterstitialReady() const { return interstitialLoaded_; }
    bool IsInterstitialPlacementCapped(const std::string& placement) const;
    void ShowInterstitial(const std::string& placement);

    bool IsRewardedVideoAvailable() const { return rewardedAvailable_; }
    bool IsRewardedVideoPlacementCapped(const std::string& placement) const;
    void ShowRewardedVideo(const std::string& placement);

    // Notices, always delivered on the main thread at the start of a frame.
    SdkEvent<> onInterstitialAdReady;
    SdkEvent<AdError> onInterstitialAdLoadFailed;
    SdkEvent<AdError> onInterstitialAdShowFailed;
    SdkEvent<> onInterstitialAdClosed;
    SdkEvent<> onRewardedVideoAdClosed;
    SdkEvent<AdPlacement> onRewardedVideoAdRewarded;
    SdkEvent<AdError> onRewardedVideoAdShowFailed;

    // What the renderer draws: a strip at the top and a full-screen card with a close control.
    enum class Fullscreen { None, Interstitial, Rewarded };
    bool bannerVisible() const;
    float bannerHeightPx() const;  // 0 when no banner is visible
    BannerSize bannerSize() const { return bannerSize_; }
    Fullscreen fullscreen() const { return fullscreen_; }
    bool fullscreenShowing() const { return fullscreen_ != Fullscreen::None; }
    double fullscreenShownFor() const;
    bool CanClose() const;
    // The player closes the full-screen advert; refused (false) before its close control appears.
    bool Close();

    // Observations for tests and the log.
    bool initialized() const { return initialized_; }
    const std::vector<std::string>& adUnits() const { return adUnits_; }
    bool trackingNetworkState() const { return trackNetworkState_; }
    bool paused() const { return paused_; }
    int interstitialLoadRequests() const { return loadRequests_; }
    int interstitialShows() const { return interstitialShows_; }
    int bannerLoadRequests() const { return bannerLoads_; }
    int bannerDestroys() const { return bannerDestroys_; }
    bool bannerRequested() const { return bannerState_ != BannerState::None; }

private:
    enum class BannerState { None, Loading, Loaded };
    void Deliver(std::function<void()> fn);
    void StartBannerLoad(int generation);
    bool Capped(const std::string& placement) const;
    void Finish(bool byPlayer);

    AdNetworkSettings settings_;
    bool configured_ = false;
    bool initialized_ = false;
    std::vector<std::string> adUnits_;
    bool trackNetworkState_ = false;
    bool paused_ = false;

    bool interstitialLoading_ = false;
    bool interstitialLoaded_ = false;
    int loadRequests_ = 0;
    int loadsDone_ = 0;
    int interstitialShows_ = 0;
    bool rewardedAvailable_ = false;

    BannerState bannerState_ = BannerState::None;
    BannerSize bannerSize_ = BannerSize::Banner;
    bool bannerHidden_ = false;
    int bannerGeneration_ = 0;
    int bannerLoads_ = 0;
    int bannerDestroys_ = 0;

    Fullscreen fullscreen_ = Fullscreen::None;
    std::string fullscreenPlacement_;
    double shownAt_ = 0;
    int showGeneration_ = 0;
    struct PlacementStats {
        int shows = 0;
        double lastShow = -1e9;
    };
    std::map<std::string, PlacementStats> stats_;
};
