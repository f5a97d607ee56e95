/*
 * Plays out an advert service's behaviour from settings: loads, shows, failures and closes happen
 * on SdkRuntime timers and are reported through events. Init reads the settings unless Configure
 * supplied them, and a load then leads to an advert that a show call uses up. One full-screen
 * advert can be up at a time, interstitial or rewarded, and both end in Finish. Timers cannot be
 * called back, so banner and show timers carry a generation number and do nothing once it is out
 * of date.
 */
#include "platform/sdk/ad_network.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/core/log.h"
#include "platform/sdk/build_settings.h"
#include "platform/storage/json_input.h"
#include "platform/storage/json_reader.h"
#include "platform/ui/ui_types.h"

namespace {
constexpr const char* kTag = "[AdNetwork] ";

// If the object is absent, out is left as it was, so the default error in the settings stands.
void ReadError(JsonReader& r, const nlohmann::json& doc, const std::string& key, AdError& out) {
    const nlohmann::json* e = r.Nested(doc, "", key, false);
    if (!e) return;
    r.Int(*e, key, "code", out.code, false);
    r.String(*e, key, "description", out.description, false, 256);
}
}  // namespace

// Starts from the defaults and lays the file's values over them, so a file needs to name only what
// it changes.
AdNetworkSettings AdNetworkSettings::FromFile(const std::string& path) {
    AdNetworkSettings s;
    auto doc = JsonInput::ReadFile(path, 64 * 1024);
    // Tested before ok, because having no file is a normal case and is not logged.
    if (doc.missing()) return s;
    if (!doc.ok) {
        Log::Error("{}{}; using the default ad settings", kTag, doc.error);
        return s;
    }
    JsonReader r = JsonReader::Logging(path, kTag);
    const nlohmann::json& d = doc.value;
    if (!d.is_object()) {
        Log::Error("{}{}: must hold one JSON object; using the default ad settings", kTag, path);
        return s;
    }
    r.Number(d, "", "load_latency", s.loadLatency, 0.0, 3600.0, false);
    r.Bool(d, "", "fill", s.fill, false);
    r.Int(d, "", "fail_first_loads", s.failFirstLoads, 0, 1000000, false);
    ReadError(r, d, "load_error", s.loadError);
    r.Bool(d, "", "show_fails", s.showFails, false);
    ReadError(r, d, "show_error", s.showError);
    r.Number(d, "", "close_after", s.closeAfter, 0.0, 3600.0, false);
    // The one time that may be negative: the show methods start an auto-close timer only from 0
    // upwards, so -1 leaves the advert up until Close.
    r.Number(d, "", "auto_close_after", s.autoCloseAfter, -1.0, 3600.0, false);
    r.Bool(d, "", "rewarded_fill", s.rewardedFill, false);
    r.Number(d, "", "banner_latency", s.bannerLatency, 0.0, 3600.0, false);
    r.Bool(d, "", "banner_fill", s.bannerFill, false);
    if (const nlohmann::json* placements = r.Nested(d, "", "placements", false)) {
        for (auto& [name, value] : placements->items()) {
            // An overlong name is skipped without a message; an entry of the wrong type is
            // reported below. Either way the other placements are still read.
            if (name.size() > 256) continue;
            const std::string p = JsonReader::Member("placements", name);
            if (!value.is_object()) {
                r.Error(p, std::string("expected an object, got ") + JsonReader::TypeName(value));
                continue;
            }
            Capping c;
            r.Bool(value, p, "capped", c.capped, false);
            r.Int(value, p, "max_per_session", c.maxPerSession, 0, 1000000, false);
            r.Number(value, p, "pacing_seconds", c.pacingSeconds, 0.0, 1e7, false);
            s.placements[name] = c;
        }
    }
    return s;
}

AdNetwork& AdNetwork::Get() {
    SdkRuntime::Get();  // exists before any notice needs it
    return Engine::Get().System<AdNetwork>();
}

// Setting configured_ makes Init keep these settings instead of reading the file, so call this
// before Init.
void AdNetwork::Configure(const AdNetworkSettings& settings) {
    settings_ = settings;
    configured_ = true;
}

// Show failures and close events go out through here, not from inside the call that caused them.
// What fn needs later must be captured by value, as the caller's locals are gone by then.
void AdNetwork::Deliver(std::function<void()> fn) { SdkRuntime::Get().Post(std::move(fn)); }

void AdNetwork::Init(const std::string& appKey, const std::vector<std::string>& adUnits) {
    if (!configured_)
        settings_ = AdNetworkSettings::FromFile(
            (std::filesystem::path(Application::persistentDataPath) / AdNetworkSettings::kFileName).string());
    if (appKey.empty()) Log::Warning("{}initialised without an app key", kTag);
    Log::Info("{}init with app key {} and units {}", kTag, MaskSecret(appKey), fmt::join(adUnits, ", "));
    initialized_ = true;
    adUnits_ = adUnits;
    // A banner asked for before Init waits in Loading with no timer running; its timer starts
    // here, under the generation it was given.
    if (bannerState_ == BannerState::Loading) StartBannerLoad(bannerGeneration_);
    bool rewarded = std::find(adUnits.begin(), adUnits.end(), "rewardedvideo") != adUnits.end();
    // Rewarded videos load by themselves once their unit is initialised.
    if (rewarded && settings_.rewardedFill)
        SdkRuntime::Get().After(settings_.loadLatency, [this] { rewardedAvailable_ = true; });
}

void AdNetwork::LoadBanner(BannerSize size, BannerPosition /*position*/) {
    ++bannerLoads_;
    // Makes timers of earlier loads out of date: after two calls in a row the first timer holds 1,
    // finds 2 and leaves the banner alone.
    int gen = ++bannerGeneration_;
    bannerSize_ = size;
    bannerHidden_ = false;
    bannerState_ = BannerState::Loading;
    if (!initialized_) return;  // loads once Init has run
    StartBannerLoad(gen);
}

// The fill setting is read when the load starts, not when its timer fires. The banner ends as
// Loaded, or goes back to None without a fill.
void AdNetwork::StartBannerLoad(int gen) {
    if (!settings_.bannerFill) {
        SdkRuntime::Get().After(settings_.bannerLatency, [this, gen] {
            if (gen != bannerGeneration_) return;
            bannerState_ = BannerState::None;
            Log::Warning("{}banner load failed: no fill", kTag);
        });
        return;
    }
    SdkRuntime::Get().After(settings_.bannerLatency, [this, gen] {
        if (gen == bannerGeneration_ && bannerState_ == BannerState::Loading) bannerState_ = BannerState::Loaded;
    });
}

// Hiding leaves the load state alone, so a hidden banner can finish loading and appears as soon as
// DisplayBanner clears the flag.
void AdNetwork::HideBanner() { bannerHidden_ = true; }
void AdNetwork::DisplayBanner() { bannerHidden_ = false; }

void AdNetwork::DestroyBanner() {
    // Counts only when there was a banner, loading or loaded. The generation below moves on
    // regardless, which drops a load still under way.
    if (bannerState_ != BannerState::None) ++bannerDestroys_;
    ++bannerGeneration_;
    bannerState_ = BannerState::None;
    bannerHidden_ = false;
}

void AdNetwork::LoadInterstitial() {
    // Counts calls that the next line ignores as well; loadsDone_ counts only loads that ran to
    // their end.
    ++loadRequests_;
    if (interstitialLoading_ || interstitialLoaded_) return;  // one load at a time; a loaded one stays
    interstitialLoading_ = true;
    SdkRuntime::Get().After(settings_.loadLatency, [this] {
        // Cleared before any event goes out, so a handler of the failure can start the next load
        // straight away.
        interstitialLoading_ = false;
        ++loadsDone_;
        // Checked when the timer fires, so a load started before Init still works if Init runs
        // within the latency. With failFirstLoads at 2, the first and second finished loads fail
        // and the third can succeed; a load that failed here counts as one of them.
        if (!initialized_) {
            onInterstitialAdLoadFailed.Emit(AdError{510, "Interstitial load failed: the SDK is not initialised"});
        } else if (loadsDone_ <= settings_.failFirstLoads || !settings_.fill) {
            onInterstitialAdLoadFailed.Emit(settings_.loadError);
        } else {
            interstitialLoaded_ = true;
            onInterstitialAdReady.Emit();
        }
    });
}

// Shows are counted by placement name alone, so an interstitial and a rewarded video under one
// name share the limit and the pacing. A placement without settings is never capped.
bool AdNetwork::Capped(const std::string& placement) const {
    auto it = settings_.placements.find(placement);
    if (it == settings_.placements.end()) return false;
    const auto& c = it->second;
    if (c.capped) return true;
    auto st = stats_.find(placement);
    if (st == stats_.end()) return false;
    // A maximum of 0 means no limit.
    if (c.maxPerSession > 0 && st->second.shows >= c.maxPerSession) return true;
    // With a pacing of 30 and the last show at 100, the placement is capped at 120 and free again
    // from 130.
    return c.pacingSeconds > 0 && SdkRuntime::Now() - st->second.lastShow < c.pacingSeconds;
}

bool AdNetwork::IsInterstitialPlacementCapped(const std::string& placement) const { return Capped(placement); }
bool AdNetwork::IsRewardedVideoPlacementCapped(const std::string& placement) const { return Capped(placement); }

void AdNetwork::ShowInterstitial(const std::string& placement) {
    std::optional<AdError> error;
    // The first reason that applies is the one reported, so a capped placement with nothing loaded
    // gives the "no interstitial loaded" error.
    if (fullscreenShowing()) error = AdError{526, "Show failed: another advert is showing"};
    else if (!interstitialLoaded_) error = AdError{509, "Show failed: no interstitial loaded"};
    else if (Capped(placement)) error = AdError{524, "Show failed: placement " + placement + " is capped"};
    else if (settings_.showFails) {
        error = settings_.showError;
        interstitialLoaded_ = false;  // a failed show uses the advert up
    }
    if (error) {
        Deliver([this, e = *error] { onInterstitialAdShowFailed.Emit(e); });
        return;
    }
    interstitialLoaded_ = false;
    ++interstitialShows_;
    auto& st = stats_[placement];
    ++st.shows;
    st.lastShow = SdkRuntime::Now();
    fullscreen_ = Fullscreen::Interstitial;
    fullscreenPlacement_ = placement;
    shownAt_ = SdkRuntime::Now();
    // Tells this show's auto-close timer apart from later shows; Finish moves the number on, so a
    // timer left from a closed advert does not end the next one.
    int gen = ++showGeneration_;
    Log::Info("{}interstitial showing for placement {}", kTag, placement);
    // The advert does not close by itself before the player could close it: with an auto-close of
    // 2 and a closeAfter of 5, the timer runs for 5 seconds.
    if (settings_.autoCloseAfter >= 0)
        SdkRuntime::Get().After(std::max(settings_.autoCloseAfter, settings_.closeAfter), [this, gen] {
            if (gen == showGeneration_ && fullscreenShowing()) Finish(false);
        });
}

void AdNetwork::ShowRewardedVideo(const std::string& placement) {
    std::optional<AdError> error;
    if (fullscreenShowing()) error = AdError{526, "Show failed: another advert is showing"};
    else if (!rewardedAvailable_) error = AdError{509, "Show failed: no rewarded video available"};
    else if (Capped(placement)) error = AdError{524, "Show failed: placement " + placement + " is capped"};
    else if (settings_.showFails) error = settings_.showError;
    if (error) {
        Deliver([this, e = *error] { onRewardedVideoAdShowFailed.Emit(e); });
        return;
    }
    rewardedAvailable_ = false;
    auto& st = stats_[placement];
    ++st.shows;
    st.lastShow = SdkRuntime::Now();
    fullscreen_ = Fullscreen::Rewarded;
    fullscreenPlacement_ = placement;
    shownAt_ = SdkRuntime::Now();
    int gen = ++showGeneration_;
    if (settings_.autoCloseAfter >= 0)
        SdkRuntime::Get().After(std::max(settings_.autoCloseAfter, settings_.closeAfter), [this, gen] {
            if (gen == showGeneration_ && fullscreenShowing()) Finish(false);
        });
}

double AdNetwork::fullscreenShownFor() const { return fullscreenShowing() ? SdkRuntime::Now() - shownAt_ : 0; }

bool AdNetwork::CanClose() const {
    // The small margin absorbs rounding: in doubles 1.2 - 0.9 comes out just under 0.3, which
    // would refuse a close that is due.
    return fullscreenShowing() && fullscreenShownFor() + 1e-9 >= settings_.closeAfter;
}

bool AdNetwork::Close() {
    if (!CanClose()) return false;
    Finish(true);
    return true;
}

// Ends either kind of advert. The kind and placement are copied and the state is cleared before
// events are handed on, so a handler can show the next advert. byPlayer changes only the log line:
// a video that closes by itself is rewarded too.
void AdNetwork::Finish(bool byPlayer) {
    Fullscreen kind = fullscreen_;
    std::string placement = fullscreenPlacement_;
    fullscreen_ = Fullscreen::None;
    ++showGeneration_;
    Log::Info("{}{} closed{}", kTag, kind == Fullscreen::Rewarded ? "rewarded video" : "interstitial",
              byPlayer ? " by the player" : "");
    if (kind == Fullscreen::Rewarded) {
        bool rewarded = settings_.rewardedFill;
        Deliver([this, placement, rewarded] {
            // The reward goes out before the close, so a handler of the close event can already
            // count on it.
            if (rewarded) onRewardedVideoAdRewarded.Emit(AdPlacement{placement});
            onRewardedVideoAdClosed.Emit();
        });
        // The next video loads by itself.
        if (settings_.rewardedFill)
            SdkRuntime::Get().After(settings_.loadLatency, [this] { rewardedAvailable_ = true; });
    } else {
        Deliver([this] { onInterstitialAdClosed.Emit(); });
    }
}

bool AdNetwork::bannerVisible() const { return bannerState_ == BannerState::Loaded && !bannerHidden_; }

float AdNetwork::bannerHeightPx() const {
    if (!bannerVisible()) return 0;
    // Heights are in units of 1/160 inch, so 50 becomes 100 pixels at 320 dpi. The taller size
    // needs a device height above 720; exactly 720 still gives 50.
    float dp = bannerSize_ == BannerSize::Smart && Screen::DeviceHeight() > 720 ? 90.f : 50.f;
    return dp * Screen::dpi / 160.f;
}
